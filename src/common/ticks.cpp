// Reading and writing the decimal text of Ticks values.
#include "common/ticks.h"

#include <charconv>

namespace common {

std::optional<Ticks> ParseTicks(std::string_view text) {
  Ticks value = 0;
  const char* end = text.data() + text.size();
  // from_chars takes exactly an optional '-' and digits, and reports overflow.
  const auto [stop, error] = std::from_chars(text.data(), end, value, 10);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

std::string TicksText(Ticks ticks) {
  return std::to_string(ticks);
}

}  // namespace common
