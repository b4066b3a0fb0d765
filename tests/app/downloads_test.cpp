// The items' download and set-as-wallpaper buttons against a local service.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/app_globals.h"
#include "app/list_item_template.h"
#include "kit/control_attributes.h"
#include "kit/format/layout_schema.h"
#include "kit/icon_list.h"
#include "kit/kernel.h"
#include "download_window.h"

namespace bz {
namespace {

namespace fs = std::filesystem;
using testing::FileContents;
using testing::LocalService;

// Each test starts with three items, none of them downloaded, and an empty folder of its own.
class DownloadTest : public testing::DownloadWindowTest {};

TEST_F(DownloadTest, ADownloadSavesThePictureByteForByteAndBadgesItsItem) {
  Click(1, T::downloadButtonElement);
  ASSERT_TRUE(PumpUntil([&] { return HasBadge(1); }));
  EXPECT_EQ(FileContents(pictures.path() / PictureOf(1)), LocalService::PictureBytes(PictureOf(1)));
  // The exact listing also rules out a partial or temporary file left beside the picture.
  EXPECT_EQ(FolderEntries(pictures.path()), std::vector<std::string>{PictureOf(1)});
  EXPECT_FALSE(HasBadge(0));
  // The clicked button sets this global: 0 for download only, 1 for the wallpaper too.
  EXPECT_EQ(setAsWallpaper, 0);
  EXPECT_EQ(WallpaperCalls(), "");
}

TEST_F(DownloadTest, ASecondClickFindsTheFileAndFetchesNothingWhileTheWallpaperButtonUsesIt) {
  Click(0, T::downloadButtonElement);
  ASSERT_TRUE(PumpUntil([&] { return HasBadge(0); }));
  // Hides the badge by hand, so that its return would betray a second save.
  kit::ControlSetElemData_Imsge(List(), 0, T::downloadedBadgeElement, false, kit::ImageHandle::None, 0);
  Click(0, T::downloadButtonElement);
  LetWorkersRun();
  EXPECT_FALSE(HasBadge(0));
  Click(0, T::wallpaperButtonElement);
  const fs::path file = pictures.path() / PictureOf(0);
  ASSERT_TRUE(PumpUntil([&] { return !WallpaperCalls().empty(); }));
  EXPECT_EQ(WallpaperCalls(), "--bg-fill\n" + file.string() + "\n");
  // One request for all three clicks: the later two found the file in the folder.
  EXPECT_EQ(service.RequestsFor("/full/"), 1u);
  EXPECT_EQ(setAsWallpaper, 1);
  EXPECT_FALSE(HasBadge(0));
}

TEST_F(DownloadTest, TheWallpaperButtonSavesBadgesAndSetsTheWallpaper) {
  Click(2, T::wallpaperButtonElement);
  // Waits for both effects, so the test doesn't depend on which comes first.
  ASSERT_TRUE(PumpUntil([&] { return HasBadge(2) && !WallpaperCalls().empty(); }));
  EXPECT_EQ(WallpaperCalls(), "--bg-fill\n" + (pictures.path() / PictureOf(2)).string() + "\n");
}

TEST_F(DownloadTest, DownloadAllsRoadMakesAMissingNestedFolder) {
  const fs::path nested = pictures.path() / "a" / "b";
  SetFolder(Utf8ToUtf16(nested.string() + "/"));
  // Starts the worker directly, past the folder check that the item buttons make. Both "a" and "b"
  // are missing, so one new level would not be enough.
  window->StartDownloadWorker(0, 0);
  ASSERT_TRUE(PumpUntil([&] { return HasBadge(0); }));
  EXPECT_EQ(FileContents(nested / PictureOf(0)), LocalService::PictureBytes(PictureOf(0)));
}

TEST_F(DownloadTest, AFolderTypedWithoutItsFinalSlashStillHoldsThePicture) {
  // Simply joining folder and name would put the picture beside the folder, under a name that
  // begins with the folder's.
  SetFolder(Utf8ToUtf16(pictures.path().string()));
  Click(0, T::downloadButtonElement);
  ASSERT_TRUE(PumpUntil([&] { return HasBadge(0); }));
  EXPECT_TRUE(fs::exists(pictures.path() / PictureOf(0)));
}

TEST_F(DownloadTest, AnItemButtonWithoutAnExistingFolderAsksForOneAndKeepsTheMode) {
  // An empty folder and one that doesn't exist must be answered alike.
  for (const Text& folder : {Text(), Utf8ToUtf16((pictures.path() / "missing").string() + "/")}) {
    SetFolder(folder);
    Click(0, T::wallpaperButtonElement);
    // The mode follows the click even though no download starts.
    EXPECT_EQ(setAsWallpaper, 1);
    Click(0, T::downloadButtonElement);
    EXPECT_EQ(setAsWallpaper, 0);
  }
  // Two folders with two clicks each make four boxes.
  ASSERT_EQ(boxes.boxes().size(), 4u);
  for (const platform::MessageBoxRequest& box : boxes.boxes()) {
    EXPECT_EQ(box.text, u"请设置下载目录");
    EXPECT_EQ(box.caption, u"提示！");
  }
  LetWorkersRun();
  EXPECT_EQ(service.RequestsFor("/full/"), 0u);
}

TEST_F(DownloadTest, OtherElementsAndEventsStartNothing) {
  for (const int32_t element : {T::thumbnailElement, T::imageUrlElement, T::downloadedBadgeElement})
    Click(0, element);
  // The pointer entering an element is no click, whichever element it is.
  window->OnItemElementEvent(window->图标列表框EX_壁纸, kit::kElementEnter, 0, T::thumbnailElement);
  LetWorkersRun();
  EXPECT_EQ(service.RequestsFor("/full/"), 0u);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(DownloadTest, AFailedTransferLeavesNoFileAndNoBadge) {
  // Three ways to fail: a picture the service doesn't have, a connection refused, and a body that
  // breaks off.
  const std::string urls[] = {service.BaseUrl() + "/full/missing-1.jpg", "http://127.0.0.1:1/full/refused.jpg",
                              service.BaseUrl() + "/cut/cut-1.jpg"};
  for (int32_t item = 0; item < 3; ++item) {
    SetPictureUrl(item, urls[item]);
    Click(item, T::wallpaperButtonElement);
  }
  // Two and not three, because the refused connection never reaches the service.
  ASSERT_TRUE(PumpUntil([&] { return service.RequestsFor("/full/missing") + service.RequestsFor("/cut/") == 2; }));
  // Each item shows its failure.
  ASSERT_TRUE(PumpUntil([&] { return ShowsFailure(0) && ShowsFailure(1) && ShowsFailure(2); }));
  LetWorkersRun();
  // Holds for the cut body as well: the bytes that did arrive must not stay behind.
  EXPECT_TRUE(FolderEntries(pictures.path()).empty());
  for (int32_t item = 0; item < 3; ++item) EXPECT_FALSE(HasBadge(item)) << item;
  EXPECT_EQ(WallpaperCalls(), "");
}

TEST_F(DownloadTest, AGzipEncodedPictureIsSavedDecoded) {
  SetPictureUrl(0, service.BaseUrl() + "/full/gzip-0.jpg");
  Click(0, T::downloadButtonElement);
  ASSERT_TRUE(PumpUntil([&] { return HasBadge(0); }));
  // The expected bytes are the plain picture's, so saving the body as it was sent, still
  // compressed, would fail here.
  EXPECT_EQ(FileContents(pictures.path() / "gzip-0.jpg"), LocalService::PictureBytes("gzip-0.jpg"));
}

TEST_F(DownloadTest, AUrlWithoutAUsableNameSavesNothing) {
  // The names after the last slash are "..", one with a colon, and an empty one.
  const std::string urls[] = {service.BaseUrl() + "/full/..", service.BaseUrl() + "/full/a:b.jpg", "/ / /"};
  for (int32_t item = 0; item < 3; ++item) {
    SetPictureUrl(item, urls[item]);
    Click(item, T::downloadButtonElement);
  }
  // A name that no file can be made under is a failure of the download.
  ASSERT_TRUE(PumpUntil([&] { return ShowsFailure(0) && ShowsFailure(1) && ShowsFailure(2); }));
  EXPECT_TRUE(FolderEntries(pictures.path()).empty());
  // The name is judged before anything is fetched, so even the URLs that point at the service
  // cause no request.
  EXPECT_EQ(service.RequestsFor("/full/"), 0u);
}

// A file that appears under the picture's name while the picture is on its
// way stays as it is, and the picture is dropped as if the file had stood
// there before: no badge, and the wallpaper button makes the file that
// stands the wallpaper.
TEST_F(DownloadTest, AFileThatAppearsDuringTheDownloadKeepsItsBytes) {
  SetPictureUrl(0, service.BaseUrl() + "/held/mine.jpg");
  SetPictureUrl(1, service.BaseUrl() + "/held/theirs.jpg");
  Click(0, T::wallpaperButtonElement);
  Click(1, T::downloadButtonElement);
  // Once both requests are held, both workers have already looked for a file and found none. Files
  // written before this point would only test the earlier check.
  ASSERT_TRUE(PumpUntil([&] { return service.HeldRequests() == 2; }));
  std::ofstream(pictures.path() / "mine.jpg", std::ios::binary) << "the user's own";
  std::ofstream(pictures.path() / "theirs.jpg", std::ios::binary) << "another program's";
  service.ReleaseHeldAnswers();
  ASSERT_TRUE(PumpUntil([&] { return !WallpaperCalls().empty(); }));
  ASSERT_TRUE(PumpUntil([&] { return service.RequestsFor("/held/") == 2; }));
  // The second item shows nothing when its picture is dropped, so its worker is given time instead
  // of a condition to meet.
  LetWorkersRun();
  EXPECT_EQ(WallpaperCalls(), "--bg-fill\n" + (pictures.path() / "mine.jpg").string() + "\n");
  EXPECT_EQ(FileContents(pictures.path() / "mine.jpg"), "the user's own");
  EXPECT_EQ(FileContents(pictures.path() / "theirs.jpg"), "another program's");
  EXPECT_FALSE(HasBadge(0));
  EXPECT_FALSE(HasBadge(1));
  // Nor is it a failure.
  EXPECT_FALSE(BarOf(0));
  EXPECT_FALSE(BarOf(1));
  auto names = FolderEntries(pictures.path());
  // Directory order is not fixed, so the names are sorted first. Exactly two names also means that
  // neither dropped picture left a file.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"mine.jpg", "theirs.jpg"}));
}

// Two items whose URLs end in one name: both find no file before they
// fetch, and the picture saved first stays.
TEST_F(DownloadTest, OfTwoItemsWithOneFileNameTheFirstPictureSavedStays) {
  SetPictureUrl(0, service.BaseUrl() + "/full/a/same.jpg");
  SetPictureUrl(1, service.BaseUrl() + "/held/b/same.jpg");
  // Item 1 starts first but is held at the service, so item 0 can save "same.jpg" while item 1's
  // fetch is still open.
  Click(1, T::downloadButtonElement);
  ASSERT_TRUE(PumpUntil([&] { return service.HeldRequests() == 1; }));
  Click(0, T::downloadButtonElement);
  ASSERT_TRUE(PumpUntil([&] { return HasBadge(0); }));
  service.ReleaseHeldAnswers();
  ASSERT_TRUE(PumpUntil([&] { return service.RequestsFor("/held/") == 1; }));
  LetWorkersRun();
  // The picture's bytes are made from its path, "a/same.jpg" here, which shows that item 0's
  // picture stayed.
  EXPECT_EQ(FileContents(pictures.path() / "same.jpg"), LocalService::PictureBytes("a/same.jpg"));
  EXPECT_FALSE(HasBadge(1));
  EXPECT_EQ(FolderEntries(pictures.path()), std::vector<std::string>{"same.jpg"});
}

// A name holding a NUL names no file: neither button sends a request (one
// would go out for the URL up to the NUL).
TEST_F(DownloadTest, APictureNameHoldingANulSendsNoRequest) {
  using namespace std::string_literals;
  // The s suffix keeps the whole literal; without it the text would end at the first NUL, leaving
  // the ordinary name "a".
  SetPictureUrl(0, service.BaseUrl() + "/full/a\0b.jpg"s);
  SetPictureUrl(1, service.BaseUrl() + "/full/c.jpg\0\0d"s);
  // Makes sure the NUL survived being stored in the list; had it been lost, the checks below would
  // prove nothing about such names.
  ASSERT_NE(kit::ControlGetElemData_Text(List(), 0, T::imageUrlElement).find(u'\0'), Text::npos);
  Click(0, T::downloadButtonElement);
  Click(1, T::wallpaperButtonElement);
  LetWorkersRun();
  // Both buttons are covered by this one count, as item 0 was clicked for download and item 1 for
  // the wallpaper.
  EXPECT_EQ(service.RequestsFor("/full/"), 0u);
  EXPECT_TRUE(FolderEntries(pictures.path()).empty());
  EXPECT_FALSE(HasBadge(0));
  EXPECT_FALSE(HasBadge(1));
  EXPECT_EQ(WallpaperCalls(), "");
}

// The window is destroyed right after the worker starts, and the kit is taken down while that
// worker may still be running. The fixture's own TearDown follows later, where resetting the empty
// window pointer does nothing.
TEST_F(DownloadTest, AWorkerOfAWindowThatIsGoneSubmitsNothing) {
  window->StartDownloadWorker(0, 1);
  window.reset();
  KitTest::TearDown();
  LetWorkersRun();
  // The worker found no window to read its picture from: nothing was saved.
  EXPECT_TRUE(FolderEntries(pictures.path()).empty());
}

}  // namespace
}  // namespace bz
