#pragma once
// A window built by the kit from a readable layout description, with one
// plain binding per control, and a recorder for the events they raise.

#include <QWidget>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/object.h"
#include "core/owner_cell.h"
#include "kit/bindings.h"
#include "kit/layout_loader.h"

namespace bz::testing {

// Layout bytes from a readable description (fails the test when it does
// not translate).
ByteBuffer LayoutFrom(std::string_view description);
// A window box "box" of 328 x 560 with its body "body" and the given
// controls in it.
ByteBuffer WindowLayoutWith(std::string_view controls);

class TestWindow {
 public:
  // Builds the layout (kBuildWindow); the binder hands out bindings made to
  // match the layout's kinds, in order.
  explicit TestWindow(const ByteBuffer& layout);

  kit::Handle box() const { return box_; }
  kit::Handle HandleOf(const std::string& name) const;
  template <class Binding>
  Binding& Get(const std::string& name) {
    return dynamic_cast<Binding&>(*bindings_.at(IndexOf(name)).second);
  }
  // The binder's requests: (request, kind code), in order.
  const std::vector<std::pair<int32_t, int32_t>>& requests() const { return requests_; }
  const std::vector<kit::ControlEx*>& bindings() const { return order_; }

 private:
  size_t IndexOf(const std::string& name) const;
  static int32_t Binder(int32_t request, int32_t kindCode, kit::BindRecord& out, kit::BindingCursor& cursor);

  std::vector<std::pair<std::string, std::unique_ptr<kit::ControlEx>>> bindings_;
  std::vector<kit::ControlEx*> order_;
  std::vector<std::pair<int32_t, int32_t>> requests_;
  kit::Handle box_ = 0;
};

// One event as a handler saw it.
struct Event {
  std::string slot;
  const kit::ControlEx* sender = nullptr;
  std::vector<intptr_t> values;
  bool operator==(const Event&) const = default;
};

class Recorder : public Protocol<Recorder> {
 public:
  static constexpr const char* kClassName = "Recorder";
  Recorder() : cell(OwnerCell::Create(this)) {}
  ~Recorder() override { cell->ClearTarget(); }

  // Stores a recording handler in `slot`; its events are recorded under
  // `name`, which travels as the slot's user data.
  template <class Sender, class... Values>
  void Watch(EventSlot<Sender, Values...>& slot, std::string name) {
    names_.push_back(std::move(name));
    slot.Store(&Record<Sender, Values...>, cell, static_cast<int32_t>(names_.size() - 1));
  }

  OwnerRef cell;
  std::vector<Event> events;

 private:
  template <class Sender, class... Values>
  static int32_t Record(Object& target, Sender& sender, int32_t userData, Values... values) {
    auto& self = static_cast<Recorder&>(target);
    self.events.push_back({self.names_.at(static_cast<size_t>(userData)), &sender, {static_cast<intptr_t>(values)...}});
    return 0;
  }

  std::vector<std::string> names_;
};

}  // namespace bz::testing
