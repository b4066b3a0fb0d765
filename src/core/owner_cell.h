#pragma once
// The counted cell through which event slots reach the object that handles
// their events. The owner clears the target before it dies, so that an event
// raised later reaches no handler, while slots elsewhere may still hold the
// cell itself. The count is shared_ptr's atomic count.

#include <atomic>
#include <memory>

namespace bz {

class Object;

class OwnerCell {
 public:
  explicit OwnerCell(Object* target) : target_(target) {}
  static std::shared_ptr<OwnerCell> Create(Object* target) {
    return std::make_shared<OwnerCell>(target);
  }

  Object* target() const { return target_.load(std::memory_order_acquire); }
  void ClearTarget() { target_.store(nullptr, std::memory_order_release); }

 private:
  std::atomic<Object*> target_;
};

using OwnerRef = std::shared_ptr<OwnerCell>;

}  // namespace bz
