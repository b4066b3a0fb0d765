#include "winhttp/handle_table.h"

namespace bz::winhttp {

HandleTable& HandleTable::Instance() {
  static HandleTable table;
  return table;
}

bool HandleTable::Remove(void* handle) {
  Object removed;
  {
    const std::lock_guard lock(mutex_);
    const auto found = objects_.find(handle);
    if (found == objects_.end()) return false;
    removed = std::move(found->second);
    objects_.erase(found);
  }
  // A request's transfer is torn down here, outside the lock.
  return true;
}

}  // namespace bz::winhttp
