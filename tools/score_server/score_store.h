// The score database: the best time of each player name and device per track, in one SQLite file.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace scoreserver {

struct ScoreRecord {
  std::int64_t time = 0;  // race time in 100-nanosecond units
  std::string user;
};

// Every statement is prepared once with bound parameters; request text never becomes SQL.
// Safe to use from several server threads at once (one lock around the connection).
class ScoreStore {
 public:
  ScoreStore() = default;
  ~ScoreStore();
  ScoreStore(const ScoreStore&) = delete;
  ScoreStore& operator=(const ScoreStore&) = delete;

  // Opens (creating if needed) the database file; false with Error() on failure.
  bool Open(const std::string& path);
  const std::string& Error() const { return error_; }

  // Keeps the record when it is the name and device's first on the track or beats their best.
  bool Record(const std::string& track, std::int64_t time, const std::string& user,
              const std::string& device);
  // The track's best records, lowest time first (ties by user name), at most `limit`.
  bool Best(const std::string& track, int limit, std::vector<ScoreRecord>& out);

 private:
  bool Fail(const char* what);

  std::mutex mutex_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* record_ = nullptr;
  sqlite3_stmt* best_ = nullptr;
  std::string error_;
};

}  // namespace scoreserver
