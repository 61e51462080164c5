// The score server's answers, with the validation that keeps bad records out of the database.
#include "score_requests.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "online/online_tracks.h"
#include "replay_requests.h"

namespace scoreserver {
namespace {

// Both boards, of all times and of verified ones, are cut at this many rows, because ReadBoard
// passes it to either store call.
constexpr int kLeaderboardSize = 50;

// The result points into `params`, so it is good only while they live. A missing key gives null
// and a key sent without a value gives an empty string; the checks below take the pointer itself
// and turn both down.
const std::string* Param(const QueryParams& params, const std::string& key) {
  const auto it = params.find(key);
  return it == params.end() ? nullptr : &it->second;
}

bool KnownTrack(const std::string* track) {
  return track && IsOnlineTrack(*track);
}

// Decimal digits only, above zero and within a signed 64-bit count.
std::optional<std::int64_t> PositiveDecimal(const std::string* text) {
  if (!text || text->empty()) return std::nullopt;
  std::int64_t value = 0;
  for (const char c : *text) {
    if (c < '0' || c > '9') return std::nullopt;
    const int digit = c - '0';
    // Tested before the multiplication, because signed overflow is undefined. With value
    // 922337203685477580 a next digit 7 still passes and gives exactly the 64-bit maximum, while
    // an 8 lowers the bound to 922337203685477579 and is refused.
    if (value > (std::numeric_limits<std::int64_t>::max() - digit) / 10) return std::nullopt;
    value = value * 10 + digit;
  }
  // Only zero, in any number of digits, can still fail here; leading zeros are otherwise harmless,
  // so "007" is 7.
  if (value <= 0) return std::nullopt;
  return value;
}

// Letters A-Z and a-z, digits, space and hyphen, with a length in [minLength, maxLength].
bool PlainName(const std::string* text, std::size_t minLength, std::size_t maxLength) {
  // The length is in bytes. The allowed set also keeps "|" and "<" out of names, which Leaderboard
  // writes into its markup unescaped.
  if (!text || text->size() < minLength || text->size() > maxLength) return false;
  for (const char c : *text) {
    const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                         (c >= '0' && c <= '9') || c == ' ' || c == '-';
    if (!allowed) return false;
  }
  return true;
}

// The game reads the word "error" anywhere in a board as a refusal, so no name may carry it.
bool HoldsErrorWord(const std::string& name) {
  std::string lower(name);
  // The parameter is an unsigned char because std::tolower is undefined for negative values other
  // than EOF.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower.find("error") != std::string::npos;
}

std::string Page(const std::string& content) {
  return "<html><body>\n" + content + "\n</body></html>\n";
}

// The text goes out bare, without the page that Reply wraps around its content, and `status` keeps
// its default of 200: the body and `refused` alone tell a refusal.
Answered Refusal(const std::string& text) {
  Answered answered;
  answered.body = text;
  answered.refused = true;
  return answered;
}
Answered Reply(const std::string& content) {
  Answered answered;
  answered.body = Page(content);
  return answered;
}

Answered Leaderboard(const QueryParams& params, ScoreStore& store, const ServerRules& rules,
                     std::string& storeError) {
  const std::string* track = Param(params, "Track");
  if (!KnownTrack(track)) return Refusal("Error9994: unknown track");
  std::vector<ScoreRecord> records;
  if (!ReadBoard(store, *track, rules.verifiedOnly, records, storeError)) {
    return Refusal("Error9998: database failure");
  }
  // Records follow each other with nothing between them: the game splits the block at "</p>".
  std::string block = "<p>InizioDatiTracciato</p>";
  // A record of time 1234567 by "Player One" becomes "<p>1234567|Player One</p>". A track without
  // records still gets both marker paragraphs, with nothing between them.
  for (const auto& record : records) {
    block += "<p>" + std::to_string(record.time) + "|" + record.user + "</p>";
  }
  block += "<p>FineDatiTracciato</p>";
  return Reply(block);
}

Answered Write(const QueryParams& params, const Sender& sender, ScoreStore& store,
               const ServerRules& rules, std::string& storeError) {
  const std::string* track = Param(params, "OnTrack");
  if (!KnownTrack(track)) return Refusal("Error9994: unknown track");
  const auto time = PositiveDecimal(Param(params, "Time"));
  if (!time) return Refusal("Error9995: bad time");
  // The floor itself is an accepted time, while the limit below is not: the valid range is floor
  // <= time < limit.
  if (*time < FloorOf(rules.floors, *track)) {
    return Refusal("Error9995: time below the track's floor");
  }
  // Only a won race submits, and a race is won below the track's limit.
  if (*time >= online::OnlineTimeLimit(*track)) {
    return Refusal("Error9995: time at or above the track's limit");
  }
  const std::string* user = Param(params, "User");
  // PlainName has to come first, since it turns down the null pointer that HoldsErrorWord's
  // argument would dereference.
  if (!PlainName(user, 6, 30) || HoldsErrorWord(*user)) {
    return Refusal("Error9996: bad user name");
  }
  const std::string* device = Param(params, "DeviceId");
  if (!PlainName(device, 1, 128)) return Refusal("Error9997: bad device identifier");
  // Asked only after every parameter has passed, so a malformed write never reaches the address's
  // budget, and before the store, so a write over budget costs no transaction.
  if (sender.writeLimit &&
      !sender.writeLimit->Allow(sender.address, AddressWriteLimit::Clock::now())) {
    return Refusal("Error9999: too many writes from this address, try again later");
  }
  switch (store.Record({*track, *time, *user, *device}, rules.writeInterval, storeError)) {
    case WriteOutcome::Stored:
      // Sent only now: the store has committed the record.
      return Reply("-Scrittura sul file terminata-");
    case WriteOutcome::TooSoon:
      return Refusal("Error9999: one write per device at a time, try again later");
    case WriteOutcome::FasterThanRace:
      return Refusal("Error9999: this race ended sooner after the last one than it lasted");
    // Leaves the switch for the database refusal at the end, which also gives the function a
    // return on every path.
    case WriteOutcome::Failed:
      break;
  }
  return Refusal("Error9998: database failure");
}

}  // namespace

Answered Answer(const QueryParams& params, const Sender& sender, ScoreStore& store,
                const ServerRules& rules) {
  const std::string* operation = Param(params, "Stato");
  // Handlers that touch the store fill this in, and it is moved into the answer once, after the
  // branches. It therefore replaces whatever a handler put in its own `storeError`.
  std::string storeError;
  Answered answered;
  if (operation && *operation == "Versione") {
    answered = Reply("VersioneAttuale=" + rules.version);
  } else if (operation && *operation == "Leggi") {
    answered = Leaderboard(params, store, rules, storeError);
  } else if (operation && *operation == "Verified") {
    answered = VerifiedBoard(params, store, storeError);
  } else if (operation && *operation == "ReplayOf") {
    answered = ReplayOf(params, store, storeError);
  } else if (operation && *operation == "Scrivi") {
    answered = Write(params, sender, store, rules, storeError);
  } else {
    // Reached for a missing "Stato" as well as an unknown one; the names are compared exactly,
    // case included.
    answered = Refusal("Error9990: bad request");
  }
  answered.storeError = std::move(storeError);
  return answered;
}

bool ReadBoard(ScoreStore& store, const std::string& track, bool verifiedOnly,
               std::vector<ScoreRecord>& records, std::string& storeError) {
  return verifiedOnly ? store.BestVerified(track, kLeaderboardSize, records, storeError)
                      : store.Best(track, kLeaderboardSize, records, storeError);
}

std::optional<ScoreWrite> WriteOfQuery(const QueryParams& params) {
  const std::string* track = Param(params, "OnTrack");
  const auto time = PositiveDecimal(Param(params, "Time"));
  const std::string* user = Param(params, "User");
  const std::string* device = Param(params, "DeviceId");
  // All four values are tested before any is dereferenced below, so the order of the tests matters
  // only for speed.
  if (!KnownTrack(track) || !time || !PlainName(user, 6, 30) || !PlainName(device, 1, 128)) {
    return std::nullopt;
  }
  return ScoreWrite{*track, *time, *user, *device};
}

bool IsOnlineTrack(const std::string& track) {
  // A limit of zero or less stands for a track that is not online, so Write, which checks the
  // track first, always compares a time with a positive limit.
  return online::OnlineTimeLimit(track) > 0;
}

}  // namespace scoreserver
