/*
 * Works a real MainWindow as a user would, by writing its controls' data and calling its event
 * handlers directly, then reads back what the items show. SetUp leaves a built window with three
 * items and an empty download folder, and the helpers that touch items count on that window
 * standing. Downloads finish on other threads, so results are awaited by pumping events.
 */
#include "download_window.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>

#include "kit/control_attributes.h"
#include "kit/detail/small_widgets.h"
#include "kit/format/layout_schema.h"
#include "kit/kernel.h"

namespace bz::testing {

namespace fs = std::filesystem;

void DownloadWindowTest::SetUp() {
  ServiceWindowTest::SetUp();
  // The wallpaper goes to a stand-in "feh" that notes its arguments.
  const fs::path helper = helpers.path() / "feh";
  // Each run appends its arguments one to a line, so calls add up in order: one wallpaper reads
  // "--bg-fill", then the path. The temporary stream closes with this statement, so the script is
  // complete before it is made executable.
  std::ofstream(helper) << "#!/bin/sh\nprintf '%s\\n' \"$@\" >> '" << (helpers.path() / "calls").string() << "'\n";
  fs::permissions(helper, fs::perms::owner_all);

  service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "first", 3));
  window = MakeWindow();
  Build(*window);
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(*window) == 3; }));
  SetFolder(Utf8ToUtf16(pictures.path().string() + "/"));
}

void DownloadWindowTest::TearDown() {
  window.reset();
  ServiceWindowTest::TearDown();
}

void DownloadWindowTest::SetFolder(const Text& folder) {
  kit::SetAttribute_EditboxEx(window->编辑框EX_保存地址.handle(), kit::edit_attribute::kText, folder);
}

void DownloadWindowTest::SetPictureUrl(int32_t item, const std::string& url) {
  kit::ControlSetElemData_Text(List(), item, T::imageUrlElement, false, Utf8ToUtf16(url), 0);
}

void DownloadWindowTest::Click(int32_t item, int32_t element) {
  window->OnItemElementEvent(window->图标列表框EX_壁纸, kit::kElementClick, item, element);
}

std::string DownloadWindowTest::PictureOf(int32_t item) const {
  const std::string url = Utf16ToUtf8(kit::ControlGetElemData_Text(List(), item, T::imageUrlElement));
  // The part after the last slash: ".../held/b/same.jpg" gives "same.jpg". Without a slash, npos +
  // 1 wraps to 0 and the whole text comes back.
  return url.substr(url.rfind('/') + 1);
}

bool DownloadWindowTest::HasBadge(int32_t item) const {
  // The item must exist, since the state is read without a test; BarOf takes a missing state as a
  // hidden bar.
  return kit::ControlGetElemState(List(), item, T::downloadedBadgeElement)->visible;
}

std::optional<int32_t> DownloadWindowTest::BarOf(int32_t item) const {
  const auto bar = kit::ControlGetElemState(List(), item, T::progressBarElement);
  if (!bar || !bar->visible) return std::nullopt;
  return bar->value;
}

// A tip that was closed may stand until the event loop deletes it.
Text DownloadWindowTest::ButtonTip(int32_t item, int32_t button) {
  window->OnItemElementEvent(window->图标列表框EX_壁纸, kit::kElementEnter, item, button);
  Text text;
  // Only a visible tip counts, which passes over one closed by an earlier call. With none showing,
  // the text stays empty.
  for (QWidget* top : QApplication::topLevelWidgets())
    if (const auto* tip = dynamic_cast<const kit::detail::TipWidget*>(top); tip && tip->isVisible())
      text = tip->tip().text;
  window->OnItemElementEvent(window->图标列表框EX_壁纸, kit::kElementLeave, item, button);
  return text;
}

// The page is there once `count` items stand that were not there before.
void DownloadWindowTest::ShowPage(const std::string& tag, int count, const Text& page) {
  // Keys are compared because the count alone can't tell pages apart: going from three items to
  // three, it would match before the search had answered.
  std::vector<kit::ItemKey> before;
  for (int32_t item = 0; item < ItemCount(*window); ++item)
    before.push_back(kit::GetItemKey_IcoListboxEx(List(), item));
  service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), tag, count));
  window->SearchPage(page);
  ASSERT_TRUE(PumpUntil([&] {
    if (ItemCount(*window) != count) return false;
    for (int32_t item = 0; item < count; ++item)
      if (std::count(before.begin(), before.end(), kit::GetItemKey_IcoListboxEx(List(), item)) != 0) return false;
    return true;
  }));
}

// That nothing happens can't be awaited as a condition, so this pumps events for a fixed time.
void DownloadWindowTest::LetWorkersRun() { kit::PumpEventsFor(std::chrono::milliseconds(400)); }

// Lists one level, in whatever order the file system gives; sort before comparing several names.
std::vector<std::string> DownloadWindowTest::FolderEntries(const fs::path& folder) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  return names;
}

}  // namespace bz::testing
