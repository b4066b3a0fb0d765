#pragma once
// The wallpaper setter of Xfce, whose desktop (xfdesktop) reads its picture
// from the xfconf settings store.

#include <string>

namespace bz::platform {

// Sets every monitor's picture that the store holds, and creates the
// pictures that xfdesktop reads for the workspace it shows where the store
// has none yet. False when a call fails or when there is neither.
bool SetForXfce(const std::string& path);

}  // namespace bz::platform
