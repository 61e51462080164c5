// Pointer numbers for fingers: the lowest free number, given back on lift, bounded when lifts
// never come.
#include <gtest/gtest.h>

#include <optional>
#include <set>

#include "engine/pointer_slots.h"

namespace {

using engine::PointerSlots;

TEST(PointerSlots, ANewFingerTakesTheLowestFreeNumber) {
  PointerSlots slots;
  std::optional<int> dropped;
  EXPECT_EQ(slots.Take(500, dropped), 1);
  EXPECT_EQ(slots.Take(77, dropped), 2);
  EXPECT_EQ(slots.Take(9, dropped), 3);
  EXPECT_EQ(slots.Take(77, dropped), 2) << "a finger keeps its number while down";
  slots.Release(500);
  slots.Release(77);
  EXPECT_EQ(slots.Take(4, dropped), 1) << "the lowest number given back";
  EXPECT_EQ(slots.Take(5, dropped), 2);
  EXPECT_EQ(slots.Take(6, dropped), 4);
  EXPECT_FALSE(dropped);
  slots.Release(6);
  slots.Release(9);
  EXPECT_EQ(slots.Take(7, dropped), 3) << "numbers given back at the top are reused in order";
  EXPECT_EQ(slots.Find(4), 1);
  EXPECT_EQ(slots.Find(500), std::nullopt);
}

TEST(PointerSlots, FingersThatNeverLiftCannotGrowTheSetWithoutBound) {
  PointerSlots slots;
  std::optional<int> dropped;
  std::set<int> numbers;
  // Thousands of fingers down, none ever reported lifted (a lost touch-up event each time).
  for (std::int64_t finger = 0; finger < 3000; ++finger) {
    const int pointer = slots.Take(finger, dropped);
    numbers.insert(pointer);
    if (finger < static_cast<std::int64_t>(PointerSlots::kMostFingers)) {
      EXPECT_FALSE(dropped) << finger;
    } else {
      // The finger down longest gives way, and the new one takes its number.
      ASSERT_TRUE(dropped) << finger;
      EXPECT_EQ(pointer, *dropped) << finger;
      EXPECT_EQ(slots.Find(finger - static_cast<std::int64_t>(PointerSlots::kMostFingers)),
                std::nullopt);
    }
  }
  EXPECT_EQ(slots.Size(), PointerSlots::kMostFingers);
  EXPECT_EQ(numbers.size(), PointerSlots::kMostFingers);
  EXPECT_EQ(*numbers.rbegin(), static_cast<int>(PointerSlots::kMostFingers));
  EXPECT_EQ(slots.ReleaseAll().size(), PointerSlots::kMostFingers);
  EXPECT_EQ(slots.Take(1, dropped), 1) << "after letting go of all, numbers start again";
}

}  // namespace
