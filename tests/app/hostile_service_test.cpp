// The window against a service that answers badly or with hostile intent:
// every answer ends in a clear message or a quiet outcome, and the next
// search still fills the page.

#include <arpa/inet.h>
#include <malloc.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#include "app/app_globals.h"
#include "app/list_item_template.h"
#include "app/result_lists.h"
#include "http/http_client.h"
#include "kit/control_attributes.h"
#include "kit/detail/kernel_state.h"
#include "kit/format/layout_schema.h"
#include "kit/icon_list.h"
#include "kit/kernel.h"
#include "service_window.h"
#include "support/hostile_bodies.h"
#include "support/test_server_backlog.h"

namespace bz {
namespace {

namespace fs = std::filesystem;
using testing::LocalService;
using testing::SearchAnswer;
using testing::ServiceWindowTest;
using T = ListItemTemplate;

constexpr size_t kMiB = size_t{1} << 20;

// The sanitizers' allocators hold freed memory back (AddressSanitizer's
// quarantine) and add shadow memory for what is in use: in their builds
// resident sizes tell nothing and are not checked.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kResidentSizesTell = false;
#else
constexpr bool kResidentSizesTell = true;
#endif

// The resident memory of this process ("VmRSS") or its peak ("VmHWM").
size_t ResidentBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with(field + ":")) return std::stoull(line.substr(field.size() + 1)) * 1024;
  return 0;
}
// What the process holds: freed memory that the allocator kept for reuse
// (left by earlier cases of this process, say) is handed back first.
size_t ResidentNow() {
  malloc_trim(0);
  return ResidentBytes("VmRSS");
}
size_t ResidentPeak() { return ResidentBytes("VmHWM"); }
// The peak starts again from what is resident now.
void ResetResidentPeak() {
  malloc_trim(0);
  std::ofstream("/proc/self/clear_refs") << "5";
}

// A listening socket on 127.0.0.1 below HTTP. The system completes every
// connection. With a reply, each connection is read up to the end of its
// request head, sent the reply and then reset; without one, nothing is
// ever accepted or answered.
class RawListener {
 public:
  explicit RawListener(std::optional<std::string> reply = std::nullopt) : reply_(std::move(reply)) {
    listener_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 || listen(listener_, 8) != 0 ||
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      ADD_FAILURE() << "no listening socket";
    port_ = ntohs(address.sin_port);
    if (reply_) thread_ = std::thread([this] { Serve(); });
  }
  ~RawListener() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    close(listener_);
  }
  RawListener(const RawListener&) = delete;
  RawListener& operator=(const RawListener&) = delete;

  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  static bool Readable(int socket) {
    pollfd watched{socket, POLLIN, 0};
    return poll(&watched, 1, 50) > 0;
  }
  void Serve() {
    while (!stopping_) {
      if (!Readable(listener_)) continue;
      const int connection = accept(listener_, nullptr, nullptr);
      if (connection < 0) continue;
      std::string head;
      char piece[1024];
      while (!stopping_ && head.find("\r\n\r\n") == std::string::npos) {
        if (!Readable(connection)) continue;
        const ssize_t count = recv(connection, piece, sizeof piece, 0);
        if (count <= 0) break;
        head.append(piece, static_cast<size_t>(count));
      }
      if (send(connection, reply_->data(), reply_->size(), MSG_NOSIGNAL) < 0) ADD_FAILURE() << "reply not sent";
      const linger reset{1, 0};  // closing now sends a reset, not an orderly end
      setsockopt(connection, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
      close(connection);
    }
  }

  const std::optional<std::string> reply_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_ = false;
  std::thread thread_;
};

// The hostile half of the service, beside the well-behaved LocalService:
//   /deep-arrays/..., /deep-objects/...  search answers nested 100,000 deep
//   /huge/...           a search answer of 200 MB of valid JSON, streamed
//   /thumb/html-*, /thumb/noise-*, /thumb/bomb-*, /thumb/loop-*
//                       an error page, random bytes, a 20,000 x 20,000
//                       PNG, a redirect to itself
//   /thumb/large-*      a PNG of kLargeThumbnailSide squared, 20 megapixels
//   /loop/NAME          a redirect to itself
//   /to-ftp/NAME        a redirect to ftp://
//   /endless/NAME       zeros without end
//   /bomb/NAME          gzip that decodes to zeros without end
//   /large/NAME         a picture of kLargeBytes, answered once
//                       kLargeTogether requests for one are in, so that
//                       they are all under way at once
// A thread for each of a page of pictures at once.
class HostileServer {
 public:
  static constexpr int kDepth = 100'000;
  static constexpr size_t kHugeBytes = 200'000'000;
  // Under the sanitizers every byte costs many times over; smaller pictures
  // make the same point there, that a page of them arrives together whole.
  static constexpr size_t kLargeBytes = kResidentSizesTell ? 20'000'000 : 4'000'000;
  static constexpr size_t kLargeTogether = 24;
  static constexpr uint32_t kLargeThumbnailSide = 4500;

  static const std::string& LargePicture() {
    static const std::string picture = [] {
      std::string bytes(kLargeBytes, '\0');
      std::mt19937 random(11);
      for (char& byte : bytes) byte = static_cast<char>(random());
      return bytes;
    }();
    return picture;
  }

  HostileServer() {
    httplib::Server& server = server_.server();
    server.new_task_queue = [] { return new httplib::ThreadPool(2 * kLargeTogether); };
    server.Get(R"(/deep-arrays/.*)", [](const httplib::Request&, httplib::Response& response) {
      response.set_content(std::string(kDepth, '[') + std::string(kDepth, ']'), "application/json");
    });
    server.Get(R"(/deep-objects/.*)", [](const httplib::Request&, httplib::Response& response) {
      std::string body;
      for (int i = 0; i < kDepth; ++i) body += "{\"a\":";
      body += '0';
      body.append(kDepth, '}');
      response.set_content(body, "application/json");
    });
    // An answer that would read as a page without results: blanks inside
    // an array of an object, sent a MiB at a time.
    server.Get(R"(/huge/.*)", [](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(kHugeBytes, "application/json",
                                    [](size_t offset, size_t, httplib::DataSink& sink) {
                                      static const std::string blanks(kMiB, ' ');
                                      if (offset == 0) return sink.write("{\"data\":[", 9);
                                      if (offset + 2 == kHugeBytes) return sink.write("]}", 2);
                                      return sink.write(blanks.data(), std::min(kMiB, kHugeBytes - 2 - offset));
                                    });
    });
    server.Get(R"(/thumb/large-.*)", [](const httplib::Request&, httplib::Response& response) {
      static const std::string large = test::BlackPng(kLargeThumbnailSide, kLargeThumbnailSide);
      response.set_content(large, "image/png");
    });
    server.Get(R"(/thumb/(html|noise|bomb)-.*)", [](const httplib::Request& request, httplib::Response& response) {
      static const std::string noise = [] {
        std::mt19937 random(7);
        std::string bytes(64 * 1024, '\0');
        for (char& byte : bytes) byte = static_cast<char>(random());
        return bytes;
      }();
      static const std::string bomb = test::BlackPng(20'000, 20'000);
      const std::string kind = request.matches[1].str();
      if (kind == "html") response.set_content("<html><body>busy</body></html>", "text/html");
      if (kind == "noise") response.set_content(noise, "image/png");
      if (kind == "bomb") response.set_content(bomb, "image/png");
    });
    for (const char* loop : {R"(/thumb/loop-.*)", R"(/loop/.*)"})
      server.Get(loop, [](const httplib::Request& request, httplib::Response& response) {
        response.set_redirect(request.path, 302);
      });
    server.Get(R"(/to-ftp/(.*))", [](const httplib::Request& request, httplib::Response& response) {
      response.set_redirect("ftp://127.0.0.1:1/" + request.matches[1].str(), 302);
    });
    server.Get(R"(/endless/.*)", [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("image/jpeg", [this](size_t, httplib::DataSink& sink) {
        static const std::string zeros(kMiB, '\0');
        return Write(sink, zeros);
      });
    });
    server.Get(R"(/bomb/.*)", [this](const httplib::Request&, httplib::Response& response) {
      static const test::EndlessGzip& gzip = test::EndlessGzipOfZeros();
      response.set_header("Content-Encoding", "gzip");
      response.set_chunked_content_provider("image/jpeg", [this](size_t offset, httplib::DataSink& sink) {
        return Write(sink, offset == 0 ? gzip.start : gzip.repeated);
      });
    });
    server.Get(R"(/large/.*)", [this](const httplib::Request&, httplib::Response& response) {
      WaitForTheOtherLargeRequests();
      response.set_content_provider(kLargeBytes, "image/jpeg",
                                    [](size_t offset, size_t length, httplib::DataSink& sink) {
                                      return sink.write(LargePicture().data() + offset, std::min(length, kMiB));
                                    });
    });
    test::StartWithWideBacklog(server_);
  }
  ~HostileServer() {
    {
      const std::lock_guard lock(largeMutex_);
      largeRequests_ = kLargeTogether;  // a test that failed early waits for none
    }
    largeRequestsIn_.notify_all();
    server_.Stop();
  }
  HostileServer(const HostileServer&) = delete;
  HostileServer& operator=(const HostileServer&) = delete;

  std::string BaseUrl() const { return server_.BaseUrl(); }
  size_t RequestsFor(const std::string& prefix) const { return testing::RequestsFor(server_, prefix); }
  // How many endless bodies the client gave up reading.
  int AbandonedBodies() const { return abandoned_; }
  // Whether a group of kLargeTogether requests for large pictures was all
  // in at once.
  bool LargeRequestsCameTogether() const {
    const std::lock_guard lock(largeMutex_);
    return largeRequestsTogether_;
  }

 private:
  bool Write(httplib::DataSink& sink, const std::string& piece) {
    if (sink.write(piece.data(), piece.size())) return true;
    ++abandoned_;
    return false;
  }

  // Waits, for a while at most, until kLargeTogether requests are in.
  void WaitForTheOtherLargeRequests() {
    std::unique_lock lock(largeMutex_);
    if (++largeRequests_ == kLargeTogether) {
      largeRequestsTogether_ = true;
      largeRequestsIn_.notify_all();
    }
    largeRequestsIn_.wait_for(lock, std::chrono::seconds(30), [this] { return largeRequests_ >= kLargeTogether; });
  }

  std::atomic<int> abandoned_ = 0;
  mutable std::mutex largeMutex_;
  std::condition_variable largeRequestsIn_;
  size_t largeRequests_ = 0;
  bool largeRequestsTogether_ = false;
  test::TestServer server_;  // last: stopped before what its handlers use
};

class HostileServiceTest : public ServiceWindowTest {
 protected:
  void SetUp() override {
    ServiceWindowTest::SetUp();
    service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "first", 2));
    window = MakeWindow();
    Build(*window);
    ASSERT_TRUE(PumpUntil([&] { return ItemCount(*window) == 2; }));
  }
  void TearDown() override {
    window.reset();
    ServiceWindowTest::TearDown();
  }

  // Proof that the window still works: a search of the well-behaved
  // service replaces the page with its three items, thumbnails and all.
  void ExpectTheNextSearchShowsItsItems() {
    const size_t boxesBefore = boxes.boxes().size();
    service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "after", 3));
    window->serviceAddress = Utf8ToUtf16(service.BaseUrl());
    window->SearchPage(u"1");
    Settle(*window);
    ASSERT_TRUE(PumpUntil([&] { return ItemCount(*window) == 3; }));
    EXPECT_EQ(ItemRows({T::imageUrlElement}), PictureUrlRows("after", 3));
    EXPECT_EQ(PictureCount(), 3);
    EXPECT_EQ(window->LiveThumbnailImageCount(), 3u);
    EXPECT_EQ(boxes.boxes().size(), boxesBefore);
  }
  // The texts of `elements`, one row per item, sorted, so that pages
  // compare as sets of rows.
  std::vector<std::vector<Text>> ItemRows(std::initializer_list<int32_t> elements) const {
    std::vector<std::vector<Text>> rows;
    for (int32_t item = 0; item < ItemCount(*window); ++item) {
      std::vector<Text>& row = rows.emplace_back();
      for (const int32_t element : elements)
        row.push_back(kit::ControlGetElemData_Text(window->图标列表框EX_壁纸.handle(), item, element));
    }
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  // The rows of picture URLs that SearchAnswer(service, tag, count) gives.
  std::vector<std::vector<Text>> PictureUrlRows(const std::string& tag, int count) const {
    std::vector<std::vector<Text>> rows;
    for (int i = 0; i < count; ++i)
      rows.push_back({Utf8ToUtf16(service.BaseUrl() + "/full/" + tag + "-" + std::to_string(i) + ".jpg")});
    std::sort(rows.begin(), rows.end());
    return rows;
  }
  int PictureCount() const {
    int count = 0;
    for (int32_t item = 0; item < ItemCount(*window); ++item) count += ShowsPicture(item, T::thumbnailElement);
    return count;
  }
  // Whether the element shows a picture: an empty image (made of bytes that
  // are no picture) shows nothing.
  bool ShowsPicture(int32_t item, int32_t element) const {
    const auto state = kit::ControlGetElemState(window->图标列表框EX_壁纸.handle(), item, element);
    if (!state || !state->visible || !state->hasPicture) return false;
    const QImage* const image = kit::detail::Kernel::Get()->FindImage(state->image);
    return image != nullptr && !image->isNull();
  }
  void ExpectOneBox(const char16_t* text, const char16_t* caption) const {
    ASSERT_EQ(boxes.boxes().size(), 1u);
    EXPECT_EQ(boxes.boxes()[0].text, text);
    EXPECT_EQ(boxes.boxes()[0].caption, caption);
  }

  HostileServer hostile;
  std::unique_ptr<MainWindow> window;
};

// ---- Search answers ----------------------------------------------------

class DeepSearchAnswerTest : public HostileServiceTest, public ::testing::WithParamInterface<std::string> {};

// The JSON reader stops at its depth limit; the page on screen stays.
TEST_P(DeepSearchAnswerTest, TellsTheParseFailedAndKeepsThePage) {
  window->serviceAddress = Utf8ToUtf16(hostile.BaseUrl() + "/deep-" + GetParam());
  window->SearchPage(u"1");
  Settle(*window);
  ExpectOneBox(u"解析失败！", u"提示");
  EXPECT_EQ(ItemCount(*window), 2);
  EXPECT_EQ(resultPaths.size(), 2u);
  ExpectTheNextSearchShowsItsItems();
}

INSTANTIATE_TEST_SUITE_P(Nesting, DeepSearchAnswerTest, ::testing::Values("arrays", "objects"),
                         [](const auto& info) { return info.param; });

// The search answer's bound fails the answer long before its end, and what
// it had collected is released.
TEST_F(HostileServiceTest, AnAnswerOfTwoHundredMegabytesTellsTheParseFailedAndLeavesNoMemoryHeld) {
  ResetResidentPeak();
  const size_t before = ResidentNow();
  window->serviceAddress = Utf8ToUtf16(hostile.BaseUrl() + "/huge");
  window->SearchPage(u"1");
  Settle(*window);
  ExpectOneBox(u"解析失败！", u"提示");
  if (kResidentSizesTell) {
    EXPECT_LT(ResidentPeak(), before + 160 * kMiB);
    EXPECT_LT(ResidentNow(), before + 80 * kMiB);
  }
  EXPECT_EQ(ItemCount(*window), 2);
  ExpectTheNextSearchShowsItsItems();
}

// A window whose first item's making notes how long the result lists are
// and then searches another page, as a page button pressed while the page
// fills does.
class InterruptingWindow : public MainWindow {
 public:
  int32_t FillListItem(const kit::ControlEx& sender, int32_t taskCode, int32_t value) override {
    const int32_t result = MainWindow::FillListItem(sender, taskCode, value);
    if (interrupt) {
      listLengths = {resultUrls.size(),        resultCategoryLabels.size(), resultPurityLabels.size(),
                     resultResolutions.size(), resultPaths.size(),          resultThumbUrls.size()};
      std::exchange(interrupt, nullptr)();
    }
    return result;
  }
  std::function<void()> interrupt;
  std::vector<size_t> listLengths;
};

// A page shows its answer's first hundred results; a search started while
// they fill replaces the page, and the replaced page's thumbnails stop.
TEST_F(HostileServiceTest, TenThousandResultsGiveAPageOfAHundredThatANewerSearchReplaces) {
  auto interrupted = MakeWindow<InterruptingWindow>();
  InterruptingWindow& counting = *interrupted;
  size_t outerAskedWhenReplaced = 0;
  counting.interrupt = [&] {
    service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "inner", 2));
    counting.SearchPage(u"2");
  };
  service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "outer", 10'000));
  window = std::move(interrupted);
  testing::BuildMainWindow(*window);
  // The inner page is shown once the lists hold its two results.
  ASSERT_TRUE(PumpUntil([&] { return counting.listLengths.size() == 6 && resultPaths.size() == 2; }));
  // A request sent just before may reach the service a moment later.
  kit::PumpEventsFor(std::chrono::milliseconds(100));
  outerAskedWhenReplaced = service.ArrivedFor("/thumb/outer-");
  Settle(*window);
  kit::PumpEventsFor(std::chrono::milliseconds(300));
  EXPECT_EQ(counting.listLengths, std::vector<size_t>(6, kMaxResultsPerPage));
  EXPECT_EQ(ItemCount(*window), 2);
  EXPECT_EQ(resultPaths.size(), 2u);
  EXPECT_EQ(ItemRows({T::imageUrlElement}), PictureUrlRows("inner", 2));
  EXPECT_EQ(service.ArrivedFor("/thumb/outer-"), outerAskedWhenReplaced);
  EXPECT_LE(outerAskedWhenReplaced, kMaxResultsPerPage);  // of ten thousand results
  EXPECT_EQ(window->LiveThumbnailImageCount(), 2u);
  EXPECT_TRUE(boxes.boxes().empty());
  ExpectTheNextSearchShowsItsItems();
}

// Every member of the wrong type reads as the JSON layer's text form: a
// scalar as written, null as nothing, a container as compact JSON. An
// element that is no object leaves the one before it in place, and thumbs
// that are no object keep the holder of the element before.
TEST_F(HostileServiceTest, MembersOfTheWrongTypeGiveTheirTextForms) {
  const std::string thumb = std::string(1, '"').append(service.BaseUrl()).append("/thumb/e3.png\"");
  const std::string elements[] = {
      R"({"url":5,"category":5,"purity":5,"resolution":5,"path":5,"thumbs":"x"})",
      R"({"url":1.5,"category":1.5,"purity":1.5,"resolution":1.5,"path":1.5,"thumbs":{"small":0}})",
      R"({"url":true,"category":true,"purity":false,"resolution":true,"path":true,"thumbs":[1,2]})",
      R"({"url":null,"category":null,"purity":null,"resolution":null,"path":null,"thumbs":{"small":)" + thumb +
          "}}",
      R"({"url":{"a":1},"category":{"a":1},"purity":{"a":1},"resolution":{"a":1},"path":{"a":1}})",
      R"({"url":[1,"x"],"category":[1,"x"],"purity":[1,"x"],"resolution":[1,"x"],"path":[1,"x"],"thumbs":null})",
      "42",
  };
  // The text of url, category, resolution and path alike, and of purity.
  std::vector<std::pair<Text, Text>> expected = {{u"5", u"5"},
                                                 {u"1.5", u"1.5"},
                                                 {u"true", u"false"},
                                                 {u"", u""},
                                                 {uR"({"a":1})", uR"({"a":1})"},
                                                 {uR"([1,"x"])", uR"([1,"x"])"},
                                                 {uR"([1,"x"])", uR"([1,"x"])"}};
  std::string answer = "{\"data\":[";
  for (const std::string& element : elements) answer += (answer.back() == '[' ? "" : ",") + element;
  service.AnswerSearch(200, answer + "]}");
  window->SearchPage(u"2");
  Settle(*window);
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(*window) == 7; }));
  EXPECT_EQ(resultThumbUrls[0], u"");
  EXPECT_EQ(resultThumbUrls[1], u"0");
  EXPECT_EQ(resultThumbUrls[2], u"0");
  std::vector<std::vector<Text>> rows;
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& [text, purity] = expected[i];
    EXPECT_EQ(resultUrls[i], text) << i;
    rows.push_back({text, text, purity, text});
  }
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(ItemRows({T::imageUrlElement, T::categoryTextElement, T::purityTextElement, T::resolutionTextElement}),
            rows);
  EXPECT_EQ(PictureCount(), 4);  // the element with a thumbnail and the three after it
  EXPECT_TRUE(boxes.boxes().empty());
  ExpectTheNextSearchShowsItsItems();
}

// Bytes that are no UTF-8, and escapes of lone surrogates, each read as a
// replacement character in place of every broken sequence.
TEST_F(HostileServiceTest, BrokenUtf8InTextsGivesReplacementCharacters) {
  struct Case {
    const char* json;
    const char16_t* text;
  };
  const Case cases[] = {
      {"\xff" "1920", u"\uFFFD1920"},
      {"19\xc3", u"19\uFFFD"},
      {"\xed\xa0\x80x", u"\uFFFD\uFFFD\uFFFDx"},     // an encoded surrogate
      {"\xc0\xafx", u"\uFFFD\uFFFDx"},               // an overlong "/"
      {"\\udc00x", u"\uFFFD\uFFFD\uFFFDx"},          // a lone low surrogate, escaped
      {"\xe6\xb5\x8b\xe8\xaf", u"\u6D4B\uFFFD"},     // a cut character after a whole one
  };
  std::string answer = "{\"data\":[";
  for (const Case& c : cases)
    answer += std::string(answer.back() == '[' ? "" : ",") + "{\"resolution\":\"" + c.json + "\",\"category\":\"" +
              c.json + "\"}";
  service.AnswerSearch(200, answer + "]}");
  window->SearchPage(u"2");
  Settle(*window);
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(*window) == std::ssize(cases); }));
  std::vector<std::vector<Text>> rows;
  for (const Case& c : cases) rows.push_back({c.text, c.text});
  std::sort(rows.begin(), rows.end());
  EXPECT_EQ(ItemRows({T::resolutionTextElement, T::categoryTextElement}), rows);
  EXPECT_TRUE(boxes.boxes().empty());
  ExpectTheNextSearchShowsItsItems();
}

TEST_F(HostileServiceTest, AConnectionResetInsideTheAnswerTellsTheParseFailed) {
  const std::string page = SearchAnswer(service.BaseUrl(), "cut", 50);
  const RawListener resetting("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                              std::to_string(page.size()) + "\r\n\r\n" + page.substr(0, page.size() / 2));
  window->serviceAddress = Utf8ToUtf16(resetting.BaseUrl());
  window->SearchPage(u"1");
  Settle(*window);
  ExpectOneBox(u"解析失败！", u"提示");
  EXPECT_EQ(ItemCount(*window), 2);
  ExpectTheNextSearchShowsItsItems();
}

// The real receive time-out: about 30 s of waiting.
TEST_F(HostileServiceTest, AServerThatNeverAnswersTellsTheParseFailedAfterTheReceiveTimeOut) {
  const RawListener silent;
  window->serviceAddress = Utf8ToUtf16(silent.BaseUrl());
  window->SearchPage(u"1");
  Settle(*window);
  ExpectOneBox(u"解析失败！", u"提示");
  EXPECT_EQ(ItemCount(*window), 2);
  ExpectTheNextSearchShowsItsItems();
}

// ---- Thumbnails ----------------------------------------------------------

class BadThumbnailTest : public HostileServiceTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(BadThumbnailTest, GivesTheItemWithoutAPicture) {
  service.AnswerSearch(200, SearchAnswer(hostile.BaseUrl(), GetParam(), 2));
  ResetResidentPeak();
  const size_t before = ResidentNow();
  window->SearchPage(u"2");
  Settle(*window);
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(*window) == 2; }));
  // A decoded 20,000 x 20,000 picture would need gigabytes.
  if (kResidentSizesTell) {
    EXPECT_LT(ResidentPeak(), before + 256 * kMiB);
  }
  EXPECT_EQ(PictureCount(), 0);
  EXPECT_EQ(ItemRows({T::resolutionTextElement}), (std::vector<std::vector<Text>>{{u"1920x0"}, {u"1920x1"}}));
  EXPECT_EQ(window->LiveThumbnailImageCount(), 2u);  // empty images, released with the page
  EXPECT_TRUE(boxes.boxes().empty());
  ExpectTheNextSearchShowsItsItems();
}

INSTANTIATE_TEST_SUITE_P(Thumbnails, BadThumbnailTest, ::testing::Values("html", "noise", "bomb"),
                         [](const auto& info) { return std::string(info.param); });

// A reader that cannot scale while it decodes (PNG) holds each picture whole
// for a moment, 80 MB here: the six thumbnails on their way at once take
// turns, and the page still comes whole.
TEST_F(HostileServiceTest, APageOfLargeThumbnailsIsDecodedOneAtATime) {
  constexpr int kThumbnails = 8;
  service.AnswerSearch(200, SearchAnswer(hostile.BaseUrl(), "large", kThumbnails));
  ResetResidentPeak();
  const size_t before = ResidentNow();
  window->SearchPage(u"2");
  Settle(*window);
  ASSERT_EQ(ItemCount(*window), kThumbnails);
  EXPECT_EQ(PictureCount(), kThumbnails);
  if (kResidentSizesTell) {
    EXPECT_LT(ResidentPeak(), before + 256 * kMiB);
  }
  ExpectTheNextSearchShowsItsItems();
}

// The system HTTP library follows ten redirects and then fails the request.
TEST_F(HostileServiceTest, AThumbnailThatRedirectsToItselfEndsAfterTenRedirectsWithoutAPicture) {
  service.AnswerSearch(200, SearchAnswer(hostile.BaseUrl(), "loop", 1));
  window->SearchPage(u"2");
  Settle(*window);
  ASSERT_TRUE(PumpUntil([&] { return ItemCount(*window) == 1; }));
  EXPECT_EQ(PictureCount(), 0);
  EXPECT_EQ(hostile.RequestsFor("/thumb/loop-"), 11u);
  ExpectTheNextSearchShowsItsItems();
}

// ---- Pictures ------------------------------------------------------------

class PictureDownloadTest : public HostileServiceTest {
 protected:
  void SetUp() override {
    HostileServiceTest::SetUp();
    kit::SetAttribute_EditboxEx(window->编辑框EX_保存地址.handle(), kit::edit_attribute::kText,
                                Utf8ToUtf16(pictures.path().string() + "/"));
  }
  void SetPictureUrl(int32_t item, const std::string& url) {
    kit::ControlSetElemData_Text(window->图标列表框EX_壁纸.handle(), item, T::imageUrlElement, false,
                                 Utf8ToUtf16(url), 0);
  }
  void Download(int32_t item, const std::string& url) {
    SetPictureUrl(item, url);
    window->OnItemElementEvent(window->图标列表框EX_壁纸, kit::kElementClick, item, T::downloadButtonElement);
  }
  // A page of `count` items of the well-behaved service in place of the
  // first.
  void ShowPageOf(int32_t count) {
    service.AnswerSearch(200, SearchAnswer(service.BaseUrl(), "page", count));
    window->SearchPage(u"2");
    Settle(*window);
    ASSERT_TRUE(PumpUntil([&] { return ItemCount(*window) == count; }));
  }
  bool HasBadge(int32_t item) const {
    return kit::ControlGetElemState(window->图标列表框EX_壁纸.handle(), item, T::downloadedBadgeElement)->visible;
  }
  std::vector<std::string> SavedNames() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(pictures.path())) names.push_back(entry.path().filename());
    return names;
  }
  // The worker of a failing download ends without a sign; a download of
  // item 1 started after it and badged tells that the window still works.
  void ExpectNothingSavedAndTheNextDownloadWorks(const std::function<bool()>& failedDownloadEnded) {
    ASSERT_TRUE(PumpUntil(failedDownloadEnded, std::chrono::seconds(60)));
    Download(1, service.BaseUrl() + "/full/next.jpg");
    ASSERT_TRUE(PumpUntil([&] { return HasBadge(1); }));
    EXPECT_FALSE(HasBadge(0));
    EXPECT_EQ(SavedNames(), std::vector<std::string>{"next.jpg"});
    EXPECT_TRUE(boxes.boxes().empty());
    ExpectTheNextSearchShowsItsItems();
  }

  test::TemporaryFolder pictures;
};

TEST_F(PictureDownloadTest, APictureThatRedirectsToItselfIsNotSaved) {
  Download(0, hostile.BaseUrl() + "/loop/a.jpg");
  ExpectNothingSavedAndTheNextDownloadWorks(
      [&] { return hostile.RequestsFor("/loop/") == HttpClient::kMaxRedirects + 1; });
}

TEST_F(PictureDownloadTest, ARedirectToFtpIsNotFollowed) {
  Download(0, hostile.BaseUrl() + "/to-ftp/a.jpg");
  ExpectNothingSavedAndTheNextDownloadWorks([&] { return hostile.RequestsFor("/to-ftp/") == 1; });
}

TEST_F(PictureDownloadTest, AFileUrlIsNotRead) {
  Download(0, "file:///etc/passwd");
  // Nothing tells when this worker is done: it is given the time it needs.
  kit::PumpEventsFor(std::chrono::milliseconds(400));
  ExpectNothingSavedAndTheNextDownloadWorks([] { return true; });
}

class EndlessPictureTest : public PictureDownloadTest, public ::testing::WithParamInterface<std::string> {};

// The client's body bound fails the transfer; its gibibyte is released.
TEST_P(EndlessPictureTest, IsNotSavedAndItsMemoryIsReleased) {
  const size_t before = ResidentNow();
  Download(0, hostile.BaseUrl() + "/" + GetParam() + "/a.jpg");
  ExpectNothingSavedAndTheNextDownloadWorks([&] { return hostile.AbandonedBodies() == 1; });
  if (kResidentSizesTell) {
    EXPECT_LT(ResidentNow(), before + 128 * kMiB);
  }
}

INSTANTIATE_TEST_SUITE_P(Bodies, EndlessPictureTest, ::testing::Values("endless", "bomb"),
                         [](const auto& info) { return info.param; });

// Download-all starts a worker for every item at once. However many run,
// their bodies share one bound of memory: a page of endless bodies, then a
// page of gzip bombs, fail without taking a gibibyte each, and save nothing.
TEST_F(PictureDownloadTest, DownloadAllOfEndlessBodiesAndGzipBombsStaysWithinOneBound) {
  constexpr int32_t kItems = 12;
  ASSERT_NO_FATAL_FAILURE(ShowPageOf(kItems));
  ResetResidentPeak();
  int abandoned = 0;
  for (const std::string kind : {"endless", "bomb"}) {
    for (int32_t item = 0; item < kItems; ++item)
      SetPictureUrl(item, hostile.BaseUrl() + "/" + kind + "/" + std::to_string(item) + ".jpg");
    window->OnButtonClick(window->超级按钮EX_下载全部);
    abandoned += kItems;
    ASSERT_TRUE(PumpUntil([&] { return hostile.AbandonedBodies() == abandoned; }, std::chrono::seconds(100)))
        << kind << ": " << hostile.AbandonedBodies();
  }
  if (kResidentSizesTell) {
    EXPECT_LT(ResidentPeak(), 1536 * kMiB);
  }
  EXPECT_TRUE(SavedNames().empty());
  for (int32_t item = 0; item < kItems; ++item) EXPECT_FALSE(HasBadge(item)) << item;
  EXPECT_TRUE(boxes.boxes().empty());
  ExpectTheNextSearchShowsItsItems();
}

// Real pictures lie far below that bound: a page of large ones, all on
// their way at once, is saved whole.
TEST_F(PictureDownloadTest, DownloadAllOfAPageOfLargePicturesSavesThemAll) {
  constexpr int32_t kItems = HostileServer::kLargeTogether;
  ASSERT_NO_FATAL_FAILURE(ShowPageOf(kItems));
  for (int32_t item = 0; item < kItems; ++item)
    SetPictureUrl(item, hostile.BaseUrl() + "/large/" + std::to_string(item) + ".jpg");
  window->OnButtonClick(window->超级按钮EX_下载全部);
  ASSERT_TRUE(PumpUntil(
      [&] {
        for (int32_t item = 0; item < kItems; ++item)
          if (!HasBadge(item)) return false;
        return true;
      },
      std::chrono::seconds(100)));
  EXPECT_TRUE(hostile.LargeRequestsCameTogether());
  EXPECT_EQ(SavedNames().size(), static_cast<size_t>(kItems));
  for (int32_t item = 0; item < kItems; ++item) {
    const fs::path file = pictures.path() / (std::to_string(item) + ".jpg");
    EXPECT_TRUE(testing::FileContents(file) == HostileServer::LargePicture()) << file;
  }
}

// A query and an escaped "/" stay in the name as they read: both are legal
// file names here.
TEST_F(PictureDownloadTest, AQueryOrAnEscapedSlashStaysInTheSavedName) {
  Download(0, service.BaseUrl() + "/full/a.jpg?s=1");
  Download(1, service.BaseUrl() + "/full/b%2Fc.jpg");
  ASSERT_TRUE(PumpUntil([&] { return HasBadge(0) && HasBadge(1); }));
  EXPECT_EQ(testing::FileContents(pictures.path() / "a.jpg?s=1"), LocalService::PictureBytes("a.jpg"));
  EXPECT_EQ(testing::FileContents(pictures.path() / "b%2Fc.jpg"), LocalService::PictureBytes("b/c.jpg"));
  auto names = SavedNames();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"a.jpg?s=1", "b%2Fc.jpg"}));
  ExpectTheNextSearchShowsItsItems();
}

}  // namespace
}  // namespace bz
