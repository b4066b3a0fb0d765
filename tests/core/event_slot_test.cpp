/*
 * Checks an event slot, which ties a handler function to its target through a shared owner cell.
 * The tests store a handler with a cell, raise the slot and compare the answer: Record doubles its
 * value, so 21 gives 42, while a slot that can reach no target gives 0. Because the target is held
 * by the cell and not by the slot, clearing the cell is enough to cut the handler off. The last
 * two tests put threads against the slot and against the bare spin lock.
 */
#include "core/event_slot.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "core/object.h"

namespace bz {
namespace {

struct Sender {
  int id = 0;
};

// Keeps what the latest call of Record brought, for the test to compare afterwards. The slotSeen
// pointer stays null unless a test wants the lock state looked at during the call.
class Receiver : public Protocol<Receiver> {
 public:
  static constexpr const char* kClassName = "Receiver";
  int calls = 0;
  int lastValue = 0;
  int32_t lastUserData = 0;
  const Sender* lastSender = nullptr;
  const EventSlot<Sender, int>* slotSeen = nullptr;
  bool lockFreeInHandler = false;
};

using Slot = EventSlot<Sender, int>;

class Rewirer : public Protocol<Rewirer> {
 public:
  static constexpr const char* kClassName = "Rewirer";
  Slot* slot = nullptr;
};

// The cast is unchecked, so this handler may be stored only with a cell whose target is a
// Receiver.
int32_t Record(Object& target, Sender& sender, int32_t userData, int value) {
  auto& r = static_cast<Receiver&>(target);
  ++r.calls;
  r.lastSender = &sender;
  r.lastUserData = userData;
  r.lastValue = value;
  // Asked while Raise is still on the stack: if it held the lock during the call, this would give
  // false.
  if (r.slotSeen) r.lockFreeInHandler = r.slotSeen->IsLockFree();
  return value * 2;
}

TEST(EventSlot, EmptySlotAnswersZero) {
  Slot slot;
  Sender sender;
  EXPECT_EQ(slot.Raise(sender, 21), 0);
}

TEST(EventSlot, RaiseCallsTheHandlerWithTargetSenderAndUserData) {
  Receiver receiver;
  auto cell = OwnerCell::Create(&receiver);
  Slot slot;
  slot.Store(&Record, cell, 5);
  Sender sender;
  EXPECT_EQ(slot.Raise(sender, 21), 42);
  EXPECT_EQ(receiver.calls, 1);
  EXPECT_EQ(receiver.lastSender, &sender);
  EXPECT_EQ(receiver.lastUserData, 5);
  EXPECT_EQ(receiver.lastValue, 21);
}

TEST(EventSlot, ClearedOwnerReachesNoHandler) {
  Receiver receiver;
  auto cell = OwnerCell::Create(&receiver);
  Slot slot;
  slot.Store(&Record, cell);
  // The slot still holds the handler and the cell; only the cell's target is gone.
  cell->ClearTarget();
  Sender sender;
  EXPECT_EQ(slot.Raise(sender, 1), 0);
  EXPECT_EQ(receiver.calls, 0);
}

TEST(EventSlot, HandlerWithoutOwnerIsNotCalled) {
  Slot slot;
  slot.Store(&Record, nullptr);
  Sender sender;
  EXPECT_EQ(slot.Raise(sender, 1), 0);
}

TEST(EventSlot, HandlerRunsWithoutTheLock) {
  Receiver receiver;
  Slot slot;
  receiver.slotSeen = &slot;
  slot.Store(&Record, OwnerCell::Create(&receiver));
  Sender sender;
  slot.Raise(sender, 1);
  EXPECT_TRUE(receiver.lockFreeInHandler);
}

TEST(EventSlot, StoringCountsOwnerReferencesOnce) {
  Receiver receiver;
  auto cell = OwnerCell::Create(&receiver);
  {
    Slot a, b;
    a.Store(&Record, cell);
    a.Store(&Record, cell);  // the same owner again adds no reference
    b.Store(&Record, cell);
    // The three references are the local one, slot a and slot b. Replacing the owner in a leaves
    // two, and the end of the scope, which destroys both slots, leaves one.
    EXPECT_EQ(cell.use_count(), 3);
    a.Store(&Record, OwnerCell::Create(&receiver));  // replacing releases the old one
    EXPECT_EQ(cell.use_count(), 2);
  }
  EXPECT_EQ(cell.use_count(), 1);
}

TEST(EventSlot, RaisingKeepsTheCellAliveWhileTheSlotIsRewired) {
  // A handler that rewires its own slot must not free the cell it runs under.
  Rewirer rewirer;
  Slot slot;
  rewirer.slot = &slot;
  std::weak_ptr<OwnerCell> watch;
  {
    auto cell = OwnerCell::Create(&rewirer);
    watch = cell;
    // The local cell goes at the end of this block, so the slot then holds the last lasting
    // reference. Clear drops it in mid-call, and only a reference taken by Raise itself can keep
    // the cell alive until the handler returns.
    slot.Store(
        [](Object& target, Sender&, int32_t, int) -> int32_t {
          auto& self = static_cast<Rewirer&>(target);
          self.slot->Clear();
          return self.slot->HasHandler() ? 1 : 7;
        },
        cell);
  }
  Sender sender;
  // 7 shows that the handler ran and found the slot empty; 0 would mean it was never reached.
  EXPECT_EQ(slot.Raise(sender, 0), 7);
  EXPECT_TRUE(watch.expired());
}

// Writes nothing shared, so that only the slot itself is raced on.
int32_t Double(Object&, Sender&, int32_t, int value) { return value * 2; }

TEST(EventSlot, ConcurrentRaisesAndStoresStayConsistent) {
  Receiver receiver;
  auto cell = OwnerCell::Create(&receiver);
  Slot slot;
  slot.Store(&Double, cell);
  std::atomic<int> answered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      Sender sender;
      for (int i = 0; i < 2000; ++i)
        if (slot.Raise(sender, 1) == 2) ++answered;
    });
  }
  threads.emplace_back([&] {
    // Odd rounds store the real owner and even rounds a cell without a target, so how many raises
    // are answered depends on timing. Hence the test asks only for more than none.
    for (int i = 0; i < 2000; ++i) slot.Store(&Double, (i % 2) ? cell : OwnerCell::Create(nullptr));
    slot.Store(&Double, cell);
  });
  for (auto& t : threads) t.join();
  EXPECT_GT(answered.load(), 0);
  // The local reference and the slot's are left. A higher count would mean that a raise or a store
  // had kept one.
  EXPECT_EQ(cell.use_count(), 2);
}

TEST(SpinLock, ExcludesAcrossThreads) {
  SpinLock lock;
  // A plain int on purpose: without exclusion, increments could be lost and the sum would miss 8 *
  // 10000 = 80000.
  int counter = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 10000; ++i) {
        std::lock_guard guard(lock);
        ++counter;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 80000);
  EXPECT_TRUE(lock.IsFree());
}

}  // namespace
}  // namespace bz
