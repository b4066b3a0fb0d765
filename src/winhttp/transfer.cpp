#include "winhttp/transfer.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string_view>

#include "winhttp/origins.h"
#include "winhttp/request_parts.h"

namespace bz::winhttp {
namespace {

// The system library's default time-outs: 60 s to connect; once connected,
// 30 s during which not one byte moves, sent or received. Not an average
// speed: a slow transfer that never falls silent that long goes on.
constexpr long kConnectTimeoutMs = 60'000;
constexpr std::chrono::seconds kSilenceLimit{30};
// The system library's default limit of automatic redirects.
constexpr int kMaxRedirects = 10;
// Longest wait for socket activity before libcurl's timers are looked at.
constexpr int kPollMs = 1000;
// libcurl's receive buffer: large pieces mean few trips through libcurl for
// a large body.
constexpr long kReceiveBufferSize = 256 * 1024;
// Body bytes held for the caller at most: what one read from the connection
// brings (libcurl hands it over in pieces of 16 KiB).
constexpr size_t kPendingLimit = kReceiveBufferSize;

// libcurl's global state lives as long as this library is loaded.
void EnsureCurlIsReady() {
  struct Global {
    Global() { curl_global_init(CURL_GLOBAL_DEFAULT); }
    ~Global() { curl_global_cleanup(); }
  };
  static const Global global;
}

std::mutex authorityMutex;
std::string authorityFile;  // test seam: "" is the system's trust store

std::string TrustedAuthorityFile() {
  const std::lock_guard lock(authorityMutex);
  return authorityFile;
}

bool IsRedirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string_view Trim(std::string_view text) {
  const size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// Sets options one after another and remembers whether all of them took.
struct OptionSetter {
  CURL* easy;
  bool ok = true;
  template <class Value>
  void operator()(CURLoption option, Value value) {
    ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
  }
};

}  // namespace

void SetTrustedAuthorityFile(std::string path) {
  const std::lock_guard lock(authorityMutex);
  authorityFile = std::move(path);
}

std::unique_ptr<Transfer> Transfer::Create(const RequestSettings& settings,
                                           std::vector<std::string> headerLines,
                                           std::string body, std::shared_ptr<StopSignal> stop) {
  EnsureCurlIsReady();
  auto transfer = std::make_unique<Transfer>(Key(), settings, std::move(headerLines),
                                             std::move(body), std::move(stop));
  if (transfer->easy_ == nullptr || transfer->multi_ == nullptr || !transfer->Configure())
    return nullptr;
  transfer->stop_->Attach(transfer->multi_.get());
  return transfer;
}

Transfer::Transfer(Key, const RequestSettings& settings, std::vector<std::string> headerLines,
                   std::string body, std::shared_ptr<StopSignal> stop)
    : settings_(settings),
      headerLines_(std::move(headerLines)),
      body_(std::move(body)),
      multi_(curl_multi_init()),
      easy_(curl_easy_init()),
      url_((settings.secure ? "https://" : "http://") + settings.host + ":" +
           std::to_string(settings.port) + settings.target),
      host_(settings.host),
      hopSecure_(settings.secure),
      redirectsLeft_(kMaxRedirects),
      stop_(std::move(stop)) {}

Transfer::~Transfer() {
  // Before the multi handle goes: a raise from now on wakes nothing.
  stop_->Detach();
  if (attached_) curl_multi_remove_handle(multi_.get(), easy_.get());
}

// What the caller gave, and nothing of libcurl's own defaults that the
// system library would not send. False when libcurl cannot take a line.
bool Transfer::MakeHeaderList(const std::vector<std::string>& lines, HeaderList& made) const {
  bool ok = true;
  curl_slist* list = nullptr;
  const auto add = [&](const std::string& line) {
    curl_slist* longer = curl_slist_append(list, line.c_str());
    if (longer == nullptr) ok = false;
    list = longer != nullptr ? longer : list;
  };
  for (const std::string& line : lines) {
    // libcurl drops a header given as "Name:"; "Name;" sends it empty.
    add(HeaderValue(line).empty() ? line.substr(0, line.find(':')) + ";" : line);
  }
  if (!settings_.accept.empty()) add("Accept: " + settings_.accept);
  else if (!HasHeader(lines, "Accept")) add("Accept:");
  if (!HasHeader(lines, "Expect")) add("Expect:");
  if (!HasHeader(lines, "Content-Type")) add("Content-Type:");
  made.reset(list);
  return ok;
}

bool Transfer::Configure() {
  OptionSetter set{easy_.get()};
  bool& ok = set.ok;
  ok = MakeHeaderList(headerLines_, headerList_) &&
       MakeHeaderList(LinesForOtherOrigin(headerLines_), otherOriginHeaderList_);
  otherOriginReferrer_ = RefererForOtherOrigin(settings_.referrer);
  firstOrigin_ = Resolve(url_).Origin();

  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_BUFFERSIZE, kReceiveBufferSize);
  set(CURLOPT_PROTOCOLS_STR, "http,https");
  set(CURLOPT_FOLLOWLOCATION, 0L);  // followed here, by the system library's rules
  set(CURLOPT_PATH_AS_IS, 1L);
  set(CURLOPT_HTTP_VERSION, settings_.http10 ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
  if (!settings_.userAgent.empty()) set(CURLOPT_USERAGENT, settings_.userAgent.c_str());
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  if (const std::string authority = TrustedAuthorityFile(); !authority.empty()) {
    set(CURLOPT_CAINFO, authority.c_str());
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
  }
  // The proxy is chosen per hop; libcurl must never fall back on the
  // environment's proxy variables, "no_proxy" included.
  set(CURLOPT_NOPROXY, "");
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  set(CURLOPT_NOPROGRESS, 0L);
  set(CURLOPT_XFERINFOFUNCTION, &Transfer::OnProgress);
  set(CURLOPT_XFERINFODATA, this);
  set(CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
  set(CURLOPT_HEADERDATA, this);
  set(CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
  set(CURLOPT_WRITEDATA, this);
  return ok && ApplyHop();
}

// The URL, proxy, header lines and method of the hop under way.
bool Transfer::ApplyHop() {
  OptionSetter set{easy_.get()};
  set(CURLOPT_URL, url_.c_str());
  // The header lines were given for the first request's origin: on a hop
  // to another one, a Referer names no more than the origin of its URL.
  set(CURLOPT_HTTPHEADER, sameOrigin_ ? headerList_.get() : otherOriginHeaderList_.get());
  const std::string& referrer = sameOrigin_ ? settings_.referrer : otherOriginReferrer_;
  set(CURLOPT_REFERER, referrer.empty() ? nullptr : referrer.c_str());
  const std::string proxy = settings_.proxy.ProxyFor(hopSecure_ ? "https" : "http", host_);
  set(CURLOPT_PROXY, proxy.c_str());  // "" connects directly

  const std::string& verb = settings_.verb;
  const bool sendsBody = !body_.empty() || verb == "POST" || verb == "PUT";
  if (verb == "HEAD") {
    set(CURLOPT_NOBODY, 1L);
  } else if (sendsBody) {
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body_.size()));
    set(CURLOPT_POSTFIELDS, body_.data());
  } else {
    set(CURLOPT_HTTPGET, 1L);
  }
  // libcurl names the request after its options (GET, HEAD, or POST for a
  // body); any other verb, or a GET with a body, is named outright.
  const bool named = verb == "HEAD" || (verb == "GET" && !sendsBody) || (verb == "POST" && sendsBody);
  set(CURLOPT_CUSTOMREQUEST, named ? nullptr : verb.c_str());
  return set.ok;
}

bool Transfer::Send() {
  if (attached_ || finished_) return false;
  if (curl_multi_add_handle(multi_.get(), easy_.get()) != CURLM_OK) {
    finished_ = failed_ = true;
    return false;
  }
  attached_ = true;
  Pump([this] { return answered_; });
  return !failed_;
}

bool Transfer::AwaitHeaders() {
  if (!attached_ && !finished_) return false;
  Pump([this] { return headersDone_; });
  return headersDone_;
}

bool Transfer::Read(void* buffer, size_t size, size_t& count) {
  count = 0;
  if (!attached_ && !finished_) return false;
  if (pendingAt_ == pending_.size()) {
    pending_.clear();
    pendingAt_ = 0;
    if (paused_) {
      paused_ = false;
      // Hands over what libcurl kept back, usually before it returns.
      if (curl_easy_pause(easy_.get(), CURLPAUSE_CONT) != CURLE_OK) finished_ = failed_ = true;
    }
    Pump([this] { return !pending_.empty(); });
  }
  count = std::min(size, pending_.size() - pendingAt_);
  if (count > 0) std::memcpy(buffer, pending_.data() + pendingAt_, count);
  pendingAt_ += count;
  return count > 0 || !failed_;
}

template <class Done>
void Transfer::Pump(Done done) {
  // The caller waits from now on; the time it took between its calls is no
  // silence of the server's.
  lastMoved_ = std::chrono::steady_clock::now();
  while (!finished_ && !done()) {
    if (stop_->raised()) {
      finished_ = failed_ = true;
      return;
    }
    int running = 0;
    if (curl_multi_perform(multi_.get(), &running) != CURLM_OK) {
      finished_ = failed_ = true;
      return;
    }
    CollectFinished();
    if (finished_ || done()) return;
    if (curl_multi_poll(multi_.get(), nullptr, 0, kPollMs, nullptr) != CURLM_OK) {
      finished_ = failed_ = true;
      return;
    }
  }
}

void Transfer::CollectFinished() {
  int queued = 0;
  while (CURLMsg* message = curl_multi_info_read(multi_.get(), &queued)) {
    if (message->msg != CURLMSG_DONE) continue;
    const CURLcode result = message->data.result;
    curl_multi_remove_handle(multi_.get(), easy_.get());
    attached_ = false;
    if (!redirectTo_.empty() && !callbackFailed_) {
      FollowRedirect();
    } else {
      finished_ = true;
      failed_ = result != CURLE_OK;
    }
  }
}

void Transfer::FollowRedirect() {
  const ResolvedUrl next = Resolve(url_, redirectTo_);
  redirectTo_.clear();
  url_ = next.url;
  host_ = next.host;
  hopSecure_ = next.scheme == "https";
  sameOrigin_ = next.Origin() == firstOrigin_;
  // As browsers do: a 303 turns into a GET, and so does a POST answered
  // with 301 or 302; 307 and 308 repeat the request as it was.
  if (settings_.verb != "HEAD" &&
      (status_ == 303 || (settings_.verb == "POST" && (status_ == 301 || status_ == 302)))) {
    settings_.verb = "GET";
    body_.clear();
  }
  answered_ = headersDone_ = false;
  status_ = 0;
  location_.clear();
  if (!ApplyHop() || curl_multi_add_handle(multi_.get(), easy_.get()) != CURLM_OK) {
    finished_ = failed_ = true;
    return;
  }
  attached_ = true;
}

// At the blank line after a response's header lines: whether to go on
// receiving this response (false breaks it off to follow its redirect).
bool Transfer::EndOfHeaders() {
  if (status_ >= 100 && status_ < 200) return true;  // an interim answer; the real one follows
  if (IsRedirect(status_) && !location_.empty()) {
    const ResolvedUrl next = Resolve(url_, location_);
    // Never from https down to http: that response is handed out as it is.
    const bool follow = !next.url.empty() && !(hopSecure_ && next.scheme == "http");
    if (follow) {
      if (redirectsLeft_-- == 0) return false;  // too many: the transfer fails
      redirectTo_ = location_;
      return false;
    }
  }
  headersDone_ = true;
  return true;
}

size_t Transfer::OnHeader(char* data, size_t size, size_t count, void* self) {
  auto& transfer = *static_cast<Transfer*>(self);
  transfer.lastMoved_ = std::chrono::steady_clock::now();
  // Nothing may unwind through libcurl: a line that cannot be taken in
  // breaks the transfer off.
  try {
    return transfer.TakeHeaderLine(std::string_view(data, size * count));
  } catch (...) {
    transfer.callbackFailed_ = true;
    return 0;
  }
}

size_t Transfer::TakeHeaderLine(std::string_view line) {
  const size_t length = line.size();
  answered_ = true;
  if (line.starts_with("HTTP/")) {
    const std::string_view code = line.substr(std::min(line.find(' '), length - 1) + 1);
    status_ = 0;
    std::from_chars(code.data(), code.data() + code.size(), status_);
    location_.clear();
    return length;
  }
  const std::string_view trimmed = Trim(line);
  if (trimmed.empty()) return EndOfHeaders() ? length : 0;
  const size_t colon = trimmed.find(':');
  if (colon != std::string_view::npos && EqualsIgnoringCase(trimmed.substr(0, colon), "Location"))
    location_ = Trim(trimmed.substr(colon + 1));
  return length;
}

// Once body bytes wait unread, receiving pauses until the caller has read
// them all. The pause is asked for while a piece is taken, so that libcurl
// hands over the rest of the read under way and then reads no more: a piece
// refused with CURL_WRITEFUNC_PAUSE is copied and kept back by libcurl, which
// for a large body cost one more copy of half of it.
size_t Transfer::OnBody(char* data, size_t size, size_t count, void* self) {
  auto& transfer = *static_cast<Transfer*>(self);
  if (transfer.pending_.size() >= kPendingLimit) {
    transfer.paused_ = true;
    return CURL_WRITEFUNC_PAUSE;  // libcurl keeps this piece and reads no more
  }
  try {
    transfer.pending_.append(data, size * count);
  } catch (...) {
    transfer.callbackFailed_ = true;
    return 0;  // a short count: libcurl breaks the transfer off
  }
  if (!transfer.paused_)
    transfer.paused_ = curl_easy_pause(transfer.easy_.get(), CURLPAUSE_RECV) == CURLE_OK;
  return size * count;
}

int Transfer::OnProgress(void* self, curl_off_t, curl_off_t received, curl_off_t,
                         curl_off_t sent) {
  auto& transfer = *static_cast<Transfer*>(self);
  if (transfer.stop_->raised()) return 1;
  const auto now = std::chrono::steady_clock::now();
  // Until the connection is made (and secured) its own time-out applies.
  curl_off_t connectedAfter = 0;
  curl_easy_getinfo(transfer.easy_.get(), CURLINFO_PRETRANSFER_TIME_T, &connectedAfter);
  if (connectedAfter == 0 || received != transfer.received_ || sent != transfer.sent_) {
    transfer.received_ = received;
    transfer.sent_ = sent;
    transfer.lastMoved_ = now;
    return 0;
  }
  return now - transfer.lastMoved_ >= kSilenceLimit ? 1 : 0;  // 1 aborts the transfer
}

}  // namespace bz::winhttp
