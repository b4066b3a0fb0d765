/*
 * Converts Qt's device-independent screen geometry to physical pixels.
 */
#include "platform/screen_size.h"

#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace bz::platform {

ScreenSize PrimaryScreenSize() {
  // The cast also fails for a plain QCoreApplication, which has no screens.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) return {};
  const QScreen* const screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  const QSize size = screen->geometry().size();
  const qreal ratio = screen->devicePixelRatio();
  // At ratio 1.5, a width of 1707 gives 2560.5 and rounds to 2561.
  return {static_cast<int32_t>(std::lround(size.width() * ratio)),
          static_cast<int32_t>(std::lround(size.height() * ratio))};
}

}  // namespace bz::platform
