// The per-device write interval.
#include "write_limit.h"

namespace scoreserver {

namespace {
// Past this many devices the windows that have ended are dropped, so memory stays bounded.
constexpr std::size_t kPruneAbove = 4096;
}  // namespace

bool WriteLimit::Allow(const std::string& device, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  if (lastWrite_.size() > kPruneAbove) {
    std::erase_if(lastWrite_, [&](const auto& entry) { return now - entry.second >= interval_; });
  }
  const auto it = lastWrite_.find(device);
  if (it != lastWrite_.end() && now - it->second < interval_) return false;
  lastWrite_[device] = now;
  return true;
}

}  // namespace scoreserver
