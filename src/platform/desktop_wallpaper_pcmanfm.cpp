#include "platform/desktop_wallpaper_pcmanfm.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/text.h"
#include "platform/desktop_manager_process.h"
#include "platform/desktop_wallpaper_run.h"
#include "platform/settings_file.h"
#include "platform/user_config_folder.h"

namespace bz::platform {
namespace {

// The modes of a pcmanfm-qt profile under which the desktop shows its
// picture; under any other ("none", "color" or one it does not know) it
// shows only its colour.
constexpr std::string_view kPictureModes[] = {"stretch", "fit", "center", "tile", "zoom"};

// The mode passed where the profile's shows no picture: that of LXQt's own
// profile. --help offers "zoom" too, but pcmanfm-qt 1.2 shows no picture when
// it is given on the command line.
constexpr std::string_view kModeThatShowsThePicture = "stretch";

// The profile the desktop runs with: --profile=NAME, --profile NAME or -p NAME.
std::string ProfileOf(const std::vector<std::string>& arguments) {
  constexpr std::string_view kProfileIs = "--profile=";
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (arguments[i].starts_with(kProfileIs)) return arguments[i].substr(kProfileIs.size());
    if ((arguments[i] == "--profile" || arguments[i] == "-p") && i + 1 < arguments.size()) return arguments[i + 1];
  }
  return "default";
}

std::string_view VariableOr(const char* name, std::string_view fallback) {
  const char* const value = std::getenv(name);
  return value == nullptr || *value == '\0' ? fallback : std::string_view(value);
}

// The profile's settings file as pcmanfm-qt reads it: the user's own, or
// where the user has none, the first one found in the system's
// configuration folders.
std::optional<std::string> ProfileSettingsFile(const std::string& profile) {
  const std::string name = "/pcmanfm-qt/" + profile + "/settings.conf";
  std::vector<std::string> folders;
  if (std::string userFolder = UserConfigFolder(); !userFolder.empty()) folders.push_back(std::move(userFolder));
  for (std::string_view systemFolders = VariableOr("XDG_CONFIG_DIRS", "/etc/xdg"); !systemFolders.empty();) {
    const size_t end = std::min(systemFolders.find(':'), systemFolders.size());
    if (systemFolders.starts_with('/')) folders.emplace_back(systemFolders.substr(0, end));
    systemFolders.remove_prefix(std::min(end + 1, systemFolders.size()));
  }
  for (const std::string& folder : folders)
    if (FileExists(folder + name)) return folder + name;
  return std::nullopt;
}

bool ProfileShowsPicture(const std::string& profile) {
  const std::optional<std::string> file = ProfileSettingsFile(profile);
  if (!file) return false;
  const std::string mode = Utf16ToUtf8(ReadProfileString(u"Desktop", u"WallpaperMode", u"", *file));
  return std::find(std::begin(kPictureModes), std::end(kPictureModes), mode) != std::end(kPictureModes);
}

}  // namespace

bool SetForLxqt(const std::string& path) {
  const std::optional<std::vector<std::string>> desktop = FindDesktopManager("pcmanfm-qt");
  if (!desktop) return false;
  std::vector<std::string> arguments = {"pcmanfm-qt", "--set-wallpaper", path};
  // The desktop shows the picture in this mode for as long as it runs; the
  // profile's file keeps its own mode.
  if (!ProfileShowsPicture(ProfileOf(*desktop)))
    arguments.push_back("--wallpaper-mode=" + std::string(kModeThatShowsThePicture));
  return HelperSucceeds(arguments);
}

bool SetForLxde(const std::string& path) {
  return FindDesktopManager("pcmanfm").has_value() && HelperSucceeds({"pcmanfm", "--set-wallpaper", path});
}

}  // namespace bz::platform
