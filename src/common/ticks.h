// Ticks: durations as signed counts of 100 ns, the form they take in the store and on the wire.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/time.h"

namespace common {

using Ticks = std::int64_t;

constexpr Ticks ToTicks(engine::Duration duration) {
  return duration.count();
}
constexpr engine::Duration FromTicks(Ticks ticks) {
  return engine::Duration(ticks);
}

// The decimal text of a Ticks value: digits with an optional leading '-'. Anything else (empty,
// spaces, '+', fractions, separators, a value beyond 64 bits) is not a Ticks text.
std::optional<Ticks> ParseTicks(std::string_view text);

// The stored form: plain decimal digits, '-' first for a negative value.
std::string TicksText(Ticks ticks);

}  // namespace common
