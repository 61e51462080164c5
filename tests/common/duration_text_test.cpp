// Lap and race times as "mm:ss.fff", from durations and from their stored Ticks text.
#include <cstdint>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "common/duration_text.h"
#include "common/ticks.h"

namespace {

using common::Ticks;

constexpr Ticks kMs = 10'000;
constexpr Ticks kSecond = 1'000 * kMs;
constexpr Ticks kMinute = 60 * kSecond;

TEST(DurationTextTest, FormatsMinutesSecondsAndWholeMilliseconds) {
  struct Case {
    Ticks ticks;
    const char* text;
  };
  const Case cases[] = {
      {0, "00:00.000"},
      {22 * kSecond, "00:22.000"},
      {59 * kSecond + 999 * kMs, "00:59.999"},
      {60 * kSecond, "01:00.000"},
      {61 * kMinute + 5 * kSecond, "01:05.000"},  // hours are dropped
      {59 * kMinute + 59 * kSecond + 999 * kMs, "59:59.999"},
      {999 * kMs + 9'999, "00:00.999"},  // a part of a millisecond is cut, not rounded up
      {kMs - 1, "00:00.000"},
      {kMs, "00:00.001"},
      {-(1 * kSecond + 500 * kMs), "-00:01.500"},
      {-(kMs - 1), "00:00.000"},  // less than a millisecond is no time at all, either way
      {std::numeric_limits<Ticks>::max(), "48:05.477"},
      {std::numeric_limits<Ticks>::min(), "-48:05.477"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ticks);
    EXPECT_EQ(common::LapClockText(common::FromTicks(c.ticks)), c.text);
    EXPECT_EQ(common::LapClockTextOfTicks(std::to_string(c.ticks)), c.text);
  }
}

TEST(DurationTextTest, TextThatIsNotATicksValueShowsNoTime) {
  for (const char* text : {"", " ", "abc", "12.5", "+250000000", " 250000000", "250000000 ",
                           "25,000", "-", "0x10", "99999999999999999999"}) {
    SCOPED_TRACE(text);
    EXPECT_EQ(common::LapClockTextOfTicks(text), common::kNoDurationText);
  }
}

TEST(TicksTest, ParsesOnlyTheDecimalTextOfA64BitValue) {
  struct Case {
    const char* text;
    std::optional<Ticks> value;
  };
  const Case cases[] = {
      {"0", 0},
      {"250000000", 250'000'000},
      {"007", 7},
      {"-42", -42},
      {"9223372036854775807", std::numeric_limits<Ticks>::max()},
      {"-9223372036854775808", std::numeric_limits<Ticks>::min()},
      {"9223372036854775808", std::nullopt},
      {"", std::nullopt},
      {"-", std::nullopt},
      {"+5", std::nullopt},
      {" 5", std::nullopt},
      {"5 ", std::nullopt},
      {"5.0", std::nullopt},
      {"1e6", std::nullopt},
      {"12a", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(common::ParseTicks(c.text), c.value);
  }
  // What the store holds reads back as the same value.
  for (Ticks ticks :
       {Ticks{0}, Ticks{-1}, 600'000'000 * Ticks{1}, std::numeric_limits<Ticks>::min()}) {
    EXPECT_EQ(common::ParseTicks(common::TicksText(ticks)), ticks);
  }
}

}  // namespace
