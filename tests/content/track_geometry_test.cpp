// Every generated race track on the real loader and Bullet: the rays the race casts from a car
// anywhere on the guide line meet the guide line, the ground, the walls and the markers as built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "booted_track.h"

namespace {

using contenttest::BootedTrack;
using contenttest::RayFromCar;
using engine::Vec3;

bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.rfind(prefix, 0) == 0;
}

struct TrackCase {
  const char* scene;
  // What the forward ray reacts to on a lap from the start, in order.
  std::vector<std::string> markers;
  // The fault box met backing up from the start; none on a track without one.
  const char* behindTheStart;
};

const TrackCase kTracks[] = {
    {"Italy", {"TraguardoITA", "Check1ITA", "Check2ITA", "FaultBox1ITA"}, "FaultBox1ITA"},
    {"Spain", {"TraguardoSPA", "Check1SPA", "Check2SPA", "FaultBox1SPA"}, "FaultBox1SPA"},
    {"France", {"TraguardoFRA", "Check1FRA", "Check2FRA", "FaultBox1FRA"}, "FaultBox1FRA"},
    {"Finland", {"TraguardoFIN", "Check1FIN", "Check2FIN", "FaultBox1FIN"}, "FaultBox1FIN"},
    {"SpecialTrack", {"TraguardoSPE", "Check1SPE", "Check2SPE"}, nullptr},
};

class TrackGeometry : public testing::TestWithParam<TrackCase> {
 protected:
  void SetUp() override {
    track_ = &Booted(GetParam().scene);
    ASSERT_TRUE(track_->Booted()) << track_->Failure();
  }

  // Each track is booted once for all of its cases.
  static BootedTrack& Booted(const std::string& scene) {
    std::unique_ptr<BootedTrack>& track = booted_[scene];
    if (track == nullptr) track = std::make_unique<BootedTrack>(scene);
    return *track;
  }
  static void TearDownTestSuite() { booted_.clear(); }

  // Car poses along the line, `step` apart, starting where the car stands.
  std::vector<trackbuild::Pose> LapPoses(double step) const {
    const auto& b = track_->Built();
    std::vector<trackbuild::Pose> poses;
    for (double d = 0.0; d < b.line.Length(); d += step)
      poses.push_back(b.line.PoseAt(b.description.start + d));
    return poses;
  }

  BootedTrack* track_ = nullptr;
  static std::map<std::string, std::unique_ptr<BootedTrack>> booted_;
};

std::map<std::string, std::unique_ptr<BootedTrack>> TrackGeometry::booted_;

TEST_P(TrackGeometry, CarStartsAtTheOriginFacingForwardOnTheGuideLine) {
  const trackbuild::Pose start = track_->Built().line.PoseAt(track_->Built().description.start);
  EXPECT_NEAR(start.position.x, 0.0, 1e-6);
  EXPECT_NEAR(start.position.z, 0.0, 1e-6);
  EXPECT_NEAR(start.headingDegrees, 0.0, 1e-6);
  engine::Object* car = track_->Scene().Find("supercar");
  ASSERT_NE(car, nullptr);
  EXPECT_NEAR(glm::length(car->WorldPosition()), 0.0f, 1e-6f);
  // A guide-line collider runs under the car's origin, at the side rays' height.
  const auto down = track_->Cast({Vec3(0.0f, 5.0f, 0.0f), Vec3(0, -1, 0), 1.0f});
  ASSERT_TRUE(down.has_value());
  EXPECT_TRUE(StartsWith(down->Name(), "Traiettoria")) << down->Name();
}

// The four side rays, 3 up, from 15 units beside the car at the car and 15 ahead, all round.
TEST_P(TrackGeometry, SideRaysMeetTheGuideLineAllRound) {
  struct SideRay {
    const char* name;
    Vec3 origin;
    Vec3 direction;
  };
  const SideRay rays[] = {{"front-left", {-15, 3, 15}, {1, 0, 0}},
                          {"front-right", {15, 3, 15}, {-1, 0, 0}},
                          {"rear-left", {-15, 3, 0}, {1, 0, 0}},
                          {"rear-right", {15, 3, 0}, {-1, 0, 0}}};
  // In a bend the guide's straight pieces lie inside the arc by up to their sag, r (1 - cos(a/2)),
  // which grows with the bend's radius: the wide bends of "Spain" and "Finland" sag most.
  double sag = 0.0;
  for (const trackbuild::Piece& piece :
       track_->Built().line.Pieces(track_->Built().description.maxArcStepDegrees)) {
    const double halfTurn = std::abs(piece.turnDegrees) / 2.0 * std::acos(-1.0) / 180.0;
    sag = std::max(sag, piece.radius * (1.0 - std::cos(halfTurn)));
  }
  const float tolerance = 0.3f + 2.0f * static_cast<float>(sag);
  for (const trackbuild::Pose& pose : LapPoses(1.0)) {
    float rear[2] = {0, 0};
    for (const SideRay& r : rays) {
      const auto hit = track_->Cast(RayFromCar(pose, r.origin, r.direction, 40.0f));
      ASSERT_TRUE(hit.has_value())
          << r.name << " ray missed at (" << pose.position.x << ", " << pose.position.z << ")";
      ASSERT_TRUE(StartsWith(hit->Name(), "Traiettoria"))
          << r.name << " ray met " << hit->Name() << " at (" << pose.position.x << ", "
          << pose.position.z << ")";
      if (r.origin.z == 0) rear[r.origin.x < 0 ? 0 : 1] = hit->distance;
    }
    // On the line the guide lies at the car's centre, but for the sag of its pieces in the bends.
    EXPECT_NEAR(rear[0], rear[1], tolerance)
        << "at (" << pose.position.x << ", " << pose.position.z << ")";
    EXPECT_NEAR(rear[0], 15.0f - 0.15f, tolerance);
  }
}

// The top ray, from 1 up and 6 ahead straight down, finds the road's ground everywhere.
TEST_P(TrackGeometry, TopRayFindsGroundAllRound) {
  for (const trackbuild::Pose& pose : LapPoses(1.0)) {
    const auto hit = track_->Cast(RayFromCar(pose, {0, 1, 6}, {0, -1, 0}, 11.0f));
    ASSERT_TRUE(hit.has_value()) << "no ground ahead of (" << pose.position.x << ", "
                                 << pose.position.z << ")";
    EXPECT_NEAR(hit->distance, 1.0f, 0.01f) << hit->Name();
  }
}

// Driving the line from the start, the forward ray (0.8 up, from 2 behind, 5 long) reacts only to
// the markers, in lap order, and never meets the guide line. The finish comes the run-up on.
TEST_P(TrackGeometry, ForwardRayMeetsTheMarkersInLapOrder) {
  const double step = 0.25;
  const auto& d = track_->Built().description;
  std::vector<std::string> reactions;
  double firstFinishRun = -1.0;
  double run = 0.0;
  for (const trackbuild::Pose& pose : LapPoses(step)) {
    const auto hit = track_->Cast(RayFromCar(pose, {0, 0.8f, -2}, {0, 0, 1}, 5.0f));
    if (hit.has_value()) {
      ASSERT_FALSE(StartsWith(hit->Name(), "Traiettoria")) << "at run " << run;
      if (hit->distance < 3.8f && (reactions.empty() || reactions.back() != hit->Name())) {
        reactions.push_back(hit->Name());
        if (firstFinishRun < 0 && hit->Name() == "Traguardo" + d.tag) firstFinishRun = run;
      }
    }
    run += step;
  }
  EXPECT_EQ(reactions, GetParam().markers);
  // The ray reacts under 3.8 units ahead of its origin, 2 behind the car: 1.8 before the line.
  const double runUp = track_->Built().line.Wrap(d.finish - d.start);
  EXPECT_GT(firstFinishRun, runUp - 4.0);
  EXPECT_LT(firstFinishRun, runUp + 1.0);
}

// Backing up from the start before the first lap, the forward ray meets a fault box within a few
// car lengths: the short cut behind the start line is closed.
// (SpecialTrack has none: its cases are the tracks that do.)
class TrackWithFaultBox : public TrackGeometry {};

TEST_P(TrackWithFaultBox, ReversingFromTheStartMeetsAFaultBox) {
  const auto& b = track_->Built();
  std::string first;
  double back = 0.0;
  for (; back < 15.0 && first.empty(); back += 0.1) {
    const trackbuild::Pose pose = b.line.PoseAt(b.description.start - back);
    const auto hit = track_->Cast(RayFromCar(pose, {0, 0.8f, -2}, {0, 0, 1}, 5.0f));
    if (hit.has_value() && hit->distance < 3.8f) first = hit->Name();
  }
  EXPECT_EQ(first, GetParam().behindTheStart);
  EXPECT_LT(back, 10.0);
}

// Walls run without gaps on both sides at the forward ray's height, where the description puts
// them, so a car heading off the road meets an obstacle.
TEST_P(TrackGeometry, WallsLineBothSidesWithoutGaps) {
  const double offset = track_->Built().description.wallOffset;
  for (const trackbuild::Pose& pose : LapPoses(0.5)) {
    for (float side : {-1.0f, 1.0f}) {
      const auto hit = track_->Cast(RayFromCar(pose, {0, 0.8f, 0}, {side, 0, 0}, 20.0f));
      ASSERT_TRUE(hit.has_value())
          << "no wall beside (" << pose.position.x << ", " << pose.position.z << ")";
      const std::string& name = hit->Name();
      const bool wallOrMarker = StartsWith(name, "Wall") || StartsWith(name, "Traguardo") ||
                                StartsWith(name, "Check") || StartsWith(name, "FaultBox");
      ASSERT_TRUE(wallOrMarker) << name;
      if (StartsWith(name, "Wall")) {
        EXPECT_NEAR(hit->distance, offset, 0.2) << name;  // chords sag in the bends
      }
    }
  }
}

std::string SceneOf(const testing::TestParamInfo<TrackCase>& info) {
  return info.param.scene;
}

std::vector<TrackCase> TracksWithFaultBox() {
  std::vector<TrackCase> tracks;
  for (const TrackCase& track : kTracks) {
    if (track.behindTheStart != nullptr) tracks.push_back(track);
  }
  return tracks;
}

INSTANTIATE_TEST_SUITE_P(EveryRaceTrack, TrackGeometry, testing::ValuesIn(kTracks), SceneOf);
INSTANTIATE_TEST_SUITE_P(EveryRaceTrack, TrackWithFaultBox, testing::ValuesIn(TracksWithFaultBox()),
                         SceneOf);

}  // namespace
