/*
 * Picks the user's configuration folder from the environment and creates folder paths level by
 * level, accepting absolute paths only.
 */
#include "platform/user_config_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>

namespace bz::platform {

std::string UserConfigFolder() {
  const char* const config = std::getenv("XDG_CONFIG_HOME");
  if (config != nullptr && config[0] == '/') return config;
  const char* const home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') return std::string(home) + "/.config";
  return {};
}

bool MakePrivateFolders(const std::string& folder) {
  if (!folder.starts_with('/')) return false;
  // For "/home/u/.config" the prefixes are "/home", "/home/u" and then the whole path, when find
  // gives npos.
  for (size_t slash = folder.find('/', 1);; slash = folder.find('/', slash + 1)) {
    const std::string prefix = folder.substr(0, slash);
    if (mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    if (slash == std::string::npos) break;
  }
  // mkdir reports EEXIST for a plain file too, so only this check proves that the path ends in a
  // folder.
  struct stat status {};
  return stat(folder.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace bz::platform
