#pragma once
// Where the program keeps its settings file and, unless told otherwise, its
// downloads: beside itself, or, once installed, in the user's own folders.

#include <string>

#include "core/text.h"

namespace bz::platform {

struct ProgramPlaces {
  // The path of bz.ini; "" where there is no place for it.
  std::string settingsFile;
  // The default download folder, ending in "/"; "" where there is none.
  Text defaultDownloadFolder;
};

// The places of the program whose folder is `programFolder` (ending in
// "/"). An installed copy, one whose folder has the install's private
// library folder beside it as `cmake --install` and the package lay it out
// under any prefix, never keeps anything in its own folder: bz.ini goes in
// the user's configuration folder, in a folder named after the program
// ($XDG_CONFIG_HOME/bz_wallpaper/, by default ~/.config/bz_wallpaper/), and
// the default download folder is "下载图片/" in the user's pictures folder
// (XDG_PICTURES_DIR of user-dirs.dirs, else ~/Pictures). Where the user has
// no such folder (neither XDG_CONFIG_HOME nor HOME names one), it has none:
// no settings are read or kept, and a download waits until a folder is
// chosen. Any other copy keeps bz.ini and "下载图片/" in its own folder.
ProgramPlaces PlacesOf(const std::string& programFolder);

// Makes the settings file's folder where it is missing, private to the
// user as configuration folders are. False where there is no settings file
// or its folder cannot be made.
bool MakeSettingsFolder(const ProgramPlaces& places);

}  // namespace bz::platform
