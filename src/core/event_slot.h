#pragma once
// One event of one sender: a handler, the owner cell that names the object
// handling it, and one integer of user data, all under the slot's spin lock.
// The handler always runs without the lock, so it may raise further events.
// Slots are not copied with their sender: a copy of an object receives no
// events.

#include <cstdint>
#include <mutex>
#include <utility>

#include "core/owner_cell.h"
#include "core/spin_lock.h"

namespace bz {

template <class Sender, class... Values>
class EventSlot {
 public:
  using Handler = int32_t (*)(Object& target, Sender& sender, int32_t userData, Values... values);

  struct Snapshot {
    Handler handler = nullptr;
    OwnerRef owner;
    int32_t userData = 0;
  };

  EventSlot() = default;
  EventSlot(const EventSlot&) = delete;
  EventSlot& operator=(const EventSlot&) = delete;

  // The owner held before is released after the lock, so that its last
  // reference never goes while the lock is held.
  void Store(Handler handler, OwnerRef owner, int32_t userData = 0) {
    {
      std::lock_guard guard(lock_);
      handler_ = handler;
      userData_ = userData;
      if (owner_ != owner) std::swap(owner_, owner);
    }
  }

  void Clear() { Store(nullptr, nullptr, 0); }

  Snapshot Read() const {
    std::lock_guard guard(lock_);
    return {handler_, owner_, userData_};
  }

  // 0 without a call when there is no handler or the owner's target is gone.
  int32_t Raise(Sender& sender, Values... values) const {
    const Snapshot s = Read();
    Object* const target = s.owner ? s.owner->target() : nullptr;
    if (s.handler == nullptr || target == nullptr) return 0;
    return s.handler(*target, sender, s.userData, values...);
  }

  bool HasHandler() const { return Read().handler != nullptr; }
  bool IsLockFree() const { return lock_.IsFree(); }

 private:
  mutable SpinLock lock_;
  Handler handler_ = nullptr;
  OwnerRef owner_;
  int32_t userData_ = 0;
};

}  // namespace bz
