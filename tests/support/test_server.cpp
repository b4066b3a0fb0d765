/*
 * Runs an httplib server on a thread of its own and keeps a copy of the requests it handles. Both
 * constructors install Record as the post-routing handler, which the library calls from its worker
 * threads; the mutex guards the list shared between them and the test that calls Requests. Start
 * binds the port before it launches the thread, so the URL functions give a usable address only
 * after Start. Stop ends the loop and joins the thread, and the destructor relies on it.
 */
#include "support/test_server.h"

#include <openssl/pem.h>

#include <algorithm>
#include <stdexcept>
#include <strings.h>

namespace bz::test {
namespace {

// Header entries that the server library adds itself; they never came over
// the wire.
constexpr std::string_view kAddedByServer[] = {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR",
                                               "LOCAL_PORT"};

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
  // The sizes are compared first because strncasecmp is given only a's length; a string_view need
  // not end in a null byte.
  return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

// Parses one PEM object with the OpenSSL function `Read` and ties the result to `Free`. The BIO
// only views the text of `pem`, which has to outlive the call but not the result.
template <class T, auto Read, auto Free>
std::unique_ptr<T, decltype(Free)> FromPem(const std::string& pem) {
  std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())),
                                                BIO_free);
  std::unique_ptr<T, decltype(Free)> value(bio ? Read(bio.get(), nullptr, nullptr, nullptr) : nullptr,
                                           Free);
  if (!value) throw std::runtime_error("test server: unreadable PEM");
  return value;
}

std::unique_ptr<httplib::Server> MakeSecureServer(const TestCertificates& certificates) {
  const auto certificate =
      FromPem<X509, PEM_read_bio_X509, X509_free>(certificates.serverCertificatePem);
  const auto key =
      FromPem<EVP_PKEY, PEM_read_bio_PrivateKey, EVP_PKEY_free>(certificates.serverKeyPem);
  // The server's context takes its own references to both.
  auto server = std::make_unique<httplib::SSLServer>(certificate.get(), key.get());
  // The SSLServer constructor reports a failed set-up through is_valid, not by throwing.
  if (!server->is_valid()) throw std::runtime_error("test server: TLS set-up failed");
  return server;
}

}  // namespace

std::vector<std::string> RecordedRequest::HeaderValues(std::string_view name) const {
  std::vector<std::string> values;
  for (const std::string& line : headerLines) {
    const size_t colon = line.find(':');
    // Record joins name and value with ": ", so the value starts two past the colon: in "X-Probe:
    // a" the colon is at 7 and the value at 9. The std::min keeps substr from throwing on a line
    // that ends with its colon.
    if (EqualIgnoringCase(std::string_view(line).substr(0, colon), name))
      values.push_back(line.substr(std::min(line.size(), colon + 2)));
  }
  return values;
}

std::string RecordedRequest::HeaderValue(std::string_view name) const {
  const auto values = HeaderValues(name);
  return values.empty() ? std::string() : values.front();
}

TestServer::TestServer() : server_(std::make_unique<httplib::Server>()), secure_(false) {
  // The handler keeps `this`, so the object must stay where it is; its copy operations are
  // deleted. It runs after routing, which is why requests that no handler matched are recorded
  // too.
  server_->set_post_routing_handler(
      [this](const httplib::Request& request, httplib::Response&) { Record(request); });
}

TestServer::TestServer(const TestCertificates& certificates)
    : server_(MakeSecureServer(certificates)), secure_(true) {
  server_->set_post_routing_handler(
      [this](const httplib::Request& request, httplib::Response&) { Record(request); });
}

TestServer::~TestServer() { Stop(); }

void TestServer::Start() {
  // A second Start while the thread exists does nothing and keeps the port.
  if (thread_.joinable()) return;
  port_ = server_->bind_to_any_port("127.0.0.1");
  if (port_ <= 0) throw std::runtime_error("test server: cannot bind to 127.0.0.1");
  // The socket listens from here on, so connections queue even before the
  // accept loop runs. The loop must have begun before Stop() can end it, so
  // wait for it; the library offers no signal for that.
  loopEnded_ = false;
  thread_ = std::thread([this] {
    server_->listen_after_bind();
    // Set when the loop returns for whatever reason, so the wait below ends even if the loop quits
    // before is_running was seen to be true.
    loopEnded_ = true;
  });
  while (!server_->is_running() && !loopEnded_) std::this_thread::yield();
}

void TestServer::Stop() {
  // Covers both a server that was never started and one already stopped, whose thread has been
  // joined.
  if (!thread_.joinable()) return;
  server_->stop();
  thread_.join();
}

std::string TestServer::BaseUrl() const {
  return std::string(secure_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

std::string TestServer::Url(std::string_view pathAndQuery) const {
  return BaseUrl() + std::string(pathAndQuery);
}

std::vector<RecordedRequest> TestServer::Requests() const {
  const std::lock_guard lock(mutex_);
  // The copy is made while the lock is held, so a test can inspect it while further requests come
  // in.
  return requests_;
}

void TestServer::Record(const httplib::Request& request) {
  RecordedRequest record{request.method, request.path, request.target, {}, request.body};
  for (const auto& [name, value] : request.headers) {
    // The comparison is exact, case included.
    const bool added = std::any_of(std::begin(kAddedByServer), std::end(kAddedByServer),
                                   [&](std::string_view own) { return name == own; });
    if (!added) record.headerLines.push_back(name + ": " + value);
  }
  // The record is built before the lock is taken, so workers hold it only for the append.
  const std::lock_guard lock(mutex_);
  requests_.push_back(std::move(record));
}

}  // namespace bz::test
