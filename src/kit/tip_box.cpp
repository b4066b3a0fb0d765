/*
 * Shows and closes the tip that kernel->tip refers to; opening a new one closes the old one first.
 */
#include "kit/tip_box.h"

#include "kit/detail/kernel_state.h"
#include "kit/detail/small_widgets.h"

namespace bz::kit {

bool PopUpTipBoxEx(const TipBox& tip) {
  detail::Kernel* kernel = detail::Kernel::Get();
  if (kernel == nullptr) return false;
  // This must precede the assignment to kernel->tip, which is the way to reach the old widget.
  CloseTipBoxEx();
  auto* widget = new detail::TipWidget(tip);  // deletes itself when it closes
  widget->setObjectName(QStringLiteral("tip"));
  kernel->tip = widget;
  widget->show();
  return true;
}

void CloseTipBoxEx() {
  detail::Kernel* kernel = detail::Kernel::Get();
  if (kernel && kernel->tip) kernel->tip->close();
}

}  // namespace bz::kit
