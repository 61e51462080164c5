// The score database on SQLite, through prepared statements only.
#include "score_store.h"

#include <sqlite3.h>

namespace scoreserver {
namespace {

// One row per track, player name and device: the best time that name drove on that device.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS best_times ("
    "  track TEXT NOT NULL,"
    "  user TEXT NOT NULL,"
    "  device TEXT NOT NULL,"
    "  time INTEGER NOT NULL,"
    "  PRIMARY KEY (track, user, device))";

// A later record replaces the earlier one of the same name and device only when it is faster.
constexpr const char* kRecord =
    "INSERT INTO best_times (track, user, device, time) VALUES (?1, ?2, ?3, ?4) "
    "ON CONFLICT (track, user, device) DO UPDATE SET time = excluded.time "
    "WHERE excluded.time < best_times.time";

constexpr const char* kBest =
    "SELECT time, user FROM best_times WHERE track = ?1 ORDER BY time ASC, user ASC LIMIT ?2";

void BindText(sqlite3_stmt* statement, int index, const std::string& text) {
  sqlite3_bind_text(statement, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

}  // namespace

ScoreStore::~ScoreStore() {
  sqlite3_finalize(record_);
  sqlite3_finalize(best_);
  sqlite3_close(db_);
}

bool ScoreStore::Fail(const char* what) {
  error_ = std::string(what) + ": " + (db_ ? sqlite3_errmsg(db_) : "no database");
  return false;
}

bool ScoreStore::Open(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
      SQLITE_OK) {
    return Fail(("cannot open " + path).c_str());
  }
  sqlite3_busy_timeout(db_, 2000);
  if (sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr) != SQLITE_OK) {
    return Fail("cannot create the scores table");
  }
  if (sqlite3_prepare_v2(db_, kRecord, -1, &record_, nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db_, kBest, -1, &best_, nullptr) != SQLITE_OK) {
    return Fail("cannot prepare the statements");
  }
  return true;
}

bool ScoreStore::Record(const std::string& track, std::int64_t time, const std::string& user,
                        const std::string& device) {
  std::lock_guard lock(mutex_);
  if (!record_) return Fail("not open");
  sqlite3_reset(record_);
  sqlite3_clear_bindings(record_);
  BindText(record_, 1, track);
  BindText(record_, 2, user);
  BindText(record_, 3, device);
  sqlite3_bind_int64(record_, 4, time);
  const bool done = sqlite3_step(record_) == SQLITE_DONE;
  sqlite3_reset(record_);
  return done || Fail("cannot store the record");
}

bool ScoreStore::Best(const std::string& track, int limit, std::vector<ScoreRecord>& out) {
  std::lock_guard lock(mutex_);
  out.clear();
  if (!best_) return Fail("not open");
  sqlite3_reset(best_);
  sqlite3_clear_bindings(best_);
  BindText(best_, 1, track);
  sqlite3_bind_int(best_, 2, limit);
  int step = SQLITE_ROW;
  while ((step = sqlite3_step(best_)) == SQLITE_ROW) {
    const auto* user = reinterpret_cast<const char*>(sqlite3_column_text(best_, 1));
    out.push_back({sqlite3_column_int64(best_, 0), user ? user : ""});
  }
  sqlite3_reset(best_);
  return step == SQLITE_DONE || Fail("cannot read the records");
}

}  // namespace scoreserver
