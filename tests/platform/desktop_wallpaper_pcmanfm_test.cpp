// LXQt and LXDE, whose setting tools only hand the picture to the file
// manager that draws the desktop, against stand-ins that behave as the real
// pcmanfm-qt 1.2 and pcmanfm 1.3 were seen to: with a desktop instance
// running both take the picture; without one pcmanfm-qt answers success at
// once and changes nothing, and pcmanfm waits for ever. The desktop
// instance is a stand-in process of the same name started with --desktop.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop_stand_ins.h"
#include "platform/desktop_wallpaper.h"

namespace bz::platform {
namespace {

namespace fs = std::filesystem;
using test::Call;
using test::Calls;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Letters outside ASCII, spaces, both kinds of quotes and a command substitution: the recorded
// argument equals this only when no shell or quoting layer changed it on the way.
const std::string kPath = "/home/用户/壁纸 a'b \"c\" $(x).jpg";

constexpr const char* kAnswersSuccess = "exit 0\n";
constexpr const char* kFails = "exit 1\n";
constexpr const char* kWaitsForEver = "trap '' TERM\nwhile :; do /bin/sleep 1; done\n";

// One row: the desktop and its tool, the manager process and profile files that exist beforehand,
// and the result and calls that must follow.
struct PcmanfmCase {
  const char* what;
  const char* desktop;  // XDG_CURRENT_DESKTOP
  const char* tool;
  const char* toolScript;
  // The desktop manager's name and arguments; none runs when empty.
  std::vector<std::string> manager;
  // Files under the test's folder: user/ is XDG_CONFIG_HOME, system1/ and
  // system2/ are XDG_CONFIG_DIRS.
  std::vector<std::pair<std::string, std::string>> files;
  // What SetDesktopWallpaper must return. It is independent of `calls`: a tool that is run and
  // fails gives false together with one recorded call.
  bool set;
  ::testing::Matcher<const Calls&> calls;
  // Becomes DISPLAY in the manager's environment alone; the test itself stays on its own display.
  std::optional<std::string> managerDisplay = std::nullopt;  // another display than the test's
};

// The profiles built here differ in the mode alone, so a different call between two such rows
// comes from the mode.
std::string ModeFile(const char* mode) {
  return std::string("[Desktop]\nWallpaper=/old.png\nWallpaperMode=") + mode + "\n";
}

TEST(DesktopWallpaper, PcmanfmDesktopsGetThePictureOnlyFromARunningDesktopInAModeThatShowsIt) {
  // Both matchers compare the whole argument list. A mode argument that should not be there fails
  // the plain call, and a missing one fails the call with a mode.
  const auto plainCall = ElementsAre(ElementsAre("pcmanfm-qt", "--set-wallpaper", kPath));
  const auto callWithMode =
      ElementsAre(ElementsAre("pcmanfm-qt", "--set-wallpaper", kPath, "--wallpaper-mode=stretch"));
  // The manager's command line names the profile whose mode counts, so these arguments lead to
  // lxqt/settings.conf, while a manager started with "--desktop" alone leads to
  // default/settings.conf.
  const std::vector<std::string> lxqtDesktop = {"pcmanfm-qt", "--desktop", "--profile=lxqt"};
  const std::string lxqtProfile = "user/pcmanfm-qt/lxqt/settings.conf";
  // Where a row has two profile files, their modes lead to different calls, so the call tells
  // which file was read. With "none" in the user's file and "stretch" in system1/, the expected
  // mode argument shows that the user's file won; with "tile" in default/ and "none" in lxqt/, the
  // plain call shows that default/ was read.
  const PcmanfmCase cases[] = {
      // LXQt: the desktop instance must run on this display.
      {"LXQt without a desktop instance", "LXQt", "pcmanfm-qt", kAnswersSuccess, {}, {}, false, IsEmpty()},
      {"LXQt with only a file manager window", "LXQt", "pcmanfm-qt", kAnswersSuccess, {"pcmanfm-qt"}, {}, false,
       IsEmpty()},
      {"LXQt with the desktop turned off", "LXQt", "pcmanfm-qt", kAnswersSuccess, {"pcmanfm-qt", "--desktop-off"}, {},
       false, IsEmpty()},
      {"LXQt with the desktop of another display", "LXQt", "pcmanfm-qt", kAnswersSuccess, lxqtDesktop, {}, false,
       IsEmpty(), ":99"},
      {"LXDE's desktop for LXQt", "LXQt", "pcmanfm-qt", kAnswersSuccess, {"pcmanfm", "--desktop"}, {}, false,
       IsEmpty()},
      // LXQt: the profile's mode is kept where it shows the picture.
      {"mode none", "LXQt", "pcmanfm-qt", kAnswersSuccess, lxqtDesktop, {{lxqtProfile, ModeFile("none")}}, true,
       callWithMode},
      {"mode color", "LXQt", "pcmanfm-qt", kAnswersSuccess, lxqtDesktop, {{lxqtProfile, ModeFile("color")}}, true,
       callWithMode},
      {"a mode pcmanfm-qt does not know", "LXQt", "pcmanfm-qt", kAnswersSuccess, lxqtDesktop,
       {{lxqtProfile, ModeFile("Zoom")}}, true, callWithMode},
      {"the user's profile without a mode", "LXQt", "pcmanfm-qt", kAnswersSuccess, lxqtDesktop,
       {{lxqtProfile, "[Desktop]\nWallpaper=/old.png\n"}}, true, callWithMode},
      {"no profile file at all", "LXQt", "pcmanfm-qt", kAnswersSuccess, lxqtDesktop, {}, true, callWithMode},
      {"mode fit", "LXQt", "pcmanfm-qt", kAnswersSuccess, lxqtDesktop, {{lxqtProfile, ModeFile("fit")}}, true,
       plainCall},
      {"mode zoom", "LXQt", "pcmanfm-qt", kAnswersSuccess, lxqtDesktop, {{lxqtProfile, ModeFile("zoom")}}, true,
       plainCall},
      {"the system's profile where the user has none", "LXQt", "pcmanfm-qt", kAnswersSuccess, lxqtDesktop,
       {{"system2/pcmanfm-qt/lxqt/settings.conf", ModeFile("stretch")}}, true, plainCall},
      {"the user's profile before the system's", "LXQt", "pcmanfm-qt", kAnswersSuccess, lxqtDesktop,
       {{lxqtProfile, ModeFile("none")}, {"system1/pcmanfm-qt/lxqt/settings.conf", ModeFile("stretch")}}, true,
       callWithMode},
      {"the default profile", "LXQt", "pcmanfm-qt", kAnswersSuccess, {"pcmanfm-qt", "--desktop"},
       {{"user/pcmanfm-qt/default/settings.conf", ModeFile("tile")}, {lxqtProfile, ModeFile("none")}}, true,
       plainCall},
      {"a profile given with -p", "LXQt", "pcmanfm-qt", kAnswersSuccess, {"pcmanfm-qt", "-p", "other", "--desktop"},
       {{"user/pcmanfm-qt/other/settings.conf", ModeFile("center")}, {lxqtProfile, ModeFile("none")}}, true,
       plainCall},
      {"a profile given with --profile NAME", "LXQt", "pcmanfm-qt", kAnswersSuccess,
       {"pcmanfm-qt", "--desktop", "--profile", "other"},
       {{"user/pcmanfm-qt/other/settings.conf", ModeFile("none")}, {lxqtProfile, ModeFile("fit")}}, true,
       callWithMode},
      {"pcmanfm-qt fails", "LXQt", "pcmanfm-qt", kFails, lxqtDesktop, {{lxqtProfile, ModeFile("fit")}}, false,
       plainCall},
      // LXDE: told at once when no desktop runs.
      {"LXDE without a desktop", "LXDE", "pcmanfm", kWaitsForEver, {}, {}, false, IsEmpty()},
      {"LXQt's desktop for LXDE", "LXDE", "pcmanfm", kWaitsForEver, {"pcmanfm-qt", "--desktop"}, {}, false,
       IsEmpty()},
      {"LXDE with its desktop", "LXDE", "pcmanfm", kAnswersSuccess, {"pcmanfm", "--desktop", "--profile", "LXDE"}, {},
       true, ElementsAre(ElementsAre("pcmanfm", "--set-wallpaper", kPath))},
      {"pcmanfm fails", "LXDE", "pcmanfm", kFails, {"pcmanfm", "--desktop"}, {}, false,
       ElementsAre(ElementsAre("pcmanfm", "--set-wallpaper", kPath))},
  };
  for (const PcmanfmCase& entry : cases) {
    test::StandIns standIns;
    standIns.AddScript(entry.tool, entry.toolScript);
    // A display of the test's own keeps the managers of tests running in parallel from being taken
    // for this row's, which matters most where no desktop may be found.
    standIns.Enter({entry.desktop, {}, {}, test::OwnDisplay()});
    const fs::path folder = standIns.Scratch();
    // Both variables are set even in rows without files; otherwise the profiles of the machine's
    // user or system could decide the mode.
    standIns.SetVariable("XDG_CONFIG_HOME", (folder / "user").string());
    standIns.SetVariable("XDG_CONFIG_DIRS", (folder / "system1").string() + ":" + (folder / "system2").string());
    for (const auto& [name, contents] : entry.files) {
      fs::create_directories((folder / name).parent_path());
      std::ofstream(folder / name) << contents;
    }
    std::optional<test::DesktopManagerStandIn> manager;
    if (!entry.manager.empty()) {
      std::vector<std::pair<std::string, std::optional<std::string>>> changes;
      if (entry.managerDisplay) changes.emplace_back("DISPLAY", entry.managerDisplay);
      // The first element is the process name and the rest are its arguments, so {"pcmanfm-qt"}
      // starts a manager with none, like a plain file manager window.
      manager.emplace(folder / "desktop", entry.manager[0], Call(entry.manager.begin() + 1, entry.manager.end()),
                      changes);
      // Stops the whole test: without its manager, a row that expects no call would pass for the
      // wrong reason.
      ASSERT_TRUE(manager->Started()) << entry.what;
    }
    EXPECT_EQ(SetDesktopWallpaper(kPath), entry.set) << entry.what;
    EXPECT_THAT(standIns.Recorded(), entry.calls) << entry.what;
  }
}

TEST(DesktopWallpaper, LxqtFindsItsDesktopUnderAnySpellingOfThisDisplay) {
  // A display number no other test process uses.
  const std::string number = std::to_string(getpid());
  // Spellings of one local display, with or without a screen number, must match. With process
  // number 1234 the test is on ":1234"; ":12340" begins with the same text but is another display,
  // so comparing beginnings is not enough. A display reached through the host name localhost does
  // not count as this one either.
  const std::pair<std::string, bool> cases[] = {
      {":" + number + ".0", true}, {"unix:" + number, true},       {"unix/:" + number + ".1", true},
      {":" + number + "0", false}, {"localhost:" + number, false},
  };
  for (const auto& [managerDisplay, set] : cases) {
    test::StandIns standIns;
    // The tool answers success whenever it is run, so a false result can only come from the search
    // for the desktop.
    standIns.AddScript("pcmanfm-qt", kAnswersSuccess);
    standIns.Enter({"LXQt", {}, {}, ":" + number});
    // This folder is never created, so no profile of the user's is found there; only the result is
    // checked here, not the mode in the call.
    standIns.SetVariable("XDG_CONFIG_HOME", (standIns.Scratch() / "user").string());
    // The manager gets the spelling under test while the test's own DISPLAY stays ":" and the
    // number, so the two differ only in how they are written.
    const test::DesktopManagerStandIn manager(standIns.Scratch() / "desktop", "pcmanfm-qt", {"--desktop"},
                                              {{"DISPLAY", managerDisplay}});
    ASSERT_TRUE(manager.Started()) << managerDisplay;
    EXPECT_EQ(SetDesktopWallpaper(kPath), set) << "the desktop on " << managerDisplay;
  }
}

}  // namespace
}  // namespace bz::platform
