// The score database behind the server: one interface, kept in SQLite or PostgreSQL.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scoreserver {

struct ScoreRecord {
  std::int64_t time = 0;  // race time in 100-nanosecond units
  std::string user;
};

// One validated score write.
struct ScoreWrite {
  std::string track;
  std::int64_t time = 0;  // race time in 100-nanosecond units
  std::string user;
  std::string device;
};

// A race's replay waiting to be driven again, and the write it proves.
struct ReplayJob {
  std::int64_t id = 0;
  ScoreWrite write;
  std::string replay;
};

enum class QueueOutcome {
  Queued,   // kept, to be driven again (or it already was, for the same write)
  NoWrite,  // no write of this track, name, device and time is on record
  Busy,     // as many replays wait as the queue holds
  Failed,   // the database failed; nothing was kept
};

enum class WriteOutcome {
  Stored,          // committed: the time is the name and device's best on the track, or was not
                   // better than the best already kept
  TooSoon,         // the device wrote within the write interval
  FasterThanRace,  // the device's previous write on the track is closer than the faster of the
                   // two times: no race is shorter than its own time
  Failed,          // the database failed; nothing was kept
};

// Both stores keep the same rules: one row per track, player name and device holding its best
// time, lowered by one upsert, and one per track and name holding the best of all its devices
// (what a board lists); the last write of each device per track, so the write interval and
// the race-length check hold across every server process that shares the database. Every
// statement binds its values; request text never becomes SQL. Safe to use from several server
// threads at once.
class ScoreStore {
 public:
  virtual ~ScoreStore() = default;

  // Checks the device's earlier writes and keeps the record, all in one transaction that is
  // committed before this returns Stored. `interval` 0 lifts the write interval.
  virtual WriteOutcome Record(const ScoreWrite& write, std::chrono::milliseconds interval,
                              std::string& error) = 0;
  // The track's best records, one per user name (its best time over all its devices), lowest
  // time first (ties by user name), at most `limit`.
  virtual bool Best(const std::string& track, int limit, std::vector<ScoreRecord>& out,
                    std::string& error) = 0;

  // Replays: a job table that every server process sharing the database takes work from. A job
  // is taken for a lease; one whose lease ran out (its verifier died) goes to the next taker.
  // Keeps the replay of a stored write, unless `mostWaiting` jobs are already waiting or running.
  virtual QueueOutcome QueueReplay(const ScoreWrite& write, const std::string& replay,
                                   int mostWaiting, std::string& error) = 0;
  // The oldest job waiting (or whose lease ran out), now leased for `lease`; nothing (and no
  // error) when none waits. False on a database failure.
  virtual bool TakeReplayJob(std::chrono::milliseconds lease, std::optional<ReplayJob>& job,
                             std::string& error) = 0;
  // Marks a taken job verified or failed, with why it failed.
  virtual bool FinishReplayJob(std::int64_t id, bool verified, const std::string& reason,
                               std::string& error) = 0;
  // As Best, over verified races only.
  virtual bool BestVerified(const std::string& track, int limit, std::vector<ScoreRecord>& out,
                            std::string& error) = 0;
  // The replay of the name's fastest verified race on the track; nothing when it has none.
  virtual bool VerifiedReplay(const std::string& track, const std::string& user,
                              std::optional<std::string>& replay, std::string& error) = 0;
};

// The schema version this server writes; an older database is migrated at start-up, a newer one
// is refused.
inline constexpr int kSchemaVersion = 4;

// One step of a store's schema: the SQL that takes it from the version before to `version`.
struct SchemaStep {
  int version;
  const char* sql;
};

// Whether the address names a PostgreSQL database ("postgresql://..." or "postgres://...");
// anything else is the path of an SQLite file.
bool IsPostgresAddress(const std::string& address);

// Opens the store the address names, creating or migrating its schema. Null with `error` set on
// failure. `connections` bounds the connections a PostgreSQL store keeps open, and is the number
// of reading connections an SQLite store opens.
std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& address, int connections,
                                           std::string& error);

// Whether a write `sinceUs` microseconds after the device's previous one on the same track, which
// was `previousTime` long, came sooner than the faster of the two races could have been driven.
bool CloserThanRace(std::int64_t sinceUs, std::int64_t previousTime, std::int64_t time);

}  // namespace scoreserver
