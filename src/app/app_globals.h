#pragma once
// The program's global objects, shared by the window's handlers. Defined in
// this order and destroyed in reverse, after the application has ended.
// Written on the UI thread only; none is guarded by a lock.

#include <cstdint>
#include <memory>

#include "core/byte_buffer.h"
#include "core/text.h"

namespace bz {

class WallpaperApp;

extern WallpaperApp* appInstance;  // the one application object while it lives
extern Text screenSizeText;        // the screen's width "x" height in pixels
extern TextArray resultUrls;
extern TextArray resultCategoryLabels;
extern TextArray resultPurityLabels;
extern TextArray resultResolutions;
extern TextArray resultPaths;      // full-size picture URLs
extern TextArray resultThumbUrls;  // thumbnail URLs
extern ByteBuffer itemTextFont;    // FontDescriptor bytes
extern ByteBuffer tabFont;
extern ByteBuffer activeTabFont;
extern ByteBuffer hoverOverlayImage;     // resource 501
extern ByteBuffer downloadButtonImage;   // resource 502
extern ByteBuffer downloadedBadgeImage;  // resource 503
extern ByteBuffer wallpaperButtonImage;  // resource 504
extern ByteBuffer progressBarImage;      // resource 505
extern int32_t setAsWallpaper;           // 0 download only, 1 also set as wallpaper

// The owner of the application object. The runtime's clean-up, the last of
// the static destructions, deletes it when the framework's exit did not (the
// start guard's road).
std::unique_ptr<WallpaperApp>& ApplicationObject();

}  // namespace bz
