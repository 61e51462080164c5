// The tracks as the career needs them: every career race, lapped at the grip limit, fits inside
// its time limit with a human's margin. "Italy", the first, is about 645 units of road with bends
// of about 40, lapped in about 12.5-13.5 s at setup level 3 and about 17-19 s at level 0.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "career/stage_table.h"
#include "common/ticks.h"
#include "lap_estimate.h"
#include "track_build.h"
#include "track_files.h"

namespace {

trackbuild::BuiltTrack Build(const std::string& scene) {
  return trackbuild::BuildTrack(contenttest::ReadText(contenttest::TrackFile(scene)),
                                contenttest::CarPartsText(), scene);
}

trackbuild::BuiltTrack BuildItaly() {
  return Build("Italy");
}

TEST(ItalyLayout, ShortCircuitWithBendsOfAboutForty) {
  const trackbuild::BuiltTrack italy = BuildItaly();
  EXPECT_NEAR(italy.line.Length(), 645.0, 15.0);
  int corners = 0;
  for (const trackbuild::Section& s : italy.line.Sections()) {
    if (!s.IsArc()) continue;
    EXPECT_GE(s.radius, 40.0);
    if (s.radius == 40.0) ++corners;
  }
  EXPECT_GE(corners, 4);
  EXPECT_EQ(italy.description.tag, "ITA");
}

TEST(ItalyLayout, GripLimitLapTimesAtLevelsThreeAndZero) {
  const trackbuild::BuiltTrack italy = BuildItaly();
  auto estimate = [&](int level) {
    return trackbuild::EstimateLap(italy.line, italy.description.start, italy.description.finish,
                                   trackbuild::SetupLevel(level));
  };
  const double level3 = estimate(3).flyingLap;
  const double level0 = estimate(0).flyingLap;
  EXPECT_GE(level3, 12.5);
  EXPECT_LE(level3, 13.5);
  EXPECT_GE(level0, 17.0);
  EXPECT_LE(level0, 19.0);
}

struct CareerTrack {
  const char* scene;
  const char* location;  // as the career's stages name it
  const char* tag;
};

class TrackLayout : public testing::TestWithParam<CareerTrack> {};

// The career's races on each track: a driver at the limit beats each with room to spare, and
// none is a formality.
TEST_P(TrackLayout, GripLimitLapTimesFitEveryCareerRaceOnIt) {
  const CareerTrack& t = GetParam();
  const trackbuild::BuiltTrack track = Build(t.scene);
  EXPECT_EQ(track.description.tag, t.tag);
  int races = 0;
  for (int stage = 0; stage <= career::kClosingStage; ++stage) {
    const std::optional<career::StageRow> row = career::FindStage(stage);
    ASSERT_TRUE(row.has_value()) << "stage " << stage;
    if (std::string(row->location) != t.location) continue;
    ++races;
    const std::optional<common::Ticks> limit = common::ParseTicks(row->timeLimit);
    ASSERT_TRUE(limit.has_value()) << "stage " << stage;
    const double limitSeconds = static_cast<double>(*limit) / 1e7;
    const double seconds =
        trackbuild::EstimateLap(track.line, track.description.start, track.description.finish,
                                trackbuild::SetupLevel(row->setupLevel))
            .RaceSeconds(row->totLap);
    EXPECT_LE(seconds, 0.9 * limitSeconds) << t.scene << ", stage " << stage;
    EXPECT_GE(seconds, 0.5 * limitSeconds) << t.scene << ", stage " << stage;
  }
  EXPECT_GT(races, 0) << "the career never races on " << t.scene;
}

INSTANTIATE_TEST_SUITE_P(EveryCareerTrack, TrackLayout,
                         testing::Values(CareerTrack{"Italy", "ita", "ITA"},
                                         CareerTrack{"Spain", "spa", "SPA"},
                                         CareerTrack{"France", "fra", "FRA"},
                                         CareerTrack{"Finland", "fin", "FIN"}),
                         [](const auto& info) { return std::string(info.param.scene); });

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
