#include "app/app_globals.h"

#include "app/wallpaper_app.h"

namespace bz {
namespace {

// Defined first, so that it is destroyed last: after libcurl's clean-up.
std::unique_ptr<WallpaperApp> applicationObject;

}  // namespace

std::unique_ptr<WallpaperApp>& ApplicationObject() { return applicationObject; }

// libcurl's global set-up runs before every global below is made, and its
// clean-up after every one of them is gone: see http/curl_global.h.

WallpaperApp* appInstance = nullptr;
Text screenSizeText;
TextArray resultUrls;
TextArray resultCategoryLabels;
TextArray resultPurityLabels;
TextArray resultResolutions;
TextArray resultPaths;
TextArray resultThumbUrls;
ByteBuffer itemTextFont;
ByteBuffer tabFont;
ByteBuffer activeTabFont;
ByteBuffer hoverOverlayImage;
ByteBuffer downloadButtonImage;
ByteBuffer downloadedBadgeImage;
ByteBuffer wallpaperButtonImage;
ByteBuffer progressBarImage;
int32_t setAsWallpaper = 0;

}  // namespace bz
