// The score store on SQLite, through prepared statements only.
#include "sqlite_score_store.h"

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <vector>

namespace scoreserver {
namespace {

// Schema steps by the version they lead to. Version 1 is the scores table alone, as the first
// servers made it (with no version written: user_version 0 and the table present read as 1).
constexpr SchemaStep kSteps[] = {
    {1,
     "CREATE TABLE IF NOT EXISTS best_times ("
     "  track TEXT NOT NULL, user TEXT NOT NULL, device TEXT NOT NULL, time INTEGER NOT NULL,"
     "  PRIMARY KEY (track, user, device))"},
    {2,
     "CREATE INDEX IF NOT EXISTS best_times_by_track_time ON best_times (track, time, user);"
     "CREATE TABLE IF NOT EXISTS device_writes ("
     "  device TEXT NOT NULL, track TEXT NOT NULL, written_us INTEGER NOT NULL,"
     "  time INTEGER NOT NULL, PRIMARY KEY (device, track))"},
    // Each name's best over all its devices, so a board is read from an index in time order.
    {3,
     "CREATE TABLE IF NOT EXISTS best_names ("
     "  track TEXT NOT NULL, user TEXT NOT NULL, time INTEGER NOT NULL,"
     "  PRIMARY KEY (track, user));"
     "CREATE INDEX IF NOT EXISTS best_names_by_track_time ON best_names (track, time, user);"
     "INSERT INTO best_names (track, user, time)"
     "  SELECT track, user, MIN(time) FROM best_times GROUP BY track, user"},
    // Replays of stored writes, each a job until it is driven again: queued, running (leased
    // until), verified or failed (with its reason).
    {4,
     "CREATE TABLE IF NOT EXISTS replay_jobs ("
     "  id INTEGER PRIMARY KEY, track TEXT NOT NULL, user TEXT NOT NULL, device TEXT NOT NULL,"
     "  time INTEGER NOT NULL, replay TEXT NOT NULL, state TEXT NOT NULL,"
     "  reason TEXT NOT NULL DEFAULT '', lease_until_us INTEGER NOT NULL DEFAULT 0,"
     "  UNIQUE (track, user, device, time));"
     "CREATE INDEX IF NOT EXISTS replay_jobs_by_state ON replay_jobs (state, id);"
     "CREATE INDEX IF NOT EXISTS replay_jobs_verified ON replay_jobs (track, state, time, user)"},
};

// A later record replaces the earlier one of the same name and device only when it is faster.
constexpr const char* kRecord =
    "INSERT INTO best_times (track, user, device, time) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (track, user, device) DO UPDATE SET time = excluded.time "
    "WHERE excluded.time < best_times.time";
// Runs after kRecord in the same transaction and keeps the same rule one level up, with the device
// dropped from the key. If a user has 900 from one device and sends 950 from another, best_times
// gains a row and best_names stays at 900.
constexpr const char* kRecordName =
    "INSERT INTO best_names (track, user, time) VALUES (?1, ?2, ?3) "
    "ON CONFLICT (track, user) DO UPDATE SET time = excluded.time "
    "WHERE excluded.time < best_names.time";
// Overwrites without comparing times, unlike the two statements above: the row holds the device's
// latest write on the track, even a slower one. Check measures the interval from it, and
// kWriteOnRecord accepts a replay of it.
constexpr const char* kNoteWrite =
    "INSERT INTO device_writes (device, track, written_us, time) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (device, track) DO UPDATE SET written_us = excluded.written_us, "
    "time = excluded.time";
// Returns the device's rows for all tracks, since the write interval counts across tracks; Check
// picks out the matching track itself.
constexpr const char* kDeviceWrites =
    "SELECT track, written_us, time FROM device_writes WHERE device = ?1";
// Equal times are ordered by name, so a tie at the limit is cut the same way on each read.
constexpr const char* kBest =
    "SELECT time, user FROM best_names WHERE track = ?1 ORDER BY time ASC, user ASC LIMIT ?2";
// One user may have several verified jobs on a track, from other devices or with other times;
// grouping reduces them to the fastest. ORDER BY 1 sorts on that minimum.
constexpr const char* kBestVerified =
    "SELECT MIN(time), user FROM replay_jobs WHERE track = ?1 AND state = 'verified' "
    "GROUP BY user ORDER BY 1 ASC, user ASC LIMIT ?2";
// Picks the replay behind the time kBestVerified shows for this user; of two equal times, the job
// queued first wins.
constexpr const char* kVerifiedReplay =
    "SELECT replay FROM replay_jobs WHERE track = ?1 AND user = ?2 AND state = 'verified' "
    "ORDER BY time ASC, id ASC LIMIT 1";
// The write a replay proves is the name and device's best, or the device's last on the track.
constexpr const char* kWriteOnRecord =
    "SELECT 1 FROM best_times WHERE track = ?1 AND user = ?2 AND device = ?3 AND time = ?4 "
    "UNION ALL SELECT 1 FROM device_writes WHERE device = ?3 AND track = ?1 AND time = ?4";
// Running jobs count as waiting too, so a job that a worker has taken still uses up room until it
// is finished.
constexpr const char* kWaitingJobs =
    "SELECT COUNT(*) FROM replay_jobs WHERE state IN ('queued', 'running')";
// A repeat of the same track, user, device and time changes nothing: the first replay and its
// state stay, even when that state is 'verified' or 'failed'.
constexpr const char* kQueueJob =
    "INSERT INTO replay_jobs (track, user, device, time, replay, state) "
    "VALUES (?1, ?2, ?3, ?4, ?5, 'queued') ON CONFLICT (track, user, device, time) DO NOTHING";
// Finds and leases a job in one statement, so two processes on the same file cannot take the same
// one. The lowest id goes first, and a running job whose lease has passed competes by its old id,
// ahead of newer queued jobs. TakeReplayJob reads the RETURNING columns by position.
constexpr const char* kTakeJob =
    "UPDATE replay_jobs SET state = 'running', lease_until_us = ?1 WHERE id = ("
    "  SELECT id FROM replay_jobs WHERE state = 'queued' OR (state = 'running' AND "
    "  lease_until_us < ?2) ORDER BY id LIMIT 1) "
    "RETURNING id, track, user, device, time, replay";
// The lease is left as it was: kTakeJob looks at it only for running jobs, so a finished job is
// not taken again.
constexpr const char* kFinishJob = "UPDATE replay_jobs SET state = ?2, reason = ?3 WHERE id = ?1";

// Wall-clock time, not a steady clock, because the values are stored in the file and compared
// after a restart and by other processes.
std::int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// SQLITE_TRANSIENT makes SQLite copy the bytes during the call, so a temporary string may be
// passed, as FinishReplayJob does with the state. The explicit length means that the text needs no
// terminator.
void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// The text is fetched before its length because sqlite3_column_bytes then counts the bytes of that
// same UTF-8 form. The result is a copy, so it outlives the next step or reset; NULL becomes an
// empty string.
std::string ColumnText(sqlite3_stmt* statement, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
  return text != nullptr ? std::string(text, sqlite3_column_bytes(statement, column)) : "";
}

// One read-only connection and its statements.
struct Reader {
  // The pointers start as null so that a store whose Open stopped halfway can still be destroyed:
  // SQLite ignores null in finalize and close.
  sqlite3* db = nullptr;
  sqlite3_stmt* best = nullptr;
  sqlite3_stmt* bestVerified = nullptr;
  sqlite3_stmt* verifiedReplay = nullptr;
};

// Writes and job changes go through one connection guarded by mutex_; boards and verified replays
// are read through a pool of read-only connections guarded by readMutex_. No method holds both
// locks, so a slow read does not hold up a write.
class SqliteStore : public ScoreStore {
 public:
  ~SqliteStore() override {
    // Statements go before their connection: sqlite3_close refuses to close a connection that
    // still has unfinalized statements. No other thread may be inside the store by now.
    for (sqlite3_stmt* statement : {record_, recordName_, noteWrite_, deviceWrites_}) {
      sqlite3_finalize(statement);
    }
    for (Reader& reader : readers_) {
      for (sqlite3_stmt* statement : {reader.best, reader.bestVerified, reader.verifiedReplay}) {
        sqlite3_finalize(statement);
      }
      sqlite3_close(reader.db);
    }
    sqlite3_close(db_);
  }

  // Must succeed once before any other method is called. The order matters: migration creates the
  // tables that the statements name, as preparing against a missing table fails, and the read-only
  // connections cannot create the file themselves. On false the store is only fit to be destroyed,
  // which frees whatever was opened.
  bool Open(const std::string& path, int readers, std::string& error) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
      return Fail("cannot open " + path, error);
    }
    // Waits up to 5000 ms for a lock held by another connection or process before a statement
    // fails as busy.
    sqlite3_busy_timeout(db_, 5000);
    // Write-ahead logging lets the reading connection read while a write commits; a commit is
    // still synced to disk before it returns.
    if (!Exec("PRAGMA journal_mode = WAL", error) || !Exec("PRAGMA synchronous = FULL", error) ||
        !Migrate(error)) {
      return false;
    }
    if (sqlite3_prepare_v2(db_, kRecord, -1, &record_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, kRecordName, -1, &recordName_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, kNoteWrite, -1, &noteWrite_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_, kDeviceWrites, -1, &deviceWrites_, nullptr) != SQLITE_OK) {
      return Fail("cannot prepare the statements", error);
    }
    // Write-ahead logging lets any number of connections read at once, beside the writer.
    readers_.resize(readers < 1 ? 1 : readers);
    // The vector has its final size before the loop starts, because the idle list keeps pointers
    // to its elements. A count below 1 was raised to 1, since AcquireReader would otherwise wait
    // forever.
    for (Reader& reader : readers_) {
      if (sqlite3_open_v2(path.c_str(), &reader.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        return Fail("cannot open " + path + " for reading", error);
      }
      sqlite3_busy_timeout(reader.db, 5000);
      if (sqlite3_prepare_v2(reader.db, kBest, -1, &reader.best, nullptr) != SQLITE_OK ||
          sqlite3_prepare_v2(reader.db, kBestVerified, -1, &reader.bestVerified, nullptr) !=
              SQLITE_OK ||
          sqlite3_prepare_v2(reader.db, kVerifiedReplay, -1, &reader.verifiedReplay, nullptr) !=
              SQLITE_OK) {
        return Fail("cannot prepare the board statements", error);
      }
      idleReaders_.push_back(&reader);
    }
    return true;
  }

  // Check and Store share one transaction: either all three tables take the write or none does.
  // The mutex orders the threads of this process, and the transaction orders processes. A refused
  // write leaves device_writes untouched, so trying too early does not lengthen the wait.
  WriteOutcome Record(const ScoreWrite& write, std::chrono::milliseconds interval,
                      std::string& error) override {
    std::lock_guard lock(mutex_);
    // IMMEDIATE takes the write lock first, so another process on the same file cannot slip a
    // write of the same device in between the check and the record.
    if (!Exec("BEGIN IMMEDIATE", error)) return WriteOutcome::Failed;
    // Read after the write lock is held, so time spent waiting for it counts towards the interval.
    // The same instant is checked and then stored.
    const std::int64_t now = NowUs();
    // Milliseconds become microseconds, the unit of written_us: 10 s is 10,000 ms, or 10,000,000.
    // Stored from Check means only that nothing forbids the write; Store has yet to make it.
    WriteOutcome outcome = Check(write, interval.count() * 1000, now, error);
    if (outcome == WriteOutcome::Stored && !Store(write, now, error)) {
      outcome = WriteOutcome::Failed;
    }
    if (outcome != WriteOutcome::Stored) {
      // The rollback gets its own error string so that it cannot overwrite the message of the step
      // that failed.
      std::string ignored;
      Exec("ROLLBACK", ignored);
      return outcome;
    }
    return Exec("COMMIT", error) ? WriteOutcome::Stored : WriteOutcome::Failed;
  }

  bool Best(const std::string& track, int limit, std::vector<ScoreRecord>& out,
            std::string& error) override {
    return ReadBoard(&Reader::best, track, limit, out, error);
  }

  bool BestVerified(const std::string& track, int limit, std::vector<ScoreRecord>& out,
                    std::string& error) override {
    return ReadBoard(&Reader::bestVerified, track, limit, out, error);
  }

  // Finding no verified replay is a success: the result is true and `replay` is empty. False means
  // that the read itself failed.
  bool VerifiedReplay(const std::string& track, const std::string& user,
                      std::optional<std::string>& replay, std::string& error) override {
    Reader& reader = AcquireReader();
    sqlite3_stmt* statement = reader.verifiedReplay;
    BindText(statement, 1, track);
    BindText(statement, 2, user);
    const int step = sqlite3_step(statement);
    replay.reset();
    // Copied out before the reset, which ends the life of the column's memory.
    if (step == SQLITE_ROW) replay = ColumnText(statement, 0);
    sqlite3_reset(statement);
    const bool read = step == SQLITE_ROW || step == SQLITE_DONE;
    // The message belongs to this reader's connection, so it is fetched before the reader goes
    // back to the pool, where another thread could use it and replace the message.
    if (!read) error = std::string("cannot read the replay: ") + sqlite3_errmsg(reader.db);
    ReleaseReader(reader);
    return read;
  }

  // The checks in QueueOn and the insert share one transaction, so processes queueing at the same
  // moment cannot both take the last place in the queue.
  QueueOutcome QueueReplay(const ScoreWrite& write, const std::string& replay, int mostWaiting,
                           std::string& error) override {
    std::lock_guard lock(mutex_);
    if (!Exec("BEGIN IMMEDIATE", error)) return QueueOutcome::Failed;
    QueueOutcome outcome = QueueOn(write, replay, mostWaiting, error);
    if (outcome != QueueOutcome::Queued) {
      std::string ignored;
      Exec("ROLLBACK", ignored);
      return outcome;
    }
    return Exec("COMMIT", error) ? QueueOutcome::Queued : QueueOutcome::Failed;
  }

  // Needs no BEGIN: the single UPDATE is its own transaction. True with an empty `job` means that
  // nothing is waiting; false means that the database failed.
  bool TakeReplayJob(std::chrono::milliseconds lease, std::optional<ReplayJob>& job,
                     std::string& error) override {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* take = nullptr;
    if (sqlite3_prepare_v2(db_, kTakeJob, -1, &take, nullptr) != SQLITE_OK) {
      return Fail("cannot prepare the job statement", error);
    }
    const std::int64_t now = NowUs();
    // The lease end is an absolute time in microseconds: a lease of 60 s adds 60,000,000 to now.
    // Until then kTakeJob passes the job over; afterwards any worker may take it.
    sqlite3_bind_int64(take, 1, now + lease.count() * 1000);
    sqlite3_bind_int64(take, 2, now);
    job.reset();
    const int step = sqlite3_step(take);
    if (step == SQLITE_ROW) {
      // The columns come as id, track, user, device, time, replay, while the write is filled as
      // track, time, user, device; hence column 4 before 2 and 3.
      job = ReplayJob{sqlite3_column_int64(take, 0),
                      {ColumnText(take, 1), sqlite3_column_int64(take, 4), ColumnText(take, 2),
                       ColumnText(take, 3)},
                      ColumnText(take, 5)};
      sqlite3_step(take);  // past the returned row, so the update completes
    }
    sqlite3_finalize(take);
    // `step` is still the result of the first call: ROW is a job taken and DONE is an empty queue.
    return step == SQLITE_ROW || step == SQLITE_DONE || Fail("cannot take a job", error);
  }

  // Stores the verdict by id alone and does not look at the job's state or lease, so a caller
  // should finish before its lease runs out. `reason` is stored for both verdicts.
  bool FinishReplayJob(std::int64_t id, bool verified, const std::string& reason,
                       std::string& error) override {
    std::lock_guard lock(mutex_);
    sqlite3_stmt* finish = nullptr;
    if (sqlite3_prepare_v2(db_, kFinishJob, -1, &finish, nullptr) != SQLITE_OK) {
      return Fail("cannot prepare the job statement", error);
    }
    sqlite3_bind_int64(finish, 1, id);
    BindText(finish, 2, verified ? "verified" : "failed");
    BindText(finish, 3, reason);
    const bool done = sqlite3_step(finish) == SQLITE_DONE;
    sqlite3_finalize(finish);
    return done || Fail("cannot finish the job", error);
  }

 private:
  // Takes a pointer to a member of Reader, not a statement, because the statement must belong to
  // the connection acquired here. This lets Best and BestVerified share the loop; both queries
  // return time, then user. When false is returned, `out` may hold the rows read before the
  // failure.
  bool ReadBoard(sqlite3_stmt* Reader::*statement, const std::string& track, int limit,
                 std::vector<ScoreRecord>& out, std::string& error) {
    Reader& reader = AcquireReader();
    out.clear();
    sqlite3_stmt* best = reader.*statement;
    BindText(best, 1, track);
    sqlite3_bind_int(best, 2, limit);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(best)) == SQLITE_ROW) {
      const auto* user = reinterpret_cast<const char*>(sqlite3_column_text(best, 1));
      out.push_back({sqlite3_column_int64(best, 0), user ? user : ""});
    }
    // Ends the read before the reader is handed on. A statement left unfinished would hold its old
    // view of the database and refuse the next caller's bindings.
    sqlite3_reset(best);
    if (step != SQLITE_DONE) {
      error = std::string("cannot read the records: ") + sqlite3_errmsg(reader.db);
    }
    ReleaseReader(reader);
    return step == SQLITE_DONE;
  }

  // Inside the write transaction: the write on record, room in the queue, then the job.
  QueueOutcome QueueOn(const ScoreWrite& write, const std::string& replay, int mostWaiting,
                       std::string& error) {
    // One variable serves the three queries in turn. The lambda finalizes the previous statement
    // before preparing the next, and the last one is finalized at the end; finalizing null does
    // nothing.
    sqlite3_stmt* statement = nullptr;
    const auto prepare = [&](const char* sql) {
      sqlite3_finalize(statement);
      statement = nullptr;
      return sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) == SQLITE_OK;
    };
    QueueOutcome outcome = QueueOutcome::Failed;
    if (prepare(kWriteOnRecord)) {
      BindText(statement, 1, write.track);
      BindText(statement, 2, write.user);
      BindText(statement, 3, write.device);
      sqlite3_bind_int64(statement, 4, write.time);
      const int step = sqlite3_step(statement);
      // Queued here means only that the write exists, so the next check may run. No row means that
      // the time is neither the user's best on this device nor the device's latest on the track.
      outcome = step == SQLITE_ROW    ? QueueOutcome::Queued
                : step == SQLITE_DONE ? QueueOutcome::NoWrite
                                      : QueueOutcome::Failed;
    }
    if (outcome == QueueOutcome::Queued) {
      // Back to Failed before each further query, so a prepare or step that goes wrong needs no
      // branch of its own.
      outcome = QueueOutcome::Failed;
      if (prepare(kWaitingJobs) && sqlite3_step(statement) == SQLITE_ROW) {
        // `mostWaiting` is the most jobs allowed after the insert: with 100, a count of 99 lets
        // this one in and a count of 100 answers Busy.
        outcome = sqlite3_column_int64(statement, 0) >= mostWaiting ? QueueOutcome::Busy
                                                                    : QueueOutcome::Queued;
      }
    }
    if (outcome == QueueOutcome::Queued) {
      outcome = QueueOutcome::Failed;
      if (prepare(kQueueJob)) {
        BindText(statement, 1, write.track);
        BindText(statement, 2, write.user);
        BindText(statement, 3, write.device);
        sqlite3_bind_int64(statement, 4, write.time);
        BindText(statement, 5, replay);
        // DONE also comes back when the conflict clause skipped the insert, so sending the same
        // replay again reports Queued without a second job.
        if (sqlite3_step(statement) == SQLITE_DONE) outcome = QueueOutcome::Queued;
      }
    }
    if (outcome == QueueOutcome::Failed) Fail("cannot queue the replay", error);
    sqlite3_finalize(statement);
    return outcome;
  }

  // Blocks without a time limit until a connection is idle, so there are never more reads at once
  // than readers. The caller owns the reader until it calls ReleaseReader, which must happen on
  // every path; a reader not returned is lost to the pool.
  Reader& AcquireReader() {
    std::unique_lock lock(readMutex_);
    readerFree_.wait(lock, [&] { return !idleReaders_.empty(); });
    Reader* reader = idleReaders_.back();
    idleReaders_.pop_back();
    return *reader;
  }

  // The lock is dropped before the signal, so the woken thread does not at once wait for it again.
  // One reader came back, so one waiter is enough.
  void ReleaseReader(Reader& reader) {
    {
      std::lock_guard lock(readMutex_);
      idleReaders_.push_back(&reader);
    }
    readerFree_.notify_one();
  }

  // Returns false in all cases, so callers can write `return Fail(...)` or `ok || Fail(...)`. The
  // text is that of the latest call on the writing connection, so call it before using that
  // connection again.
  bool Fail(const std::string& what, std::string& error) {
    error = what + ": " + (db_ ? sqlite3_errmsg(db_) : "no database");
    return false;
  }

  bool Exec(const char* sql, std::string& error) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK ||
           Fail(std::string("failed: ") + sql, error);
  }

  // The single integer a query answers; 0 when it answers no row.
  bool QueryInt(const char* sql, int& out, std::string& error) {
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK) {
      return Fail(std::string("failed: ") + sql, error);
    }
    out = sqlite3_step(statement) == SQLITE_ROW ? sqlite3_column_int(statement, 0) : 0;
    sqlite3_finalize(statement);
    return true;
  }

  // The write lock is taken before the version is read: of two servers starting on one file, the
  // second waits and then finds the schema already current. On failure the transaction stays open;
  // OpenSqliteStore then destroys the store, and closing the connection undoes the steps already
  // run.
  bool Migrate(std::string& error) {
    if (!Exec("BEGIN IMMEDIATE", error)) return false;
    int version = 0;
    int scoresTable = 0;
    if (!QueryInt("PRAGMA user_version", version, error) ||
        !QueryInt("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = "
                  "'best_times'",
                  scoresTable, error)) {
      return false;
    }
    // A file from the first servers becomes version 1 and runs steps 2, 3 and 4; an empty file
    // stays at 0 and runs all four.
    if (version == 0 && scoresTable > 0) version = 1;
    if (version > kSchemaVersion) {
      error = "the database has schema version " + std::to_string(version) +
              ", newer than this server's " + std::to_string(kSchemaVersion);
      return false;
    }
    // Steps run in array order, which must stay ascending: step 3 fills best_names from the table
    // of step 1. A new step goes at the end, together with a higher kSchemaVersion; otherwise it
    // would run again at each start.
    for (const SchemaStep& step : kSteps) {
      if (step.version > version && !Exec(step.sql, error)) return false;
    }
    const std::string setVersion = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
    return Exec(setVersion.c_str(), error) && Exec("COMMIT", error);
  }

  // Runs inside Record's transaction and changes nothing. It goes through the device's latest
  // write on each track, and TooSoon outranks FasterThanRace whichever row comes first.
  WriteOutcome Check(const ScoreWrite& write, std::int64_t intervalUs, std::int64_t now,
                     std::string& error) {
    sqlite3_reset(deviceWrites_);
    BindText(deviceWrites_, 1, write.device);
    WriteOutcome outcome = WriteOutcome::Stored;
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(deviceWrites_)) == SQLITE_ROW) {
      const auto* track = reinterpret_cast<const char*>(sqlite3_column_text(deviceWrites_, 0));
      const std::int64_t since = now - sqlite3_column_int64(deviceWrites_, 1);
      // Applies to writes on any track. With an interval of 10,000,000, a write 4 s ago
      // (4,000,000) is too soon and one exactly 10 s ago is not. An interval of 0 turns the check
      // off.
      if (intervalUs > 0 && since < intervalUs) outcome = WriteOutcome::TooSoon;
      // Compares only with the device's previous write on this same track, using the time since it
      // and both claimed times.
      if (outcome == WriteOutcome::Stored && track && write.track == track &&
          CloserThanRace(since, sqlite3_column_int64(deviceWrites_, 2), write.time)) {
        outcome = WriteOutcome::FasterThanRace;
      }
    }
    sqlite3_reset(deviceWrites_);
    if (step != SQLITE_DONE) {
      Fail("cannot read the device's writes", error);
      return WriteOutcome::Failed;
    }
    return outcome;
  }

  // Must run inside Record's transaction, as a failure at the second or third statement relies on
  // the rollback to undo the earlier ones. Example: with 900 on record, a write of 950 leaves both
  // best tables at 900, while device_writes takes 950 and the new instant.
  bool Store(const ScoreWrite& write, std::int64_t now, std::string& error) {
    sqlite3_reset(record_);
    BindText(record_, 1, write.track);
    BindText(record_, 2, write.user);
    BindText(record_, 3, write.device);
    sqlite3_bind_int64(record_, 4, write.time);
    // A slower or equal time that the upsert ignores also ends in DONE, so this tests for errors
    // and not for an improvement.
    const bool recorded = sqlite3_step(record_) == SQLITE_DONE;
    sqlite3_reset(record_);
    if (!recorded) return Fail("cannot store the record", error);
    sqlite3_reset(recordName_);
    BindText(recordName_, 1, write.track);
    BindText(recordName_, 2, write.user);
    sqlite3_bind_int64(recordName_, 3, write.time);
    const bool named = sqlite3_step(recordName_) == SQLITE_DONE;
    sqlite3_reset(recordName_);
    if (!named) return Fail("cannot store the name's best", error);
    sqlite3_reset(noteWrite_);
    BindText(noteWrite_, 1, write.device);
    BindText(noteWrite_, 2, write.track);
    sqlite3_bind_int64(noteWrite_, 3, now);
    sqlite3_bind_int64(noteWrite_, 4, write.time);
    const bool noted = sqlite3_step(noteWrite_) == SQLITE_DONE;
    sqlite3_reset(noteWrite_);
    return noted || Fail("cannot note the write", error);
  }

  std::mutex mutex_;  // the writing connection and its statements
  sqlite3* db_ = nullptr;
  sqlite3_stmt* record_ = nullptr;
  sqlite3_stmt* recordName_ = nullptr;
  sqlite3_stmt* noteWrite_ = nullptr;
  sqlite3_stmt* deviceWrites_ = nullptr;
  std::vector<Reader> readers_;  // sized once in Open, never moved after
  std::mutex readMutex_;         // the idle readers
  std::condition_variable readerFree_;
  // Points into readers_; a reader is either listed here or in use by exactly one thread.
  std::vector<Reader*> idleReaders_;
};

}  // namespace

// On failure returns null with the reason in `error`; the half-opened store is destroyed on the
// way out, which closes its connections.
std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path, int readers,
                                            std::string& error) {
  auto store = std::make_unique<SqliteStore>();
  if (!store->Open(path, readers, error)) return nullptr;
  return store;
}

}  // namespace scoreserver
