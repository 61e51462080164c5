// The preferences store: integers and texts by case-sensitive key, kept in an SQLite file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace engine {

// Absent keys read 0 or "". A write is visible to every later read at once; Flush makes all
// writes so far durable. A corrupt, truncated or foreign file is set aside under a new name
// (one message on the log) and the store starts empty.
class PreferencesStore {
 public:
  using Value = std::variant<std::int32_t, std::string>;
  struct Entry {
    std::string key;
    Value value;
  };
  // Where the values are kept. A scratch run that throws its store away at its end (a replay
  // driven again) keeps them in memory only: it starts empty, reads and writes behave as a
  // file's store does, but nothing is read from or written to the file, nor synced, and Flush
  // makes nothing durable. File() still names the place the run's own files go beside.
  enum class Keeping { InFile, InMemoryOnly };

  // Opens (or creates) the store file; never throws for a bad file.
  explicit PreferencesStore(std::filesystem::path file, Keeping keeping = Keeping::InFile);
  ~PreferencesStore();  // flushes
  PreferencesStore(const PreferencesStore&) = delete;
  PreferencesStore& operator=(const PreferencesStore&) = delete;

  std::int32_t GetInt(const std::string& key) const;
  // The stored value as it is, of either kind; nothing when the key is absent.
  std::optional<Value> Find(const std::string& key) const;
  std::string GetString(const std::string& key) const;
  void SetInt(const std::string& key, std::int32_t value);
  void SetString(const std::string& key, const std::string& value);
  void DeleteAll();
  void Flush();

  std::vector<Entry> All() const;  // sorted by key
  const std::filesystem::path& File() const { return file_; }
  // Where a bad file was moved to at open; empty when the file was fine.
  const std::filesystem::path& SetAsidePath() const { return setAside_; }

 private:
  struct Impl;
  std::filesystem::path file_;
  std::filesystem::path setAside_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
