#pragma once
// The wallpaper setters of LXQt and LXDE, whose file managers draw the
// desktop: pcmanfm-qt and pcmanfm, started with --desktop.

#include <string>

namespace bz::platform {

// Hands the picture to the running pcmanfm-qt desktop, with a mode that
// shows it when the profile's own mode shows none. False at once when no
// desktop instance runs: the tool would then answer success and change
// nothing.
bool SetForLxqt(const std::string& path);

// Hands the picture to the running pcmanfm desktop. False at once when none
// runs: the tool would then wait for ever.
bool SetForLxde(const std::string& path);

}  // namespace bz::platform
