/*
 * Runs a small HTTP service for window tests and handles the UI thread's events while they wait
 * for it. A request first passes a step that notes its arrival and applies the delay, then a
 * handler that answers by path: the search answer a test has set, one fixed thumbnail, or bytes
 * made from the requested name. Handlers run on the server's threads, so the search answer, the
 * held state and the arrival counts sit behind mutex_, while the delay is atomic. A test sets the
 * answer, starts a search, pumps events until the window is done and then reads the recorded
 * requests.
 */
#include "service_window.h"

#include <QBuffer>
#include <QImage>

#include <algorithm>

#include <fstream>
#include <sstream>
#include <thread>

#include "http/gzip_body.h"
#include "http/winhttp_binding.h"
#include "kit/icon_list.h"
#include "kit/kernel.h"

namespace bz::testing {

// A block at a time: a large picture read a character at a time takes long
// in the sanitizer builds.
std::string FileContents(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream contents;
  // A file that cannot be opened and an empty one both give an empty string, so callers cannot
  // tell them apart.
  if (in) contents << in.rdbuf();
  return contents.str();
}

size_t RequestsFor(const test::TestServer& server, const std::string& prefix) {
  size_t count = 0;
  for (const test::RecordedRequest& request : server.Requests()) count += request.path.starts_with(prefix);
  return count;
}

std::string PngPicture(int width, int height, uint32_t rgb) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(QColor::fromRgb(rgb));
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toStdString();
}

// The text is joined without JSON escaping, so base and tag must hold no quotes or backslashes. A
// count of 0 gives an empty data array.
std::string SearchAnswer(const std::string& base, const std::string& tag, int count) {
  std::ostringstream out;
  out << "{\"data\":[";
  for (int i = 0; i < count; ++i) {
    const std::string id = tag + "-" + std::to_string(i);
    out << (i ? "," : "") << "{\"id\":\"" << id << "\",\"url\":\"" << base << "/w/" << id << "\",\"category\":\""
        << (i % 2 ? "anime" : "general") << "\",\"purity\":\"" << (i % 2 ? "sketchy" : "sfw")
        << "\",\"resolution\":\"1920x" << i << "\",\"path\":\"" << base << "/full/" << id
        << ".jpg\",\"thumbs\":{\"small\":\"" << base << "/thumb/" << id << ".png\"}}";
  }
  out << "],\"meta\":{\"current_page\":1}}";
  return out.str();
}

LocalService::LocalService() {
  // Runs before the routes below; returning Unhandled lets the matching one make the answer.
  server_.server().set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
    {
      // The lock ends with this block, before the sleep. Held any longer, it would make delayed
      // requests wait for one another and block the test's own calls.
      const std::lock_guard lock(mutex_);
      arrivedPaths_.push_back(request.path);
      // Keeps the first segment with both slashes: /thumb/first-0.png gives /thumb/. Without a
      // second slash, npos + 1 wraps to 0 and the request is filed under the empty prefix, which
      // matches every path.
      const std::string first = request.path.substr(0, request.path.find('/', 1) + 1);
      // Arrived less answered, this request included: the third arrival with one answered gives 2.
      const size_t inFlight = ArrivedForLocked(first) - testing::RequestsFor(server_, first);
      mostInFlight_[first] = std::max(mostInFlight_[first], inFlight);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(delayMs_.load()));
    return httplib::Server::HandlerResponse::Unhandled;
  });
  server_.server().Get("/api/v1/search", [this](const httplib::Request&, httplib::Response& response) {
    // Status and body are read under one lock, so an answer cannot mix two AnswerSearch calls.
    const std::lock_guard lock(mutex_);
    response.status = searchStatus_;
    response.set_content(searchBody_, "application/json");
  });
  server_.server().Get(R"(/thumb/(.*))", [](const httplib::Request& request, httplib::Response& response) {
    if (request.matches[1].str().find("missing") != std::string::npos) {
      response.status = 404;
      return;
    }
    // Made once, at the first request, even when several server threads get here together.
    static const std::string picture = PngPicture(300, 200, 0x3366cc);
    response.set_content(picture, "image/png");
  });
  server_.server().Get(R"(/full/(.*))", [](const httplib::Request& request, httplib::Response& response) {
    const std::string name = request.matches[1].str();
    if (name.find("missing") != std::string::npos) {
      response.status = 404;
      response.set_content("<html>not found</html>", "text/html");
      return;
    }
    if (name.find("gzip") != std::string::npos) {
      response.set_header("Content-Encoding", "gzip");
      response.set_content(test::Gzip(PictureBytes(name)), "image/jpeg");
      return;
    }
    response.set_content(PictureBytes(name), "image/jpeg");
  });
  // Half of the promised body, then the connection ends.
  server_.server().Get(R"(/cut/(.*))", [](const httplib::Request& request, httplib::Response& response) {
    const std::string bytes = PictureBytes(request.matches[1].str());
    // The full size is promised, but the second call, with offset above 0, returns false and ends
    // the connection. For the name a.jpg that is 5014 bytes promised and 2507 sent. The bytes are
    // captured by value because the provider runs after this handler has returned.
    response.set_content_provider(bytes.size(), "image/jpeg",
                                  [bytes](size_t offset, size_t, httplib::DataSink& sink) {
                                    if (offset > 0) return false;
                                    sink.write(bytes.data(), bytes.size() / 2);
                                    return true;
                                  });
  });
  server_.server().Get(R"(/held/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
    std::unique_lock lock(mutex_);
    // Counted before the wait, so a test can watch HeldRequests to learn that a request is being
    // held.
    ++heldRequests_;
    // The wait gives up mutex_ while it sleeps; other requests and ReleaseHeldAnswers need it.
    heldAnswersReleased_.wait(lock, [this] { return heldAnswersFree_; });
    lock.unlock();
    response.set_content(PictureBytes(request.matches[1].str()), "image/jpeg");
  });
  server_.Start();
}

// A test that ends early must not leave the server waiting for its answers.
LocalService::~LocalService() {
  ReleaseHeldAnswers();
  server_.Stop();
}

size_t LocalService::HeldRequests() const {
  const std::lock_guard lock(mutex_);
  return heldRequests_;
}

void LocalService::ReleaseHeldAnswers() {
  {
    const std::lock_guard lock(mutex_);
    // Nothing sets this back, so later requests for /held/ are answered without waiting.
    heldAnswersFree_ = true;
  }
  heldAnswersReleased_.notify_all();
}

void LocalService::AnswerSearch(int status, std::string body) {
  const std::lock_guard lock(mutex_);
  searchStatus_ = status;
  searchBody_ = std::move(body);
}

std::vector<std::string> LocalService::SearchTargets() const {
  std::vector<std::string> targets;
  for (const test::RecordedRequest& request : server_.Requests())
    if (request.path == "/api/v1/search") targets.push_back(request.target);
  return targets;
}

size_t LocalService::RequestsFor(const std::string& prefix) const { return testing::RequestsFor(server_, prefix); }

// The caller must already hold mutex_. Taking it here would lock it twice on the same thread.
size_t LocalService::ArrivedForLocked(const std::string& prefix) const {
  return static_cast<size_t>(std::count_if(arrivedPaths_.begin(), arrivedPaths_.end(),
                                           [&](const std::string& path) { return path.starts_with(prefix); }));
}

size_t LocalService::ArrivedFor(const std::string& prefix) const {
  const std::lock_guard lock(mutex_);
  return ArrivedForLocked(prefix);
}

size_t LocalService::MostInFlightFor(const std::string& prefix) const {
  const std::lock_guard lock(mutex_);
  // The prefix must be a whole first segment with its slashes, such as /thumb/; a longer or
  // shorter one finds no entry and gives 0.
  const auto found = mostInFlight_.find(prefix);
  return found == mostInFlight_.end() ? 0 : found->second;
}

std::string LocalService::PictureBytes(const std::string& name) {
  std::string bytes = "picture " + name + "\n";
  // Depends only on the name, so a test can work out the expected bytes itself. A name of five
  // characters starts this part with 5, 36, 67.
  for (int i = 0; i < 5000; ++i) bytes += static_cast<char>((i * 31 + name.size()) & 0xff);
  return bytes;
}

void ServiceWindowTest::SetUpTestSuite() {
  KitTest::SetUpTestSuite();
  // The binding lasts for the whole process, so later suites find it made and skip it.
  if (!WinHttpApi.IsBound()) BindDllFunctions(loadedLibraries);
}

bool ServiceWindowTest::PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // The condition is tested before the deadline, so one that already holds succeeds at once, and
  // one met during the last pump still counts.
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    kit::PumpEventsFor(std::chrono::milliseconds(5));
  }
  return true;
}

void ServiceWindowTest::Settle(const MainWindow& window, std::chrono::milliseconds limit) {
  // Not fatal: after a timeout the test is marked as failed but goes on.
  EXPECT_TRUE(PumpUntil([&] { return !window.IsPageLoading(); }, limit)) << "the page is still loading";
}

int32_t ServiceWindowTest::ItemCount(const MainWindow& window) {
  return kit::GetItemCount_IcoListboxEx(window.图标列表框EX_壁纸.handle());
}

void ServiceWindowTest::WriteSettings(const std::string& contents) const {
  // The temporary stream closes at the end of the statement, so the file is complete when a window
  // is built next.
  std::ofstream(SettingsPath(), std::ios::binary) << contents;
}

std::string ServiceWindowTest::ReadSettings() const { return FileContents(SettingsPath()); }

}  // namespace bz::testing
