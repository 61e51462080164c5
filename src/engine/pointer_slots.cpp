// Pointer numbers for fingers: a free-number set and an arrival order, each step logarithmic.
#include "engine/pointer_slots.h"

namespace engine {

int PointerSlots::Take(std::int64_t finger, std::optional<int>& dropped) {
  dropped.reset();
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second.pointer;
  if (fingers_.size() >= kMostFingers) {
    const std::int64_t oldest = byArrival_.begin()->second;
    dropped = fingers_.at(oldest).pointer;
    Release(oldest);
  }
  int pointer = next_;
  if (!givenBack_.empty()) {
    pointer = *givenBack_.begin();
    givenBack_.erase(givenBack_.begin());
  } else {
    ++next_;
  }
  const std::uint64_t downAt = arrivals_++;
  fingers_[finger] = {pointer, downAt};
  byArrival_[downAt] = finger;
  return pointer;
}

std::optional<int> PointerSlots::Find(std::int64_t finger) const {
  auto it = fingers_.find(finger);
  if (it == fingers_.end()) return std::nullopt;
  return it->second.pointer;
}

void PointerSlots::Release(std::int64_t finger) {
  auto it = fingers_.find(finger);
  if (it == fingers_.end()) return;
  byArrival_.erase(it->second.downAt);
  givenBack_.insert(it->second.pointer);
  fingers_.erase(it);
  // Numbers at the top of the range go back to the counter, so the free set stays small.
  while (!givenBack_.empty() && *givenBack_.rbegin() == next_ - 1) {
    givenBack_.erase(std::prev(givenBack_.end()));
    --next_;
  }
}

std::vector<int> PointerSlots::ReleaseAll() {
  std::vector<int> pointers;
  pointers.reserve(fingers_.size());
  for (const auto& [finger, slot] : fingers_) pointers.push_back(slot.pointer);
  fingers_.clear();
  byArrival_.clear();
  givenBack_.clear();
  next_ = 1;
  return pointers;
}

}  // namespace engine
