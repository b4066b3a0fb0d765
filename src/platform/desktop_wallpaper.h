#pragma once
// Makes a picture the desktop background of the running desktop, for this
// session and the following ones, through the desktop's own setting tool.

#include <string>

namespace bz::platform {

// `path`: the picture's absolute path in UTF-8. The desktop is told apart by
// XDG_CURRENT_DESKTOP (its ":"-separated names, the first one known wins),
// then DESKTOP_SESSION, then SWAYSOCK (sway), then DISPLAY (any other X11
// window manager, through feh). True when every call of the desktop's tool
// succeeded. False, with nothing changed, for a path that is not absolute,
// on a desktop of none of these kinds, when its tool is missing, fails or
// runs longer than ten seconds, on LXQt and LXDE when their desktop instance
// does not run on this display, and on Xfce when neither the pictures its
// settings store holds nor those its desktop reads can be told. Safe to call
// from any thread.
bool SetDesktopWallpaper(const std::string& path);

}  // namespace bz::platform
