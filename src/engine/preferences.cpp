// The preferences store on SQLite: an in-memory copy for reads, one table on disk for keeping.
#include "engine/preferences.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <limits>
#include <map>
#include <optional>
#include <system_error>

#include "engine/log.h"
#ifdef __EMSCRIPTEN__
#include "engine/web/page_signals.h"
#endif

// How the store keeps its promises, and what it costs:
// - Every value lives in a std::map, so reads never touch the disk and a write is visible to the
//   next read at once, even when the disk write fails.
// - The file is in WAL mode with synchronous=NORMAL and each write is its own small transaction.
//   Such a commit is a write() into the log file and no fsync, so it survives the game being
//   killed at any moment (the operating system still holds the bytes) and costs tens of
//   microseconds instead of the milliseconds of an fsync. Only a power cut can lose writes that
//   no flush followed (SQLite's own checkpoint every 1000 log pages syncs them too).
// - Flush runs a full checkpoint: SQLite fsyncs the log, copies it into the main file and fsyncs
//   that too. The game flushes only after a new best lap, so the fsync cost is paid rarely.
// - A store kept in memory only (a scratch run's) opens no database at all: the map is all of it.
// - At open, a file that is not a database, fails the integrity check or does not hold our one
//   table is moved aside (never deleted: the player may want it back) and a fresh file is made.

namespace engine {

namespace {

// Marks a database as ours in its header ("TRPF"), so a foreign database is told apart from ours.
constexpr int kApplicationId = 0x54525046;

constexpr const char* kCreateSchema =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID";

// Why an open failed: only a bad file is moved aside; the others are left where they are and the
// store keeps its values in memory (a sound file that cannot be written still gives its values).
enum class OpenFailure { None, BadFile, Busy, CannotWrite };

struct OpenResult {
  OpenFailure failure = OpenFailure::None;
  std::string reason;
};

std::string ErrorText(sqlite3* db) {
  return db != nullptr ? sqlite3_errmsg(db) : "out of memory";
}

bool IsBusy(int code) {
  int primary = code & 0xff;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

// Runs a query that yields one integer (a pragma or a count); nullopt on any error.
std::optional<sqlite3_int64> QueryInt(sqlite3* db, const char* sql, int* code) {
  sqlite3_stmt* stmt = nullptr;
  *code = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  std::optional<sqlite3_int64> result;
  if (*code == SQLITE_OK) {
    *code = sqlite3_step(stmt);
    if (*code == SQLITE_ROW) {
      result = sqlite3_column_int64(stmt, 0);
      *code = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  return result;
}

// "ok" when the file's pages and indexes are sound; otherwise SQLite's first complaint.
std::string IntegrityCheck(sqlite3* db, int* code) {
  sqlite3_stmt* stmt = nullptr;
  *code = sqlite3_prepare_v2(db, "PRAGMA integrity_check(1)", -1, &stmt, nullptr);
  std::string verdict;
  if (*code == SQLITE_OK) {
    *code = sqlite3_step(stmt);
    if (*code == SQLITE_ROW) {
      const unsigned char* text = sqlite3_column_text(stmt, 0);
      verdict = text != nullptr ? reinterpret_cast<const char*>(text) : "";
      *code = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  if (*code != SQLITE_OK) verdict = ErrorText(db);
  return verdict;
}

// True when the prefs table has exactly the columns (key, value).
bool HasOurTable(sqlite3* db) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('prefs') ORDER BY cid", -1, &stmt,
                         nullptr) != SQLITE_OK) {
    return false;
  }
  std::vector<std::string> columns;
  while (sqlite3_step(stmt) == SQLITE_ROW) {
    columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
  }
  sqlite3_finalize(stmt);
  return columns == std::vector<std::string>{"key", "value"};
}

// Makes sure a new file's name reaches the disk along with its contents.
void SyncFolder(const std::filesystem::path& folder) {
  int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A column's bytes as they are, embedded zeros included.
std::string ColumnString(sqlite3_stmt* stmt, int column) {
  const void* bytes = sqlite3_column_blob(stmt, column);
  int size = sqlite3_column_bytes(stmt, column);
  if (bytes == nullptr || size <= 0) return {};
  return std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size));
}

std::filesystem::path WithSuffix(const std::filesystem::path& file, const std::string& suffix) {
  return std::filesystem::path(file.string() + suffix);
}

}  // namespace

struct PreferencesStore::Impl {
  std::map<std::string, Value> values;
  sqlite3* db = nullptr;  // null: the store lives in memory only
  sqlite3_stmt* put = nullptr;
  sqlite3_stmt* clear = nullptr;
  bool dirty = false;        // written since the last flush
  bool createdFile = false;  // the file is new: its folder entry needs a sync at first flush
  bool reportedWriteError = false;

  ~Impl() { Close(); }

  void Close() {
    sqlite3_finalize(put);
    sqlite3_finalize(clear);
    put = clear = nullptr;
    if (db != nullptr) sqlite3_close_v2(db);
    db = nullptr;
  }

  OpenResult Open(const std::filesystem::path& file);
  bool Load();
  void Store(const std::string& key, const Value& value);
  void ReportWrite(int code, const std::string& what);
};

OpenResult PreferencesStore::Impl::Open(const std::filesystem::path& file) {
  std::error_code ec;
  const bool existed = std::filesystem::exists(std::filesystem::symlink_status(file, ec));
  bool fresh = !existed;
  int code = SQLITE_OK;
  values.clear();
  if (existed) {
    // A read-only look first: closing a read-write connection would fold a log left beside a
    // bad file into it, and a file that is set aside must keep the bytes it had.
    code = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    auto failure = [&](std::string reason) {
      OpenFailure kind = IsBusy(code) ? OpenFailure::Busy : OpenFailure::BadFile;
      Close();
      return OpenResult{kind, std::move(reason)};
    };
    if (code != SQLITE_OK) return failure(ErrorText(db));
    sqlite3_extended_result_codes(db, 1);
    // Another copy of the game may hold the file for a moment; wait for it rather than fail.
    sqlite3_busy_timeout(db, 2000);
    std::optional<sqlite3_int64> appId = QueryInt(db, "PRAGMA application_id", &code);
    if (!appId) return failure(ErrorText(db));
    std::optional<sqlite3_int64> objects =
        QueryInt(db, "SELECT count(*) FROM sqlite_schema", &code);
    if (!objects) return failure(ErrorText(db));
    fresh = *appId == 0 && *objects == 0;
    if (!fresh) {
      if (*appId != kApplicationId || !HasOurTable(db)) {
        return failure("not a preferences file of this game");
      }
      std::string verdict = IntegrityCheck(db, &code);
      if (verdict != "ok") return failure("damaged: " + verdict);
      // Read now, so a sound file that cannot be written still serves this run.
      if (!Load()) return failure(ErrorText(db));
    }
    Close();
  }

  // From here on the file is sound or new: a failure keeps it where it is, unmoved.
  auto failure = [&](const char* what) {
    OpenResult result{OpenFailure::CannotWrite, std::string(what) + ": " + ErrorText(db)};
    Close();
    return result;
  };
  code = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (code != SQLITE_OK) return failure("cannot open it for writing");
  createdFile = !existed;
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 2000);
  // A file system without shared memory keeps the rollback journal; then every commit syncs.
  if (!Exec(db, "PRAGMA journal_mode=WAL")) return failure("cannot set the journal");
  sqlite3_stmt* mode = nullptr;
  bool wal = false;
  if (sqlite3_prepare_v2(db, "PRAGMA journal_mode", -1, &mode, nullptr) == SQLITE_OK &&
      sqlite3_step(mode) == SQLITE_ROW) {
    wal = ColumnString(mode, 0) == "wal";
  }
  sqlite3_finalize(mode);
  if (!Exec(db, wal ? "PRAGMA synchronous=NORMAL" : "PRAGMA synchronous=FULL")) {
    return failure("cannot set the journal");
  }
  if (fresh) {
    std::string init = std::string("BEGIN; ") + kCreateSchema +
                       "; PRAGMA application_id=" + std::to_string(kApplicationId) + "; COMMIT;";
    if (!Exec(db, init.c_str())) {
      Exec(db, "ROLLBACK");
      return failure("cannot create the table");
    }
  }
  if (sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1, &put,
                         nullptr) != SQLITE_OK ||
      sqlite3_prepare_v2(db, "DELETE FROM prefs", -1, &clear, nullptr) != SQLITE_OK) {
    return failure("cannot prepare the statements");
  }
  return {};
}

bool PreferencesStore::Impl::Load() {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, "SELECT key, value FROM prefs", -1, &stmt, nullptr) != SQLITE_OK) {
    return false;
  }
  int code;
  bool skipped = false;
  while ((code = sqlite3_step(stmt)) == SQLITE_ROW) {
    std::string key = ColumnString(stmt, 0);
    switch (sqlite3_column_type(stmt, 1)) {
      case SQLITE_INTEGER: {
        // Only a file edited from outside holds numbers beyond 32 bits: keep the nearest one.
        sqlite3_int64 number = sqlite3_column_int64(stmt, 1);
        constexpr sqlite3_int64 kLowest = std::numeric_limits<std::int32_t>::min();
        constexpr sqlite3_int64 kHighest = std::numeric_limits<std::int32_t>::max();
        values[key] = static_cast<std::int32_t>(number < kLowest    ? kLowest
                                                : number > kHighest ? kHighest
                                                                    : number);
        break;
      }
      case SQLITE_TEXT:
        values[key] = ColumnString(stmt, 1);
        break;
      default:
        skipped = true;  // a real, blob or null put there from outside: not one of our kinds
        break;
    }
  }
  sqlite3_finalize(stmt);
  if (skipped) Log("Preferences: ignored values that are neither an integer nor a text");
  return code == SQLITE_DONE;
}

void PreferencesStore::Impl::ReportWrite(int code, const std::string& what) {
  if (code == SQLITE_DONE || code == SQLITE_OK) {
    reportedWriteError = false;
    return;
  }
  // One line per run of failures, not one per write of a full disk.
  if (!reportedWriteError) {
    Log("Preferences: could not save " + what + " (" + ErrorText(db) +
        "); the value holds until the game ends");
  }
  reportedWriteError = true;
}

void PreferencesStore::Impl::Store(const std::string& key, const Value& value) {
  auto found = values.find(key);
  if (found != values.end() && found->second == value) return;
  values[key] = value;
  dirty = true;
  if (db == nullptr) return;
  sqlite3_bind_text(put, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
  if (const auto* number = std::get_if<std::int32_t>(&value)) {
    sqlite3_bind_int(put, 2, *number);
  } else {
    const std::string& text = std::get<std::string>(value);
    sqlite3_bind_text(put, 2, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  int code = sqlite3_step(put);
  sqlite3_reset(put);
  sqlite3_clear_bindings(put);
  ReportWrite(code, "\"" + key + "\"");
}

PreferencesStore::PreferencesStore(std::filesystem::path file, Keeping keeping)
    : file_(std::move(file)), impl_(std::make_unique<Impl>()) {
  // Without a database every value lives in the map alone (Impl::db stays null).
  if (keeping == Keeping::InMemoryOnly) return;
  std::error_code ec;
  if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);

  OpenResult result = impl_->Open(file_);
  if (result.failure == OpenFailure::BadFile) {
    // The first free name, so an earlier set-aside file is never overwritten.
    std::filesystem::path aside;
    for (int n = 1;; ++n) {
      aside = WithSuffix(file_, ".broken-" + std::to_string(n));
      if (!std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) break;
    }
    std::filesystem::rename(file_, aside, ec);
    if (ec) {
      Log("Preferences file " + file_.string() + " is unusable (" + result.reason +
          ") and could not be moved to " + aside.string() + " (" + ec.message() +
          "); nothing will be saved this run");
      return;
    }
    // A log or journal left beside the bad file belongs to it, not to the fresh store.
    for (const char* companion : {"-wal", "-journal"}) {
      if (std::filesystem::exists(WithSuffix(file_, companion), ec)) {
        std::filesystem::rename(WithSuffix(file_, companion), WithSuffix(aside, companion), ec);
      }
    }
    std::filesystem::remove(WithSuffix(file_, "-shm"), ec);
    setAside_ = aside;
    Log("Preferences file " + file_.string() + " is unusable (" + result.reason +
        "); moved it to " + aside.string() + " and started an empty store");
    result = impl_->Open(file_);
  }
  if (result.failure != OpenFailure::None) {
    Log("Preferences file " + file_.string() + " cannot be used (" + result.reason +
        "); keeping preferences in memory only, nothing will be saved this run");
  }
}

PreferencesStore::~PreferencesStore() {
  Flush();
}

std::int32_t PreferencesStore::GetInt(const std::string& key) const {
  auto found = impl_->values.find(key);
  if (found == impl_->values.end()) return 0;
  const auto* number = std::get_if<std::int32_t>(&found->second);
  return number != nullptr ? *number : 0;
}

std::optional<PreferencesStore::Value> PreferencesStore::Find(const std::string& key) const {
  auto found = impl_->values.find(key);
  if (found == impl_->values.end()) return std::nullopt;
  return found->second;
}

std::string PreferencesStore::GetString(const std::string& key) const {
  auto found = impl_->values.find(key);
  if (found == impl_->values.end()) return {};
  const auto* text = std::get_if<std::string>(&found->second);
  return text != nullptr ? *text : std::string();
}

void PreferencesStore::SetInt(const std::string& key, std::int32_t value) {
  impl_->Store(key, value);
}

void PreferencesStore::SetString(const std::string& key, const std::string& value) {
  impl_->Store(key, value);
}

void PreferencesStore::DeleteAll() {
  impl_->values.clear();
  impl_->dirty = true;
  if (impl_->db == nullptr) return;
  int code = sqlite3_step(impl_->clear);
  sqlite3_reset(impl_->clear);
  impl_->ReportWrite(code, "the deletion of every key");
}

void PreferencesStore::Flush() {
  if (impl_->db == nullptr || !impl_->dirty) return;
  int logFrames = 0;
  int copied = 0;
  int code =
      sqlite3_wal_checkpoint_v2(impl_->db, nullptr, SQLITE_CHECKPOINT_FULL, &logFrames, &copied);
  if (code != SQLITE_OK) {
    Log("Preferences: flush failed (" + ErrorText(impl_->db) + ")");
    return;
  }
  if (impl_->createdFile) {
    SyncFolder(file_.parent_path());
    impl_->createdFile = false;
  }
  impl_->dirty = false;
#ifdef __EMSCRIPTEN__
  // In the browser the file lives in memory until the page copies it to the browser's storage.
  web::PersistBrowserStorage();
#endif
}

std::vector<PreferencesStore::Entry> PreferencesStore::All() const {
  std::vector<Entry> entries;
  entries.reserve(impl_->values.size());
  for (const auto& [key, value] : impl_->values) entries.push_back({key, value});
  return entries;
}

}  // namespace engine
