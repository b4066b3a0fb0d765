// The wallpaper setters with the desktops' real tools where they are light
// to run here: gsettings over its keyfile back end, xfconf-query with its
// daemon on a private session bus and a private X display (Xvfb, whose one
// RandR output is named "screen"), and feh on a private X display. Each
// test reads the setting back through the tool, or the screen itself. The
// tools come with scripts/setup.sh; a test skips, saying so, only where one
// is missing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/desktop_stand_ins.h"
#include "platform/desktop_tool_texts.h"
#include "platform/desktop_wallpaper.h"
#include "platform/desktop_wallpaper_run.h"
#include "support/temporary_files.h"

namespace bz::platform {
namespace {

namespace fs = std::filesystem;

bool OnPath(const std::string& program) {
  const char* const path = std::getenv("PATH");
  for (std::string_view folders = path == nullptr ? "" : path; !folders.empty();) {
    const size_t end = std::min(folders.find(':'), folders.size());
    const fs::path candidate = fs::path(folders.substr(0, end)) / program;
    if (access(candidate.c_str(), X_OK) == 0) return true;
    folders.remove_prefix(std::min(end + 1, folders.size()));
  }
  return false;
}

#define SKIP_WITHOUT(program) \
  if (!OnPath(program)) GTEST_SKIP() << program << " is not installed (scripts/setup.sh installs it)"

// What a tool printed, without the final line break; "(failed)" when it
// failed.
std::string Printed(const std::vector<std::string>& arguments) {
  std::string printed = RunHelperProgram(arguments).value_or("(failed)");
  if (printed.ends_with('\n')) printed.pop_back();
  return printed;
}

// The environment of a desktop of the given kind and nothing else, in a
// session without a locale of its own: the program's paths still reach the
// tools whole.
void EnterDesktop(test::ScopedEnvironment& environment, const std::optional<std::string>& currentDesktop) {
  environment.Set("LC_ALL", "C");
  environment.Set("XDG_CURRENT_DESKTOP", currentDesktop);
  environment.Set("DESKTOP_SESSION", std::nullopt);
  environment.Set("SWAYSOCK", std::nullopt);
  environment.Set("DISPLAY", std::nullopt);
}

// An X server of the test's own; DISPLAY names it while the object lives.
class TestDisplay {
 public:
  explicit TestDisplay(test::ScopedEnvironment& environment)
      : server_({"Xvfb", "-displayfd", "3", "-screen", "0", "640x480x24", "-nolisten", "tcp", "-noreset"}, {}, 3) {
    if (server_.Announcement()) environment.Set("DISPLAY", ":" + *server_.Announcement());
  }
  bool Started() const { return server_.Announcement().has_value(); }

 private:
  test::BackgroundProgram server_;
};

const std::string kAwkwardName = "壁纸 \"新\" a\\b c'd $(x) 01";

TEST(DesktopWallpaperWithRealTools, GnomeKeysReadBackThroughGSettings) {
  SKIP_WITHOUT("gsettings");
  const bz::test::TemporaryFolder config;
  test::ScopedEnvironment environment;
  EnterDesktop(environment, "GNOME");
  environment.Set("XDG_CONFIG_HOME", config.path().string());
  environment.Set("GSETTINGS_BACKEND", "keyfile");
  if (!RunHelperProgram({"gsettings", "list-keys", "org.gnome.desktop.background"}))
    GTEST_SKIP() << "the GNOME schemas are not installed (scripts/setup.sh installs gsettings-desktop-schemas)";
  const std::string path = "/home/用户/" + kAwkwardName + "\nline.jpg";

  ASSERT_TRUE(SetDesktopWallpaper(path));
  for (const char* key : {"picture-uri", "picture-uri-dark"})
    EXPECT_EQ(test::PathOfGVariantUri(Printed({"gsettings", "get", "org.gnome.desktop.background", key})), path)
        << key;
  EXPECT_TRUE(fs::exists(config.path() / "glib-2.0/settings/keyfile"));
}

TEST(DesktopWallpaperWithRealTools, XfcePicturesReadBackThroughXfconf) {
  for (const char* program : {"xfconf-query", "dbus-daemon", "Xvfb", "xrandr", "xprop"}) SKIP_WITHOUT(program);
  if (!fs::exists("/usr/share/dbus-1/services/org.xfce.Xfconf.service"))
    GTEST_SKIP() << "xfconfd is not installed (scripts/setup.sh installs xfconf)";
  const bz::test::TemporaryFolder config;
  test::ScopedEnvironment environment;
  EnterDesktop(environment, "XFCE");
  // The settings daemon, started by the bus, keeps its store here.
  environment.Set("XDG_CONFIG_HOME", config.path().string());
  const TestDisplay display(environment);
  ASSERT_TRUE(display.Started());
  const test::BackgroundProgram bus({"dbus-daemon", "--session", "--nofork", "--print-address=3"}, {}, 3);
  ASSERT_TRUE(bus.Announcement());
  environment.Set("DBUS_SESSION_BUS_ADDRESS", *bus.Announcement());
  const auto picture = [](int workspace) {
    return Printed({"xfconf-query", "-c", "xfce4-desktop", "-p",
                    "/backdrop/screen0/monitorscreen/workspace" + std::to_string(workspace) + "/last-image"});
  };

  // Before xfdesktop's first start: one picture for every workspace.
  const std::string first = "/home/用户/" + kAwkwardName + "\nline.jpg";
  ASSERT_TRUE(SetDesktopWallpaper(first));
  EXPECT_EQ(picture(0), first);

  // A picture per workspace, on workspace 1.
  ASSERT_TRUE(HelperSucceeds({"xfconf-query", "-c", "xfce4-desktop", "-p", "/backdrop/single-workspace-mode", "-n",
                              "-t", "bool", "-s", "false"}));
  ASSERT_TRUE(
      HelperSucceeds({"xprop", "-root", "-f", "_NET_CURRENT_DESKTOP", "32c", "-set", "_NET_CURRENT_DESKTOP", "1"}));
  const std::string second = "/home/user/second.png";
  ASSERT_TRUE(SetDesktopWallpaper(second));
  EXPECT_EQ(picture(1), second);
  EXPECT_EQ(picture(0), second);
}

// A picture of 8 x 8 pixels of one colour, as binary PPM.
void WritePicture(const fs::path& file) {
  std::ofstream out(file, std::ios::binary);
  out << "P6\n8 8\n255\n";
  for (int pixel = 0; pixel < 64; ++pixel) out << '\x20' << '\xC0' << '\x40';
}

TEST(DesktopWallpaperWithRealTools, FehShowsThePictureOnTheScreen) {
  for (const char* program : {"feh", "Xvfb", "import"}) SKIP_WITHOUT(program);
  const bz::test::TemporaryFolder home;
  test::ScopedEnvironment environment;
  EnterDesktop(environment, std::nullopt);
  environment.Set("HOME", home.path().string());
  const TestDisplay display(environment);
  ASSERT_TRUE(display.Started());
  const fs::path picture = home.path() / (kAwkwardName + ".ppm");
  WritePicture(picture);

  ASSERT_TRUE(SetDesktopWallpaper(picture.string()));
  const std::string pixel = Printed({"import", "-window", "root", "-crop", "1x1+320+240", "txt:-"});
  EXPECT_NE(pixel.find("srgb(32,192,64)"), std::string::npos) << pixel;
  // What window manager start-up files run to show it again.
  EXPECT_TRUE(fs::exists(home.path() / ".fehbg"));
}

}  // namespace
}  // namespace bz::platform
