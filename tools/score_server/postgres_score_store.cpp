// The score store on PostgreSQL through libpq, with statements prepared on every connection.
#include "postgres_score_store.h"

#include <libpq-fe.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <vector>

namespace scoreserver {
namespace {

// Schema steps by the version they lead to; the same tables and index as the SQLite store.
constexpr SchemaStep kSteps[] = {
    {1,
     "CREATE TABLE best_times ("
     "  track TEXT NOT NULL, \"user\" TEXT NOT NULL, device TEXT NOT NULL, time BIGINT NOT NULL,"
     "  PRIMARY KEY (track, \"user\", device))"},
    {2,
     "CREATE INDEX best_times_by_track_time ON best_times (track, time, \"user\");"
     "CREATE TABLE device_writes ("
     "  device TEXT NOT NULL, track TEXT NOT NULL, written_at TIMESTAMPTZ NOT NULL,"
     "  time BIGINT NOT NULL, PRIMARY KEY (device, track))"},
    {3,
     "CREATE TABLE best_names ("
     "  track TEXT NOT NULL, \"user\" TEXT NOT NULL, time BIGINT NOT NULL,"
     "  PRIMARY KEY (track, \"user\"));"
     "CREATE INDEX best_names_by_track_time ON best_names (track, time, \"user\");"
     "INSERT INTO best_names (track, \"user\", time)"
     "  SELECT track, \"user\", MIN(time) FROM best_times GROUP BY track, \"user\""},
    {4,
     "CREATE TABLE replay_jobs ("
     "  id BIGSERIAL PRIMARY KEY, track TEXT NOT NULL, \"user\" TEXT NOT NULL,"
     "  device TEXT NOT NULL, time BIGINT NOT NULL, replay TEXT NOT NULL, state TEXT NOT NULL,"
     "  reason TEXT NOT NULL DEFAULT '', lease_until TIMESTAMPTZ,"
     "  UNIQUE (track, \"user\", device, time));"
     "CREATE INDEX replay_jobs_by_state ON replay_jobs (state, id);"
     "CREATE INDEX replay_jobs_verified ON replay_jobs (track, state, time, \"user\")"},
};

// Any fixed number serves as the key of the lock that lets one process at a time migrate.
constexpr const char* kMigrationLock = "SELECT pg_advisory_xact_lock(7007001)";

struct Statement {
  const char* name;
  const char* sql;
};
// Writes of one device are serialised by a lock on its name, so two processes cannot both pass
// the checks for the same device. Times since a write come from the database's clock, which
// every process shares.
constexpr Statement kLockDevice = {"lock_device",
                                   "SELECT pg_advisory_xact_lock(hashtextextended($1, 0))"};
constexpr Statement kDeviceWrites = {
    "device_writes",
    "SELECT track, (extract(epoch FROM clock_timestamp() - written_at) * 1000000)::bigint, time "
    "FROM device_writes WHERE device = $1"};
// A later record replaces the earlier one of the same name and device only when it is faster.
constexpr Statement kRecord = {
    "record",
    "INSERT INTO best_times (track, \"user\", device, time) VALUES ($1, $2, $3, $4) "
    "ON CONFLICT (track, \"user\", device) DO UPDATE SET time = excluded.time "
    "WHERE excluded.time < best_times.time"};
constexpr Statement kRecordName = {
    "record_name",
    "INSERT INTO best_names (track, \"user\", time) VALUES ($1, $2, $3) "
    "ON CONFLICT (track, \"user\") DO UPDATE SET time = excluded.time "
    "WHERE excluded.time < best_names.time"};
constexpr Statement kNoteWrite = {
    "note_write",
    "INSERT INTO device_writes (device, track, written_at, time) "
    "VALUES ($1, $2, clock_timestamp(), $3) "
    "ON CONFLICT (device, track) DO UPDATE SET written_at = excluded.written_at, "
    "time = excluded.time"};
constexpr Statement kBest = {"best",
                             "SELECT time, \"user\" FROM best_names WHERE track = $1 "
                             "ORDER BY time ASC, \"user\" ASC LIMIT $2"};
constexpr Statement kBestVerified = {
    "best_verified",
    "SELECT MIN(time), \"user\" FROM replay_jobs WHERE track = $1 AND state = 'verified' "
    "GROUP BY \"user\" ORDER BY 1 ASC, \"user\" ASC LIMIT $2"};
constexpr Statement kVerifiedReplay = {
    "verified_replay",
    "SELECT replay FROM replay_jobs WHERE track = $1 AND \"user\" = $2 AND state = 'verified' "
    "ORDER BY time ASC, id ASC LIMIT 1"};
// One statement: the write on record, the room in the queue, and the job kept when both hold.
// It answers "no-write", "busy" or "queued".
constexpr Statement kQueueJob = {
    "queue_job",
    "WITH on_record AS ("
    "  SELECT EXISTS (SELECT 1 FROM best_times WHERE track = $1 AND \"user\" = $2 AND"
    "    device = $3 AND time = $4) OR EXISTS (SELECT 1 FROM device_writes WHERE device = $3 AND"
    "    track = $1 AND time = $4) AS held),"
    " waiting AS (SELECT COUNT(*) AS jobs FROM replay_jobs WHERE state IN ('queued', 'running')),"
    " kept AS (INSERT INTO replay_jobs (track, \"user\", device, time, replay, state)"
    "  SELECT $1, $2, $3, $4, $5, 'queued' FROM on_record, waiting"
    "  WHERE on_record.held AND waiting.jobs < $6"
    "  ON CONFLICT (track, \"user\", device, time) DO NOTHING)"
    "SELECT CASE WHEN NOT on_record.held THEN 'no-write' WHEN waiting.jobs >= $6 THEN 'busy'"
    " ELSE 'queued' END FROM on_record, waiting"};
// Several verifier processes take jobs at once: each skips the rows another has locked, and a
// job whose lease ran out (its verifier died) is taken again.
constexpr Statement kTakeJob = {
    "take_job",
    "UPDATE replay_jobs SET state = 'running',"
    " lease_until = clock_timestamp() + $1::bigint * interval '1 millisecond'"
    " WHERE id = (SELECT id FROM replay_jobs WHERE state = 'queued' OR (state = 'running' AND"
    " lease_until < clock_timestamp()) ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED)"
    " RETURNING id, track, \"user\", device, time, replay"};
constexpr Statement kFinishJob = {"finish_job",
                                  "UPDATE replay_jobs SET state = $2, reason = $3 WHERE id = $1"};
constexpr Statement kStatements[] = {kLockDevice, kDeviceWrites, kRecord,       kRecordName,
                                     kNoteWrite,  kBest,         kBestVerified, kVerifiedReplay,
                                     kQueueJob,   kTakeJob,      kFinishJob};

// One result, cleared when it goes out of scope.
class Result {
 public:
  explicit Result(PGresult* result) : result_(result) {}
  ~Result() { PQclear(result_); }
  Result(const Result&) = delete;
  Result& operator=(const Result&) = delete;
  bool Ok() const {
    const ExecStatusType status = PQresultStatus(result_);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
  }
  int Rows() const { return PQntuples(result_); }
  std::string Text(int row, int column) const { return PQgetvalue(result_, row, column); }
  long long Integer(int row, int column) const {
    return std::strtoll(PQgetvalue(result_, row, column), nullptr, 10);
  }

 private:
  PGresult* result_;
};

std::string ConnectionError(PGconn* connection, const std::string& what) {
  std::string message = PQerrorMessage(connection);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
  return what + ": " + message;
}

bool Exec(PGconn* connection, const char* sql, std::string& error) {
  Result result(PQexec(connection, sql));
  if (result.Ok()) return true;
  error = ConnectionError(connection, std::string("failed: ") + sql);
  return false;
}

bool Migrate(PGconn* connection, std::string& error) {
  if (!Exec(connection, "BEGIN", error) || !Exec(connection, kMigrationLock, error) ||
      !Exec(connection, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)",
            error)) {
    return false;
  }
  int version = 0;
  {
    Result current(PQexec(connection, "SELECT max(version) FROM schema_version"));
    if (!current.Ok()) {
      error = ConnectionError(connection, "cannot read the schema version");
      return false;
    }
    version = static_cast<int>(current.Integer(0, 0));  // NULL (no row yet) reads as 0
  }
  if (version > kSchemaVersion) {
    error = "the database has schema version " + std::to_string(version) +
            ", newer than this server's " + std::to_string(kSchemaVersion);
    return false;
  }
  for (const SchemaStep& step : kSteps) {
    if (step.version > version && !Exec(connection, step.sql, error)) return false;
  }
  const std::string setVersion = "DELETE FROM schema_version; INSERT INTO schema_version VALUES (" +
                                 std::to_string(kSchemaVersion) + ")";
  return Exec(connection, setVersion.c_str(), error) && Exec(connection, "COMMIT", error);
}

class PostgresStore : public ScoreStore {
 public:
  PostgresStore(std::string address, int connections)
      : address_(std::move(address)), maxConnections_(connections < 1 ? 1 : connections) {}

  ~PostgresStore() override {
    for (PGconn* connection : idle_) PQfinish(connection);
  }

  bool Open(std::string& error) {
    open_ = 1;
    PGconn* connection = Connect(error);
    if (!connection) return false;
    const bool migrated = Migrate(connection, error) && Prepare(connection, error);
    Release(connection, migrated);
    return migrated;
  }

  // A pooled connection may have died since its last use (the database restarted): a request
  // that lost its connection before anything was committed is tried once more on a fresh one.
  WriteOutcome Record(const ScoreWrite& write, std::chrono::milliseconds interval,
                      std::string& error) override {
    WriteOutcome outcome = WriteOutcome::Failed;
    for (const bool fresh : {false, true}) {
      PGconn* connection = Acquire(fresh, error);
      if (!connection) return WriteOutcome::Failed;
      bool committing = false;
      outcome = RecordOn(connection, write, interval.count() * 1000, committing, error);
      if (outcome != WriteOutcome::Stored) {
        std::string ignored;
        Exec(connection, "ROLLBACK", ignored);
      }
      const bool lost = PQstatus(connection) != CONNECTION_OK;
      Release(connection, !lost);
      // A connection lost during COMMIT may have committed: trying again could store twice.
      if (!lost || committing) break;
    }
    return outcome;
  }

  bool Best(const std::string& track, int limit, std::vector<ScoreRecord>& out,
            std::string& error) override {
    return ReadBoard(kBest, track, limit, out, error);
  }

  bool BestVerified(const std::string& track, int limit, std::vector<ScoreRecord>& out,
                    std::string& error) override {
    return ReadBoard(kBestVerified, track, limit, out, error);
  }

  bool VerifiedReplay(const std::string& track, const std::string& user,
                      std::optional<std::string>& replay, std::string& error) override {
    return RunOnce(
        kVerifiedReplay, {track.c_str(), user.c_str()},
        [&](const Result& result) {
          replay.reset();
          if (result.Rows() > 0) replay = result.Text(0, 0);
        },
        "cannot read the replay", error);
  }

  QueueOutcome QueueReplay(const ScoreWrite& write, const std::string& replay, int mostWaiting,
                           std::string& error) override {
    const std::string time = std::to_string(write.time);
    const std::string most = std::to_string(mostWaiting);
    std::string answer;
    const bool ran = RunOnce(
        kQueueJob,
        {write.track.c_str(), write.user.c_str(), write.device.c_str(), time.c_str(),
         replay.c_str(), most.c_str()},
        [&](const Result& result) {
          if (result.Rows() > 0) answer = result.Text(0, 0);
        },
        "cannot queue the replay", error);
    if (!ran) return QueueOutcome::Failed;
    return answer == "queued" ? QueueOutcome::Queued
           : answer == "busy" ? QueueOutcome::Busy
                              : QueueOutcome::NoWrite;
  }

  bool TakeReplayJob(std::chrono::milliseconds lease, std::optional<ReplayJob>& job,
                     std::string& error) override {
    const std::string leaseMs = std::to_string(lease.count());
    return RunOnce(
        kTakeJob, {leaseMs.c_str()},
        [&](const Result& result) {
          job.reset();
          if (result.Rows() == 0) return;
          job = ReplayJob{
              result.Integer(0, 0),
              {result.Text(0, 1), result.Integer(0, 4), result.Text(0, 2), result.Text(0, 3)},
              result.Text(0, 5)};
        },
        "cannot take a job", error);
  }

  bool FinishReplayJob(std::int64_t id, bool verified, const std::string& reason,
                       std::string& error) override {
    const std::string idText = std::to_string(id);
    return RunOnce(
        kFinishJob, {idText.c_str(), verified ? "verified" : "failed", reason.c_str()},
        [](const Result&) {}, "cannot finish the job", error);
  }

 private:
  bool ReadBoard(const Statement& statement, const std::string& track, int limit,
                 std::vector<ScoreRecord>& out, std::string& error) {
    const std::string limitText = std::to_string(limit);
    return RunOnce(
        statement, {track.c_str(), limitText.c_str()},
        [&](const Result& result) {
          out.clear();
          for (int row = 0; row < result.Rows(); ++row) {
            out.push_back({result.Integer(row, 0), result.Text(row, 1)});
          }
        },
        "cannot read the records", error);
  }

  // Runs one statement (a transaction of its own) and hands its rows to `read`. A pooled
  // connection may have died since its last use (the database restarted): a statement that
  // lost its connection is tried once more on a fresh one; one statement commits whole or not
  // at all, but a lost reply to a statement that changed rows could mean it ran, so only the
  // connection's failure before an answer is tried again.
  template <typename Read>
  bool RunOnce(const Statement& statement, const std::vector<const char*>& values, Read read,
               const char* what, std::string& error) {
    bool ran = false;
    for (const bool fresh : {false, true}) {
      PGconn* connection = Acquire(fresh, error);
      if (!connection) return false;
      {
        Result result(Run(connection, statement, values));
        ran = result.Ok();
        if (ran) read(result);
      }
      if (!ran) error = ConnectionError(connection, what);
      const bool lost = PQstatus(connection) != CONNECTION_OK;
      Release(connection, !lost);
      if (ran || !lost) break;
    }
    return ran;
  }

  static PGresult* Run(PGconn* connection, const Statement& statement,
                       std::vector<const char*> values) {
    return PQexecPrepared(connection, statement.name, static_cast<int>(values.size()),
                          values.data(), nullptr, nullptr, 0);
  }

  WriteOutcome RecordOn(PGconn* connection, const ScoreWrite& write, long long intervalUs,
                        bool& committing, std::string& error) {
    const std::string time = std::to_string(write.time);
    const char* device = write.device.c_str();
    if (!Exec(connection, "BEGIN", error)) return WriteOutcome::Failed;
    if (!Result(Run(connection, kLockDevice, {device})).Ok()) {
      error = ConnectionError(connection, "cannot lock the device");
      return WriteOutcome::Failed;
    }
    {
      Result earlier(Run(connection, kDeviceWrites, {device}));
      if (!earlier.Ok()) {
        error = ConnectionError(connection, "cannot read the device's writes");
        return WriteOutcome::Failed;
      }
      for (int row = 0; row < earlier.Rows(); ++row) {
        if (intervalUs > 0 && earlier.Integer(row, 1) < intervalUs) return WriteOutcome::TooSoon;
      }
      for (int row = 0; row < earlier.Rows(); ++row) {
        if (earlier.Text(row, 0) == write.track &&
            CloserThanRace(earlier.Integer(row, 1), earlier.Integer(row, 2), write.time)) {
          return WriteOutcome::FasterThanRace;
        }
      }
    }
    if (!Result(Run(connection, kRecord,
                    {write.track.c_str(), write.user.c_str(), device, time.c_str()}))
             .Ok() ||
        !Result(
             Run(connection, kRecordName, {write.track.c_str(), write.user.c_str(), time.c_str()}))
             .Ok() ||
        !Result(Run(connection, kNoteWrite, {device, write.track.c_str(), time.c_str()})).Ok()) {
      error = ConnectionError(connection, "cannot store the record");
      return WriteOutcome::Failed;
    }
    // COMMIT returns once the database has made the transaction durable.
    committing = true;
    return Exec(connection, "COMMIT", error) ? WriteOutcome::Stored : WriteOutcome::Failed;
  }

  PGconn* Connect(std::string& error) {
    PGconn* connection = PQconnectdb(address_.c_str());
    if (PQstatus(connection) != CONNECTION_OK) {
      error = ConnectionError(connection, "cannot connect to the database");
      PQfinish(connection);
      return nullptr;
    }
    return connection;
  }

  static bool Prepare(PGconn* connection, std::string& error) {
    for (const Statement& statement : kStatements) {
      Result prepared(PQprepare(connection, statement.name, statement.sql, 0, nullptr));
      if (!prepared.Ok()) {
        error = ConnectionError(connection, std::string("cannot prepare ") + statement.name);
        return false;
      }
    }
    return true;
  }

  // An idle connection, or a new one while fewer than the bound are open, else waits for one.
  // `fresh` always opens a new one, closing an idle one (as old as those that just failed) when
  // the bound is reached.
  PGconn* Acquire(bool fresh, std::string& error) {
    {
      std::unique_lock lock(mutex_);
      released_.wait(lock, [&] { return !idle_.empty() || open_ < maxConnections_; });
      if (!idle_.empty() && (!fresh || open_ >= maxConnections_)) {
        PGconn* connection = idle_.back();
        idle_.pop_back();
        if (!fresh) return connection;
        PQfinish(connection);
        --open_;
      }
      ++open_;
    }
    PGconn* connection = Connect(error);
    if (connection && !Prepare(connection, error)) {
      PQfinish(connection);
      connection = nullptr;
    }
    if (!connection) Release(nullptr, false);
    return connection;
  }

  // Returns a healthy connection to the idle ones; a broken one is closed, and the next request
  // opens a fresh one (after a database restart, for instance).
  void Release(PGconn* connection, bool healthy) {
    {
      std::lock_guard lock(mutex_);
      if (healthy) {
        idle_.push_back(connection);
      } else {
        --open_;
      }
    }
    if (!healthy && connection) PQfinish(connection);
    released_.notify_one();
  }

  std::string address_;
  int maxConnections_;
  std::mutex mutex_;
  std::condition_variable released_;
  std::vector<PGconn*> idle_;
  int open_ = 0;
};

}  // namespace

std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& address, int connections,
                                              std::string& error) {
  auto store = std::make_unique<PostgresStore>(address, connections);
  if (!store->Open(error)) return nullptr;
  return store;
}

}  // namespace scoreserver
