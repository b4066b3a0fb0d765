#pragma once
// The boundary between the toolkit's event handling and the program's code.
// Every call from the kit into the program goes through CallProgram: an
// exception never unwinds through the toolkit's event loop; it is kept, the
// kit's loops end, and the call that runs the loop throws it again. While
// that is under way no further program code runs.

#include <cstdint>
#include <exception>

#include "kit/detail/kernel_state.h"

namespace bz::kit::detail {

template <class Call>
int32_t CallProgram(Call&& call) noexcept {
  Kernel* kernel = Kernel::Get();
  if (kernel == nullptr || kernel->unwinding()) return 0;
  try {
    const Kernel::ProgramCall inProgram(*kernel);
    return call();
  } catch (...) {
    kernel->Capture(std::current_exception());
    return 0;
  }
}

// Hands one event of a control to its binding; 0 without a binding.
int32_t RaiseControlEvent(Handle control, int32_t code, intptr_t a = 0, intptr_t b = 0, intptr_t c = 0,
                          intptr_t d = 0) noexcept;

}  // namespace bz::kit::detail
