// TargetsITA, TargetsSPA, TargetsFRA, TargetsFIN: the time allowed and the laps before a race.
#pragma once

#include <string>

#include "common/scene_names.h"
#include "engine/script.h"
#include "engine/time.h"

namespace career {

// What the four target screens share; each differs only in the race its start control loads.
class TargetScreen : public engine::Script {
 public:
  void Start() override;
  void GoToRace();
  static std::string LapClockText(engine::Duration duration);

 protected:
  explicit TargetScreen(const char* race);

 private:
  const char* race_;
};

class TargetsITA : public TargetScreen {
 public:
  TargetsITA() : TargetScreen(common::scenes::kItaly) {}
};
class TargetsSPA : public TargetScreen {
 public:
  TargetsSPA() : TargetScreen(common::scenes::kSpain) {}
};
class TargetsFRA : public TargetScreen {
 public:
  TargetsFRA() : TargetScreen(common::scenes::kFrance) {}
};
class TargetsFIN : public TargetScreen {
 public:
  TargetsFIN() : TargetScreen(common::scenes::kFinland) {}
};

}  // namespace career
