// Comparing a version reply with the application's version text.
#include "race/version_check.h"

#include <charconv>
#include <cstdint>
#include <optional>

namespace race {

namespace {

// The text with its points removed, as a whole number; nothing when that is not plain digits
// that fit.
std::optional<std::int32_t> WithoutPoints(const std::string& text) {
  std::string digits;
  for (char c : text) {
    if (c == '.') continue;
    if (c < '0' || c > '9') return std::nullopt;
    digits += c;
  }
  std::int32_t value = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (digits.empty() || error != std::errc() || end != digits.data() + digits.size()) {
    return std::nullopt;
  }
  return value;
}

}  // namespace

bool AnnouncesNewerVersion(const std::string& applicationVersion, const std::string& reply) {
  static const std::string kMarker = "VersioneAttuale=";
  const std::size_t at = reply.find(kMarker);
  if (at == std::string::npos || reply.size() - (at + kMarker.size()) < 3) return false;
  const std::optional<std::int32_t> remote = WithoutPoints(reply.substr(at + kMarker.size(), 3));
  const std::optional<std::int32_t> local = WithoutPoints(applicationVersion);
  return remote && local && *local < *remote;
}

}  // namespace race
