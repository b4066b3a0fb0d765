#pragma once
// The program's window against a small local service: search answers,
// thumbnails and pictures that each test chooses, served on 127.0.0.1.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "kit_test_support.h"
#include "support/environment_variable.h"
#include "support/temporary_files.h"
#include "support/test_server.h"
#include "window_fixture.h"

namespace bz::testing {

// Every byte of the file at `path`; nothing when it cannot be read.
std::string FileContents(const std::filesystem::path& path);

// How many requests for a path beginning with `prefix` `server` received.
size_t RequestsFor(const test::TestServer& server, const std::string& prefix);

// A PNG picture of width x height in one colour.
std::string PngPicture(int width, int height, uint32_t rgb);

// A search answer of `count` results, told apart by `tag`: result i has the
// url ".../w/TAG-i", category "general" or "anime", purity "sfw" or
// "sketchy", resolution "1920xI", path BASE/full/TAG-i.jpg and thumbnail
// BASE/thumb/TAG-i.png.
std::string SearchAnswer(const std::string& base, const std::string& tag, int count);

class LocalService {
 public:
  LocalService();
  ~LocalService();
  LocalService(const LocalService&) = delete;
  LocalService& operator=(const LocalService&) = delete;

  // What the search endpoint answers from now on.
  void AnswerSearch(int status, std::string body);
  // From now on every answer waits this long first, as a far service does.
  void DelayAnswers(std::chrono::milliseconds delay) { delayMs_ = delay.count(); }
  // Every search request's target (path and query), in order.
  std::vector<std::string> SearchTargets() const;
  // How many requests for a path beginning with `prefix` arrived (each
  // counted once its answer has been made).
  size_t RequestsFor(const std::string& prefix) const;
  // How many such requests have come in, answered or not.
  size_t ArrivedFor(const std::string& prefix) const;
  // The most such requests that were in at once, not yet answered.
  size_t MostInFlightFor(const std::string& prefix) const;
  // How many requests for /held/ have come so far, answered or waiting.
  size_t HeldRequests() const;
  // Lets every request for /held/, waiting or still to come, be answered.
  void ReleaseHeldAnswers();

  std::string BaseUrl() const { return server_.BaseUrl(); }
  test::TestServer& server() { return server_; }

  // The bytes /full/NAME answers with: a 404 page for names holding
  // "missing", gzip-encoded for names holding "gzip". /cut/NAME sends half
  // of them and ends the connection.
  static std::string PictureBytes(const std::string& name);

 private:
  size_t ArrivedForLocked(const std::string& prefix) const;

  test::TestServer server_;
  std::atomic<int64_t> delayMs_ = 0;
  mutable std::mutex mutex_;
  int searchStatus_ = 200;
  std::string searchBody_ = "{\"data\":[]}";
  std::condition_variable heldAnswersReleased_;
  bool heldAnswersFree_ = false;
  size_t heldRequests_ = 0;
  std::vector<std::string> arrivedPaths_;
  std::map<std::string, size_t> mostInFlight_;  // by the path's first segment
};

class ServiceWindowTest : public KitTest {
 protected:
  static void SetUpTestSuite();

  // A window whose settings live in settingsFolder and that searches the
  // local service; built by Build, which returns once its first search has
  // answered and its page is shown.
  template <class Window = MainWindow>
  std::unique_ptr<Window> MakeWindow() {
    auto window = std::make_unique<Window>();
    window->programFolder = settingsFolder.path().string() + "/";
    window->serviceAddress = Utf8ToUtf16(service.BaseUrl());
    return window;
  }
  kit::Handle Build(MainWindow& window) {
    const kit::Handle box = BuildMainWindow(window);
    Settle(window);
    return box;
  }
  // Handles the UI thread's events until the search on its way has answered
  // and the page shown has every item.
  static void Settle(const MainWindow& window, std::chrono::milliseconds limit = std::chrono::seconds(60));

  // Handles the UI thread's events until `done` holds or the time is up.
  static bool PumpUntil(const std::function<bool()>& done,
                        std::chrono::milliseconds limit = std::chrono::seconds(20));
  static int32_t ItemCount(const MainWindow& window);

  std::string SettingsPath() const { return settingsFolder.path().string() + "/bz.ini"; }
  void WriteSettings(const std::string& contents) const;
  std::string ReadSettings() const;

  LocalService service;
  test::TemporaryFolder settingsFolder;
  test::TemporaryFolder keyFolder;  // the per-user protection key lives here
  test::ScopedEnvironmentVariable configHome{"XDG_CONFIG_HOME", keyFolder.path().string()};
  RecordedMessageBoxes boxes;
};

}  // namespace bz::testing
