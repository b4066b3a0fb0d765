/*
 * Keeps one atomic byte count that shares raise with Take and lower with Release, so their sum
 * stays within the budget even when threads take at the same moment.
 */
#include "http/response_body_budget.h"

#include <atomic>

namespace bz {
namespace {

// The one process-wide count: what every share holds.
std::atomic<size_t> heldByAll{0};

}  // namespace

bool ResponseBodyShare::Take(size_t bytes) {
  size_t held = heldByAll.load(std::memory_order_relaxed);
  do {
    // Subtracting avoids the overflow that held + bytes could have. A failed exchange reloads
    // held, so the test is repeated on the new count.
    if (bytes > kResponseBodyBudgetBytes - held) return false;
  } while (!heldByAll.compare_exchange_weak(held, held + bytes, std::memory_order_relaxed));
  held_ += bytes;
  return true;
}

void ResponseBodyShare::Release() {
  if (held_ != 0) heldByAll.fetch_sub(std::exchange(held_, 0), std::memory_order_relaxed);
}

size_t ResponseBodyShare::HeldByAll() { return heldByAll.load(std::memory_order_relaxed); }

}  // namespace bz
