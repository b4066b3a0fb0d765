#pragma once
// The library's handles. A handle is the address of the object it stands for,
// valid from the call that made it until WinHttpCloseHandle. Every object
// copies what it needs from the one it was made from, so a session or
// connection can be closed before the requests made from it.

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <variant>

#include "winhttp/proxy_settings.h"
#include "winhttp/stop_signal.h"
#include "winhttp/transfer.h"

namespace bz::winhttp {

struct Session {
  std::string userAgent;
  ProxySettings proxy;
};

struct Connection {
  Session session;
  std::string host;
  uint16_t port;  // 0: the scheme's default
};

struct Request {
  RequestSettings settings;
  std::unique_ptr<Transfer> transfer;  // from WinHttpSendRequest on
  // Raised when the handle is closed, from whatever thread.
  std::shared_ptr<StopSignal> stop = std::make_shared<StopSignal>();
};

class HandleTable {
 public:
  static HandleTable& Instance();

  template <class T>
  void* Add(std::shared_ptr<T> object) {
    void* const handle = object.get();
    const std::lock_guard lock(mutex_);
    objects_.emplace(handle, std::move(object));
    return handle;
  }

  // Null for a handle that is unknown or stands for another kind of object.
  // The object stays alive while the caller holds it, even if another thread
  // closes the handle meanwhile.
  template <class T>
  std::shared_ptr<T> Find(void* handle) const {
    const std::lock_guard lock(mutex_);
    const auto found = objects_.find(handle);
    if (found == objects_.end()) return nullptr;
    const auto* object = std::get_if<std::shared_ptr<T>>(&found->second);
    return object != nullptr ? *object : nullptr;
  }

  bool Remove(void* handle);

 private:
  using Object =
      std::variant<std::shared_ptr<Session>, std::shared_ptr<Connection>, std::shared_ptr<Request>>;

  mutable std::mutex mutex_;
  std::unordered_map<void*, Object> objects_;
};

}  // namespace bz::winhttp
