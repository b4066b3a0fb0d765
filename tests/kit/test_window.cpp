/*
 * Turns layout descriptions into bytes and builds windows from them with one binding per layout
 * record. The constructor reads the bytes back into records, flattens that tree with parents
 * before children, and passes the bindings in that order to LoadControlEx through a cursor. The
 * loader calls Binder, which notes each request and hands out the next binding. Binder is static,
 * so it reaches the window being built through a thread-local pointer that is set only around the
 * load.
 */
#include "test_window.h"

#include <gtest/gtest.h>

#include "kit/format/layout_record.h"
#include "kit/format/layout_schema.h"
#include "kit/lookup.h"
#include "layout_description.h"

namespace bz::testing {
namespace {

// The class made here decides which type Get may ask for, since its dynamic_cast to a reference
// throws on a mismatch. Kinds not listed get a plain ControlEx.
std::unique_ptr<kit::ControlEx> MakeBinding(int32_t kind) {
  switch (kind) {
    case kit::kWindowBoxKind: return std::make_unique<kit::WindowBoxEx>();
    case kit::kWindowKind: return std::make_unique<kit::WindowEx>();
    case kit::kTabKind: return std::make_unique<kit::SelectthefolderEx>();
    case kit::kIconListKind: return std::make_unique<kit::IcoListboxEx>();
    case kit::kButtonKind: return std::make_unique<kit::SuperbuttonEx>();
    case kit::kComboKind: return std::make_unique<kit::ComboboxEx>();
    case kit::kLabelKind: return std::make_unique<kit::LabelEx>();
    case kit::kEditKind: return std::make_unique<kit::EditboxEx>();
    default: return std::make_unique<kit::ControlEx>();
  }
}

void Flatten(const kit::LayoutRecord& record, bool isRoot,
             std::vector<std::pair<std::string, std::unique_ptr<kit::ControlEx>>>& out) {
  // The root is a window box, whose properties are laid out differently from those of other
  // controls, so its kind is read at an index of its own.
  const size_t kindAt = isRoot ? kit::window_box_property::kKind : kit::control_property::kKind;
  out.emplace_back(Utf16ToUtf8(record.TextAt(0)), MakeBinding(record.Number(kindAt)));
  for (const kit::LayoutRecord& child : record.children) Flatten(child, false, out);
}

thread_local TestWindow* building = nullptr;

}  // namespace

ByteBuffer LayoutFrom(std::string_view description) {
  const auto result = tools::TranslateLayoutDescription(
      description, [](const std::string&) -> std::optional<ByteBuffer> { return std::nullopt; });
  // This does not stop the test: it goes on with an empty buffer, from which no window is built.
  EXPECT_TRUE(result.root) << result.error;
  return result.root ? kit::WriteLayoutRecord(*result.root) : ByteBuffer();
}

ByteBuffer WindowLayoutWith(std::string_view controls) {
  return LayoutFrom(std::string(R"(
[box]
kind = WindowBox
geometry = 0, 0, 328, 560
[body]
kind = Window
parent = box
)") + std::string(controls));
}

TestWindow::TestWindow(const ByteBuffer& layout) {
  // Bytes that cannot be read leave the bindings empty, but the load below is still tried, so
  // tests can watch the loader refuse them.
  if (const auto root = kit::ReadLayoutRecord(layout.bytes())) Flatten(*root, true, bindings_);
  for (auto& [name, binding] : bindings_) order_.push_back(binding.get());
  kit::BindingCursor cursor{order_};
  building = this;
  box_ = kit::LoadControlEx(kit::kBuildWindow, layout.bytes(), &TestWindow::Binder, cursor);
  building = nullptr;
}

int32_t TestWindow::Binder(int32_t request, int32_t kindCode, kit::BindRecord& out, kit::BindingCursor& cursor) {
  building->requests_.emplace_back(request, kindCode);
  // Other requests, such as the opening one, are recorded without using up a binding. Once the
  // bindings run out, out.binding stays as the loader passed it.
  if (request == kit::kBinderBindControl && cursor.next < cursor.bindings.size())
    out.binding = cursor.bindings[cursor.next++];
  return 0;
}

size_t TestWindow::IndexOf(const std::string& name) const {
  for (size_t i = 0; i < bindings_.size(); ++i)
    if (bindings_[i].first == name) return i;
  // The failure is recorded but the caller goes on with index 0, the root's binding, so a wrong
  // name may bring further failures after this one.
  ADD_FAILURE() << "no control " << name;
  return 0;
}

kit::Handle TestWindow::HandleOf(const std::string& name) const { return bindings_.at(IndexOf(name)).second->handle(); }

}  // namespace bz::testing
