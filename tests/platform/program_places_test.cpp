// Where bz.ini and the default download folder are: beside a copy of the
// program that was not installed, in the user's own folders for an
// installed one, told apart by the HTTP library in the install's private
// library folder.

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/program_places.h"
#include "support/environment_variable.h"
#include "support/temporary_files.h"

namespace bz::platform {
namespace {

namespace fs = std::filesystem;

// In the texts of a case "@" stands for the test's folder.
struct PlacesCase {
  const char* what;
  // Decides where ProgramFolder puts the library, the one difference between the two kinds of
  // copy.
  bool installed;
  std::optional<std::string> home;
  std::optional<std::string> configHome;
  std::optional<std::string> userDirs;  // config/user-dirs.dirs, @/config being the configuration folder
  // Empty when there is no place for the file.
  std::string settingsFile;
  // In UTF-8 and with a slash at the end; empty when no folder can be named.
  std::string downloadFolder;
};

// With the root "/tmp/x", "@/home" becomes "/tmp/x/home". Only the given text is scanned, so an
// "@" in the root itself is not replaced again. Going byte by byte does no harm to Chinese names,
// as no byte of a multibyte UTF-8 character equals "@".
std::string Placed(const std::string& text, const std::string& root) {
  std::string placed;
  for (const char c : text) placed += c == '@' ? root : std::string(1, c);
  return placed;
}

// Keeps an absent value absent, so that a variable that is not there stays apart from an empty
// one.
std::optional<std::string> Placed(const std::optional<std::string>& text, const std::string& root) {
  return text ? std::optional<std::string>(Placed(*text, root)) : std::nullopt;
}

// A program folder as `cmake --install` lays it out, the library in its
// private folder beside it, or with the library beside the program.
std::string ProgramFolder(const fs::path& prefix, bool installed) {
  const fs::path bin = prefix / "bin";
  // BZ_INSTALLED_LIBRARY has to be a relative path: joining an absolute one would drop bin and
  // write outside the test's folder.
  const fs::path library = installed ? bin / BZ_INSTALLED_LIBRARY : bin / fs::path(BZ_INSTALLED_LIBRARY).filename();
  fs::create_directories(library.parent_path());
  std::ofstream(library) << "library";
  return bin.string() + "/";
}

TEST(ProgramPlaces, AnInstalledCopyUsesTheUsersFoldersAnyOtherItsOwn) {
  // $HOME is written to the file as it stands, for PlacesOf to resolve. The desktop entry comes
  // first to show that the right key is picked.
  const std::string pictures = "XDG_DESKTOP_DIR=\"$HOME/桌面\"\nXDG_PICTURES_DIR=\"$HOME/图片\"\n";
  // The two places are found independently: without HOME but with XDG_CONFIG_HOME the settings
  // file has its place, while a pictures folder under $HOME gives an empty download folder. Where
  // entries are malformed the last good one holds: "$HOME/good" stands although four bad lines
  // follow it.
  const PlacesCase cases[] = {
      {"a copy that was not installed", false, "@/home", "@/config", pictures, "@/prefix/bin/bz.ini",
       "@/prefix/bin/下载图片/"},
      {"installed, XDG folders named", true, "@/home", "@/config", pictures, "@/config/bz_wallpaper/bz.ini",
       "@/home/图片/下载图片/"},
      {"installed, no user-dirs.dirs", true, "@/home", "@/config", std::nullopt, "@/config/bz_wallpaper/bz.ini",
       "@/home/Pictures/下载图片/"},
      {"installed, the configuration folder by default", true, "@/home", std::nullopt, std::nullopt,
       "@/home/.config/bz_wallpaper/bz.ini", "@/home/Pictures/下载图片/"},
      {"installed, a relative XDG_CONFIG_HOME is no folder", true, "@/home", "config", std::nullopt,
       "@/home/.config/bz_wallpaper/bz.ini", "@/home/Pictures/下载图片/"},
      {"an absolute pictures folder with a slash and escapes", true, "@/home", "@/config",
       "XDG_PICTURES_DIR=\"@/my \\\"pics\\\"/\"\n", "@/config/bz_wallpaper/bz.ini", "@/my \"pics\"/下载图片/"},
      {"the last entry counts", true, "@/home", "@/config",
       "XDG_PICTURES_DIR=\"$HOME/first\"\n# XDG_PICTURES_DIR=\"$HOME/commented\"\nXDG_PICTURES_DIR=\"$HOME/last\"\n",
       "@/config/bz_wallpaper/bz.ini", "@/home/last/下载图片/"},
      {"entries not in the file's form are passed over", true, "@/home", "@/config",
       "XDG_PICTURES_DIR=\"$HOME/good\"\nXDG_PICTURES_DIR=relative\nXDG_PICTURES_DIR=\"pics\"\n"
       "XDG_PICTURES_DIR=\"$HOMEpics\"\nXDG_PICTURES_DIR=\"/unclosed\n",
       "@/config/bz_wallpaper/bz.ini", "@/home/good/下载图片/"},
      {"pictures set to the home folder itself", true, "@/home", "@/config", "XDG_PICTURES_DIR=\"$HOME\"\n",
       "@/config/bz_wallpaper/bz.ini", "@/home/下载图片/"},
      {"no HOME: only an absolute pictures folder", true, std::nullopt, "@/config",
       "XDG_PICTURES_DIR=\"@/pictures\"\n", "@/config/bz_wallpaper/bz.ini", "@/pictures/下载图片/"},
      {"no HOME and pictures under it", true, std::nullopt, "@/config", pictures, "@/config/bz_wallpaper/bz.ini",
       ""},
      {"no folder of the user's at all", true, std::nullopt, std::nullopt, std::nullopt, "", ""},
      {"a relative HOME is none", true, "home", std::nullopt, std::nullopt, "", ""},
  };
  for (const PlacesCase& entry : cases) {
    const test::TemporaryFolder folder;
    const std::string root = folder.path().string();
    // Both variables hold until the end of the round, so they have to be set before PlacesOf is
    // called.
    const test::ScopedEnvironmentVariable home("HOME", Placed(entry.home, root));
    const test::ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME", Placed(entry.configHome, root));
    if (entry.userDirs) {
      fs::create_directories(folder.path() / "config");
      std::ofstream(folder.path() / "config" / "user-dirs.dirs") << Placed(*entry.userDirs, root);
    }
    const ProgramPlaces places = PlacesOf(ProgramFolder(folder.path() / "prefix", entry.installed));
    EXPECT_EQ(places.settingsFile, Placed(entry.settingsFile, root)) << entry.what;
    EXPECT_EQ(Utf16ToUtf8(places.defaultDownloadFolder), Placed(entry.downloadFolder, root)) << entry.what;
  }
}

// The download folder stays empty, since the tests of MakeSettingsFolder are about the settings
// file's path alone.
ProgramPlaces SettingsAt(const std::string& path) { return {.settingsFile = path, .defaultDownloadFolder = {}}; }

TEST(ProgramPlaces, TheSettingsFolderIsMadePrivateWhereItIsMissing) {
  const test::TemporaryFolder folder;
  const fs::path config = folder.path() / "new" / "config";
  const ProgramPlaces installed = SettingsAt((config / "bz_wallpaper" / "bz.ini").string());
  ASSERT_TRUE(MakeSettingsFolder(installed));
  // Three levels are missing, and each one has to be private, not just the innermost.
  for (const fs::path& made : {folder.path() / "new", config, config / "bz_wallpaper"}) {
    struct stat status {};
    ASSERT_EQ(stat(made.c_str(), &status), 0) << made;
    // The mask drops the file type bits, which st_mode holds as well.
    EXPECT_EQ(status.st_mode & 0777, 0700u) << made;
  }
  // Only the folders are made; the file itself is left to be written later.
  EXPECT_FALSE(fs::exists(installed.settingsFile));
  // An existing folder is taken as it is; the file's own folder beside the
  // program needs nothing made.
  fs::permissions(config, fs::perms(0755));
  EXPECT_TRUE(MakeSettingsFolder(installed));
  // Still 0755: the call does not tighten a folder that it did not make.
  EXPECT_EQ(fs::status(config).permissions(), fs::perms(0755));
  EXPECT_TRUE(MakeSettingsFolder(SettingsAt("bz.ini")));
  // No place for the file, or a file where its folder would be.
  EXPECT_FALSE(MakeSettingsFolder(SettingsAt("")));
  std::ofstream(folder.path() / "file") << "x";
  EXPECT_FALSE(MakeSettingsFolder(SettingsAt((folder.path() / "file" / "bz_wallpaper" / "bz.ini").string())));
  // A relative path with a folder in it is refused, while the bare "bz.ini" above is accepted
  // because it has no folder to make.
  EXPECT_FALSE(MakeSettingsFolder(SettingsAt("relative/bz.ini")));
}

TEST(ProgramPlaces, ALibraryFolderInPlaceOfTheLibraryIsNoInstall) {
  const test::TemporaryFolder folder;
  const fs::path bin = folder.path() / "bin";
  // Makes a folder at the very path where an install has the library, so a test for mere existence
  // would take this copy for an installed one.
  fs::create_directories(bin / BZ_INSTALLED_LIBRARY);
  // An absolute folder, so that a wrong verdict would give a settings file under config, plainly
  // different from the one expected in bin.
  const test::ScopedEnvironmentVariable configHome("XDG_CONFIG_HOME", (folder.path() / "config").string());
  EXPECT_EQ(PlacesOf(bin.string() + "/").settingsFile, bin.string() + "/bz.ini");
}

}  // namespace
}  // namespace bz::platform
