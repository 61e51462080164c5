// The request log: lines are queued and written by a thread of their own, so a log that nobody
// reads (a full pipe) slows no request.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace scoreserver {

class LogQueue {
 public:
  // Writes to `out` (standard error); holds at most `capacity` lines waiting to be written.
  explicit LogQueue(std::FILE* out, std::size_t capacity = 10'000);
  // Writes the lines still queued, then a note of how many were dropped, if any.
  ~LogQueue();
  LogQueue(const LogQueue&) = delete;
  LogQueue& operator=(const LogQueue&) = delete;

  // Queues one line (without its newline); never waits. A line that finds the queue full is
  // dropped and counted.
  void Add(std::string line);
  std::uint64_t Dropped() const;

 private:
  void WriteLines();

  std::FILE* out_;
  std::size_t capacity_;
  mutable std::mutex mutex_;
  std::condition_variable queued_;
  std::deque<std::string> lines_;
  std::uint64_t dropped_ = 0;
  bool stopping_ = false;
  std::thread writer_;
};

}  // namespace scoreserver
