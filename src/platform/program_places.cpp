#include "platform/program_places.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string_view>

#include "platform/user_config_folder.h"

namespace bz::platform {
namespace {

// Set by the build: the program's file name, and the path of the HTTP
// library that the install puts in the program's private library folder,
// from the program's folder.
constexpr char kProgramName[] = BZ_PROGRAM_NAME;
constexpr char kInstalledLibrary[] = BZ_INSTALLED_LIBRARY;

constexpr char kSettingsFileName[] = "bz.ini";
constexpr char16_t kDownloadFolderName[] = u"下载图片/";

bool IsInstalled(const std::string& programFolder) {
  std::error_code error;
  return std::filesystem::is_regular_file(programFolder + kInstalledLibrary, error);
}

std::optional<std::string> HomeFolder() {
  const char* const home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') return std::nullopt;
  return home;
}

// A value of user-dirs.dirs: in double quotes, a backslash escaping the
// character after it, beginning with "$HOME" or "/". Nothing for any other.
std::optional<std::string> UserDirValue(std::string_view quoted) {
  if (quoted.size() < 2 || quoted.front() != '"' || quoted.back() != '"') return std::nullopt;
  quoted = quoted.substr(1, quoted.size() - 2);
  std::string value;
  for (size_t i = 0; i < quoted.size(); ++i) {
    if (quoted[i] == '\\' && i + 1 < quoted.size()) ++i;
    value += quoted[i];
  }
  constexpr std::string_view kHome = "$HOME";
  if (value.starts_with(kHome) && (value.size() == kHome.size() || value[kHome.size()] == '/')) {
    const std::optional<std::string> home = HomeFolder();
    if (!home) return std::nullopt;
    return *home + value.substr(kHome.size());
  }
  if (value.starts_with('/')) return value;
  return std::nullopt;
}

// The user's pictures folder as the XDG user dirs name it, the last entry
// counting as when the file is read by the shell; else ~/Pictures.
std::optional<std::string> PicturesFolder() {
  if (const std::string config = UserConfigFolder(); !config.empty()) {
    std::ifstream dirs(config + "/user-dirs.dirs");
    std::optional<std::string> named;
    constexpr std::string_view kPictures = "XDG_PICTURES_DIR=";
    for (std::string line; std::getline(dirs, line);) {
      const std::string_view entry(line);
      if (entry.starts_with(kPictures))
        if (std::optional<std::string> value = UserDirValue(entry.substr(kPictures.size()))) named = std::move(value);
    }
    if (named) return named;
  }
  const std::optional<std::string> home = HomeFolder();
  if (!home) return std::nullopt;
  return *home + "/Pictures";
}

std::string WithSlash(std::string folder) {
  if (!folder.ends_with('/')) folder += '/';
  return folder;
}

}  // namespace

ProgramPlaces PlacesOf(const std::string& programFolder) {
  if (!IsInstalled(programFolder))
    return {.settingsFile = programFolder + kSettingsFileName,
            .defaultDownloadFolder = Utf8ToUtf16(programFolder) + kDownloadFolderName};
  ProgramPlaces places;
  if (const std::string config = UserConfigFolder(); !config.empty())
    places.settingsFile = config + "/" + kProgramName + "/" + kSettingsFileName;
  if (const std::optional<std::string> pictures = PicturesFolder())
    places.defaultDownloadFolder = Utf8ToUtf16(WithSlash(*pictures)) + kDownloadFolderName;
  return places;
}

bool MakeSettingsFolder(const ProgramPlaces& places) {
  if (places.settingsFile.empty()) return false;
  const size_t slash = places.settingsFile.rfind('/');
  if (slash == std::string::npos) return true;  // in the current folder
  const std::string folder = places.settingsFile.substr(0, slash + 1);
  std::error_code error;
  return std::filesystem::is_directory(folder, error) || MakePrivateFolders(folder);
}

}  // namespace bz::platform
