// The generated "Italy" scene on the real loader and Bullet: the rays the race casts from a car
// anywhere on the guide line meet the guide line, the ground, the walls and the markers as built.
#include <gtest/gtest.h>

#include <cmath>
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

class ItalyGeometry : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { track_ = new BootedTrack("Italy"); }
  static void TearDownTestSuite() {
    delete track_;
    track_ = nullptr;
  }
  void SetUp() override { ASSERT_TRUE(track_->Booted()) << track_->Failure(); }

  // Car poses along the line, `step` apart, starting where the car stands.
  static std::vector<trackbuild::Pose> LapPoses(double step) {
    const auto& b = track_->Built();
    std::vector<trackbuild::Pose> poses;
    for (double d = 0.0; d < b.line.Length(); d += step)
      poses.push_back(b.line.PoseAt(b.description.start + d));
    return poses;
  }

  static BootedTrack* track_;
};

BootedTrack* ItalyGeometry::track_ = nullptr;

TEST_F(ItalyGeometry, CarStartsAtTheOriginFacingForwardOnTheGuideLine) {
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
TEST_F(ItalyGeometry, SideRaysMeetTheGuideLineAllRound) {
  struct SideRay {
    const char* name;
    Vec3 origin;
    Vec3 direction;
  };
  const SideRay rays[] = {{"front-left", {-15, 3, 15}, {1, 0, 0}},
                          {"front-right", {15, 3, 15}, {-1, 0, 0}},
                          {"rear-left", {-15, 3, 0}, {1, 0, 0}},
                          {"rear-right", {15, 3, 0}, {-1, 0, 0}}};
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
    // On the line the guide lies at the car's centre (its chords sag a little in the bends).
    EXPECT_NEAR(rear[0], rear[1], 0.3f)
        << "at (" << pose.position.x << ", " << pose.position.z << ")";
    EXPECT_NEAR(rear[0], 15.0f - 0.15f, 0.3f);
  }
}

// The top ray, from 1 up and 6 ahead straight down, finds the road's ground everywhere.
TEST_F(ItalyGeometry, TopRayFindsGroundAllRound) {
  for (const trackbuild::Pose& pose : LapPoses(1.0)) {
    const auto hit = track_->Cast(RayFromCar(pose, {0, 1, 6}, {0, -1, 0}, 11.0f));
    ASSERT_TRUE(hit.has_value()) << "no ground ahead of (" << pose.position.x << ", "
                                 << pose.position.z << ")";
    EXPECT_NEAR(hit->distance, 1.0f, 0.01f) << hit->Name();
  }
}

// Driving the line from the start, the forward ray (0.8 up, from 2 behind, 5 long) reacts only to
// the markers, in lap order, and never meets the guide line. The finish comes a short run-up on.
TEST_F(ItalyGeometry, ForwardRayMeetsTheMarkersInLapOrder) {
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
  const std::vector<std::string> expected = {"TraguardoITA", "Check1ITA", "Check2ITA",
                                             "FaultBox1ITA"};
  EXPECT_EQ(reactions, expected);
  EXPECT_GT(firstFinishRun, 8.0);
  EXPECT_LT(firstFinishRun, 13.0);
}

// Backing up from the start before the first lap, the forward ray meets a fault box within a few
// car lengths: the short cut behind the start line is closed.
TEST_F(ItalyGeometry, ReversingFromTheStartMeetsAFaultBox) {
  const auto& b = track_->Built();
  std::string first;
  double back = 0.0;
  for (; back < 15.0 && first.empty(); back += 0.1) {
    const trackbuild::Pose pose = b.line.PoseAt(b.description.start - back);
    const auto hit = track_->Cast(RayFromCar(pose, {0, 0.8f, -2}, {0, 0, 1}, 5.0f));
    if (hit.has_value() && hit->distance < 3.8f) first = hit->Name();
  }
  EXPECT_EQ(first, "FaultBox1ITA");
  EXPECT_LT(back, 10.0);
}

// Walls run without gaps on both sides at the forward ray's height, where the description puts
// them, so a car heading off the road meets an obstacle.
TEST_F(ItalyGeometry, WallsLineBothSidesWithoutGaps) {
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

}  // namespace
