// What an item shows of its own download: the progress bar while the
// picture comes, the badge once it is saved, the failed bar and its tip
// when it could not be, and nothing at all on the items of a newer page.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

#include "app/item_progress.h"
#include "download_window.h"
#include "kit/control_attributes.h"
#include "kit/format/layout_schema.h"
#include "kit/kernel.h"
#include "kit/tasks.h"
#include "support/test_server_backlog.h"

namespace bz {
namespace {

namespace fs = std::filesystem;
using testing::FileContents;
using testing::LocalService;

constexpr int32_t kPageOfMany = 24;

// A picture of some 250 KB, for transfers that take a while.
std::string LargePicture(const std::string& name) {
  std::string bytes;
  while (bytes.size() < 250'000) bytes += LocalService::PictureBytes(name);
  return bytes;
}

// Pictures whose transfers the test paces, beside the local service:
//   /half/NAME          LocalService::PictureBytes(NAME) with its length
//                       announced: the first half, then the rest once the
//                       gate opens
//   /half-chunked/NAME  the same without a length
//   /flaky/NAME         503 the first time; later the picture, once the
//                       gate opens
//   /endless/NAME       zeros without end
//   /trickle/NAME       LargePicture(NAME) in sixteen pieces, 25 ms apart
class PacedPictures {
 public:
  PacedPictures() {
    httplib::Server& server = server_.server();
    server.new_task_queue = [] { return new httplib::ThreadPool(kPageOfMany + 8); };
    server.Get(R"(/half/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string bytes = LocalService::PictureBytes(request.matches[1].str());
      response.set_content_provider(
          bytes.size(), "image/jpeg", [this, bytes](size_t offset, size_t, httplib::DataSink& sink) {
            if (offset > 0) WaitAtTheGate();
            const size_t half = bytes.size() / 2;
            return offset == 0 ? sink.write(bytes.data(), half) : sink.write(bytes.data() + half, bytes.size() - half);
          });
    });
    server.Get(R"(/half-chunked/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
      const std::string bytes = LocalService::PictureBytes(request.matches[1].str());
      response.set_chunked_content_provider("image/jpeg", [this, bytes](size_t offset, httplib::DataSink& sink) {
        const size_t half = bytes.size() / 2;
        if (offset == 0) return sink.write(bytes.data(), half);
        WaitAtTheGate();
        sink.write(bytes.data() + half, bytes.size() - half);
        sink.done();
        return true;
      });
    });
    server.Get(R"(/flaky/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
      if (RequestsFor(request.path) == 0) {
        response.status = 503;
        response.set_content("<html>busy</html>", "text/html");
        return;
      }
      WaitAtTheGate();
      response.set_content(LocalService::PictureBytes(request.matches[1].str()), "image/jpeg");
    });
    server.Get(R"(/endless/.*)", [](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("image/jpeg", [](size_t, httplib::DataSink& sink) {
        static const std::string zeros(size_t{1} << 20, '\0');
        return sink.write(zeros.data(), zeros.size());
      });
    });
    server.Get(R"(/trickle/(.*))", [](const httplib::Request& request, httplib::Response& response) {
      const std::string bytes = LargePicture(request.matches[1].str());
      const size_t piece = bytes.size() / 16 + 1;
      response.set_content_provider(bytes.size(), "image/jpeg",
                                    [bytes, piece](size_t offset, size_t, httplib::DataSink& sink) {
                                      if (offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(25));
                                      return sink.write(bytes.data() + offset, std::min(piece, bytes.size() - offset));
                                    });
    });
    test::StartWithWideBacklog(server_);
  }
  // A test that ends early must not leave the server waiting.
  ~PacedPictures() {
    OpenTheGate();
    server_.Stop();
  }
  PacedPictures(const PacedPictures&) = delete;
  PacedPictures& operator=(const PacedPictures&) = delete;

  std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }
  // How many transfers have reached the gate so far.
  size_t AtTheGate() const {
    const std::lock_guard lock(mutex_);
    return atTheGate_;
  }
  void OpenTheGate() {
    {
      const std::lock_guard lock(mutex_);
      open_ = true;
    }
    opened_.notify_all();
  }

 private:
  void WaitAtTheGate() {
    std::unique_lock lock(mutex_);
    ++atTheGate_;
    opened_.wait(lock, [this] { return open_; });
  }
  size_t RequestsFor(const std::string& path) const { return testing::RequestsFor(server_, path); }

  mutable std::mutex mutex_;
  std::condition_variable opened_;
  bool open_ = false;
  size_t atTheGate_ = 0;
  test::TestServer server_;  // last: stopped before what its handlers use
};

class DownloadFeedbackTest : public testing::DownloadWindowTest {
 protected:
  // No item of the page shows a bar or a badge.
  void ExpectNothingShown() const {
    for (int32_t item = 0; item < ItemCount(*window); ++item) {
      EXPECT_FALSE(BarOf(item)) << item;
      EXPECT_FALSE(HasBadge(item)) << item;
    }
  }
  bool Saved(const std::string& name) const { return fs::exists(pictures.path() / name); }

  PacedPictures paced;
};

TEST_F(DownloadFeedbackTest, TheBarShowsTheShareReceivedAndGivesWayToTheBadge) {
  const std::string name = PictureOf(0);
  SetPictureUrl(0, paced.Url("/half/" + name));
  Click(0, T::downloadButtonElement);
  std::vector<int32_t> shown;
  ASSERT_TRUE(PumpUntil([&] {
    if (const auto bar = BarOf(0); bar && (shown.empty() || shown.back() != *bar)) shown.push_back(*bar);
    return BarOf(0) == 50;
  }));
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << ::testing::PrintToString(shown);
  EXPECT_FALSE(HasBadge(0));
  EXPECT_FALSE(BarOf(1));
  EXPECT_EQ(DownloadButtonTip(0), u"下载图片");

  paced.OpenTheGate();
  ASSERT_TRUE(PumpUntil([&] { return HasBadge(0); }));
  EXPECT_FALSE(BarOf(0));
  EXPECT_EQ(FileContents(pictures.path() / name), LocalService::PictureBytes(name));
}

TEST_F(DownloadFeedbackTest, WithoutAnAnnouncedLengthTheBarShowsItsBusyForm) {
  const std::string name = PictureOf(1);
  SetPictureUrl(1, paced.Url("/half-chunked/" + name));
  Click(1, T::wallpaperButtonElement);
  ASSERT_TRUE(PumpUntil([&] { return BarOf(1) == kit::kProgressBusy && paced.AtTheGate() == 1; }));
  paced.OpenTheGate();
  ASSERT_TRUE(PumpUntil([&] { return HasBadge(1) && !WallpaperCalls().empty(); }));
  EXPECT_FALSE(BarOf(1));
  EXPECT_EQ(FileContents(pictures.path() / name), LocalService::PictureBytes(name));
}

// Reports come from libcurl's thread: one waits in the window's queue at
// most, and it shows the latest value when it runs, the whole included.
TEST_F(DownloadFeedbackTest, ReportsNeverWaitForTheWindowAndTheOneQueuedShowsTheLatest) {
  std::atomic<int> queued = 0;
  kit::SetTaskQueuedObserver([&] { ++queued; });
  ItemProgress progress(List(), kit::GetItemKey_IcoListboxEx(List(), 2));
  // The window's thread handles nothing meanwhile.
  std::thread([&] {
    for (int64_t received = 0; received <= 1000; received += 10) progress.Report(1000, received);
  }).join();
  kit::SetTaskQueuedObserver(nullptr);
  EXPECT_EQ(queued, 1);
  ASSERT_TRUE(PumpUntil([&] { return BarOf(2) == 100; }));
  EXPECT_FALSE(BarOf(0));

  // Paced: about ten reports a second, rising to the whole.
  ItemProgress pacedReports(List(), kit::GetItemKey_IcoListboxEx(List(), 0));
  std::atomic<bool> done = false;
  std::thread reporter([&] {
    for (int64_t received = 0; received <= 1000; received += 50) {
      pacedReports.Report(1000, received);
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    done = true;
  });
  std::vector<int32_t> shown;
  const bool whole = PumpUntil([&] {
    if (const auto bar = BarOf(0); bar && (shown.empty() || shown.back() != *bar)) shown.push_back(*bar);
    return done && BarOf(0) == 100;
  });
  reporter.join();
  ASSERT_TRUE(whole);
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << ::testing::PrintToString(shown);
  // 600 ms of reports: six or seven of them and the whole at most (fewer
  // where the window's thread was slow to draw them).
  EXPECT_GE(shown.size(), 2u) << ::testing::PrintToString(shown);
  EXPECT_LE(shown.size(), 9u) << ::testing::PrintToString(shown);
}

// The search replaces the page while its picture is on its way: the
// picture is saved and made the wallpaper, and nothing of it shows on the
// new page; once page 1 comes back, its item shows the badge at once.
TEST_F(DownloadFeedbackTest, AnItemButtonsDownloadShowsNothingOnTheNextPage) {
  const std::string name = PictureOf(0);
  SetPictureUrl(0, paced.Url("/half/" + name));
  Click(0, T::wallpaperButtonElement);
  ASSERT_TRUE(PumpUntil([&] { return BarOf(0) == 50; }));
  ASSERT_NO_FATAL_FAILURE(ShowPage("second", 3, u"2"));
  ExpectNothingShown();
  paced.OpenTheGate();
  ASSERT_TRUE(PumpUntil([&] { return Saved(name) && !WallpaperCalls().empty(); }));
  LetWorkersRun();
  ExpectNothingShown();
  EXPECT_EQ(WallpaperCalls(), "--bg-fill\n" + (pictures.path() / name).string() + "\n");

  ASSERT_NO_FATAL_FAILURE(ShowPage("first", 3, u"1"));
  for (int32_t item = 0; item < 3; ++item) {
    EXPECT_EQ(HasBadge(item), PictureOf(item) == name) << item;
    EXPECT_FALSE(BarOf(item)) << item;
  }
}

TEST_F(DownloadFeedbackTest, DownloadAllShowsNothingOnTheNextPageAndPageOneComesBackBadged) {
  for (int32_t item = 0; item < 3; ++item) SetPictureUrl(item, paced.Url("/half/" + PictureOf(item)));
  window->OnButtonClick(window->超级按钮EX_下载全部);
  ASSERT_TRUE(PumpUntil([&] { return paced.AtTheGate() == 3; }));
  ASSERT_NO_FATAL_FAILURE(ShowPage("second", 3, u"2"));
  paced.OpenTheGate();
  ASSERT_TRUE(PumpUntil([&] { return FolderEntries(pictures.path()).size() == 3; }));
  LetWorkersRun();
  ExpectNothingShown();

  ASSERT_NO_FATAL_FAILURE(ShowPage("first", 3, u"1"));
  for (int32_t item = 0; item < 3; ++item) {
    EXPECT_TRUE(HasBadge(item)) << item;
    EXPECT_FALSE(BarOf(item)) << item;
  }
  // The badge tells what stands in the folder now: another folder, none.
  SetFolder(Utf8ToUtf16((pictures.path() / "other").string() + "/"));
  ASSERT_NO_FATAL_FAILURE(ShowPage("first", 3, u"1"));
  ExpectNothingShown();
}

struct Failure {
  const char* what;
  // The picture's path at the local service, or at the paced server.
  std::string path;
  bool paced = false;
  // A folder inside the test's own (none: the test's own).
  const char* folder = nullptr;
};

void PrintTo(const Failure& failure, std::ostream* out) { *out << failure.what; }

class DownloadFailureTest : public DownloadFeedbackTest, public ::testing::WithParamInterface<Failure> {};

// The item shows the failed bar and says so over its download button,
// with nothing saved and no badge; the next try starts afresh.
TEST_P(DownloadFailureTest, ShowsTheFailedBarAndItsTip) {
  const Failure& failure = GetParam();
  SetPictureUrl(0, failure.paced ? paced.Url(failure.path) : service.BaseUrl() + failure.path);
  if (failure.folder) {
    std::ofstream(pictures.path() / "file") << "in the way";
    SetFolder(Utf8ToUtf16((pictures.path() / failure.folder).string() + "/"));
    // Download-all's road, which tests no folder.
    window->StartDownloadWorker(0, 0);
  } else {
    Click(0, T::downloadButtonElement);
  }
  ASSERT_TRUE(PumpUntil([&] { return ShowsFailure(0); }, std::chrono::seconds(100)));
  EXPECT_FALSE(HasBadge(0));
  EXPECT_EQ(DownloadButtonTip(0), u"下载失败，点击重试");
  EXPECT_EQ(DownloadButtonTip(1), u"下载图片");
  EXPECT_EQ(ButtonTip(0, T::wallpaperButtonElement), u"设置为壁纸");
  // The hover look leaves the failed bar as it is.
  window->OnItemEnter(window->图标列表框EX_壁纸, kit::kItemEnterEvent, 0);
  window->OnItemLeave(window->图标列表框EX_壁纸, kit::kItemLeaveEvent, 0);
  EXPECT_TRUE(ShowsFailure(0));
  EXPECT_EQ(FolderEntries(pictures.path()).size(), failure.folder ? 1u : 0u);
  EXPECT_EQ(WallpaperCalls(), "");
}

INSTANTIATE_TEST_SUITE_P(Downloads, DownloadFailureTest,
                         ::testing::Values(Failure{"NotFound", "/full/missing-1.jpg"},
                                           Failure{"CutBody", "/cut/cut-1.jpg"},
                                           Failure{"EndlessBody", "/endless/e.jpg", true},
                                           Failure{"NameWithAColon", "/full/a:b.jpg"},
                                           // Longer than any file name may be.
                                           Failure{"NameTooLong", "/full/" + std::string(300, 'n') + ".jpg"},
                                           Failure{"FolderUnderAFile", "/full/f.jpg", false, "file/sub"}),
                         [](const auto& info) { return std::string(info.param.what); });

TEST_F(DownloadFeedbackTest, ATryAfterAFailureClearsTheMarkAndSaves) {
  const std::string name = PictureOf(2);
  SetPictureUrl(2, paced.Url("/flaky/" + name));
  Click(2, T::downloadButtonElement);
  ASSERT_TRUE(PumpUntil([&] { return ShowsFailure(2); }));
  EXPECT_FALSE(Saved(name));

  Click(2, T::wallpaperButtonElement);
  ASSERT_TRUE(PumpUntil([&] { return paced.AtTheGate() == 1; }));
  kit::PumpEventsFor(std::chrono::milliseconds(50));
  EXPECT_FALSE(ShowsFailure(2));
  EXPECT_EQ(DownloadButtonTip(2), u"下载图片");
  paced.OpenTheGate();
  ASSERT_TRUE(PumpUntil([&] { return HasBadge(2); }));
  EXPECT_FALSE(BarOf(2));
  EXPECT_EQ(FileContents(pictures.path() / name), LocalService::PictureBytes(name));
  EXPECT_EQ(WallpaperCalls(), "--bg-fill\n" + (pictures.path() / name).string() + "\n");
}

// A page of downloads at once, each reporting its progress from its own
// thread while the window's thread draws them.
TEST_F(DownloadFeedbackTest, APageOfDownloadsShowsItsProgressTogether) {
  ASSERT_NO_FATAL_FAILURE(ShowPage("many", kPageOfMany, u"2"));
  for (int32_t item = 0; item < kPageOfMany; ++item) SetPictureUrl(item, paced.Url("/trickle/" + PictureOf(item)));
  window->OnButtonClick(window->超级按钮EX_下载全部);
  size_t midway = 0;
  ASSERT_TRUE(PumpUntil(
      [&] {
        bool all = true;
        for (int32_t item = 0; item < kPageOfMany; ++item) {
          const auto bar = BarOf(item);
          midway += bar && *bar > 0 && *bar < 100;
          all = all && HasBadge(item);
        }
        return all;
      },
      std::chrono::seconds(100)));
  EXPECT_GT(midway, 0u);
  for (int32_t item = 0; item < kPageOfMany; ++item) {
    EXPECT_FALSE(BarOf(item)) << item;
    EXPECT_TRUE(FileContents(pictures.path() / PictureOf(item)) == LargePicture(PictureOf(item))) << item;
  }
}

}  // namespace
}  // namespace bz
