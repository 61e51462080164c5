// Boards are read ten times as often as they change: a store in front of another that keeps
// each track's last board for a moment.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "score_store.h"

namespace scoreserver {

// A board read within `freshFor` of the last read of the same track (and limit) is answered
// from memory; a write stored through this store drops its track's board at once. Writes made by
// other processes on the same database show within `freshFor`.
class CachedBoards : public ScoreStore {
 public:
  CachedBoards(std::unique_ptr<ScoreStore> store, std::chrono::milliseconds freshFor)
      : store_(std::move(store)), freshFor_(freshFor) {}

  WriteOutcome Record(const ScoreWrite& write, std::chrono::milliseconds interval,
                      std::string& error) override;
  bool Best(const std::string& track, int limit, std::vector<ScoreRecord>& out,
            std::string& error) override;
  // Replays and verified boards go to the store as they are: they change as jobs finish.
  QueueOutcome QueueReplay(const ScoreWrite& write, const std::string& replay, int mostWaiting,
                           std::string& error) override {
    return store_->QueueReplay(write, replay, mostWaiting, error);
  }
  bool TakeReplayJob(std::chrono::milliseconds lease, std::optional<ReplayJob>& job,
                     std::string& error) override {
    return store_->TakeReplayJob(lease, job, error);
  }
  bool FinishReplayJob(std::int64_t id, bool verified, const std::string& reason,
                       std::string& error) override {
    return store_->FinishReplayJob(id, verified, reason, error);
  }
  bool BestVerified(const std::string& track, int limit, std::vector<ScoreRecord>& out,
                    std::string& error) override {
    return store_->BestVerified(track, limit, out, error);
  }
  bool VerifiedReplay(const std::string& track, const std::string& user,
                      std::optional<std::string>& replay, std::string& error) override {
    return store_->VerifiedReplay(track, user, replay, error);
  }

 private:
  struct Board {
    std::chrono::steady_clock::time_point read;
    int limit = 0;
    std::vector<ScoreRecord> records;
  };

  std::unique_ptr<ScoreStore> store_;
  std::chrono::milliseconds freshFor_;
  std::mutex mutex_;
  std::map<std::string, Board> boards_;
  std::map<std::string, unsigned> writes_;  // stored writes per track, to spot a read they overtook
};

}  // namespace scoreserver
