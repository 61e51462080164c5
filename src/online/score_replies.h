// How the game reads the score server's replies: error codes, leaderboards, versions, writes.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace online {

// Any reply or client error text holding this marker is an error.
inline constexpr std::string_view kErrorMarker = "Error999";

// A reply that came back empty or cannot be read: the game's own code for it.
inline constexpr const char* kUnreadableReply = "Error9992: unreadable reply";

bool IsError(std::string_view text);

// The 10-character error code that begins at the first marker ("Error9991:"); the whole text when
// fewer than 10 characters follow from the marker on, and the text unchanged without a marker.
std::string ErrorCode(const std::string& text);

struct RankRecord {
  std::string time;  // decimal Ticks text, as sent
  std::string user;
  bool operator==(const RankRecord&) const = default;
};

// The records of a leaderboard reply, in the order sent. The data block between
// "<p>InizioDatiTracciato</p>" and the first "<p>FineDatiTracciato</p>" after it holds
// "<p>TIME|USER</p>" records. An empty block is an empty leaderboard. Nothing (not a leaderboard)
// when a marker is missing, the block holds 1 to 3 characters, a record lacks "|", or a time is
// not a decimal Ticks text.
std::optional<std::vector<RankRecord>> ReadLeaderboard(const std::string& reply);

// What a score write's reply means, and the text the race screen shows for it.
enum class WriteReply { Saved, ServerError, Unrecognised };
WriteReply ReadWriteReply(const std::string& reply);
std::string WriteReplyText(const std::string& reply);

}  // namespace online
