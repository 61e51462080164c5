// At most one stored write per device within an interval, so one device cannot flood the boards.
#pragma once

#include <chrono>
#include <map>
#include <mutex>
#include <string>

namespace scoreserver {

class WriteLimit {
 public:
  using Clock = std::chrono::steady_clock;
  explicit WriteLimit(std::chrono::milliseconds interval) : interval_(interval) {}

  // True (and the device's window starts) when the device wrote nothing in the last interval.
  bool Allow(const std::string& device, Clock::time_point now = Clock::now());

 private:
  std::chrono::milliseconds interval_;
  std::mutex mutex_;
  std::map<std::string, Clock::time_point> lastWrite_;
};

}  // namespace scoreserver
