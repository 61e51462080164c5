// The per-address write windows.
#include "address_write_limit.h"

namespace scoreserver {

namespace {
constexpr auto kWindow = std::chrono::minutes(1);
}  // namespace

// Windows are fixed, not sliding: an address's first write opens one, and the first write a minute
// or more later replaces it. Refused writes are not counted.
bool AddressWriteLimit::Allow(const std::string& address, Clock::time_point now) {
  if (perMinute_ <= 0) return true;
  std::lock_guard lock(mutex_);
  auto it = windows_.find(address);
  if (it != windows_.end() && now - it->second.opened >= kWindow) {
    it->second = Window{now, 0};
  }
  if (it == windows_.end()) {
    // Only a new address grows the map, so ended windows are dropped only when it is full.
    if (windows_.size() >= maxAddresses_) DropEndedWindows(now);
    if (windows_.size() >= maxAddresses_) return false;
    it = windows_.emplace(address, Window{now, 0}).first;
  }
  if (it->second.writes >= perMinute_) return false;
  ++it->second.writes;
  return true;
}

// Called with `mutex_` already held by Allow.
void AddressWriteLimit::DropEndedWindows(Clock::time_point now) {
  for (auto it = windows_.begin(); it != windows_.end();) {
    it = now - it->second.opened >= kWindow ? windows_.erase(it) : std::next(it);
  }
}

}  // namespace scoreserver
