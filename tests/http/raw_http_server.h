#pragma once
// Plain-socket fixtures on 127.0.0.1 for what an httplib server cannot do:
// answer with arbitrary raw bytes (odd header lines, a body cut off before its
// announced length) and read a request body whatever the method.

#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace bz::test {

struct RawRequest {
  std::string head;  // request line and header lines, up to the empty line
  std::string body;  // the bytes its Content-Length announced

  // The value of the first header line with this name (any case), trimmed;
  // empty when there is none.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};

// Serves one connection at a time: reads one request, records it, writes
// `reply` and closes the connection.
class RawHttpServer {
 public:
  explicit RawHttpServer(std::string reply);
  ~RawHttpServer();
  RawHttpServer(const RawHttpServer&) = delete;
  RawHttpServer& operator=(const RawHttpServer&) = delete;

  int port() const { return port_; }
  std::string BaseUrl() const;
  std::vector<RawRequest> Requests() const;

 private:
  void Serve();
  void Answer(int connection);

  const std::string reply_;
  int listenFd_ = -1;
  int wakeFds_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex lock_;
  std::vector<RawRequest> requests_;
  std::thread thread_;
};

// A port on 127.0.0.1 that refuses connections: bound, never listening, and
// held for the fixture's life so that nothing else can take it.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  int port() const { return port_; }
  std::string BaseUrl() const;

 private:
  int fd_ = -1;
  int port_ = 0;
};

}  // namespace bz::test
