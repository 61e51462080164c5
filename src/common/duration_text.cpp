// Formatting durations as "mm:ss.fff".
#include "common/duration_text.h"

#include <string>

#include "common/ticks.h"

namespace common {

std::string LapClockText(engine::Duration duration) {
  // Whole milliseconds first: truncation toward zero keeps the magnitude of the most negative
  // Ticks value in range.
  const std::int64_t signedMs = ToTicks(duration) / 10'000;
  const bool negative = signedMs < 0;
  const std::int64_t ms = negative ? -signedMs : signedMs;
  const int minutes = static_cast<int>(ms / 60'000 % 60);
  const int seconds = static_cast<int>(ms / 1'000 % 60);
  const int millis = static_cast<int>(ms % 1'000);
  // Written digit by digit ("%02d:%02d.%03d") into a buffer, made a string once: the race shows
  // its clock at every step.
  char text[10];
  char* end = text;
  if (negative) *end++ = '-';
  auto digit = [&](int value) { *end++ = static_cast<char>('0' + value % 10); };
  digit(minutes / 10);
  digit(minutes);
  *end++ = ':';
  digit(seconds / 10);
  digit(seconds);
  *end++ = '.';
  digit(millis / 100);
  digit(millis / 10);
  digit(millis);
  return std::string(text, end);
}

std::string LapClockTextOfTicks(const std::string& ticksText) {
  const std::optional<Ticks> ticks = ParseTicks(ticksText);
  return ticks ? LapClockText(FromTicks(*ticks)) : kNoDurationText;
}

}  // namespace common
