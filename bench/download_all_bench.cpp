// Download-all of a page of 24 pictures against the download of one, with
// the fixture service waiting 100 ms before each answer: the time from the
// click until every picture is saved and its item badged. The workers run
// side by side, so the page should take little longer than one picture.
// The same fetches with HttpClient on plain threads, without the window,
// tell the window's share from the service's; and the same again from a
// server in this process that answers every request on a thread of its own,
// after the same delay, with the fixture's bytes fetched beforehand, so that
// the service's own limits drop out.

#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/app_globals.h"
#include "app/list_item_template.h"
#include "bench_window.h"
#include "fixture_process.h"
#include "http/http_client.h"
#include "kit/control_attributes.h"
#include "kit/format/layout_schema.h"
#include "kit/icon_list.h"
#include "support/test_server.h"
#include "support/test_server_backlog.h"

namespace bz::bench {
namespace {

namespace fs = std::filesystem;
using T = ListItemTemplate;

constexpr int32_t kItems = 24;
constexpr int kDelayMs = 100;
constexpr int kRepetitions = 15;
constexpr double kTargetRatio = 1.15;

bool HasBadge(const MainWindow& window, int32_t item) {
  return kit::ControlGetElemState(window.图标列表框EX_壁纸.handle(), item, T::downloadedBadgeElement)->visible;
}

void ClearBadges(MainWindow& window) {
  for (int32_t item = 0; item < kItems; ++item)
    kit::ControlSetElemData_Imsge(window.图标列表框EX_壁纸.handle(), item, T::downloadedBadgeElement, false,
                                  kit::ImageHandle::None, 0);
}

struct Downloads {
  double milliseconds = 0;
  uintmax_t bytes = 0;
};

// Into a new folder, from `click` until the first `items` items are badged
// and their files are there.
Downloads TimeDownloads(MainWindow& window, int32_t items, const std::function<void()>& click) {
  const test::TemporaryFolder folder;
  kit::SetAttribute_EditboxEx(window.编辑框EX_保存地址.handle(), kit::edit_attribute::kText,
                              Utf8ToUtf16(folder.path().string() + "/"));
  ClearBadges(window);
  const Clock::time_point start = Clock::now();
  click();
  const bool badged = PumpUntil([&] {
    for (int32_t item = 0; item < items; ++item)
      if (!HasBadge(window, item)) return false;
    return true;
  });
  Downloads downloads{MillisecondsSince(start), 0};
  if (!badged) throw std::runtime_error("the badges did not all come");
  int32_t files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder.path())) {
    downloads.bytes += entry.file_size();
    ++files;
  }
  if (files != items) throw std::runtime_error(std::to_string(files) + " files saved of " + std::to_string(items));
  return downloads;
}

HttpResponse FetchWithClient(const Text& url) {
  HttpClient client;
  return client.Request(url, std::nullopt, {}, u"", Text(), u"", u"", u"");
}

// The first `count` of `urls`, each by its own HttpClient on its own thread,
// as the download workers fetch them.
double TimePlainFetches(const TextArray& urls, int32_t count) {
  std::vector<std::thread> threads;
  std::vector<char> ok(static_cast<size_t>(count), 0);
  const Clock::time_point start = Clock::now();
  for (int32_t i = 0; i < count; ++i)
    threads.emplace_back([&ok, &urls, i] {
      const HttpResponse response = FetchWithClient(urls[static_cast<size_t>(i)]);
      ok[static_cast<size_t>(i)] = response.TransferComplete() && response.responseCode == 200;
    });
  for (std::thread& thread : threads) thread.join();
  const double milliseconds = MillisecondsSince(start);
  for (const char fetched : ok)
    if (!fetched) throw std::runtime_error("a plain fetch failed");
  return milliseconds;
}

// Every picture of the page, as the fixture draws it, served after the
// same delay by a worker of its own for each request.
class CachedPictures {
 public:
  explicit CachedPictures(const TextArray& urls) {
    for (const Text& url : urls) {
      const std::string path = Utf16ToUtf8(url.substr(url.find(u"/full/")));
      const HttpResponse response = FetchWithClient(url);
      if (!response.TransferComplete() || response.responseCode != 200)
        throw std::runtime_error("cannot fetch " + Utf16ToUtf8(url));
      bytes_[path] = std::string(response.body.AsStringView());
    }
    server_.server().new_task_queue = [] { return new httplib::ThreadPool(kItems + 8); };
    server_.server().set_pre_routing_handler([](const httplib::Request&, httplib::Response&) {
      std::this_thread::sleep_for(std::chrono::milliseconds(kDelayMs));
      return httplib::Server::HandlerResponse::Unhandled;
    });
    server_.server().Get(R"(/full/.*)", [this](const httplib::Request& request, httplib::Response& response) {
      const auto found = bytes_.find(request.path);
      if (found == bytes_.end()) {
        response.status = 404;
        return;
      }
      response.set_content(found->second, "image/jpeg");
    });
    test::StartWithWideBacklog(server_);
  }
  // `urls` with this server in place of the fixture.
  TextArray Here(const TextArray& urls) const {
    TextArray moved;
    for (const Text& url : urls) moved.push_back(Utf8ToUtf16(server_.BaseUrl()) + url.substr(url.find(u"/full/")));
    return moved;
  }

 private:
  std::map<std::string, std::string> bytes_;
  test::TestServer server_;
};

void PointItemsAt(MainWindow& window, const TextArray& urls) {
  for (int32_t item = 0; item < kItems; ++item)
    kit::ControlSetElemData_Text(window.图标列表框EX_壁纸.handle(), item, T::imageUrlElement, false,
                                 urls[static_cast<size_t>(item)], 0);
}

struct Comparison {
  std::vector<double> one, all, plainOne, plainAll;
  uintmax_t pageBytes = 0;
};

// One picture, then the whole page, then the same with plain clients, a few
// times over, with the items' pictures at `urls`.
Comparison Compare(MainWindow& window, const TextArray& urls) {
  PointItemsAt(window, urls);
  Comparison figures;
  for (int i = 0; i < kRepetitions; ++i) {
    figures.one.push_back(TimeDownloads(window, 1, [&] {
      window.OnItemElementEvent(window.图标列表框EX_壁纸, kit::kElementClick, 0, T::downloadButtonElement);
    }).milliseconds);
    const Downloads page = TimeDownloads(window, kItems, [&] { window.OnButtonClick(window.超级按钮EX_下载全部); });
    figures.all.push_back(page.milliseconds);
    figures.pageBytes = page.bytes;
    figures.plainOne.push_back(TimePlainFetches(urls, 1));
    figures.plainAll.push_back(TimePlainFetches(urls, kItems));
  }
  return figures;
}

void Print(const char* title, const Comparison& figures) {
  const Spread all = SpreadOf(figures.all);
  const Spread one = SpreadOf(figures.one);
  const double ratio = all.median / one.median;
  std::printf("%s, %.0f KB a picture on average\n", title, static_cast<double>(figures.pageBytes) / 1024.0 / kItems);
  PrintRow("window, one picture (its item's button)", one);
  PrintRow("window, download-all of " + std::to_string(kItems), all);
  std::printf("  %-42s %8.2f (target at most %.2f: %s)\n", "ratio all / one (medians)", ratio, kTargetRatio,
              ratio <= kTargetRatio ? "met" : "missed");
  PrintRow("no window: HttpClient, one picture", SpreadOf(figures.plainOne));
  PrintRow("no window: HttpClient, " + std::to_string(kItems) + " on threads", SpreadOf(figures.plainAll));
}

int Run() {
  const FixtureProcess service({"--per-page", std::to_string(kItems), "--delay-ms", std::to_string(kDelayMs)});
  WindowEnvironment environment;
  MainWindow window;
  environment.Build(window, service.BaseUrl(), kItems);
  setAsWallpaper = 0;

  const TextArray fixtureUrls = resultPaths;
  std::printf("download-all: %d pictures, %d ms delay a request, %d repetitions; median (min .. max)\n", kItems,
              kDelayMs, kRepetitions);
  Print(("from the fixture service at " + service.BaseUrl()).c_str(), Compare(window, fixtureUrls));
  const CachedPictures cached(fixtureUrls);
  Print("from an in-process server, a thread a request, the fixture's bytes", Compare(window, cached.Here(fixtureUrls)));
  return 0;
}

}  // namespace
}  // namespace bz::bench

int main() { return bz::bench::RunReportingErrors("bz_download_all_bench", &bz::bench::Run); }
