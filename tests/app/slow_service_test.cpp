// The window against a service that is slow, silent or trickling: its
// thumbnails come six at a time and make items in result order, a newer
// search replaces one on its way, and the window stays usable and closes at
// once whatever the service does.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "app/list_item_template.h"
#include "app/wallpaper_app.h"
#include "kit/control_attributes.h"
#include "kit/format/layout_schema.h"
#include "kit/icon_list.h"
#include "kit/kernel.h"
#include "kit/lookup.h"
#include "service_window.h"

namespace bz {
namespace {

using std::chrono::milliseconds;
using testing::ClickOn;
using testing::PngPicture;
using testing::RecordingWindow;
using testing::SearchAnswer;
using testing::ServiceWindowTest;
using testing::When;
using T = ListItemTemplate;

// A service whose answers wait for the test:
//   /held/api/v1/search     waits until Release(), then answers "not JSON"
//   /silent/api/v1/search   takes the request and says nothing
//   /drip/api/v1/search     sends "{" and then a blank every 5 s
//   /ordered/I.png          a thumbnail; thumbnail 0 waits until the
//                           thumbnails of every other result have been
//                           answered
// Whatever still waits is let go when the service ends.
class WaitingService {
 public:
  explicit WaitingService(size_t orderedCount = 0) : orderedCount_(orderedCount) {
    httplib::Server& server = server_.server();
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    server.set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
      const std::lock_guard lock(mutex_);
      arrived_.push_back(request.path);
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Get("/held/api/v1/search", [this](const httplib::Request&, httplib::Response& response) {
      WaitUntil([this] { return released_; });
      response.set_content("not JSON", "text/plain");
    });
    server.Get("/silent/api/v1/search", [this](const httplib::Request&, httplib::Response& response) {
      WaitUntil([] { return false; });
      response.set_content("{}", "application/json");
    });
    server.Get("/drip/api/v1/search", [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("application/json", [this](size_t offset, httplib::DataSink& sink) {
        if (offset > 0 && WaitUntil([] { return false; }, std::chrono::seconds(5))) return false;
        if (sink.write(offset == 0 ? "{" : " ", 1)) return true;
        ++endedDrips_;
        return false;
      });
    });
    server.Get(R"(/ordered/(\d+)\.png)", [this](const httplib::Request& request, httplib::Response& response) {
      const size_t index = std::stoul(request.matches[1].str());
      if (index == 0) WaitUntil([this] { return orderedAnswered_ + 1 == orderedCount_; });
      static const std::string picture = PngPicture(300, 200, 0x2277aa);
      response.set_content(picture, "image/png");
      const std::lock_guard lock(mutex_);
      if (index > 0) ++orderedAnswered_;
      changed_.notify_all();
    });
    server_.Start();
  }
  ~WaitingService() {
    {
      const std::lock_guard lock(mutex_);
      ending_ = true;
    }
    changed_.notify_all();
    server_.Stop();
  }
  WaitingService(const WaitingService&) = delete;
  WaitingService& operator=(const WaitingService&) = delete;

  std::string BaseUrl() const { return server_.BaseUrl(); }
  size_t Arrived(const std::string& path) const {
    const std::lock_guard lock(mutex_);
    return static_cast<size_t>(std::count(arrived_.begin(), arrived_.end(), path));
  }
  size_t Answered(const std::string& path) const {
    size_t count = 0;
    for (const test::RecordedRequest& request : server_.Requests()) count += request.path == path;
    return count;
  }
  void Release() {
    {
      const std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }
  // How many trickling answers found their connection closed.
  int EndedDrips() const { return endedDrips_; }

 private:
  // True when the service is ending; bounded, so that a failing test ends.
  template <class Done>
  bool WaitUntil(Done done, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
    std::unique_lock lock(mutex_);
    changed_.wait_for(lock, limit, [&] { return ending_ || done(); });
    return ending_;
  }

  const size_t orderedCount_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::string> arrived_;
  bool released_ = false;
  bool ending_ = false;
  size_t orderedAnswered_ = 0;
  std::atomic<int> endedDrips_ = 0;
  test::TestServer server_;  // last: stopped before what its handlers use
};

class SlowServiceTest : public ServiceWindowTest {
 protected:
  static Text PictureUrl(const MainWindow& window, int32_t item) {
    return kit::ControlGetElemData_Text(window.图标列表框EX_壁纸.handle(), item, T::imageUrlElement);
  }
};

TEST_F(SlowServiceTest, ItemsComeInResultOrderWhenTheFirstThumbnailAnswersLast) {
  constexpr int kResults = 9;
  WaitingService waiting(kResults);
  std::string answer = SearchAnswer(service.BaseUrl(), "o", kResults);
  for (int i = 0; i < kResults; ++i) {
    const std::string from = service.BaseUrl() + "/thumb/o-" + std::to_string(i) + ".png";
    answer.replace(answer.find(from), from.size(), waiting.BaseUrl() + "/ordered/" + std::to_string(i) + ".png");
  }
  service.AnswerSearch(200, answer);
  auto window = MakeWindow<RecordingWindow>();
  Build(*window);

  ASSERT_EQ(ItemCount(*window), kResults);
  EXPECT_EQ(waiting.Answered("/ordered/0.png"), 1u);
  std::vector<std::string> made;
  for (const std::string& call : window->calls)
    if (call.starts_with("FillListItem")) made.push_back(call);
  std::vector<std::string> inOrder;
  for (int i = 0; i < kResults; ++i) {
    inOrder.push_back("FillListItem(图标列表框EX_壁纸, 1, " + std::to_string(i) + ")");
    EXPECT_EQ(PictureUrl(*window, i), Utf8ToUtf16(service.BaseUrl() + "/full/o-" + std::to_string(i) + ".jpg"));
  }
  EXPECT_EQ(made, inOrder);
  EXPECT_EQ(window->LiveThumbnailImageCount(), static_cast<size_t>(kResults));
}

TEST_F(SlowServiceTest, NeverMoreThanSixThumbnailsAreOnTheirWayAtOnce) {
  constexpr int kResults = 24;
  service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "p", kResults));
  service.DelayAnswers(milliseconds(100));
  auto window = MakeWindow();
  Build(*window);
  ASSERT_EQ(ItemCount(*window), kResults);
  EXPECT_EQ(service.RequestsFor("/thumb/"), static_cast<size_t>(kResults));
  EXPECT_EQ(service.MostInFlightFor("/thumb/"), ThumbnailFetches::kMaxInFlight);
}

TEST_F(SlowServiceTest, ASearchReplacedOnItsWayShowsOnlyTheNewerPageAndNoWordOfTheOlder) {
  WaitingService waiting;
  service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "first", 2));
  auto window = MakeWindow();
  Build(*window);
  window->serviceAddress = Utf8ToUtf16(waiting.BaseUrl() + "/held");
  window->SearchPage(u"2");
  ASSERT_TRUE(PumpUntil([&] { return waiting.Arrived("/held/api/v1/search") == 1; }));

  service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "newer", 3));
  window->serviceAddress = Utf8ToUtf16(service.BaseUrl());
  window->SearchPage(u"3");
  Settle(*window);
  // The older answer comes now, unreadable: it would tell "解析失败！".
  waiting.Release();
  ASSERT_TRUE(PumpUntil([&] { return waiting.Answered("/held/api/v1/search") == 1; }));
  kit::PumpEventsFor(milliseconds(200));

  EXPECT_TRUE(boxes.boxes().empty());
  ASSERT_EQ(ItemCount(*window), 3);
  for (int32_t item = 0; item < 3; ++item)
    EXPECT_EQ(PictureUrl(*window, item),
              Utf8ToUtf16(service.BaseUrl() + "/full/newer-" + std::to_string(item) + ".jpg"));
}

// A service that never answers, or that trickles its answer so slowly that
// the 30 s of silence never come.
struct StalledAnswer {
  const char* name;
  const char* path;
  bool trickles;
};

void PrintTo(const StalledAnswer& answer, std::ostream* out) { *out << answer.name; }

class StalledSearchTest : public SlowServiceTest, public ::testing::WithParamInterface<StalledAnswer> {
 protected:
  std::string StalledSearchPath() const { return std::string(GetParam().path) + "/api/v1/search"; }
};

TEST_P(StalledSearchTest, LeavesTheWindowUsableAndItsCloseEndsTheLoopAtOnce) {
  WaitingService waiting;
  service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "shown", 2));
  WriteSettings("[配置]\n服务地址=" + waiting.BaseUrl() + GetParam().path + "\n");
  auto window = MakeWindow<RecordingWindow>();
  int32_t pageWhileWaiting = -1;
  When([&] { return waiting.Arrived(StalledSearchPath()) == 1; },
       [&] {
         ClickOn(window->超级按钮EX_设置);
         pageWhileWaiting = kit::GetAttribute_SelectthefolderEx(window->选择夹EX_1.handle(), kit::tab_attribute::kPage);
         When([&] { return true; }, [&] { ClickOn(window->超级按钮EX_关闭); });
       });
  RunMainWindow(*window);

  EXPECT_EQ(pageWhileWaiting, 1);
  EXPECT_EQ(kit::WidgetOf(window->Exui主窗口.handle()), nullptr);
  EXPECT_NE(ReadSettings().find("保存地址="), std::string::npos);
  EXPECT_TRUE(boxes.boxes().empty());
  // The loop ended while the answer was still to come; the close ended its
  // transfer, which a trickling answer finds at its next byte.
  if (GetParam().trickles) {
    EXPECT_EQ(waiting.EndedDrips(), 0);
    EXPECT_TRUE(PumpUntil([&] { return waiting.EndedDrips() == 1; }));
  } else {
    EXPECT_EQ(waiting.Answered(StalledSearchPath()), 0u);
  }
}

// Meanwhile the page shown stays, with its hover details and its downloads.
TEST_P(StalledSearchTest, IsReplacedByANewerSearchThatEndsIt) {
  WaitingService waiting;
  const test::TemporaryFolder pictures;
  WriteSettings("[配置]\n保存地址=" + pictures.path().string() + "/\n");
  service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "first", 2));
  auto window = MakeWindow();
  Build(*window);
  window->serviceAddress = Utf8ToUtf16(waiting.BaseUrl() + GetParam().path);
  window->SearchPage(u"2");
  ASSERT_TRUE(PumpUntil([&] { return waiting.Arrived(StalledSearchPath()) == 1; }));
  EXPECT_TRUE(window->IsPageLoading());
  ASSERT_EQ(ItemCount(*window), 2);
  const kit::Handle list = window->图标列表框EX_壁纸.handle();
  window->OnItemEnter(window->图标列表框EX_壁纸, kit::kItemEnterEvent, 1);
  EXPECT_TRUE(kit::ControlGetElemState(list, 1, T::resolutionTextElement)->visible);
  window->OnItemElementEvent(window->图标列表框EX_壁纸, kit::kElementClick, 1, T::downloadButtonElement);
  EXPECT_TRUE(PumpUntil([&] { return kit::ControlGetElemState(list, 1, T::downloadedBadgeElement)->visible; }));
  EXPECT_EQ(testing::FileContents(pictures.path() / "first-1.jpg"), testing::LocalService::PictureBytes("first-1.jpg"));
  EXPECT_TRUE(window->IsPageLoading());

  service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "newer", 3));
  window->serviceAddress = Utf8ToUtf16(service.BaseUrl());
  window->SearchPage(u"3");
  Settle(*window);
  EXPECT_EQ(ItemCount(*window), 3);
  EXPECT_TRUE(boxes.boxes().empty());
  // A trickling answer finds its connection closed at its next byte.
  if (GetParam().trickles) {
    EXPECT_TRUE(PumpUntil([&] { return waiting.EndedDrips() == 1; }));
  }
}

INSTANTIATE_TEST_SUITE_P(Answers, StalledSearchTest,
                         ::testing::Values(StalledAnswer{"Silent", "/silent", false},
                                           StalledAnswer{"Trickling", "/drip", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace bz
