// Integrates the race's throttle bands along the line against the bends' cornering speeds.
#include "lap_estimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "race/drive_model.h"
#include "race/race_settings.h"

namespace trackbuild {

namespace {

constexpr double kStep = 0.25;  // units of road per integration step
constexpr double kDegreesPerRadian = 57.29577951308232;

// Accelerates from `speed` over one step, capped by what the road ahead allows.
double Accelerate(double speed, double horsepower, double cap) {
  return std::min(
      cap,
      std::sqrt(speed * speed +
                2 * race::ThrottleRate(static_cast<float>(speed), static_cast<float>(horsepower)) *
                    kStep));
}

double StepSeconds(double v0, double v1) {
  return v0 + v1 > 0 ? 2 * kStep / (v0 + v1) : 0.0;
}

}  // namespace

CarSetup SetupLevel(int level) {
  return SetupLevel(level, race::kTrackRaceSetupTable);
}

CarSetup SetupLevel(int level, const race::SetupTable& table) {
  // The race's own table; the turning rate is the one a player who never moved the steering
  // sensitivity gets.
  const race::SetupRow& row = table.Row(std::clamp(level, 0, 5));
  return {row.horsepower, row.grip, row.brakePower, 85.0};
}

double CorneringSpeed(const CarSetup& car, double radius) {
  if (radius <= 0.0) return 1e9;
  // Above the grip speed the turn is capped at grip / v: v / r rad/s <= turnRate * grip / v deg/s.
  const double gripLimited = std::sqrt(car.turnRate * car.grip * radius / kDegreesPerRadian);
  if (gripLimited >= car.grip) return gripLimited;
  // Below it the steering cap of 1 decides: v / r rad/s <= turnRate deg/s.
  return std::min(car.grip, car.turnRate * radius / kDegreesPerRadian);
}

LapEstimate EstimateLap(const CentreLine& line, double start, double finish, const CarSetup& car) {
  const int steps = static_cast<int>(std::ceil(line.Length() / kStep));
  const double braking = 60.0 * car.brakePow;
  // Speed caps per step from the finish line: the bend's own speed, then lowered wherever
  // braking from here could not reach the next cap (two passes close the loop).
  std::vector<double> cap(steps);
  for (int i = 0; i < steps; ++i)
    cap[i] = CorneringSpeed(car, line.RadiusAt(finish + (i + 0.5) * kStep));
  for (int pass = 0; pass < 2; ++pass) {
    for (int i = steps - 1; i >= 0; --i) {
      const double next = cap[(i + 1) % steps];
      cap[i] = std::min(cap[i], std::sqrt(next * next + 2 * braking * kStep));
    }
  }
  auto capAt = [&](double fromFinish) {
    const int i = static_cast<int>(std::floor(line.Wrap(fromFinish) / kStep)) % steps;
    return cap[i];
  };

  // The run-up from a standing start to the finish line.
  double speed = 0.0;
  const double runUp = line.Wrap(finish - start);
  for (double d = 0.0; d < runUp; d += kStep)
    speed = Accelerate(speed, car.horsepower, capAt(d - runUp));

  LapEstimate estimate;
  for (int lap = 0; lap < 3; ++lap) {
    double seconds = 0.0;
    for (int i = 0; i < steps; ++i) {
      const double next = Accelerate(speed, car.horsepower, cap[i]);
      seconds += StepSeconds(speed, next);
      speed = next;
    }
    if (lap == 0) estimate.firstLap = seconds;
    estimate.flyingLap = seconds;  // the third lap has settled
  }
  return estimate;
}

double StandingStartDistance(const CarSetup& car, double seconds) {
  constexpr double kFrame = 1.0 / 60.0;
  double speed = 0.0, distance = 0.0;
  // The race speeds the car up first, then moves it by the new speed.
  for (double t = 0.0; t < seconds; t += kFrame) {
    speed +=
        race::ThrottleRate(static_cast<float>(speed), static_cast<float>(car.horsepower)) * kFrame;
    distance += speed * kFrame;
  }
  return distance;
}

}  // namespace trackbuild
