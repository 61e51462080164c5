// The board cache in front of a score store.
#include "cached_boards.h"

namespace scoreserver {

WriteOutcome CachedBoards::Record(const ScoreWrite& write, std::chrono::milliseconds interval,
                                  std::string& error) {
  const WriteOutcome outcome = store_->Record(write, interval, error);
  if (outcome == WriteOutcome::Stored) {
    std::lock_guard lock(mutex_);
    boards_.erase(write.track);
    ++writes_[write.track];
  }
  return outcome;
}

bool CachedBoards::Best(const std::string& track, int limit, std::vector<ScoreRecord>& out,
                        std::string& error) {
  const auto now = std::chrono::steady_clock::now();
  unsigned writesBefore = 0;
  {
    std::lock_guard lock(mutex_);
    const auto it = boards_.find(track);
    if (it != boards_.end() && it->second.limit == limit && now - it->second.read < freshFor_) {
      out = it->second.records;
      return true;
    }
    writesBefore = writes_[track];
  }
  if (!store_->Best(track, limit, out, error)) return false;
  std::lock_guard lock(mutex_);
  // A write stored while this read ran may be missing from it: such a board is not kept.
  if (writes_[track] == writesBefore) boards_[track] = Board{now, limit, out};
  return true;
}

}  // namespace scoreserver
