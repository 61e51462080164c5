// refdriver: races a track scene headless with the reference driver and prints its lap times.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

#include "race_run.h"

namespace {

int Usage() {
  std::cerr << "usage: refdriver --scene NAME [--level 0..5] [--laps N] [--driver ideal|human]\n"
               "                 [--limit SECONDS] [--game STAGE] [--online] [--dt SECONDS]\n"
               "                 [--yaw DEGREES]   (the car set off askew)\n";
  return 2;
}

bool ReadInt(const char* text, int& value) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0') return false;
  value = static_cast<int>(v);
  return true;
}

bool ReadDouble(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  refdriver::RaceSetup setup;
  refdriver::DriverStyle style = refdriver::DriverStyle::Ideal();
  double limitSeconds = 0.0, dt = setup.dt;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--online") {
      setup.netWar = 1;
    } else if (hasValue && arg == "--scene") {
      setup.scene = argv[++i];
    } else if (hasValue && arg == "--level") {
      if (!ReadInt(argv[++i], setup.setupLevel)) return Usage();
    } else if (hasValue && arg == "--laps") {
      if (!ReadInt(argv[++i], setup.laps) || setup.laps < 1) return Usage();
    } else if (hasValue && arg == "--game") {
      if (!ReadInt(argv[++i], setup.game)) return Usage();
    } else if (hasValue && arg == "--driver") {
      if (!refdriver::DriverStyle::FromName(argv[++i], style)) return Usage();
    } else if (hasValue && arg == "--limit") {
      if (!ReadDouble(argv[++i], limitSeconds) || !(limitSeconds > 0)) return Usage();
    } else if (hasValue && arg == "--yaw") {
      double yaw = 0.0;
      if (!ReadDouble(argv[++i], yaw)) return Usage();
      setup.startYawDegrees = static_cast<float>(yaw);
    } else if (hasValue && arg == "--dt") {
      if (!ReadDouble(argv[++i], dt) || !(dt > 0 && dt <= 0.1)) return Usage();
    } else {
      return Usage();
    }
  }
  if (setup.scene.empty()) return Usage();
  setup.dt = static_cast<float>(dt);
  setup.timeLimitTicks = static_cast<std::int64_t>(limitSeconds * 1e7 + 0.5);

  const refdriver::RaceResult r = refdriver::RunRace(setup, style);
  if (!r.booted) {
    std::cerr << "refdriver: " << setup.scene << ": " << r.failure << '\n';
    return 1;
  }
  std::printf("%s, setup level %d, %d lap%s, %s driver\n", setup.scene.c_str(), setup.setupLevel,
              setup.laps, setup.laps == 1 ? "" : "s", style.name.c_str());
  for (std::size_t i = 0; i < r.lapSeconds.size(); ++i) {
    if (i == 0)
      std::printf("  run-up to the first crossing: %.3f s\n", r.lapSeconds[i]);
    else
      std::printf("  lap %zu: %.3f s\n", i, r.lapSeconds[i]);
  }
  std::printf("  result: %s\n", r.result.empty() ? "(no result)" : r.result.c_str());
  std::printf("  guide line seen on %.1f %% of %d frames; %d wall recoveries\n",
              r.framesDriven ? 100.0 * r.framesSeeingLine / r.framesDriven : 0.0, r.framesDriven,
              r.recoveries);
  return r.result.empty() ? 1 : 0;
}
