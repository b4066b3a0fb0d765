#pragma once
// The user's configuration folder, as desktop programs agree on it.

#include <string>

namespace bz::platform {

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config when HOME
// is one; "" when neither is.
std::string UserConfigFolder();

// Makes the absolute folder `folder` and every missing folder above it,
// each private to the user (mode 0700), as configuration folders are made.
// True when it is a folder afterwards; false for a relative path.
bool MakePrivateFolders(const std::string& folder);

}  // namespace bz::platform
