/*
 * Turns a picture's path into a call of the running desktop's tool. The environment picks one
 * setter, mostly through a table of lower-case desktop names, and that setter puts the path into
 * the form its tool parses and passes it on without a shell. The choice is made anew at each call,
 * and the chosen setter's answer is final: when it fails, no other is tried.
 */
#include "platform/desktop_wallpaper.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/desktop_wallpaper_pcmanfm.h"
#include "platform/desktop_wallpaper_quoting.h"
#include "platform/desktop_wallpaper_run.h"
#include "platform/desktop_wallpaper_xfce.h"

namespace bz::platform {
namespace {

using Setter = bool (*)(const std::string& path);

bool SetForGnome(const std::string& path) {
  // The key list is asked for before anything is set: a missing tool or schema ends the attempt
  // here, and the list later tells whether the dark key exists, since gsettings fails on a key it
  // does not know.
  const std::optional<std::string> keys = RunHelperProgram({"gsettings", "list-keys", "org.gnome.desktop.background"});
  if (!keys) return false;
  // gsettings parses the value as GVariant text, so the URI needs its quotes as part of the
  // argument.
  const std::string uri = GVariantStringLiteral(FileUri(path));
  if (!HelperSucceeds({"gsettings", "set", "org.gnome.desktop.background", "picture-uri", uri})) return false;
  // Only newer versions keep a second picture for the dark style.
  const std::vector<std::string_view> keyNames = OutputLines(*keys);
  return std::find(keyNames.begin(), keyNames.end(), "picture-uri-dark") == keyNames.end() ||
         HelperSucceeds({"gsettings", "set", "org.gnome.desktop.background", "picture-uri-dark", uri});
}

bool SetForCinnamon(const std::string& path) {
  return HelperSucceeds(
      {"gsettings", "set", "org.cinnamon.desktop.background", "picture-uri", GVariantStringLiteral(FileUri(path))});
}

bool SetForMate(const std::string& path) {
  // This key takes a file name rather than a URI, so the path is quoted but not percent-encoded.
  return HelperSucceeds({"gsettings", "set", "org.mate.background", "picture-filename", GVariantStringLiteral(path)});
}

bool SetForKde(const std::string& path) {
  // The path is encoded twice, first as a URI and then as a JavaScript string, so that no
  // character of it can end the literal. The plugin and the config group come before writeConfig,
  // which writes into the group that is current.
  const std::string script =
      "var all = desktops();\n"
      "for (var i = 0; i < all.length; i++) {\n"
      "  all[i].wallpaperPlugin = \"org.kde.image\";\n"
      "  all[i].currentConfigGroup = [\"Wallpaper\", \"org.kde.image\", \"General\"];\n"
      "  all[i].writeConfig(\"Image\", " +
      JavaScriptStringLiteral(FileUri(path)) +
      ");\n"
      "}\n";
  // --print-reply waits for the answer, so that a refused script fails.
  return HelperSucceeds({"dbus-send", "--session", "--print-reply", "--dest=org.kde.plasmashell", "/PlasmaShell",
                         "org.kde.PlasmaShell.evaluateScript", "string:" + script});
}

bool SetForSway(const std::string& path) {
  // The path is tested first, so one that sway could read differently starts no program. swaymsg
  // joins its arguments into one command, hence the quotes that keep a path with spaces together.
  return SwayTakesPathLiterally(path) && HelperSucceeds({"swaymsg", "output", "*", "bg", "\"" + path + "\"", "fill"});
}

// feh also writes ~/.fehbg, which window manager start-up files run.
bool SetWithFeh(const std::string& path) { return HelperSucceeds({"feh", "--bg-fill", path}); }

// SetterNamed lowers only the name it is asked for, so an entry with a capital letter would never
// match.
struct DesktopSetter {
  std::string_view name;  // lower case
  Setter set;
};

// Names as XDG_CURRENT_DESKTOP and DESKTOP_SESSION give them.
constexpr DesktopSetter kDesktopSetters[] = {
    {"gnome", SetForGnome},          {"gnome-classic", SetForGnome},  {"gnome-flashback", SetForGnome},
    {"gnome-xorg", SetForGnome},     {"ubuntu", SetForGnome},         {"ubuntu-wayland", SetForGnome},
    {"unity", SetForGnome},          {"budgie", SetForGnome},         {"budgie-desktop", SetForGnome},
    {"pantheon", SetForGnome},       {"cinnamon", SetForCinnamon},    {"x-cinnamon", SetForCinnamon},
    {"mate", SetForMate},            {"kde", SetForKde},              {"plasma", SetForKde},
    {"plasmawayland", SetForKde},    {"plasmax11", SetForKde},        {"xfce", SetForXfce},
    {"xubuntu", SetForXfce},         {"lxqt", SetForLxqt},            {"lubuntu", SetForLxqt},
    {"lxde", SetForLxde},            {"sway", SetForSway},
};

// Lowers A to Z only, whatever the locale, so "X-Cinnamon" finds "x-cinnamon"; an unknown or empty
// name gives nullptr.
Setter SetterNamed(std::string_view name) {
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
  for (const DesktopSetter& desktop : kDesktopSetters)
    if (desktop.name == lower) return desktop.set;
  return nullptr;
}

// Unset and empty look the same to callers. The view points into the environment and holds only
// until that variable is changed.
std::string_view Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string_view() : std::string_view(value);
}

Setter ChooseSetter() {
  std::string_view desktops = Variable("XDG_CURRENT_DESKTOP");
  while (!desktops.empty()) {
    // For "Foo:KDE", "Foo" is unknown, four characters are dropped and "KDE" is tried next; the
    // two min calls keep the last name, which has no colon after it, within bounds.
    const size_t end = std::min(desktops.find(':'), desktops.size());
    if (const Setter set = SetterNamed(desktops.substr(0, end))) return set;
    desktops.remove_prefix(std::min(end + 1, desktops.size()));
  }
  // Some display managers give the session file's path.
  std::string_view session = Variable("DESKTOP_SESSION");
  // Without a slash rfind gives npos, and adding 1 wraps to 0, so a bare name stays whole;
  // "/usr/share/xsessions/plasma" leaves "plasma".
  session.remove_prefix(std::min(session.rfind('/') + 1, session.size()));
  if (const Setter set = SetterNamed(session)) return set;
  // Asked before DISPLAY, which is also set under sway when Xwayland runs and would lead to feh.
  if (!Variable("SWAYSOCK").empty()) return SetForSway;
  if (!Variable("DISPLAY").empty()) return SetWithFeh;
  return nullptr;
}

}  // namespace

bool SetDesktopWallpaper(const std::string& path) {
  // Arguments reach the tool as C strings, so a NUL would cut the path short and name another
  // file.
  if (!path.starts_with('/') || path.find('\0') != std::string::npos) return false;
  const Setter set = ChooseSetter();
  return set != nullptr && set(path);
}

}  // namespace bz::platform
