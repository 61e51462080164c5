// The preferences store on a real SQLite file: the value rules, reopening, kill -9, bad files.
#include "engine/preferences.h"

#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/headless_session.h"

namespace {

namespace fs = std::filesystem;
using engine::PreferencesStore;
using Value = PreferencesStore::Value;
using Contents = std::vector<std::pair<std::string, Value>>;

// Keeps the order of All(), so comparing the result checks the key order as well as the values.
Contents ContentsOf(const PreferencesStore& store) {
  Contents out;
  for (const PreferencesStore::Entry& entry : store.All()) out.emplace_back(entry.key, entry.value);
  return out;
}

// A file that is missing reads as an empty string, the same as an empty one.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// Each operation is applied in order; `expected` is the whole store afterwards, in key order.
struct RulesCase {
  std::string name;
  std::function<void(PreferencesStore&)> operations;
  Contents expected;
};
void PrintTo(const RulesCase& c, std::ostream* out) {
  *out << c.name;
}

class StoreRules : public testing::TestWithParam<RulesCase> {};

TEST_P(StoreRules, HoldsWhatWasWrittenAtOnceAndAfterReopening) {
  testsupport::TempDir temp;
  // Folders that do not exist yet are made.
  const fs::path file = temp.Path() / "not" / "yet" / "prefs.sqlite";
  const RulesCase& c = GetParam();
  {
    // No case ends with a flush: closing the store at the end of this block has to save what is
    // still waiting, or the reopened store below would miss it.
    PreferencesStore store(file);
    c.operations(store);
    EXPECT_EQ(ContentsOf(store), c.expected);
    for (const auto& [key, value] : c.expected) {
      // Asking for the other type gives that type's default and converts nothing: the text
      // "220000000" reads as the integer 0, and the integer 4 as the empty text.
      const auto* number = std::get_if<std::int32_t>(&value);
      EXPECT_EQ(store.GetInt(key), number ? *number : 0) << key;
      EXPECT_EQ(store.GetString(key), number ? "" : std::get<std::string>(value)) << key;
    }
    EXPECT_EQ(store.GetInt("Absent"), 0);
    EXPECT_EQ(store.GetString("Absent"), "");
  }
  PreferencesStore reopened(file);
  EXPECT_EQ(ContentsOf(reopened), c.expected);
  EXPECT_TRUE(reopened.SetAsidePath().empty());
}

// A scratch run's store: the same values at once, and nothing of the place it names is read,
// made or changed, whatever lies there.
TEST_P(StoreRules, KeptInMemoryOnlyHoldsTheSameAndTouchesNoFile) {
  testsupport::TempDir temp;
  const fs::path missing = temp.Path() / "not" / "yet" / "prefs.sqlite";
  const fs::path taken = temp.Path() / "prefs.sqlite";
  {
    // Closed before its bytes are read, so the file is complete and its log is merged into it.
    PreferencesStore seeded(taken);
    seeded.SetInt("Seeded", 7);
  }
  const std::string takenBytes = ReadBytes(taken);
  for (const fs::path& file : {missing, taken}) {
    const RulesCase& c = GetParam();
    {
      PreferencesStore store(file, PreferencesStore::Keeping::InMemoryOnly);
      EXPECT_EQ(store.File(), file);
      c.operations(store);
      store.Flush();
      // "Seeded" is in no case's list, so finding it would show that the file at `taken` had been
      // read.
      EXPECT_EQ(ContentsOf(store), c.expected) << file;
    }
    EXPECT_FALSE(fs::exists(missing.parent_path()));
    EXPECT_EQ(ReadBytes(taken), takenBytes);
    EXPECT_FALSE(fs::exists(fs::path(taken.string() + "-wal")));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StoreRules,
    testing::Values(RulesCase{"Empty", [](PreferencesStore&) {}, {}},
                    RulesCase{"IntegerOverText",
                              [](PreferencesStore& s) {
                                s.SetString("Game", "3");
                                s.SetInt("Game", 4);
                              },
                              {{"Game", 4}}},
                    RulesCase{"TextOverInteger",
                              [](PreferencesStore& s) {
                                s.SetInt("BestLap", 7);
                                s.SetString("BestLap", "220000000");
                              },
                              {{"BestLap", std::string("220000000")}}},
                    RulesCase{"KeysAreCaseSensitiveAndSortedByteWise",
                              [](PreferencesStore& s) {
                                // Capitals come before small letters in bytes: A is 65 and a is
                                // 97, so the order is GAME, Game, game.
                                s.SetInt("game", 1);
                                s.SetInt("Game", 2);
                                s.SetString("GAME", "x");
                              },
                              {{"GAME", std::string("x")}, {"Game", 2}, {"game", 1}}},
                    RulesCase{"IntegerExtremes",
                              [](PreferencesStore& s) {
                                s.SetInt("Low", std::numeric_limits<std::int32_t>::min());
                                s.SetInt("High", std::numeric_limits<std::int32_t>::max());
                              },
                              {{"High", std::numeric_limits<std::int32_t>::max()},
                               {"Low", std::numeric_limits<std::int32_t>::min()}}},
                    RulesCase{"TextsKeepEveryByte",
                              [](PreferencesStore& s) {
                                s.SetString("Empty", "");
                                // The length is given because the text would otherwise end at the
                                // zero byte.
                                s.SetString("Zero", std::string("a\0b", 3));
                                s.SetString("Name", "Zoë 'quote' \"dq\"");
                              },
                              {{"Empty", std::string()},
                               {"Name", std::string("Zoë 'quote' \"dq\"")},
                               {"Zero", std::string("a\0b", 3)}}},
                    RulesCase{"DeleteAllThenWrite",
                              [](PreferencesStore& s) {
                                s.SetInt("Game", 5);
                                s.SetString("Track", "TrackITA");
                                // Puts the first two values in the file, so DeleteAll has to
                                // remove saved rows and not only waiting writes.
                                s.Flush();
                                s.DeleteAll();
                                s.SetInt("SliderCam", 7);
                              },
                              {{"SliderCam", 7}}},
                    RulesCase{"OverwriteAfterFlush",
                              [](PreferencesStore& s) {
                                s.SetInt("Game", 1);
                                s.Flush();
                                s.SetInt("Game", 2);
                              },
                              {{"Game", 2}}}),
    [](const testing::TestParamInfo<RulesCase>& info) { return info.param.name; });

// The child writes "count" and one key per step and flushes every third step, then reports the
// step through the pipe. Killed at any moment, every reported step must be in the file.
[[noreturn]] void WriteUntilKilled(const fs::path& file, int reportFd) {
  PreferencesStore store(file);
  // The bound only serves to end a child that is never killed; the parent then fails, as it
  // expects death by signal.
  for (std::int32_t step = 1; step < 1000000; ++step) {
    // "count" goes first, so as long as writes are kept in order, no key in the file runs ahead of
    // it. The parent checks this.
    store.SetInt("count", step);
    store.SetString("key" + std::to_string(step), std::to_string(step));
    if (step % 3 == 0) {
      // Flush first and report after: the other way round, the parent could count on a step that
      // the kill kept out of the file. Steps 3, 6, 9 and so on are reported, so the fourth report
      // says 12.
      store.Flush();
      if (::write(reportFd, &step, sizeof step) != sizeof step) break;
    }
  }
  ::_exit(0);
}

class KillDuringWrites : public testing::TestWithParam<int> {};

TEST_P(KillDuringWrites, KeepsEveryFlushedValueAndOpens) {
  testsupport::TempDir temp;
  const fs::path file = temp.Path() / "prefs.sqlite";
  const int reportsBeforeKill = GetParam();
  // The child writes to fds[1] and the parent reads fds[0]. The parent has to close its own copy
  // of fds[1], or the loop that drains the pipe would never see its end.
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(fds[0]);
    // Never returns, so the child runs none of the checks below; its _exit also skips the
    // destructors of what fork copied, `temp` among them.
    WriteUntilKilled(file, fds[1]);
  }
  ::close(fds[1]);
  std::int32_t lastFlushed = 0;
  for (int reports = 0; reports < reportsBeforeKill; ++reports) {
    // Blocks until the child reports; if the child dies early, the read returns 0 and the test
    // fails here.
    ASSERT_EQ(::read(fds[0], &lastFlushed, sizeof lastFlushed), sizeof lastFlushed);
  }
  ::kill(child, SIGKILL);
  int status = 0;
  // The child must be gone before the file is opened: only then can nothing more be written, to
  // the file or to the pipe.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  // Reports written before the kill landed are flushed steps too.
  for (std::int32_t step; ::read(fds[0], &step, sizeof step) == sizeof step;) lastFlushed = step;
  ::close(fds[0]);

  PreferencesStore store(file);
  EXPECT_TRUE(store.SetAsidePath().empty());
  std::int32_t count = store.GetInt("count");
  // Later steps may have been saved too: after a last report of 12 the count may be 12, 13 or
  // more.
  EXPECT_GE(count, lastFlushed);
  for (std::int32_t step = 1; step <= lastFlushed; ++step) {
    ASSERT_EQ(store.GetString("key" + std::to_string(step)), std::to_string(step));
  }
  // Nothing half-written: each key found belongs to a step that "count" already reached.
  for (const PreferencesStore::Entry& entry : store.All()) {
    if (entry.key == "count") continue;
    // Drops the three letters of "key": "key12" gives 12.
    std::int32_t step = std::stoi(entry.key.substr(3));
    EXPECT_EQ(std::get<std::string>(entry.value), std::to_string(step));
    EXPECT_LE(step, count);
  }
}

// With 0 the kill may land before the store file exists; with 200 the child has saved at least 600
// steps.
INSTANTIATE_TEST_SUITE_P(Moments, KillDuringWrites, testing::Values(0, 1, 4, 30, 200),
                         [](const testing::TestParamInfo<int>& info) {
                           return "After" + std::to_string(info.param) + "Flushes";
                         });

// Set-aside files are compared whole; a failure shows sizes, not pages of binary.
void ExpectSameBytes(const std::string& actual, const std::string& expected) {
  EXPECT_TRUE(actual == expected) << "sizes " << actual.size() << " and " << expected.size();
}

// A real store file with enough values to span many pages.
void MakeRealStore(const fs::path& file) {
  PreferencesStore store(file);
  // 400 texts of 100 bytes make at least 40,000 bytes, so a file cut in half still ends far inside
  // the data.
  for (int i = 0; i < 400; ++i) {
    store.SetString("BestLap" + std::to_string(i),
                    std::string(100, static_cast<char>('a' + i % 26)));
  }
}

void MakeForeignDatabase(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

void Truncate(const fs::path& file, std::uintmax_t size) {
  fs::resize_file(file, size);
}

struct BadFileCase {
  std::string name;
  std::function<void(const fs::path&)> make;
};
void PrintTo(const BadFileCase& c, std::ostream* out) {
  *out << c.name;
}

class BadFile : public testing::TestWithParam<BadFileCase> {};

TEST_P(BadFile, IsSetAsideKeptWholeAndTheStoreStartsEmpty) {
  testsupport::TempDir temp;
  const fs::path file = temp.Path() / "prefs.sqlite";
  GetParam().make(file);
  const bool folder = fs::is_directory(file);
  // Read before the store opens, because opening moves the file away. A folder has no bytes to
  // compare, so only its kind is checked later.
  const std::string original = folder ? "" : ReadBytes(file);
  const fs::path aside = temp.Path() / "prefs.sqlite.broken-1";

  testing::internal::CaptureStderr();
  {
    PreferencesStore store(file);
    // Taken right after the constructor, so the log holds what opening wrote and nothing from
    // later calls.
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(store.SetAsidePath(), aside);
    EXPECT_THAT(store.All(), testing::IsEmpty());
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
    // The space after the name matters: without it the set-aside name, which begins with the same
    // text, would match by itself.
    EXPECT_THAT(log, testing::HasSubstr(file.string() + " "));
    EXPECT_THAT(log, testing::HasSubstr(aside.string()));
    // Written after the move, so the reopened store shows that a new file took the old name.
    store.SetInt("Game", 3);
  }
  if (folder) {
    EXPECT_TRUE(fs::is_directory(aside));
  } else {
    ExpectSameBytes(ReadBytes(aside), original);
  }
  PreferencesStore reopened(file);
  EXPECT_TRUE(reopened.SetAsidePath().empty());
  EXPECT_EQ(ContentsOf(reopened), (Contents{{"Game", 3}}));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BadFile,
    testing::Values(BadFileCase{"GarbageBytes",
                                [](const fs::path& f) {
                                  std::string junk;
                                  // A fixed pattern and not random bytes, so each run sees the
                                  // same file: 0, 138, 25 and so on, with no value above 250.
                                  for (int i = 0; i < 5000; ++i)
                                    junk += static_cast<char>(i * 7919 % 251);
                                  WriteBytes(f, junk);
                                }},
                    BadFileCase{"TruncatedHeader",
                                [](const fs::path& f) {
                                  MakeRealStore(f);
                                  // SQLite's header is 100 bytes long, so the cut falls inside it.
                                  Truncate(f, 60);
                                }},
                    BadFileCase{"TruncatedPages",
                                [](const fs::path& f) {
                                  MakeRealStore(f);
                                  // The header survives here, but half of the pages it counts are
                                  // missing.
                                  Truncate(f, fs::file_size(f) / 2);
                                }},
                    BadFileCase{"ForeignDatabase",
                                [](const fs::path& f) {
                                  // Nothing is damaged here: a readable database that belongs to
                                  // something else must be moved whole, not have a table added to
                                  // it.
                                  MakeForeignDatabase(
                                      f,
                                      "CREATE TABLE scores (name TEXT, time INTEGER);"
                                      "INSERT INTO scores VALUES ('ann', 5);");
                                }},
                    BadFileCase{"ForeignTableOfOurName",
                                [](const fs::path& f) {
                                  // Right table name, wrong columns: the name alone must not be
                                  // enough.
                                  MakeForeignDatabase(f, "CREATE TABLE prefs (k, v, extra);");
                                }},
                    BadFileCase{"FolderInItsPlace",
                                [](const fs::path& f) { fs::create_directories(f); }}),
    [](const testing::TestParamInfo<BadFileCase>& info) { return info.param.name; });

TEST(BadFile, TakesTheFirstFreeNameAndLeavesEarlierOnesAlone) {
  testsupport::TempDir temp;
  const fs::path file = temp.Path() / "prefs.sqlite";
  WriteBytes(temp.Path() / "prefs.sqlite.broken-1", "first");
  // The name ending in 1 is taken by now, so this file has to go on to 2 and not overwrite the
  // earlier one.
  WriteBytes(file, "second bad file");
  PreferencesStore store(file);
  EXPECT_EQ(store.SetAsidePath(), temp.Path() / "prefs.sqlite.broken-2");
  EXPECT_EQ(ReadBytes(temp.Path() / "prefs.sqlite.broken-1"), "first");
  EXPECT_EQ(ReadBytes(temp.Path() / "prefs.sqlite.broken-2"), "second bad file");
}

TEST(BadFile, LogLeftBesideTheBadFileGoesWithIt) {
  testsupport::TempDir temp;
  const fs::path donor = temp.Path() / "donor.sqlite";
  const fs::path file = temp.Path() / "prefs.sqlite";
  std::string leftoverLog;
  {
    PreferencesStore store(donor);
    store.SetInt("Game", 1);
    store.Flush();
    // An unflushed write waits in the log beside the file while the store is open.
    store.SetInt("Game", 2);
    // Read while the store is open, because SQLite removes the log when the last connection
    // closes.
    leftoverLog = ReadBytes(donor.string() + "-wal");
  }
  WriteBytes(file, std::string(5000, '#'));
  // Left under its old name, this log would lie beside the new prefs.sqlite, and SQLite would take
  // it for that file's own.
  WriteBytes(file.string() + "-wal", leftoverLog);
  {
    PreferencesStore store(file);
    EXPECT_EQ(store.SetAsidePath(), temp.Path() / "prefs.sqlite.broken-1");
    EXPECT_THAT(store.All(), testing::IsEmpty());
    store.SetInt("Game", 3);
  }
  ExpectSameBytes(ReadBytes(temp.Path() / "prefs.sqlite.broken-1-wal"), leftoverLog);
  ExpectSameBytes(ReadBytes(temp.Path() / "prefs.sqlite.broken-1"), std::string(5000, '#'));
  PreferencesStore reopened(file);
  // The value is 3 and neither 1 nor 2: nothing came back from the old log.
  EXPECT_EQ(ContentsOf(reopened), (Contents{{"Game", 3}}));
}

TEST(Fallback, StoreInAnUncreatableFolderKeepsValuesInMemory) {
  testsupport::TempDir temp;
  WriteBytes(temp.Path() / "plain-file", "x");
  // A plain file stands where the folder should be, so the folder cannot be made, whatever rights
  // the test runs with.
  const fs::path file = temp.Path() / "plain-file" / "prefs.sqlite";
  testing::internal::CaptureStderr();
  PreferencesStore store(file);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_THAT(log, testing::HasSubstr(file.string()));
  store.SetInt("Game", 2);
  store.SetString("Track", "TrackFIN");
  // Has no file to write to, and must neither fail nor drop the values.
  store.Flush();
  EXPECT_EQ(ContentsOf(store), (Contents{{"Game", 2}, {"Track", std::string("TrackFIN")}}));
  store.DeleteAll();
  EXPECT_THAT(store.All(), testing::IsEmpty());
}

}  // namespace
