// EngineSpec: Engine with its centre ray starting directly above the car's origin.
#pragma once

#include "race/engine_controller.h"

namespace race {

// Every stage, operation and online rule of Engine; only the centre ray's geometry differs (its
// settings).
class EngineSpec : public Engine {
 public:
  explicit EngineSpec(ScoreSubmissionFactory makeSubmission = nullptr)
      : Engine(makeSubmission, kEngineSpecSettings) {}
};

}  // namespace race
