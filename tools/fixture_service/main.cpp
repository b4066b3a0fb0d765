// A local stand-in for the picture service: its search endpoint, thumbnails
// and full-size pictures, over plain HTTP on 127.0.0.1 only. For trying the
// program without the real service and for the end-to-end checks.
// `bz_fixture_service --help` lists the options.

#include <httplib.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>

#include <QGuiApplication>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <thread>

#include "options.h"
#include "pictures.h"
#include "request_log.h"
#include "search_answer.h"

namespace {

using bz::fixture::Options;

constexpr char kHost[] = "127.0.0.1";
constexpr size_t kServerThreads = 64;
constexpr char kJsonType[] = "application/json";

bool KeyRefused(const Options& options, const httplib::Request& request) {
  if (!request.has_param("apikey")) return options.requireKey;
  return options.key && request.get_param_value("apikey") != *options.key;
}

void AnswerSearch(const Options& options, const std::string& baseUrl, const httplib::Request& request,
                  httplib::Response& response) {
  if (KeyRefused(options, request)) {
    response.status = 401;
    response.set_content(bz::fixture::UnauthorizedAnswer(), kJsonType);
    return;
  }
  if (options.answerFile) {
    std::ifstream file(*options.answerFile, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    response.set_content(bytes.str(), kJsonType);
    return;
  }
  const bz::fixture::SearchQuery query{request.get_param_value("categories"), request.get_param_value("purity"),
                                       request.get_param_value("sorting"), request.get_param_value("order"),
                                       request.get_param_value("page")};
  response.set_content(bz::fixture::SearchAnswer({options.pages, options.perPage}, query, baseUrl), kJsonType);
}

// The body in kSlowPieces pieces with even pauses before all but the first,
// its length announced; a client that goes ends it.
constexpr size_t kSlowPieces = 20;
void SendSlowly(httplib::Response& response, std::string body, const char* type, std::chrono::milliseconds over) {
  const size_t size = body.size();
  const size_t piece = size / kSlowPieces + 1;
  const auto pause = over / kSlowPieces;
  response.set_content_provider(size, type,
                                [body = std::move(body), piece, pause](size_t offset, size_t, httplib::DataSink& sink) {
                                  if (offset > 0) std::this_thread::sleep_for(pause);
                                  return sink.write(body.data() + offset, std::min(piece, body.size() - offset));
                                });
}

void Route(httplib::Server& server, const Options& options, const std::string& baseUrl, bz::fixture::RequestLog* log,
           bz::fixture::PictureStore& pictures) {
  server.set_pre_routing_handler([delay = std::chrono::milliseconds(options.delayMs),
                                  thumbDelay = std::chrono::milliseconds(options.thumbDelayMs)](
                                     const httplib::Request& request, auto&) {
    std::this_thread::sleep_for(request.path.starts_with("/thumb/") ? delay + thumbDelay : delay);
    return httplib::Server::HandlerResponse::Unhandled;
  });
  // Runs before the answer is sent, so a line is in the log by the time
  // its client has the answer.
  if (log)
    server.set_post_routing_handler([log](const httplib::Request& request, const httplib::Response& response) {
      log->Write(request.method, request.target, response.status);
    });
  server.Get("/api/v1/search", [&options, baseUrl](const httplib::Request& request, httplib::Response& response) {
    AnswerSearch(options, baseUrl, request, response);
  });
  server.Get(R"(/thumb/([0-9a-z]{1,16})\.jpg)",
             [&pictures](const httplib::Request& request, httplib::Response& response) {
               response.set_content(pictures.Thumbnail(request.matches[1].str()), "image/jpeg");
             });
  server.Get(R"(/full/([0-9a-z]{1,16})\.(jpg|png))",
             [&options, &pictures](const httplib::Request& request, httplib::Response& response) {
               if (options.missingFull) {
                 response.status = 404;
                 return;
               }
               const bool jpeg = request.matches[2] == "jpg";
               const auto format = jpeg ? bz::fixture::PictureFormat::kJpeg : bz::fixture::PictureFormat::kPng;
               const char* type = jpeg ? "image/jpeg" : "image/png";
               std::string picture = pictures.FullPicture(request.matches[1].str(), format);
               if (options.fullSendMs > 0)
                 SendSlowly(response, std::move(picture), type, std::chrono::milliseconds(options.fullSendMs));
               else
                 response.set_content(picture, type);
             });
}

// Serves until SIGTERM or SIGINT, which every thread blocks so that only
// sigwait sees them. Returns the process status.
int Serve(const Options& options, const sigset_t& stopSignals) {
  std::unique_ptr<bz::fixture::RequestLog> log;
  if (options.logFile) log = std::make_unique<bz::fixture::RequestLog>(*options.logFile);

  httplib::Server server;
  // Every request has a thread of its own while it sleeps out the delay,
  // and a whole page of downloads may connect at once: the library's
  // defaults (a thread per core, a backlog of 5) would queue them.
  server.new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
  int listening = -1;
  server.set_socket_options([&listening](socket_t fd) {
    httplib::default_socket_options(fd);
    listening = fd;
  });
  const int port = options.port == 0 ? server.bind_to_any_port(kHost)
                                     : (server.bind_to_port(kHost, options.port) ? options.port : -1);
  if (port <= 0) {
    std::cerr << "bz_fixture_service: cannot listen on " << kHost << ":" << options.port << "\n";
    return 1;
  }
  // Listening again on a listening socket only widens its backlog.
  if (listening >= 0) ::listen(listening, SOMAXCONN);
  const std::string baseUrl = std::string("http://") + kHost + ":" + std::to_string(port);
  bz::fixture::PictureStore pictures;
  Route(server, options, baseUrl, log.get(), pictures);

  std::atomic<bool> loopEnded = false;
  std::atomic<bool> servedWell = true;
  std::thread loop([&] {
    servedWell = server.listen_after_bind();
    loopEnded = true;
    // Wakes the wait below when the loop fails by itself.
    if (!servedWell) kill(getpid(), SIGTERM);
  });
  // stop() only ends a loop that has begun; the library offers no signal
  // for that, so look.
  while (!server.is_running() && !loopEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::cout << "listening on " << baseUrl << std::endl;

  int received = 0;
  sigwait(&stopSignals, &received);
  server.stop();
  loop.join();
  return servedWell ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = bz::fixture::ParseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const bz::fixture::OptionError& error) {
    std::cerr << "bz_fixture_service: " << error.what() << "\n" << bz::fixture::kUsage;
    return 2;
  }
  if (options.showHelp) {
    std::cout << bz::fixture::kUsage;
    return 0;
  }

  // Blocked before any thread starts, so that every thread inherits it.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGTERM);
  sigaddset(&stopSignals, SIGINT);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  // The lettering on the pictures needs fonts, and fonts a GUI application;
  // no display is used.
  int qtArgc = 3;
  char platformOption[] = "-platform";
  char platformName[] = "offscreen";
  char* qtArgv[] = {argv[0], platformOption, platformName, nullptr};
  const QGuiApplication application(qtArgc, qtArgv);

  try {
    return Serve(options, stopSignals);
  } catch (const std::exception& error) {
    std::cerr << "bz_fixture_service: " << error.what() << "\n";
    return 1;
  }
}
