/*
 * Checks that the primary screen is measured in physical pixels, and as zero by zero while no GUI
 * application exists. Each scaled measurement builds and destroys its own QGuiApplication, because
 * Qt takes the platform and the scale factor from the environment when the application is
 * constructed.
 */
#include "platform/screen_size.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/environment_variable.h"

namespace bz::platform {
namespace {

TEST(ScreenSize, IsZeroWithoutAGuiApplication) {
  // An application left alive by another test would make the zeros below meaningless.
  ASSERT_EQ(QCoreApplication::instance(), nullptr);
  const ScreenSize size = PrimaryScreenSize();
  EXPECT_EQ(size.width, 0);
  EXPECT_EQ(size.height, 0);
  {
    int argc = 1;
    char name[] = "screen_size_test";
    char* argv[] = {name, nullptr};
    const QCoreApplication nonGui(argc, argv);
    EXPECT_EQ(PrimaryScreenSize().width, 0);
  }
}

struct Measured {
  QSize geometry;  // in device-independent pixels
  QSize size;      // PrimaryScreenSize()
};

// The offscreen screen, measured by a GUI application made with that scale
// factor.
Measured MeasureOffscreen(const char* scale) {
  // Both variables are declared before the application, so they are set when it starts and
  // restored only after it is gone.
  const test::ScopedEnvironmentVariable platform("QT_QPA_PLATFORM", std::string("offscreen"));
  const test::ScopedEnvironmentVariable scaleFactor("QT_SCALE_FACTOR", std::string(scale));
  int argc = 1;
  char name[] = "screen_size_test";
  char* argv[] = {name, nullptr};
  const QGuiApplication app(argc, argv);
  const QScreen* const primary = QGuiApplication::primaryScreen();
  // Default QSize values are empty, so the caller's isEmpty check catches a missing screen.
  if (primary == nullptr) return {};
  const ScreenSize size = PrimaryScreenSize();
  return {primary->geometry().size(), QSize(size.width, size.height)};
}

TEST(ScreenSize, IsThePrimaryScreensPhysicalPixels) {
  const Measured unscaled = MeasureOffscreen("1");
  ASSERT_FALSE(unscaled.geometry.isEmpty());
  EXPECT_EQ(unscaled.size, unscaled.geometry);
  // Scaled, the geometry shrinks but the physical pixels stay.
  const Measured scaled = MeasureOffscreen("2");
  // A screen of 800 x 600 at factor 2 has a geometry of 400 x 300, yet still measures 800 x 600.
  EXPECT_EQ(scaled.geometry, unscaled.geometry / 2);
  EXPECT_EQ(scaled.size, unscaled.geometry);
}

}  // namespace
}  // namespace bz::platform
