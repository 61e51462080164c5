// How fast a driver at the grip limit laps a track with the race's drive model.
#pragma once

#include "centre_line.h"

namespace race {
struct SetupTable;
}

namespace trackbuild {

// The numbers of one car setup level that decide lap times.
struct CarSetup {
  double horsepower = 1.0;  // scales the throttle rates
  double grip = 20.0;       // turn amount is capped at grip / speed
  double brakePow = 0.5;    // scales the braking rate of 60
  double turnRate = 85.0;   // degrees per second per unit of turn amount
};

// Rows of the car setup table used by the career on the tracks, by setup level (0..5); the race
// controller's own table when it has another.
CarSetup SetupLevel(int level);
CarSetup SetupLevel(int level, const race::SetupTable& table);

// The highest speed a bend of `radius` allows: the car turns v / r radians a second and can
// turn at most turnRate * min(1, grip / v) degrees a second.
double CorneringSpeed(const CarSetup& car, double radius);

struct LapEstimate {
  double firstLap = 0.0;   // from the first finish crossing after a standing start at `start`
  double flyingLap = 0.0;  // one lap at full pace, finish to finish
  double RaceSeconds(int laps) const { return laps <= 0 ? 0.0 : firstLap + (laps - 1) * flyingLap; }
};

// Full throttle wherever the bends ahead allow, braking as late as possible, along the centre
// line. The race clock starts at the first finish crossing, so the first lap starts at the speed
// the car reached over the run-up.
LapEstimate EstimateLap(const CentreLine& line, double start, double finish, const CarSetup& car);

// How far full throttle carries the car from a standing start in `seconds`, frame by frame at
// the race's 60 frames a second, with ground ahead and no bend holding it back.
double StandingStartDistance(const CarSetup& car, double seconds);

}  // namespace trackbuild
