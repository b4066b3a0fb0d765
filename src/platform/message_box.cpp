/*
 * Prints each box to stderr before handing it to one process-wide presenter, which is empty until
 * a caller installs one.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <string>

namespace bz::platform {
namespace {

MessageBoxPresenter& Presenter() {
  static MessageBoxPresenter presenter;
  return presenter;
}

}  // namespace

int32_t ShowMessageBox(const Text& text, const Text& caption, uint32_t style) {
  const std::string line = Utf16ToUtf8(caption) + ": " + Utf16ToUtf8(text) + "\n";
  std::fputs(line.c_str(), stderr);
  std::fflush(stderr);
  // A copy, so that a presenter that installs another while it runs is not replaced under itself.
  const MessageBoxPresenter presenter = Presenter();
  return presenter ? presenter({text, caption, style}) : 0;
}

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter) {
  std::swap(Presenter(), presenter);
  return presenter;
}

}  // namespace bz::platform
