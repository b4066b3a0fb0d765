#pragma once
// The user's configuration folder, as desktop programs agree on it.

#include <string>

namespace bz::platform {

// $XDG_CONFIG_HOME when it is an absolute path, else $HOME/.config when HOME
// is one; "" when neither is.
std::string UserConfigFolder();

}  // namespace bz::platform
