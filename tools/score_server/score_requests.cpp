// The score server's answers, with the validation that keeps bad records out of the database.
#include "score_requests.h"

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace scoreserver {
namespace {

constexpr int kLeaderboardSize = 50;
constexpr std::array<const char*, 4> kTracks = {"TrackITA", "TrackSPA", "TrackFRA", "TrackFIN"};

const std::string* Param(const QueryParams& params, const std::string& key) {
  const auto it = params.find(key);
  return it == params.end() ? nullptr : &it->second;
}

bool KnownTrack(const std::string* track) {
  if (!track) return false;
  for (const char* known : kTracks) {
    if (*track == known) return true;
  }
  return false;
}

// Decimal digits only, above zero and within a signed 64-bit count.
std::optional<std::int64_t> PositiveDecimal(const std::string* text) {
  if (!text || text->empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  if (value <= 0) return std::nullopt;
  return value;
}

// Letters A-Z and a-z, digits, space and hyphen, with a length in [minLength, maxLength].
bool PlainName(const std::string* text, std::size_t minLength, std::size_t maxLength) {
  if (!text || text->size() < minLength || text->size() > maxLength) return false;
  for (const char c : *text) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == ' ' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

std::string Page(const std::string& content) {
  return "<html><body>\n" + content + "\n</body></html>\n";
}

std::string Leaderboard(const QueryParams& params, ScoreStore& store, std::string& storeError) {
  const std::string* track = Param(params, "Track");
  if (!KnownTrack(track)) return Page("Error9994: unknown track");
  std::vector<ScoreRecord> records;
  if (!store.Best(*track, kLeaderboardSize, records, storeError)) {
    return Page("Error9998: database failure");
  }
  // Records follow each other with nothing between them: the game splits the block at "</p>".
  std::string block = "<p>InizioDatiTracciato</p>";
  for (const auto& record : records) {
    block += "<p>" + std::to_string(record.time) + "|" + record.user + "</p>";
  }
  block += "<p>FineDatiTracciato</p>";
  return Page(block);
}

std::string Write(const QueryParams& params, ScoreStore& store, const ServerRules& rules,
                  std::string& storeError) {
  const std::string* track = Param(params, "OnTrack");
  if (!KnownTrack(track)) return Page("Error9994: unknown track");
  const auto time = PositiveDecimal(Param(params, "Time"));
  if (!time) return Page("Error9995: bad time");
  if (*time < FloorOf(rules.floors, *track)) return Page("Error9995: time below the track's floor");
  const std::string* user = Param(params, "User");
  if (!PlainName(user, 6, 30)) return Page("Error9996: bad user name");
  const std::string* device = Param(params, "DeviceId");
  if (!PlainName(device, 1, 128)) return Page("Error9997: bad device identifier");
  switch (store.Record({*track, *time, *user, *device}, rules.writeInterval, storeError)) {
    case WriteOutcome::Stored:
      // Sent only now: the store has committed the record.
      return Page("-Scrittura sul file terminata-");
    case WriteOutcome::TooSoon:
      return Page("Error9999: one write per device at a time, try again later");
    case WriteOutcome::FasterThanRace:
      return Page("Error9999: this race ended sooner after the last one than it lasted");
    case WriteOutcome::Failed:
      break;
  }
  return Page("Error9998: database failure");
}

}  // namespace

Answered Answer(const QueryParams& params, ScoreStore& store, const ServerRules& rules) {
  const std::string* operation = Param(params, "Stato");
  Answered answered;
  if (operation && *operation == "Versione") {
    answered.body = Page("VersioneAttuale=" + rules.version);
  } else if (operation && *operation == "Leggi") {
    answered.body = Leaderboard(params, store, answered.storeError);
  } else if (operation && *operation == "Scrivi") {
    answered.body = Write(params, store, rules, answered.storeError);
  } else {
    answered.body = Page("Error9990: bad request");
  }
  return answered;
}

}  // namespace scoreserver
