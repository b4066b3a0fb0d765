/*
 * Turns the events the kit delivers into calls on the typed slots of the binding that receives
 * them. The virtual Dispatch of each kind picks a slot by the event code, and the slot's result
 * goes back as the answer. A code without a slot answers 0.
 */
#include "kit/bindings.h"

#include "kit/detail/kernel_state.h"

namespace bz::kit {

// The kernel may be gone before the binding, hence the test. A copy carries the same handle, so
// the handle alone would not tell which binding is going.
ControlEx::~ControlEx() {
  if (detail::Kernel* kernel = detail::Kernel::Get()) kernel->ForgetBinding(handle_, this);
}

int32_t ControlEx::Dispatch(Handle, int32_t, intptr_t, intptr_t, intptr_t, intptr_t) { return 0; }

int32_t WindowBoxEx::Dispatch(Handle control, int32_t code, intptr_t a, intptr_t b, intptr_t, intptr_t) {
  const auto message = static_cast<uint32_t>(code);
  const auto wParam = static_cast<uintptr_t>(a);
  switch (message) {
    case kCreateMessage: return CreateEvent.Raise(*this, control, message, wParam, b);
    case kSizeMessage: return SizeEvent.Raise(*this, control, message, wParam, b);
    case kDestroyMessage: return DestroyEvent.Raise(*this, control, message, wParam, b);
    default: return 0;
  }
}

namespace {

// Narrows the pointer-sized values to the 32 bits these slots take, so such events carry numbers
// and not pointers.
template <class Sender>
int32_t RaiseWith(const ControlEventSlot<Sender>& slot, Sender& sender, Handle control, int32_t code, intptr_t a,
                  intptr_t b, intptr_t c, intptr_t d) {
  return slot.Raise(sender, control, code, static_cast<int32_t>(a), static_cast<int32_t>(b), static_cast<int32_t>(c),
                    static_cast<int32_t>(d));
}

}  // namespace

// TaskEvent and ElementEvent take other argument lists and are not raised from here.
int32_t IcoListboxEx::Dispatch(Handle control, int32_t code, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  switch (code) {
    case kItemEnterEvent: return RaiseWith(ItemEnterEvent, *this, control, code, a, b, c, d);
    case kItemLeaveEvent: return RaiseWith(ItemLeaveEvent, *this, control, code, a, b, c, d);
    default: return 0;
  }
}

int32_t SuperbuttonEx::Dispatch(Handle control, int32_t code, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  switch (code) {
    case kClickEvent: return RaiseWith(ClickEvent, *this, control, code, a, b, c, d);
    case kHoverEvent: return RaiseWith(HoverEvent, *this, control, code, a, b, c, d);
    default: return 0;
  }
}

int32_t ComboboxEx::Dispatch(Handle control, int32_t code, intptr_t a, intptr_t b, intptr_t c, intptr_t d) {
  return code == kSelectionChangedEvent ? RaiseWith(SelectionChangedEvent, *this, control, code, a, b, c, d) : 0;
}

}  // namespace bz::kit
