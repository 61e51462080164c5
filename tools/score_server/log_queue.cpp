// The request log's queue and its writing thread.
#include "log_queue.h"

#include <utility>

namespace scoreserver {

LogQueue::LogQueue(std::FILE* out, std::size_t capacity)
    : out_(out), capacity_(capacity), writer_([this] { WriteLines(); }) {}

LogQueue::~LogQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  queued_.notify_one();
  writer_.join();
  if (dropped_ > 0) {
    std::fprintf(out_, "score server: %llu log lines dropped (the log was not read fast enough)\n",
                 static_cast<unsigned long long>(dropped_));
    std::fflush(out_);
  }
}

void LogQueue::Add(std::string line) {
  {
    std::lock_guard lock(mutex_);
    if (lines_.size() >= capacity_) {
      ++dropped_;
      return;
    }
    lines_.push_back(std::move(line));
  }
  queued_.notify_one();
}

std::uint64_t LogQueue::Dropped() const {
  std::lock_guard lock(mutex_);
  return dropped_;
}

void LogQueue::WriteLines() {
  std::unique_lock lock(mutex_);
  for (;;) {
    queued_.wait(lock, [&] { return stopping_ || !lines_.empty(); });
    if (lines_.empty()) return;  // stopping, and everything written
    std::deque<std::string> batch;
    batch.swap(lines_);
    lock.unlock();
    // Each line goes out with one call, so lines never mix with anything else written there.
    for (std::string& line : batch) {
      line += '\n';
      std::fwrite(line.data(), 1, line.size(), out_);
    }
    std::fflush(out_);
    lock.lock();
  }
}

}  // namespace scoreserver
