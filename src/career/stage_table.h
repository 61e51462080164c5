// The career: what each stage writes for its race and how the main menu dresses the car for it.
#pragma once

#include <optional>
#include <string>

namespace career {

// The last stage, reached by winning stage 9: the closing screen that restarts the career.
inline constexpr int kClosingStage = 10;

enum class Captions { Welcome, Closing, Hidden };

struct StageRow {
  int setupLevel;
  int totLap;
  const char* location;   // "ita", "spa", "fra" or "fin"
  const char* timeLimit;  // Ticks text for the whole race
  const char* colorBodykit;
  const char* hp;
  const char* grip;
  int reward;  // the reward picture rewardPicture0..rewardPicture4, or -1: the picture is hidden
  Captions captions;
  const char* rewardText;
};

// The row of stages 0 to 10; nothing for any other value.
std::optional<StageRow> FindStage(int stage);

inline constexpr const char* kUnknownText = "Unknown";

}  // namespace career
