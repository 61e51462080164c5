// How many score writes one client address may send in a minute, whatever device ids it gives.
#pragma once

#include <chrono>
#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace scoreserver {

// A fixed one-minute window per address: the first write opens it, and up to `perMinute` writes
// pass within it. Kept in this process only (a cluster's processes each count their own). The
// table is bounded: when it is full, windows that have ended are dropped, and when every one is
// still running a new address is refused until one ends.
class AddressWriteLimit {
 public:
  using Clock = std::chrono::steady_clock;

  // `perMinute` 0 lifts the limit.
  explicit AddressWriteLimit(int perMinute, std::size_t maxAddresses = 100'000)
      : perMinute_(perMinute), maxAddresses_(maxAddresses) {}

  // Whether a write from `address` at `now` passes; a passing one is counted.
  bool Allow(const std::string& address, Clock::time_point now);

 private:
  struct Window {
    Clock::time_point opened;
    int writes = 0;
  };
  void DropEndedWindows(Clock::time_point now);

  int perMinute_;
  std::size_t maxAddresses_;
  std::mutex mutex_;
  std::unordered_map<std::string, Window> windows_;
};

}  // namespace scoreserver
