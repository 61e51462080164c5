// The replay text's step values: each the shortest decimal that reads back as the race's float.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "race/replay_format.h"

namespace {

// What printf writes with the fewest digits that read back: the form every replay so far holds.
std::string PrintfShortest(float value) {
  char buffer[32];
  for (int digits = 1; digits <= 9; ++digits) {
    std::snprintf(buffer, sizeof buffer, "%.*g", digits, static_cast<double>(value));
    if (std::strtof(buffer, nullptr) == value) break;
  }
  return buffer;
}

// The steering (or, with `tilt`, the tilt) values of a replay's step lines, as written.
std::vector<std::string> StepTexts(const std::string& text, bool tilt = false) {
  std::vector<std::string> values;
  std::istringstream lines(text.substr(text.find("\nsteps ") + 1));
  std::string line;
  std::getline(lines, line);  // "steps N"
  while (std::getline(lines, line)) {
    std::istringstream fields(line);
    std::string count, pedals, steering, tilted;
    fields >> count >> pedals >> steering >> tilted;
    values.push_back(tilt ? tilted : steering);
  }
  return values;
}

TEST(ReplayText, StepValuesAreTheShortestDecimalsThatReadBack) {
  std::vector<float> values = {0.0f,         -0.0f, 1.0f,     -1.0f,     0.1f,        1.0f / 3.0f,
                               -2.0f / 3.0f, 1e-7f, -3.5e-5f, 0.999999f, 0.07300001f, 0.0001f};
  // A tilt or stick on a thousandth's grid, and values between the grid's points.
  for (int k = -1000; k <= 1000; k += 7) {
    values.push_back(static_cast<float>(k) / 1000.0f);
    values.push_back(static_cast<float>(k) / 1000.0f + 1.3e-6f);
  }
  // Tilts reach further: whole numbers (some of which printf writes with an exponent), and the
  // grid's points near the bound.
  std::vector<float> tilts = {20.0f, -20.5f, 99.999f, 10.0f, 12.345f, -50.0f, 7.0f, 100.0f, 2.05f};
  for (int k = 1000; k <= 100'000; k += 997) tilts.push_back(static_cast<float>(k) / 1000.0f);
  race::RaceReplay replay;
  replay.gameVersion = "1.0";
  replay.contentVersion = "0123456789abcdef";
  replay.track = "Italy";
  for (std::size_t i = 0; i < values.size(); ++i) {
    race::AppendStep(replay.runs, {1, values[i], i < tilts.size() ? tilts[i] : 0.0f});
  }

  const std::string text = race::ReplayText(replay);
  const std::vector<std::string> written = StepTexts(text);
  const std::vector<std::string> writtenTilts = StepTexts(text, true);
  ASSERT_EQ(written.size(), replay.runs.size());
  for (std::size_t i = 0; i < written.size(); ++i) {
    EXPECT_EQ(written[i], PrintfShortest(replay.runs[i].step.steering)) << "value " << i;
    EXPECT_EQ(writtenTilts[i], PrintfShortest(replay.runs[i].step.tilt)) << "tilt " << i;
  }
  std::string problem;
  const std::optional<race::RaceReplay> back = race::ReadReplay(text, problem);
  ASSERT_TRUE(back) << problem;
  ASSERT_EQ(back->runs.size(), replay.runs.size());
  for (std::size_t i = 0; i < replay.runs.size(); ++i) {
    EXPECT_EQ(back->runs[i].step, replay.runs[i].step) << "value " << i;
  }
}

}  // namespace
