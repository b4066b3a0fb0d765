#pragma once
// Message boxes: a caption, a text and one OK button. Every box is also
// written to stderr as one line ("caption: text"), so that a box can be
// seen by whoever watches the program from outside. What shows the box is
// a presenter the program installs; without one the stderr line is all.
// Tests install a presenter of their own to see the boxes without a person.

#include <cstdint>
#include <functional>

#include "core/text.h"

namespace bz::platform {

inline constexpr uint32_t kMessageBoxOk = 0x0;
inline constexpr uint32_t kMessageBoxIconError = 0x10;

struct MessageBoxRequest {
  Text text;
  Text caption;
  uint32_t style = kMessageBoxOk;
};

using MessageBoxPresenter = std::function<int32_t(const MessageBoxRequest&)>;

// Answers the presenter's result (1 for OK), 0 without a presenter.
int32_t ShowMessageBox(const Text& text, const Text& caption, uint32_t style);
// Installs `presenter` and answers the one it replaces.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

}  // namespace bz::platform
