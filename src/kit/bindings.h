#pragma once
// The kit's control bindings: the program's members through which it drives
// one control each. A binding holds its control's handle (0 until the kit
// binds it while building a window) and one event slot per event its kind
// raises. The kit delivers each event of a control to the binding it was
// given for it; a copy of a binding drives the same control but receives no
// events.

#include <cstdint>

#include "core/event_slot.h"
#include "core/object.h"
#include "kit/kit_types.h"

namespace bz::kit {

class ControlEx : public Protocol<ControlEx> {
 public:
  static constexpr const char* kClassName = "ControlEx";

  ControlEx() = default;
  ControlEx(const ControlEx&) = delete;
  ControlEx& operator=(const ControlEx&) = delete;
  // The kit forgets a binding that goes while its control still exists.
  ~ControlEx() override;

  Handle handle() const { return handle_; }
  void SetHandle(Handle handle) { handle_ = handle; }

  void AssignMembers(const ControlEx& other) { handle_ = other.handle_; }

  // One event of the bound control: a window message (code = message,
  // a = wParam, b = lParam) for the window box, an event code with four
  // values for every other kind. 0 for events the kind does not raise.
  virtual int32_t Dispatch(Handle control, int32_t code, intptr_t a, intptr_t b, intptr_t c, intptr_t d);

 private:
  Handle handle_ = 0;
};

template <class Sender>
using ControlEventSlot = EventSlot<Sender, Handle, int32_t, int32_t, int32_t, int32_t, int32_t>;

class WindowBoxEx : public Protocol<WindowBoxEx, ControlEx> {
 public:
  static constexpr const char* kClassName = "WindowBoxEx";
  using MessageSlot = EventSlot<WindowBoxEx, Handle, uint32_t, uintptr_t, intptr_t>;

  MessageSlot CreateEvent;
  MessageSlot SizeEvent;
  MessageSlot DestroyEvent;

  int32_t Dispatch(Handle control, int32_t code, intptr_t a, intptr_t b, intptr_t c, intptr_t d) override;
};

class WindowEx : public Protocol<WindowEx, ControlEx> {
 public:
  static constexpr const char* kClassName = "WindowEx";
};

class SelectthefolderEx : public Protocol<SelectthefolderEx, ControlEx> {
 public:
  static constexpr const char* kClassName = "SelectthefolderEx";
};

class IcoListboxEx : public Protocol<IcoListboxEx, ControlEx> {
 public:
  static constexpr const char* kClassName = "IcoListboxEx";
  // (control, mode, task code, value) of a task submitted to the list.
  using TaskSlot = EventSlot<IcoListboxEx, Handle, int32_t, int32_t, int32_t>;
  // (control, the eight values of an element event).
  using ElementSlot =
      EventSlot<IcoListboxEx, Handle, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t>;

  TaskSlot TaskEvent;
  ControlEventSlot<IcoListboxEx> ItemEnterEvent;
  ControlEventSlot<IcoListboxEx> ItemLeaveEvent;
  ElementSlot ElementEvent;

  int32_t Dispatch(Handle control, int32_t code, intptr_t a, intptr_t b, intptr_t c, intptr_t d) override;
};

class SuperbuttonEx : public Protocol<SuperbuttonEx, ControlEx> {
 public:
  static constexpr const char* kClassName = "SuperbuttonEx";

  ControlEventSlot<SuperbuttonEx> ClickEvent;
  ControlEventSlot<SuperbuttonEx> HoverEvent;

  int32_t Dispatch(Handle control, int32_t code, intptr_t a, intptr_t b, intptr_t c, intptr_t d) override;
};

class ComboboxEx : public Protocol<ComboboxEx, ControlEx> {
 public:
  static constexpr const char* kClassName = "ComboboxEx";

  ControlEventSlot<ComboboxEx> SelectionChangedEvent;

  int32_t Dispatch(Handle control, int32_t code, intptr_t a, intptr_t b, intptr_t c, intptr_t d) override;
};

class LabelEx : public Protocol<LabelEx, ControlEx> {
 public:
  static constexpr const char* kClassName = "LabelEx";
};

class EditboxEx : public Protocol<EditboxEx, ControlEx> {
 public:
  static constexpr const char* kClassName = "EditboxEx";
};

}  // namespace bz::kit
