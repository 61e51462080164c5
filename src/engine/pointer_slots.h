// Pointer numbers for the fingers on the screen: the lowest free one for a new finger, bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

namespace engine {

// Finger 1, 2, ... (0 is the mouse), as the UI tracks pointers. A lifted finger gives its number
// back to the next one. A finger whose lift is never reported must not hold a number for ever:
// past kMostFingers down at once, the one down longest is let go.
class PointerSlots {
 public:
  static constexpr std::size_t kMostFingers = 16;

  // The pointer of `finger`, a new one taking the lowest free number. When a finger had to be
  // let go to make room, its pointer is put in `dropped`.
  int Take(std::int64_t finger, std::optional<int>& dropped);
  // The pointer of a finger that is down, or nothing.
  std::optional<int> Find(std::int64_t finger) const;
  void Release(std::int64_t finger);
  // Every pointer of a finger down, then none: the app went away and lifts were lost.
  std::vector<int> ReleaseAll();
  std::size_t Size() const { return fingers_.size(); }

 private:
  struct Slot {
    int pointer;
    std::uint64_t downAt;  // order of the finger's arrival
  };
  std::unordered_map<std::int64_t, Slot> fingers_;
  std::map<std::uint64_t, std::int64_t> byArrival_;  // oldest first
  std::set<int> givenBack_;                          // numbers below next_ that are free
  int next_ = 1;
  std::uint64_t arrivals_ = 0;
};

}  // namespace engine
