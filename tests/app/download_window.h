#pragma once
// The window with a page of three items against the local service, a
// download folder of its own and a stand-in wallpaper setter: what the
// tests of the items' download buttons share.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/list_item_template.h"
#include "kit/icon_list.h"
#include "service_window.h"

namespace bz::testing {

class DownloadWindowTest : public ServiceWindowTest {
 protected:
  using T = ListItemTemplate;

  void SetUp() override;
  void TearDown() override;

  kit::Handle List() const { return window->图标列表框EX_壁纸.handle(); }
  void SetFolder(const Text& folder);
  void SetPictureUrl(int32_t item, const std::string& url);
  void Click(int32_t item, int32_t element);
  // The name the item's picture is saved under: items come in the order
  // their thumbnails arrived, not always the results' order.
  std::string PictureOf(int32_t item) const;
  bool HasBadge(int32_t item) const;
  // The item's progress bar when it shows; nothing while it is hidden.
  std::optional<int32_t> BarOf(int32_t item) const;
  bool ShowsFailure(int32_t item) const { return BarOf(item) == kit::kProgressFailed; }
  // The tip shown with the pointer over one of the item's buttons.
  Text ButtonTip(int32_t item, int32_t button);
  Text DownloadButtonTip(int32_t item) { return ButtonTip(item, T::downloadButtonElement); }
  // A search for page `page` whose `count` results are told apart by
  // `tag` (SearchAnswer), until the page's items are all there.
  void ShowPage(const std::string& tag, int count, const Text& page);
  std::string WallpaperCalls() const { return FileContents(helpers.path() / "calls"); }
  // Lets a worker that is expected to do nothing visible run its course.
  static void LetWorkersRun();
  std::vector<std::string> FolderEntries(const std::filesystem::path& folder) const;

  test::TemporaryFolder pictures;
  test::TemporaryFolder helpers;
  // No desktop is detected but an X display: the fallback setter runs.
  test::ScopedEnvironmentVariable path{"PATH", helpers.path().string() + ":" + std::getenv("PATH")};
  test::ScopedEnvironmentVariable desktop{"XDG_CURRENT_DESKTOP", std::nullopt};
  test::ScopedEnvironmentVariable session{"DESKTOP_SESSION", std::nullopt};
  test::ScopedEnvironmentVariable sway{"SWAYSOCK", std::nullopt};
  test::ScopedEnvironmentVariable wayland{"WAYLAND_DISPLAY", std::nullopt};
  test::ScopedEnvironmentVariable display{"DISPLAY", ":0"};
  std::unique_ptr<MainWindow> window;
};

}  // namespace bz::testing
