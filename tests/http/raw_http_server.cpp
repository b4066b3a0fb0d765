/*
 * Answers HTTP requests over plain sockets from a single background thread. The thread waits in
 * poll for a connection or for a byte on a wake pipe; each connection is read up to its announced
 * length, recorded under the lock and given the fixed reply. Shutting down has a set order: write
 * to the pipe, join the thread, then close the descriptors it was using. The refusing port shares
 * only the binding step and never listens.
 */
#include "raw_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace bz::test {
namespace {

std::string Lower(std::string text) {
  // The parameter is an unsigned char because std::tolower is undefined for negative values, which
  // bytes above 127 could be as plain char.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// A TCP socket bound to 127.0.0.1 with a port the system picks.
int BindLoopback(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("socket failed");
  // The port is left at 0 for bind, and getsockname then writes the number actually assigned into
  // the same structure.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(fd);
    throw std::runtime_error("bind failed");
  }
  port = ntohs(address.sin_port);
  return fd;
}

std::string UrlFor(int port) { return "http://127.0.0.1:" + std::to_string(port); }

bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // send may take only part of the bytes, hence the loop. MSG_NOSIGNAL makes a connection closed
    // by the peer an error return here instead of a SIGPIPE that would end the process.
    const ssize_t n = ::send(fd, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

std::string RawRequest::Header(const std::string& name) const {
  // The colon belongs to the comparison, so asking for "Accept" does not match an
  // "Accept-Encoding" line.
  const std::string wanted = Lower(name) + ":";
  // Starting at the first line break skips the request line, which is not a header.
  size_t start = head.find("\r\n");
  while (start != std::string::npos && start + 2 < head.size()) {
    start += 2;
    const size_t end = std::min(head.find("\r\n", start), head.size());
    const std::string line = head.substr(start, end - start);
    if (Lower(line.substr(0, wanted.size())) == wanted) {
      const size_t from = line.find_first_not_of(' ', wanted.size());
      return from == std::string::npos ? std::string() : line.substr(from);
    }
    start = end;
  }
  return {};
}

bool RawRequest::HasHeader(const std::string& name) const {
  // The line break in front and the colon behind tie the match to a whole name at the start of a
  // line.
  return Lower(head).find("\r\n" + Lower(name) + ":") != std::string::npos;
}

RawHttpServer::RawHttpServer(std::string reply) : reply_(std::move(reply)) {
  listenFd_ = BindLoopback(port_);
  if (::listen(listenFd_, 16) != 0 || ::pipe2(wakeFds_, O_CLOEXEC) != 0) {
    ::close(listenFd_);
    throw std::runtime_error("listen failed");
  }
  // Started last, because Serve uses the listening socket and the pipe at once.
  thread_ = std::thread([this] { Serve(); });
}

RawHttpServer::~RawHttpServer() {
  const char stop = 1;
  (void)!::write(wakeFds_[1], &stop, 1);
  // Waits for an answer still in progress; closing the descriptors earlier would take them away
  // from the running thread.
  thread_.join();
  ::close(listenFd_);
  ::close(wakeFds_[0]);
  ::close(wakeFds_[1]);
}

std::string RawHttpServer::BaseUrl() const { return UrlFor(port_); }

std::vector<RawRequest> RawHttpServer::Requests() const {
  const std::lock_guard guard(lock_);
  return requests_;
}

void RawHttpServer::Serve() {
  for (;;) {
    pollfd fds[2] = {{listenFd_, POLLIN, 0}, {wakeFds_[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) continue;
    // Tested before accepting, so a stop request wins over a connection that is already waiting.
    if (fds[1].revents != 0) return;
    const int connection = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    Answer(connection);
    ::close(connection);
  }
}

void RawHttpServer::Answer(int connection) {
  std::string received;
  char chunk[4096];
  size_t headEnd = std::string::npos;
  // Until the head is complete the length is unknown, and the largest value keeps the loop
  // reading. With the head's end found at 50 and a Content-Length of 5, it becomes 50 + 4 + 5 =
  // 59.
  size_t wanted = std::string::npos;
  RawRequest request;
  while (received.size() < wanted) {
    const ssize_t n = ::recv(connection, chunk, sizeof chunk, 0);
    if (n <= 0) break;
    received.append(chunk, static_cast<size_t>(n));
    if (headEnd == std::string::npos && (headEnd = received.find("\r\n\r\n")) != std::string::npos) {
      // Keeps the line break of the last header line but not the empty line after it.
      request.head = received.substr(0, headEnd + 2);
      const std::string length = request.Header("Content-Length");
      wanted = headEnd + 4 + (length.empty() ? 0 : std::stoul(length));
    }
  }
  // The peer closed or failed before the head was complete: nothing is recorded and no reply is
  // sent.
  if (headEnd == std::string::npos) return;
  request.body = received.substr(headEnd + 4);
  {
    // Recorded before the reply goes out, so a test that has received the reply will find its
    // request in the list.
    const std::lock_guard guard(lock_);
    requests_.push_back(std::move(request));
  }
  WriteAll(connection, reply_);
  ::shutdown(connection, SHUT_WR);
}

RefusingPort::RefusingPort() { fd_ = BindLoopback(port_); }

RefusingPort::~RefusingPort() { ::close(fd_); }

std::string RefusingPort::BaseUrl() const { return UrlFor(port_); }

}  // namespace bz::test
