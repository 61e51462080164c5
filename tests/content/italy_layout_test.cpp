// "Italy" as the career needs it: about 700 units of road with bends of about 40, lapped at the
// grip limit in about 13-14 s at setup level 3 and about 19 s at level 0, inside every limit the
// career sets there with a human's margin.
#include <gtest/gtest.h>

#include "lap_estimate.h"
#include "track_build.h"
#include "track_files.h"

namespace {

trackbuild::BuiltTrack BuildItaly() {
  return trackbuild::BuildTrack(contenttest::ReadText(contenttest::TrackFile("Italy")),
                                contenttest::CarPartsText(), "Italy");
}

TEST(ItalyLayout, ShortCircuitWithBendsOfAboutForty) {
  const trackbuild::BuiltTrack italy = BuildItaly();
  EXPECT_NEAR(italy.line.Length(), 700.0, 15.0);
  int corners = 0;
  for (const trackbuild::Section& s : italy.line.Sections()) {
    if (!s.IsArc()) continue;
    EXPECT_GE(s.radius, 40.0);
    if (s.radius == 40.0) ++corners;
  }
  EXPECT_GE(corners, 4);
  EXPECT_EQ(italy.description.tag, "ITA");
}

TEST(ItalyLayout, GripLimitLapTimesFitTheCareer) {
  const trackbuild::BuiltTrack italy = BuildItaly();
  auto estimate = [&](int level) {
    return trackbuild::EstimateLap(italy.line, italy.description.start, italy.description.finish,
                                   trackbuild::SetupLevel(level));
  };
  const double level3 = estimate(3).flyingLap;
  const double level0 = estimate(0).flyingLap;
  EXPECT_GE(level3, 13.0);
  EXPECT_LE(level3, 14.0);
  EXPECT_GE(level0, 18.0);
  EXPECT_LE(level0, 20.0);

  // The career's races on this track: a driver at the limit beats each with room to spare, and
  // none is a formality.
  struct Race {
    int stage;
    int setupLevel;
    int laps;
    double limitSeconds;
  };
  const Race races[] = {{0, 3, 1, 22}, {1, 0, 2, 56}, {4, 3, 3, 52}, {7, 4, 4, 61}, {10, 3, 1, 20}};
  for (const Race& r : races) {
    const double seconds = estimate(r.setupLevel).RaceSeconds(r.laps);
    EXPECT_LE(seconds, 0.9 * r.limitSeconds) << "stage " << r.stage;
    EXPECT_GE(seconds, 0.5 * r.limitSeconds) << "stage " << r.stage;
  }
}

// Cornering speed: above the grip speed the turn is capped at grip / v, so v^2 = 85 grip r / 57.3.
TEST(LapEstimate, CorneringSpeedIsTheGripLimit) {
  struct Case {
    int level;
    double radius;
    double speed;
  };
  const Case cases[] = {{3, 40, 43.57}, {0, 40, 34.45}, {3, 70, 57.64}, {5, 40, 49.33}};
  for (const Case& c : cases) {
    EXPECT_NEAR(trackbuild::CorneringSpeed(trackbuild::SetupLevel(c.level), c.radius), c.speed,
                0.01)
        << "level " << c.level << ", radius " << c.radius;
  }
  // Tight enough bends are limited by the steering cap of 1 instead: 85 deg/s.
  EXPECT_NEAR(trackbuild::CorneringSpeed(trackbuild::SetupLevel(5), 10), 85.0 * 10 / 57.29578,
              1e-3);
}

}  // namespace
