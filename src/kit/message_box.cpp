#include "kit/message_box.h"

#include <QEventLoop>
#include <QMessageBox>

#include "kit/detail/kernel_state.h"
#include "kit/detail/qt_convert.h"
#include "kit/kernel.h"

namespace bz::kit {
namespace {

constexpr uint32_t kErrorIcon = 0x10;
constexpr int32_t kOk = 1;

}  // namespace

int32_t PresentMessageBox(const Text& text, const Text& caption, uint32_t style) {
  if (!LoadKernel()) return 0;
  detail::Kernel* kernel = detail::Kernel::Get();
  if (kernel->endingLoops()) return 0;
  QMessageBox box((style & 0xF0) == kErrorIcon ? QMessageBox::Critical : QMessageBox::NoIcon,
                  detail::ToQString(caption), detail::ToQString(text), QMessageBox::Ok);
  box.setObjectName(QStringLiteral("messageBox"));
  box.setWindowModality(Qt::ApplicationModal);
  // Run as one of the kit's loops, so that an exception thrown by a task or
  // handler while the box is open ends it too.
  QEventLoop loop;
  QObject::connect(&box, &QMessageBox::finished, &loop, &QEventLoop::quit);
  box.show();
  kernel->RunLoop(loop);
  return kOk;
}

}  // namespace bz::kit
