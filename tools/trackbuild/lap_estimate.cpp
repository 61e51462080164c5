// Integrates the race's throttle bands along the line against the bends' cornering speeds.
#include "lap_estimate.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace trackbuild {

namespace {

constexpr double kStep = 0.25;  // units of road per integration step
constexpr double kDegreesPerRadian = 57.29577951308232;

double ThrottleRate(double speed, double cavalli) {
  if (speed < 22) return 20 * cavalli;
  if (speed < 35) return 15 * cavalli;
  if (speed < 55) return 12 * cavalli;
  if (speed < 80) return 9 * cavalli;
  if (speed < 120) return 6 * cavalli;
  return 3 * cavalli;
}

// Accelerates from `speed` over one step, capped by what the road ahead allows.
double Accelerate(double speed, double cavalli, double cap) {
  return std::min(cap, std::sqrt(speed * speed + 2 * ThrottleRate(speed, cavalli) * kStep));
}

double StepSeconds(double v0, double v1) {
  return v0 + v1 > 0 ? 2 * kStep / (v0 + v1) : 0.0;
}

}  // namespace

CarSetup SetupLevel(int level) {
  static const CarSetup rows[] = {{0.3, 20, 0.5, 85},  {0.6, 27, 0.6, 85},  {1.0, 30, 0.65, 85},
                                  {1.5, 32, 0.65, 85}, {2.1, 35, 0.65, 85}, {2.1, 41, 0.85, 85}};
  return rows[std::clamp(level, 0, 5)];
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
    speed = Accelerate(speed, car.cavalli, capAt(d - runUp));

  LapEstimate estimate;
  for (int lap = 0; lap < 3; ++lap) {
    double seconds = 0.0;
    for (int i = 0; i < steps; ++i) {
      const double next = Accelerate(speed, car.cavalli, cap[i]);
      seconds += StepSeconds(speed, next);
      speed = next;
    }
    if (lap == 0) estimate.firstLap = seconds;
    estimate.flyingLap = seconds;  // the third lap has settled
  }
  return estimate;
}

}  // namespace trackbuild
