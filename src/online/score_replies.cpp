// The score server's replies as the game reads them; nothing here trusts the reply's shape.
#include "online/score_replies.h"

#include <charconv>

namespace online {
namespace {

// Turns the score server's text replies into typed results and, for a write, into the message
// shown to the player. A leaderboard is cut out between its two markers, stripped of opening tags,
// split at the closing tags and checked record by record, so the caller gets a whole board or
// nothing. Write replies are sorted by the marker text they contain. The functions keep no state
// between calls.
constexpr std::string_view kBlockStart = "<p>InizioDatiTracciato</p>";
constexpr std::string_view kBlockEnd = "<p>FineDatiTracciato</p>";
constexpr std::string_view kRecordOpen = "<p>";
constexpr std::string_view kRecordClose = "</p>";
constexpr std::string_view kWriteDone = "-Scrittura sul file terminata-";
constexpr std::size_t kErrorCodeLength = 10;

void EraseAll(std::string& text, std::string_view piece) {
  // The search resumes at the cut, so copies standing side by side all go.
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at)) {
    text.erase(at, piece.size());
  }
}

// Digits with an optional leading '-', within 64 bits: the stored form of a duration.
bool IsTicksText(std::string_view text) {
  long long value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use: "75x" yields 75 without an error, and
  // only the end check rejects it. A number beyond 64 bits fails through the error code.
  return !text.empty() && error == std::errc() && end == text.data() + text.size();
}

}  // namespace

bool IsError(std::string_view text) {
  return text.find(kErrorMarker) != std::string_view::npos;
}

std::string ErrorCode(const std::string& text) {
  const std::size_t at = text.find(kErrorMarker);
  if (at == std::string::npos || text.size() - at < kErrorCodeLength) return text;
  return text.substr(at, kErrorCodeLength);
}

std::optional<std::vector<RankRecord>> ReadLeaderboard(const std::string& reply) {
  const std::size_t start = reply.find(kBlockStart);
  if (start == std::string::npos) return std::nullopt;
  const std::size_t from = start + kBlockStart.size();
  const std::size_t end = reply.find(kBlockEnd, from);
  if (end == std::string::npos) return std::nullopt;
  std::string block = reply.substr(from, end - from);
  if (block.empty()) return std::vector<RankRecord>{};
  // The last record's "</p>" goes first, as the server closes every record with one.
  if (block.size() < kRecordClose.size()) return std::nullopt;
  block.resize(block.size() - kRecordClose.size());
  // Two records now read as 75|Ann, a closing tag, 80|Bob, which leaves the closing tag as a plain
  // separator.
  EraseAll(block, kRecordOpen);

  std::vector<RankRecord> records;
  std::size_t pos = 0;
  while (pos <= block.size()) {
    std::size_t close = block.find(kRecordClose, pos);
    // The last record has no closing tag left, so it runs to the block's end; pos then lands past
    // the size and the loop stops.
    if (close == std::string::npos) close = block.size();
    const std::string_view piece = std::string_view(block).substr(pos, close - pos);
    pos = close + kRecordClose.size();
    if (piece.empty()) continue;
    const std::size_t bar = piece.find('|');
    // One malformed record rejects the whole reply, including the records already read.
    if (bar == std::string_view::npos) return std::nullopt;
    const std::string_view time = piece.substr(0, bar);
    std::string_view user = piece.substr(bar + 1);
    // Without a second bar, find gives npos and substr keeps the whole name.
    user = user.substr(0, user.find('|'));  // further fields are ignored
    if (!IsTicksText(time)) return std::nullopt;
    records.push_back({std::string(time), std::string(user)});
  }
  return records;
}

WriteReply ReadWriteReply(const std::string& reply) {
  // Tested first, so a reply holding both markers counts as an error.
  if (IsError(reply)) return WriteReply::ServerError;
  if (reply.find(kWriteDone) != std::string::npos) return WriteReply::Saved;
  return WriteReply::Unrecognised;
}

std::string WriteReplyText(const std::string& reply) {
  switch (ReadWriteReply(reply)) {
    case WriteReply::ServerError:
      return "Error saving or connecting to server( " + reply + " ).";
    case WriteReply::Saved:
      return "Saved successfully on Sever.";
    case WriteReply::Unrecognised:
      break;
  }
  return "Unknow error from to server( " + reply + " ).";
}

}  // namespace online
