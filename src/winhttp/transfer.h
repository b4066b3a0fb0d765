#pragma once
// One request and its response over libcurl's multi interface. Nothing runs
// on a thread of its own: every call drives the transfer only as far as it
// needs, so the body moves from the connection to the caller's buffer as the
// caller reads it and is never collected whole in here.

#include <curl/curl.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "winhttp/proxy_settings.h"
#include "winhttp/stop_signal.h"

namespace bz::winhttp {

struct RequestSettings {
  std::string userAgent;
  ProxySettings proxy;
  bool secure = false;
  std::string host;   // checked with IsValidHostName
  uint16_t port = 0;  // never 0 here
  std::string verb;   // checked with IsValidVerb
  std::string target;  // from RequestTarget
  bool http10 = false;
  std::string referrer;
  std::string accept;  // an Accept value, or "" for none
};

// Where the requests started from now on look for trusted certificate
// authorities: a PEM file, or "" for the system's trust store.
void SetTrustedAuthorityFile(std::string path);

class Transfer {
  struct Key {
    explicit Key() = default;
  };

 public:
  // Null when libcurl cannot make its handles. Once `stop` is raised, the
  // transfer fails at once, in whatever call it is waiting.
  static std::unique_ptr<Transfer> Create(const RequestSettings& settings,
                                          std::vector<std::string> headerLines, std::string body,
                                          std::shared_ptr<StopSignal> stop);
  Transfer(Key, const RequestSettings& settings, std::vector<std::string> headerLines,
           std::string body, std::shared_ptr<StopSignal> stop);
  ~Transfer();
  Transfer(const Transfer&) = delete;
  Transfer& operator=(const Transfer&) = delete;

  // Starts the exchange; true once the server has begun to answer.
  bool Send();
  // True once the final response's header lines have arrived.
  bool AwaitHeaders();
  // Copies the next body bytes, at most `size`, and gives their count: 0 at
  // the end of the body and after a failure. False after a failure.
  bool Read(void* buffer, size_t size, size_t& count);

 private:
  struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
  };
  struct MultiDeleter {
    void operator()(CURLM* multi) const { curl_multi_cleanup(multi); }
  };
  struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
  };

  using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

  bool MakeHeaderList(const std::vector<std::string>& lines, HeaderList& made) const;
  bool Configure();
  bool ApplyHop();
  template <class Done>
  void Pump(Done done);
  void CollectFinished();
  void FollowRedirect();
  bool EndOfHeaders();
  size_t TakeHeaderLine(std::string_view line);
  static size_t OnHeader(char* data, size_t size, size_t count, void* self);
  static size_t OnBody(char* data, size_t size, size_t count, void* self);
  static int OnProgress(void* self, curl_off_t, curl_off_t received, curl_off_t,
                        curl_off_t sent);

  RequestSettings settings_;
  std::vector<std::string> headerLines_;
  std::string body_;
  // Declared so that the easy handle goes first, before what it points to.
  HeaderList headerList_;
  HeaderList otherOriginHeaderList_;  // for hops to another origin
  std::string otherOriginReferrer_;
  std::unique_ptr<CURLM, MultiDeleter> multi_;
  std::unique_ptr<CURL, EasyDeleter> easy_;
  bool attached_ = false;

  std::string firstOrigin_;  // the first request's, from ResolvedUrl::Origin
  // The hop under way: redirects change all four.
  std::string url_;
  std::string host_;
  bool hopSecure_ = false;
  bool sameOrigin_ = true;  // as the first request's
  int redirectsLeft_;

  // The response under way.
  bool answered_ = false;
  bool headersDone_ = false;
  long status_ = 0;
  std::string location_;
  std::string redirectTo_;

  std::shared_ptr<StopSignal> stop_;
  bool finished_ = false;
  bool failed_ = false;
  bool callbackFailed_ = false;  // a callback could not take what it was given

  // When a byte last moved, either way, and the counts it is judged by.
  std::chrono::steady_clock::time_point lastMoved_;
  curl_off_t received_ = 0;
  curl_off_t sent_ = 0;

  std::string pending_;  // body bytes received, not yet read
  size_t pendingAt_ = 0;
  bool paused_ = false;
};

}  // namespace bz::winhttp
