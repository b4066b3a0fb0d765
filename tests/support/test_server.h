#pragma once
// An HTTP or HTTPS server inside the test process, listening on 127.0.0.1
// on a port the system picks. Tests register their own handlers on
// server() (any status, headers, redirects, delays, large or streamed
// bodies through content providers) and read back every request received.
//
// Include <httplib.h> without defining any CPPHTTPLIB_ macro: linking
// bz_test_support brings the definitions that Debian's compiled library was
// built with (OpenSSL and zlib support among them).
//
// The server's post-routing handler is the recorder's: do not replace it.

#include <httplib.h>

#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/test_certificates.h"

namespace bz::test {

struct RecordedRequest {
  std::string method;
  std::string path;    // as routed (percent-decoded, without the query)
  std::string target;  // the request target as it arrived, query included
  // "Name: value", the name spelled as sent, the value without leading
  // blanks; ordered by name (ignoring case), repeated names in arrival order.
  // The server library decodes percent escapes in values and drops lines
  // whose value is empty.
  std::vector<std::string> headerLines;
  std::string body;

  // Every value of the header `name` (ignoring case), in arrival order.
  std::vector<std::string> HeaderValues(std::string_view name) const;
  size_t HeaderCount(std::string_view name) const { return HeaderValues(name).size(); }
  // The first value of `name`, or "" when it was not sent.
  std::string HeaderValue(std::string_view name) const;
};

class TestServer {
 public:
  // Plain HTTP.
  TestServer();
  // HTTPS with the given server certificate and key.
  explicit TestServer(const TestCertificates& certificates);
  ~TestServer();
  TestServer(const TestServer&) = delete;
  TestServer& operator=(const TestServer&) = delete;

  httplib::Server& server() { return *server_; }

  // Binds to 127.0.0.1 and runs the server on its own thread. Returns once
  // the socket accepts connections.
  void Start();
  // Stops the server and joins its thread; the destructor does it too.
  void Stop();

  int port() const { return port_; }
  // "http://127.0.0.1:PORT" or "https://127.0.0.1:PORT".
  std::string BaseUrl() const;
  // BaseUrl() followed by `pathAndQuery`.
  std::string Url(std::string_view pathAndQuery) const;

  // A copy of every request received so far, in the order the server
  // finished reading them.
  std::vector<RecordedRequest> Requests() const;

 private:
  void Record(const httplib::Request& request);

  std::unique_ptr<httplib::Server> server_;
  bool secure_;
  int port_ = 0;
  std::thread thread_;
  std::atomic<bool> loopEnded_ = false;
  mutable std::mutex mutex_;
  std::vector<RecordedRequest> requests_;
};

}  // namespace bz::test
