#include "app/app_globals.h"

#include "app/wallpaper_app.h"

namespace bz {
namespace {

// Defined before the other globals of this file, so that it is destroyed
// after them; libcurl's clean-up comes later still, after every static
// destructor of the program (http/curl_global.h), so the application's
// clients never outlive libcurl's state.
std::unique_ptr<WallpaperApp> applicationObject;

}  // namespace

std::unique_ptr<WallpaperApp>& ApplicationObject() { return applicationObject; }

// libcurl's global set-up runs before every global below is made, and its
// clean-up after every one of them, the application object included, is
// gone: see http/curl_global.h.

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
