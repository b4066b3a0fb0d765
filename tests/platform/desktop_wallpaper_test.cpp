// The wallpaper setters run stand-ins for the desktops' tools: small
// scripts in a folder that is all of PATH, which record every call (one
// file per call, each argument followed by a NUL) and answer with a given
// output and exit status. The real tools of the machine are never reached.

#include <sys/stat.h>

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

#include "platform/desktop_wallpaper.h"
#include "support/temporary_files.h"

namespace bz::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::ResultOf;
using ::testing::UnorderedElementsAreArray;
using Call = std::vector<std::string>;
using Calls = std::vector<Call>;

// Every character that a quoting layer could trip on.
const std::string kAwkwardPath = "/home/用户/壁纸 \"新\" a\\b\nc'd $(x)/风景 01.jpg";

std::string ShellQuoted(std::string_view text) {
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Sets environment variables for one test and puts the old values back.
class ScopedEnvironment {
 public:
  ~ScopedEnvironment() {
    for (const auto& [name, value] : saved_) Apply(name, value);
  }
  void Set(const std::string& name, const std::optional<std::string>& value) {
    if (std::none_of(saved_.begin(), saved_.end(), [&](const auto& entry) { return entry.first == name; })) {
      const char* old = std::getenv(name.c_str());
      saved_.emplace_back(name, old == nullptr ? std::nullopt : std::optional<std::string>(old));
    }
    Apply(name, value);
  }

 private:
  static void Apply(const std::string& name, const std::optional<std::string>& value) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

struct Desktop {
  std::optional<std::string> currentDesktop;
  std::optional<std::string> session;
  std::optional<std::string> swaySocket;
  std::optional<std::string> display;
};

class StandIns {
 public:
  StandIns() {
    fs::create_directory(bin_);
    fs::create_directory(calls_);
  }

  void Add(const std::string& program, int exitCode = 0, std::string_view output = {}) {
    const fs::path script = bin_ / program;
    // The call's number is claimed with an exclusive create, so that calls
    // at the same time get numbers of their own.
    const std::string calls = ShellQuoted(calls_.string());
    std::ofstream(script) << "#!/bin/sh\n"
                          << "set -C\n"
                          << "n=0\n"
                          << "until { true > " << calls << "/$n; } 2>/dev/null; do n=$((n+1)); done\n"
                          << "{ printf '%s\\0' \"${0##*/}\"; for a in \"$@\"; do printf '%s\\0' \"$a\"; done; } >| "
                          << calls << "/$n\n"
                          << "printf '%s' " << ShellQuoted(output) << "\n"
                          << "exit " << exitCode << "\n";
    fs::permissions(script, fs::perms(0755));
  }
  void AddEveryTool() {
    for (const char* tool : {"gsettings", "dbus-send", "xfconf-query", "pcmanfm-qt", "pcmanfm", "swaymsg", "feh"})
      Add(tool, 0, tool == std::string_view("gsettings") ? "picture-options\npicture-uri\npicture-uri-dark\n" : "");
  }

  // Makes the stand-ins all of PATH and the given desktop the running one.
  void Enter(const Desktop& desktop) {
    environment_.Set("PATH", bin_.string());
    environment_.Set("XDG_CURRENT_DESKTOP", desktop.currentDesktop);
    environment_.Set("DESKTOP_SESSION", desktop.session);
    environment_.Set("SWAYSOCK", desktop.swaySocket);
    environment_.Set("DISPLAY", desktop.display);
  }

  Calls Recorded() const {
    Calls calls;
    for (int n = 0; fs::exists(calls_ / std::to_string(n)); ++n) {
      std::ifstream in(calls_ / std::to_string(n), std::ios::binary);
      const std::string record{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      Call call;
      for (size_t at = 0; at < record.size();) {
        const size_t end = record.find('\0', at);
        call.push_back(record.substr(at, end - at));
        at = end + 1;
      }
      calls.push_back(std::move(call));
    }
    return calls;
  }

 private:
  test::TemporaryFolder folder_;
  fs::path bin_ = folder_.path() / "bin";
  fs::path calls_ = folder_.path() / "calls";
  ScopedEnvironment environment_;
};

int HexValue(char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; }

// The path of a file:// URI.
std::string PathOfUri(const std::string& uri) {
  if (!uri.starts_with("file://")) return "(not a file URI) " + uri;
  std::string path;
  for (size_t i = 7; i < uri.size(); ++i) {
    if (uri[i] == '%' && i + 2 < uri.size()) {
      path += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
      i += 2;
    } else {
      path += uri[i];
    }
  }
  return path;
}

// The string a GVariant text of a string reads as.
std::string StringOfGVariant(const std::string& text) {
  if (text.size() < 2 || text.front() != '\'' || text.back() != '\'') return "(not a string) " + text;
  std::string value;
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == '\'') return "(unescaped quote) " + text;
    if (text[i] != '\\') {
      value += text[i];
    } else if (text[++i] == 'u') {
      value += static_cast<char>(std::stoi(text.substr(i + 1, 4), nullptr, 16));
      i += 4;
    } else {
      value += text[i];
    }
  }
  return value;
}

std::string PathOfGVariantUri(const std::string& text) { return PathOfUri(StringOfGVariant(text)); }

// A JavaScript text cut into its string literals, read as their values, and
// the code around them, where "@" stands for each literal.
struct Script {
  std::string code;
  std::vector<std::string> literals;
};

Script SplitScript(std::string_view text) {
  Script script;
  for (size_t i = 0; i < text.size(); ++i) {
    const char quote = text[i];
    if (quote != '"' && quote != '\'') {
      script.code += quote;
      continue;
    }
    std::string literal;
    for (++i; i < text.size() && text[i] != quote; ++i) {
      if (text[i] != '\\') {
        literal += text[i];
      } else if (text[++i] == 'x') {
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
  if (!argument.starts_with("string:")) return "(not a string argument) " + argument;
  for (const std::string& literal : SplitScript(argument.substr(7)).literals)
    if (literal.starts_with("file://")) return PathOfUri(literal);
  return "(no file URI in the script)";
}

struct DesktopCase {
  const char* what;
  Desktop desktop;
  ::testing::Matcher<const Calls&> calls;
};

TEST(DesktopWallpaper, EveryDesktopGetsItsToolsCallsWithThePathIntact) {
  const auto gnome = ElementsAre(
      ElementsAre("gsettings", "list-keys", "org.gnome.desktop.background"),
      ElementsAre("gsettings", "set", "org.gnome.desktop.background", "picture-uri",
                  ResultOf(PathOfGVariantUri, kAwkwardPath)),
      ElementsAre("gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark",
                  ResultOf(PathOfGVariantUri, kAwkwardPath)));
  const auto cinnamon = ElementsAre(ElementsAre("gsettings", "set", "org.cinnamon.desktop.background", "picture-uri",
                                                ResultOf(PathOfGVariantUri, kAwkwardPath)));
  const auto mate = ElementsAre(ElementsAre("gsettings", "set", "org.mate.background", "picture-filename",
                                            ResultOf(StringOfGVariant, kAwkwardPath)));
  const auto kde = ElementsAre(ElementsAre("dbus-send", "--session", "--print-reply", "--dest=org.kde.plasmashell",
                                           "/PlasmaShell", "org.kde.PlasmaShell.evaluateScript",
                                           ResultOf(PathOfKdeScript, kAwkwardPath)));
  const auto lxqt = ElementsAre(ElementsAre("pcmanfm-qt", "--set-wallpaper", kAwkwardPath));
  const auto lxde = ElementsAre(ElementsAre("pcmanfm", "--set-wallpaper", kAwkwardPath));
  const auto feh = ElementsAre(ElementsAre("feh", "--bg-fill", kAwkwardPath));
  const std::string display = ":7";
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
      {"LXQt", {"LXQt", {}, {}, {}}, lxqt},
      {"LXDE", {"LXDE", {}, {}, {}}, lxde},
      {"the session alone", {{}, "plasma", {}, {}}, kde},
      {"a session file's path", {{}, "/usr/share/xsessions/mate", {}, {}}, mate},
      {"an unknown desktop, a known session", {"Hyprland", "lxqt", {}, {}}, lxqt},
      {"another X11 window manager", {{}, {}, {}, display}, feh},
      {"an unknown desktop on X11", {"Hyprland", "hyprland", {}, display}, feh},
  };
  for (const DesktopCase& entry : cases) {
    StandIns standIns;
    standIns.AddEveryTool();
    standIns.Enter(entry.desktop);
    EXPECT_TRUE(SetDesktopWallpaper(kAwkwardPath)) << entry.what;
    EXPECT_THAT(standIns.Recorded(), entry.calls) << entry.what;
  }
}

TEST(DesktopWallpaper, XfceSetsEveryMonitorsPictureOrTheFirstMonitorsOne) {
  const std::string path = "/home/user/壁纸 a\\b'c\nd.jpg";
  const std::string someMonitors =
      "/backdrop/screen0/monitorHDMI-1/workspace0/image-style\n"
      "/backdrop/screen0/monitorHDMI-1/workspace0/last-image\n"
      "/backdrop/screen0/monitoreDP-1/workspace0/last-image\n"
      "/desktop-icons/style\n";
  const std::pair<std::string, ::testing::Matcher<const Calls&>> cases[] = {
      {someMonitors,
       ElementsAre(ElementsAre("xfconf-query", "-c", "xfce4-desktop", "-l"),
                   ElementsAre("xfconf-query", "-c", "xfce4-desktop", "-p",
                               "/backdrop/screen0/monitorHDMI-1/workspace0/last-image", "-s", path),
                   ElementsAre("xfconf-query", "-c", "xfce4-desktop", "-p",
                               "/backdrop/screen0/monitoreDP-1/workspace0/last-image", "-s", path))},
      {"/desktop-icons/style\n",
       ElementsAre(ElementsAre("xfconf-query", "-c", "xfce4-desktop", "-l"),
                   ElementsAre("xfconf-query", "-c", "xfce4-desktop", "-p",
                               "/backdrop/screen0/monitor0/workspace0/last-image", "-n", "-t", "string", "-s",
                               path))},
  };
  for (const auto& [listed, calls] : cases) {
    StandIns standIns;
    standIns.Add("xfconf-query", 0, listed);
    standIns.Enter({"XFCE", {}, {}, {}});
    EXPECT_TRUE(SetDesktopWallpaper(path));
    EXPECT_THAT(standIns.Recorded(), calls);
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
  for (const std::string& path : {std::string("/p.jpg"), kAwkwardPath, std::string("/a\");evil();(\"\\'.jpg")}) {
    StandIns standIns;
    standIns.Add("dbus-send");
    standIns.Enter({"KDE", {}, {}, {}});
    ASSERT_TRUE(SetDesktopWallpaper(path));
    const Calls calls = standIns.Recorded();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(PathOfKdeScript(calls[0].back()), path);
    scripts.push_back(SplitScript(calls[0].back().substr(7)));
  }
  // Only the picture's literal, the last one, differs.
  for (const Script& script : scripts) {
    EXPECT_EQ(script.code, scripts[0].code);
    ASSERT_EQ(script.literals.size(), scripts[0].literals.size());
    EXPECT_TRUE(std::equal(script.literals.begin(), script.literals.end() - 1, scripts[0].literals.begin()));
  }
}

TEST(DesktopWallpaper, SwayGetsOnlyPathsItReadsLiterally) {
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
  for (const Desktop& desktop : {Desktop{"sway", {}, {}, {}}, Desktop{{}, {}, "/run/user/1000/sway-ipc.sock", {}}}) {
    for (const auto& [path, passed] : cases) {
      StandIns standIns;
      standIns.Add("swaymsg");
      standIns.Enter(desktop);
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
    size_t calls;
  };
  const Case cases[] = {
      {"gsettings fails", {"GNOME", {}, {}, {}}, "gsettings", 1, 1},
      {"dbus-send fails", {"KDE", {}, {}, {}}, "dbus-send", 1, 1},
      {"xfconf-query fails", {"XFCE", {}, {}, {}}, "xfconf-query", 1, 1},
      {"pcmanfm fails", {"LXDE", {}, {}, {}}, "pcmanfm", 2, 1},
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
  standIns.Enter({{}, {}, {}, ":0"});
  constexpr int kWorkers = 8;
  bool set[kWorkers] = {};
  std::vector<std::thread> workers;
  Calls expected;
  for (int i = 0; i < kWorkers; ++i) {
    const std::string path = "/home/user/" + std::to_string(i) + ".jpg";
    expected.push_back({"feh", "--bg-fill", path});
    workers.emplace_back([&set, i, path] { set[i] = SetDesktopWallpaper(path); });
  }
  for (std::thread& worker : workers) worker.join();
  EXPECT_THAT(set, ::testing::Each(true));
  EXPECT_THAT(standIns.Recorded(), UnorderedElementsAreArray(expected));
}

TEST(DesktopWallpaper, NothingIsCalledWithoutADesktopOrWithoutAnAbsolutePath) {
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
    standIns.AddEveryTool();
    standIns.Enter(desktop);
    EXPECT_FALSE(SetDesktopWallpaper(path)) << path;
    EXPECT_THAT(standIns.Recorded(), IsEmpty()) << path;
  }
}

}  // namespace
}  // namespace bz::platform
