// Sparks at a wall and tyre marks in a slide on the fixture tracks: where they appear, that they
// die out or stay within their ring, and that a reloaded scene starts without them.
#include <gtest/gtest.h>

#include "fixture_copy.h"
#include "race/impact_sparks.h"
#include "race/skid_marks.h"
#include "race_session.h"

namespace racetest {
namespace {

// Four wheels under each wheel set, as the real car has them: cylinders on their side, the rear
// pair 1.12 behind the car's origin.
void AddWheels(nlohmann::json& scene) {
  struct WheelSet {
    const char* name;
    double x, y, across, width;  // y: the wheel's centre above its set's origin
  };
  const WheelSet sets[] = {{"RuoteStd", 0.75, 0.01, 0.62, 0.22},
                           {"ruoteGrosse", 0.88, 0.0, 0.7, 0.36}};
  for (nlohmann::json& part : TopObject(scene, "supercar")->at("children")) {
    for (const WheelSet& set : sets) {
      if (part.value("name", std::string()) != set.name) continue;
      part["children"] = nlohmann::json::array();
      for (const auto& [side, z] : {std::pair{-1, 1.15}, {1, 1.15}, {-1, -1.12}, {1, -1.12}}) {
        part["children"].push_back(
            {{"name", std::string(set.name) + std::to_string(side) + std::to_string(z)},
             {"position", {side * set.x, set.y, z}},
             {"rotation", {0, 0, 90}},
             {"mesh",
              {{"shape", "cylinder"},
               {"size", {set.across, set.width, set.across}},
               {"material", "Kit"}}}});
      }
    }
  }
}

struct TrackWithWheels : StraightTrackCopy {
  TrackWithWheels() : StraightTrackCopy(AddWheels) {}
};

const engine::QuadList& QuadsOf(RaceSession& race, const char* carrier) {
  const engine::QuadList* quads = race.Object(carrier).Quads();
  EXPECT_NE(quads, nullptr) << carrier;
  static const engine::QuadList kNone(0);
  return quads != nullptr ? *quads : kNone;
}

// race_wall: the wall "MuroFondo" across the road, its near face at z 59.5.
constexpr float kEndWallNear = 59.5f;

TEST(Sparks, AWallHitThrowsABurstAtTheContactThatDiesOutWithinASecond) {
  RaceSession race(RaceSeed().Level(3), "101 key up down\n", "race_wall");
  ASSERT_TRUE(race.Booted()) << race.Session().Failure();
  race.SkipFlyIn();
  race.PlaceCar({0, 0, 40}, 0);
  const race::ImpactSparks& sparks = race.State().sparks;
  for (int frame = 0; !race.State().sounds.impactPlayed && frame < 10 * 60; ++frame) {
    EXPECT_EQ(race::LiveSparks(sparks), 0) << "no sparks before the impact";
    race.Frames(1);
  }
  ASSERT_TRUE(race.State().sounds.impactPlayed) << "the car never hit the wall";
  EXPECT_EQ(race::LiveSparks(sparks), static_cast<int>(race::kSparkCount));
  EXPECT_EQ(QuadsOf(race, "Sparks").VisibleCount(), race::kSparkCount);
  // Flown one frame from where the centre ray met the wall's face, and away from the wall.
  for (const race::Spark& s : sparks.sparks) {
    const engine::Vec3 from = s.position - s.velocity * (1.0f / 60.0f);
    EXPECT_NEAR(from.z, kEndWallNear, 0.2f);
    EXPECT_NEAR(from.x, race.Object("supercar").WorldPosition().x, 0.2f);
    EXPECT_LT(s.velocity.z, 0.0f) << "thrown back from the wall";
  }
  race.Frames(20);
  EXPECT_GT(race::LiveSparks(sparks), 0) << "a third of a second later some still burn";
  race.Frames(40);
  EXPECT_EQ(race::LiveSparks(sparks), 0) << "all out a second after the impact";
  EXPECT_EQ(QuadsOf(race, "Sparks").VisibleCount(), 0u);
  EXPECT_EQ(race.Object("Sparks").GetCollider(), nullptr);
}

// Once every spark is out and drawn so, the pool rests (the race skips it); the next burst must
// wake it and draw in full again.
TEST(Sparks, ABurstAfterTheLastOneBurntOutIsDrawnAgain) {
  engine::QuadList quads(race::kSparkCount);
  race::ImpactSparks sparks;
  sparks.quads = &quads;
  const engine::Vec3 eye{0, 2, -6};
  for (int burst = 0; burst < 2; ++burst) {
    race::BurstSparks(sparks, {0, 0.5f, 10}, {0, 0, -1});
    EXPECT_FALSE(sparks.drawnOut) << "burst " << burst;
    race::FlySparks(sparks, 1.0f / 60.0f, eye);
    EXPECT_EQ(quads.VisibleCount(), race::kSparkCount) << "burst " << burst;
    for (int frame = 0; frame < 60 && !sparks.drawnOut; ++frame) {
      race::FlySparks(sparks, 1.0f / 60.0f, eye);
    }
    EXPECT_TRUE(sparks.drawnOut) << "burst " << burst;
    EXPECT_EQ(race::LiveSparks(sparks), 0) << "burst " << burst;
    EXPECT_EQ(quads.VisibleCount(), 0u) << "burst " << burst;
  }
}

// Flat out down the straight, then the left arrow held: past the grip the tyres slide.
constexpr const char* kSlide = "101 key up down\n190 key left down\n190 tilt -0.5 -1 0\n";

TEST(SkidMarks, ASlideLaysMarksBehindTheRearWheelsOnTheRoad) {
  TrackWithWheels track;
  // The slide, then from frame 250 the wheel and the phone straight again.
  const std::string input = std::string(kSlide) + "250 key left up\n250 tilt 0 -1 0\n";
  RaceSession race(RaceSeed().Level(3), input, "race_straight", 1.0f / 60.0f, track.Dir());
  ASSERT_TRUE(race.Booted()) << race.Session().Failure();
  race.SkipFlyIn();
  race.PlaceCar(-30.0f);
  race.Frames(89);
  EXPECT_EQ(race.State().skids.laid, 0u) << "no marks while the tyres grip";
  int slidingFrames = 0;
  for (int frame = 0; frame < 60; ++frame) {
    race.Frames(1);
    if (race::SlideAmount(race.State()) > 0.05f) ++slidingFrames;
  }
  ASSERT_GT(slidingFrames, 20) << "the car did not slide";
  const race::SkidMarks& marks = race.State().skids;
  const engine::QuadList& quads = QuadsOf(race, "SkidMarks");
  EXPECT_GT(quads.VisibleCount(), 20u);
  EXPECT_EQ(quads.VisibleCount(), marks.laid);
  // The newest segment: on the road (0.03 above it), and as wide as a tyre.
  const engine::ColouredQuad& newest =
      quads[(marks.next + quads.Capacity() - 1) % quads.Capacity()];
  for (const engine::Vec3& corner : newest.corners) EXPECT_NEAR(corner.y, 0.03f, 0.02f);
  const bool bigWheels = race.Object("ruoteGrosse").ShownSelf();
  EXPECT_NEAR(glm::distance(newest.corners[1], newest.corners[2]), bigWheels ? 0.36f : 0.22f,
              1e-3f);
  EXPECT_LT(newest.colour.x, 0.1f) << "dark";
  EXPECT_GT(newest.colour.w, 0.0f);
  EXPECT_LT(newest.colour.w, 1.0f) << "translucent";
  EXPECT_EQ(race.Object("SkidMarks").GetCollider(), nullptr);
  // Straight again, the tyres grip: the strips end and nothing more is laid.
  race.Frames(30);
  ASSERT_LT(race::SlideAmount(race.State()), 0.05f);
  const std::size_t laid = marks.laid;
  race.Frames(30);
  EXPECT_EQ(marks.laid, laid);
  EXPECT_FALSE(marks.ends[0].has_value() || marks.ends[1].has_value());
}

TEST(SkidMarks, ALongSlideReusesTheRingWithoutGrowingIt) {
  TrackWithWheels track;
  RaceSession race(RaceSeed().Level(3), kSlide, "race_straight", 1.0f / 60.0f, track.Dir());
  ASSERT_TRUE(race.Booted());
  race.SkipFlyIn();
  const race::SkidMarks& marks = race.State().skids;
  // Slide after slide down the straight, until the ring has been filled twice over.
  for (int run = 0; run < 40 && marks.laid < 2 * race::kSkidSegments; ++run) {
    race.PlaceCar(-30.0f);
    race.Frames(150);
  }
  ASSERT_GE(marks.laid, 2 * race::kSkidSegments);
  const engine::QuadList& quads = QuadsOf(race, "SkidMarks");
  EXPECT_EQ(quads.Capacity(), race::kSkidSegments);
  EXPECT_EQ(quads.VisibleCount(), race::kSkidSegments) << "every slot in use, none added";
  EXPECT_EQ(marks.next, marks.laid % race::kSkidSegments) << "the oldest is laid over next";
}

TEST(CarEffects, AReloadedSceneStartsWithoutMarksOrSparks) {
  TrackWithWheels track;
  // A slide that ends against the wall "Muro" at z 220.
  RaceSession race(RaceSeed().Level(3), kSlide, "race_straight", 1.0f / 60.0f, track.Dir());
  ASSERT_TRUE(race.Booted());
  race.SkipFlyIn();
  race.PlaceCar(-30.0f);
  race.Frames(150);
  race.PlaceCar({0.0f, 0.0f, 215.0f}, 0.0f);
  race.Frames(5);
  ASSERT_GT(race.State().skids.laid, 0u);
  ASSERT_GT(race::LiveSparks(race.State().sparks), 0);
  race.Session().GetPlatform().RequestSceneLoad("race_straight");
  race.Frames(1);
  race.SkipFlyIn();
  race.Frames(1);  // the first frame of the new race makes its pool and ring
  EXPECT_EQ(race.State().skids.laid, 0u);
  EXPECT_EQ(race::LiveSparks(race.State().sparks), 0);
  for (const engine::Object* carrier : race.Scene().QuadCarriers()) {
    EXPECT_EQ(carrier->Quads()->VisibleCount(), 0u) << carrier->Name();
  }
  EXPECT_EQ(race.Scene().QuadCarriers().size(), 2u) << "one spark pool and one ring, made anew";
}

}  // namespace
}  // namespace racetest
