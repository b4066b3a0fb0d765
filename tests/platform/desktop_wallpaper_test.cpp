// The wallpaper setters against stand-ins for the desktops' tools
// (desktop_stand_ins.h), which record every call; the real tools of the
// machine are never reached.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop_stand_ins.h"
#include "platform/desktop_tool_texts.h"
#include "platform/desktop_wallpaper.h"

namespace bz::platform {
namespace {

using test::Call;
using test::Calls;
using test::Desktop;
using test::HexValue;
using test::PathOfGVariantUri;
using test::PathOfUri;
using test::StandIns;
using test::StringOfGVariant;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::ResultOf;
using ::testing::UnorderedElementsAreArray;

// Every character that a quoting layer could trip on.
const std::string kAwkwardPath = "/home/用户/壁纸 \"新\" a\\b\nc'd $(x)/风景 01.jpg";

// A JavaScript text cut into its string literals, read as their values, and
// the code around them, where "@" stands for each literal.
struct Script {
  // Equal code in two scripts means that they have the same statements around their literals,
  // whatever the literals hold.
  std::string code;
  std::vector<std::string> literals;
};

// Splits f("a", 'b') into the code f(@, @) and the literals a and b. Text from a path that broke
// out of its literal would turn up in the code.
Script SplitScript(std::string_view text) {
  Script script;
  for (size_t i = 0; i < text.size(); ++i) {
    const char quote = text[i];
    if (quote != '"' && quote != '\'') {
      script.code += quote;
      continue;
    }
    std::string literal;
    // Starts behind the opening quote and stops at the next unescaped quote of the same kind; the
    // other kind is part of the literal. The outer loop then steps over the closing quote.
    for (++i; i < text.size() && text[i] != quote; ++i) {
      if (text[i] != '\\') {
        literal += text[i];
      } else if (text[++i] == 'x') {
        // "\x0a" gives 0 * 16 + 10, a line break. The index is left on the second digit, and the
        // loop moves on from there.
        literal += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
        i += 2;
      } else {
        literal += text[i];
      }
    }
    script.code += '@';
    script.literals.push_back(literal);
  }
  return script;
}

// The picture that a plasmashell script passed to dbus-send sets.
std::string PathOfKdeScript(const std::string& argument) {
  // The 7 characters of "string:" are dbus-send's type prefix and are cut off below. The notes
  // returned here begin with a parenthesis, so they never equal an absolute path.
  if (!argument.starts_with("string:")) return "(not a string argument) " + argument;
  // Other literals of the script may come before the picture's; the first one that is a file URI
  // is taken.
  for (const std::string& literal : SplitScript(argument.substr(7)).literals)
    if (literal.starts_with("file://")) return PathOfUri(literal);
  return "(no file URI in the script)";
}

struct DesktopCase {
  const char* what;
  // The values stand in the order current desktop, session, sway socket, display; {} is a variable
  // without a value, which is not the same as an empty one.
  Desktop desktop;
  ::testing::Matcher<const Calls&> calls;
  const char* desktopManager = nullptr;  // a process that runs with --desktop
};

TEST(DesktopWallpaper, EveryDesktopGetsItsToolsCallsWithThePathIntact) {
  // The order counts: the keys are listed first, and the dark picture is set only after the light
  // one. Comparing the decoded path leaves the setter free in how it escapes characters.
  const auto gnome = ElementsAre(
      ElementsAre("gsettings", "list-keys", "org.gnome.desktop.background"),
      ElementsAre("gsettings", "set", "org.gnome.desktop.background", "picture-uri",
                  ResultOf(PathOfGVariantUri, kAwkwardPath)),
      ElementsAre("gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark",
                  ResultOf(PathOfGVariantUri, kAwkwardPath)));
  const auto cinnamon = ElementsAre(ElementsAre("gsettings", "set", "org.cinnamon.desktop.background", "picture-uri",
                                                ResultOf(PathOfGVariantUri, kAwkwardPath)));
  // MATE's key takes a plain file name, so only the GVariant quoting is undone and no URI is
  // expected.
  const auto mate = ElementsAre(ElementsAre("gsettings", "set", "org.mate.background", "picture-filename",
                                            ResultOf(StringOfGVariant, kAwkwardPath)));
  const auto kde = ElementsAre(ElementsAre("dbus-send", "--session", "--print-reply", "--dest=org.kde.plasmashell",
                                           "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript",
                                           ResultOf(PathOfKdeScript, kAwkwardPath)));
  const auto lxqt = ElementsAre(ElementsAre("pcmanfm-qt", "--set-wallpaper", kAwkwardPath));
  const auto lxde = ElementsAre(ElementsAre("pcmanfm", "--set-wallpaper", kAwkwardPath));
  const auto feh = ElementsAre(ElementsAre("feh", "--bg-fill", kAwkwardPath));
  // Enough for rows that do not look for a running manager; those that do need a display that no
  // parallel test shares.
  const std::string display = ":7";
  const std::string ownDisplay = test::OwnDisplay();
  // Names in a list are tried past unknown ones and without regard to case, as "Tiled:gnome"
  // shows. The session decides when the current desktop is missing or unknown, and feh comes last:
  // KDE with a display still gets dbus-send.
  const DesktopCase cases[] = {
      {"GNOME", {"GNOME", {}, {}, display}, gnome},
      {"GNOME on Ubuntu", {"ubuntu:GNOME", "ubuntu", {}, {}}, gnome},
      {"Budgie", {"Budgie:GNOME", {}, {}, {}}, gnome},
      {"Pantheon", {"Pantheon", {}, {}, {}}, gnome},
      {"Unity", {"Unity:Unity7:ubuntu", {}, {}, {}}, gnome},
      {"an unknown name before GNOME", {"Tiled:gnome", {}, {}, {}}, gnome},
      {"Cinnamon", {"X-Cinnamon", {}, {}, {}}, cinnamon},
      {"MATE", {"MATE", {}, {}, {}}, mate},
      {"KDE", {"KDE", {}, {}, display}, kde},
      {"LXQt", {"LXQt", {}, {}, ownDisplay}, lxqt, "pcmanfm-qt"},
      {"LXDE", {"LXDE", {}, {}, ownDisplay}, lxde, "pcmanfm"},
      {"the session alone", {{}, "plasma", {}, {}}, kde},
      {"a session file's path", {{}, "/usr/share/xsessions/mate", {}, {}}, mate},
      {"an unknown desktop, a known session", {"Hyprland", "lxqt", {}, ownDisplay}, lxqt, "pcmanfm-qt"},
      {"another X11 window manager", {{}, {}, {}, display}, feh},
      {"an unknown desktop on X11", {"Hyprland", "hyprland", {}, display}, feh},
  };
  for (const DesktopCase& entry : cases) {
    StandIns standIns;
    standIns.AddEveryTool();
    standIns.Enter(entry.desktop);
    // Lives until the end of the row, so the process is there during the call and is gone before
    // its folder is removed.
    std::optional<test::DesktopManagerStandIn> desktopManager;
    if (entry.desktopManager != nullptr) {
      // A profile that shows a picture, so that the call is the plain one.
      standIns.SetVariable("XDG_CONFIG_HOME", standIns.Scratch().string());
      // The manager is started with "--desktop" alone, which makes "default" the profile that is
      // read.
      std::filesystem::create_directories(standIns.Scratch() / "pcmanfm-qt/default");
      std::ofstream(standIns.Scratch() / "pcmanfm-qt/default/settings.conf") << "[Desktop]\nWallpaperMode=zoom\n";
      desktopManager.emplace(standIns.Scratch() / "desktop", entry.desktopManager, Call{"--desktop"});
      ASSERT_TRUE(desktopManager->Started()) << entry.what;
    }
    EXPECT_TRUE(SetDesktopWallpaper(kAwkwardPath)) << entry.what;
    EXPECT_THAT(standIns.Recorded(), entry.calls) << entry.what;
  }
}

TEST(DesktopWallpaper, GnomeWithoutADarkStylePictureSetsTheOneKey) {
  StandIns standIns;
  standIns.Add("gsettings", 0, "picture-options\npicture-uri\nprimary-color\n");
  standIns.Enter({"GNOME", {}, {}, {}});
  EXPECT_TRUE(SetDesktopWallpaper("/home/user/pic.jpg"));
  EXPECT_THAT(standIns.Recorded(),
              ElementsAre(ElementsAre("gsettings", "list-keys", "org.gnome.desktop.background"),
                          ElementsAre("gsettings", "set", "org.gnome.desktop.background", "picture-uri",
                                      "'file:///home/user/pic.jpg'")));
}

TEST(DesktopWallpaper, TheKdeScriptKeepsItsShapeWhateverThePath) {
  std::vector<Script> scripts;
  // The third path holds both kinds of quotes, a backslash and a statement of its own, which would
  // become code if the path ended its literal early.
  for (const std::string& path : {std::string("/p.jpg"), kAwkwardPath, std::string("/a\");evil();(\"\\'.jpg")}) {
    StandIns standIns;
    standIns.Add("dbus-send");
    standIns.Enter({"KDE", {}, {}, {}});
    ASSERT_TRUE(SetDesktopWallpaper(path));
    const Calls calls = standIns.Recorded();
    // Must hold before calls[0] is read.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(PathOfKdeScript(calls[0].back()), path);
    scripts.push_back(SplitScript(calls[0].back().substr(7)));
  }
  // Only the picture's literal, the last one, differs.
  for (const Script& script : scripts) {
    EXPECT_EQ(script.code, scripts[0].code);
    // Has to stop the test on a mismatch, because the comparison below reads as many literals from
    // the first script as this one has.
    ASSERT_EQ(script.literals.size(), scripts[0].literals.size());
    EXPECT_TRUE(std::equal(script.literals.begin(), script.literals.end() - 1, scripts[0].literals.begin()));
  }
}

TEST(DesktopWallpaper, SwayGetsOnlyPathsItReadsLiterally) {
  // A path is refused rather than escaped when it holds a character that sway would not take
  // literally. Single spaces pass, as in the first row, but two in a row do not.
  const std::pair<std::string, bool> cases[] = {
      {"/home/用户/My Pictures/风景 01,a+b@c=d%e:f.jpg", true},
      {"/home/user/a\"b.jpg", false},
      {"/home/user/a'b.jpg", false},
      {"/home/user/a\\b.jpg", false},
      {"/home/user/a$HOME.jpg", false},
      {"/home/user/a`id`.jpg", false},
      {"/home/user/a\nb.jpg", false},
      {"/home/user/a;b.jpg", false},
      {"/home/user/a  b.jpg", false},
  };
  // Sway is recognised by its name or by its socket alone, and the same paths must pass either
  // way.
  for (const Desktop& desktop : {Desktop{"sway", {}, {}, {}}, Desktop{{}, {}, "/run/user/1000/sway-ipc.sock", {}}}) {
    for (const auto& [path, passed] : cases) {
      StandIns standIns;
      standIns.Add("swaymsg");
      standIns.Enter(desktop);
      // A refused path gives false before swaymsg is run, hence the empty record below.
      EXPECT_EQ(SetDesktopWallpaper(path), passed) << path;
      if (passed)
        EXPECT_THAT(standIns.Recorded(), ElementsAre(ElementsAre("swaymsg", "output", "*", "bg", "\"" + path + "\"", "fill")));
      else
        EXPECT_THAT(standIns.Recorded(), IsEmpty()) << path;
    }
  }
}

TEST(DesktopWallpaper, AFailingOrMissingToolIsAFailure) {
  struct Case {
    const char* what;
    Desktop desktop;
    const char* tool;  // nullptr: missing
    int exitCode;
    // A failing tool is called once and ends the attempt: for GNOME the failed listing of the keys
    // means that no key is set. A missing tool leaves no record, hence 0.
    size_t calls;
  };
  const Case cases[] = {
      {"gsettings fails", {"GNOME", {}, {}, {}}, "gsettings", 1, 1},
      {"dbus-send fails", {"KDE", {}, {}, {}}, "dbus-send", 1, 1},
      {"xfconf-query fails", {"XFCE", {}, {}, {}}, "xfconf-query", 1, 1},
      {"swaymsg fails", {"sway", {}, {}, {}}, "swaymsg", 1, 1},
      {"feh fails", {{}, {}, {}, ":0"}, "feh", 1, 1},
      {"no gsettings", {"GNOME", {}, {}, ":0"}, nullptr, 0, 0},
      {"no dbus-send", {"KDE", {}, {}, {}}, nullptr, 0, 0},
      {"no feh", {{}, {}, {}, ":0"}, nullptr, 0, 0},
  };
  for (const Case& entry : cases) {
    StandIns standIns;
    if (entry.tool != nullptr) standIns.Add(entry.tool, entry.exitCode);
    standIns.Enter(entry.desktop);
    EXPECT_FALSE(SetDesktopWallpaper("/home/user/pic.jpg")) << entry.what;
    EXPECT_EQ(standIns.Recorded().size(), entry.calls) << entry.what;
  }
}

TEST(DesktopWallpaper, WorkersMaySetPicturesAtTheSameTime) {
  StandIns standIns;
  standIns.Add("feh");
  // The environment belongs to the whole process, so it is set up before the first worker starts
  // and left alone while they run.
  standIns.Enter({{}, {}, {}, ":0"});
  constexpr int kWorkers = 8;
  bool set[kWorkers] = {};
  std::vector<std::thread> workers;
  Calls expected;
  for (int i = 0; i < kWorkers; ++i) {
    const std::string path = "/home/user/" + std::to_string(i) + ".jpg";
    expected.push_back({"feh", "--bg-fill", path});
    // The number and the path are copied, since both change or end with the loop's round. The
    // array is shared, but each worker writes only its own element, and all are joined before it
    // is read.
    workers.emplace_back([&set, i, path] { set[i] = SetDesktopWallpaper(path); });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_THAT(set, ::testing::Each(true));
  // Workers finish in no fixed order, so the calls are compared as a set; for eight workers
  // exactly eight calls must be there.
  EXPECT_THAT(standIns.Recorded(), UnorderedElementsAreArray(expected));
}

TEST(DesktopWallpaper, NothingIsCalledWithoutADesktopOrWithoutAnAbsolutePath) {
  // The first three rows have no usable desktop, the others no usable path. The last path needs
  // its length, 18 + 1 + 4 = 23: without it the string would end at the NUL and be the valid
  // "/home/user/pic.jpg".
  const std::pair<Desktop, std::string> cases[] = {
      {{{}, {}, {}, {}}, "/home/user/pic.jpg"},
      {{"", "", "", ""}, "/home/user/pic.jpg"},
      {{"Hyprland", "hyprland", {}, {}}, "/home/user/pic.jpg"},
      {{"GNOME", {}, {}, ":0"}, "pictures/pic.jpg"},
      {{"GNOME", {}, {}, ":0"}, ""},
      {{"GNOME", {}, {}, ":0"}, std::string("/home/user/pic.jpg\0.png", 23)},
  };
  for (const auto& [desktop, path] : cases) {
    StandIns standIns;
    // With the tools all there and ready to answer, a false result cannot come from a missing one.
    standIns.AddEveryTool();
    standIns.Enter(desktop);
    EXPECT_FALSE(SetDesktopWallpaper(path)) << path;
    EXPECT_THAT(standIns.Recorded(), IsEmpty()) << path;
  }
}

}  // namespace
}  // namespace bz::platform
