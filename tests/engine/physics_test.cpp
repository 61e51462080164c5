// The collision world: ray casts against shown box colliders, pushing a box out of them, and
// trigger stay on fixed steps.
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/object.h"
#include "engine/physics.h"
#include "engine/scene.h"
#include "engine/script.h"

namespace {

using engine::Object;
using engine::Scene;
using engine::Vec3;

Object& AddBox(Scene& scene, const std::string& name, Vec3 position, Vec3 size,
               Object* parent = nullptr) {
  Object& object = scene.CreateObject(name, parent);
  object.SetLocalPosition(position);
  object.AddCollider().size = size;
  return object;
}

// What a ray saw, in a form that prints well in failures.
std::string Seen(const std::optional<engine::RayHit>& hit) {
  return hit ? hit->Name() + " at " + std::to_string(hit->distance) : "nothing";
}

// Two walls straight ahead along +z: "Near" fills z 9..11, "Far" z 19.5..20.5.
class RayTest : public testing::Test {
 protected:
  RayTest() {
    near_ = &AddBox(scene_, "Near", {0, 0, 10}, {2, 2, 2});
    far_ = &AddBox(scene_, "Far", {0, 0, 20}, {4, 4, 1});
    scene_.BuildPhysics();
  }

  std::optional<engine::RayHit> Cast(Vec3 origin, Vec3 direction, float length) {
    return scene_.Physics().Raycast(origin, direction, length);
  }

  void ExpectHit(Vec3 origin, Vec3 direction, float length, const std::string& name,
                 float distance) {
    const auto hit = Cast(origin, direction, length);
    ASSERT_TRUE(hit.has_value()) << "expected " << name;
    EXPECT_EQ(hit->Name(), name);
    EXPECT_NEAR(hit->distance, distance, 1e-4f) << Seen(hit);
  }

  Scene scene_{"rays"};
  Object* near_ = nullptr;
  Object* far_ = nullptr;
};

TEST_F(RayTest, MeetsTheNearestColliderAtItsDistance) {
  struct Case {
    const char* what;
    Vec3 origin, direction;
    float length;
    const char* name;  // "" for a miss
    float distance;
  };
  const Case cases[] = {
      {"straight ahead", {0, 0, 0}, {0, 0, 1}, 40, "Near", 9},
      {"direction not normalized", {0, 0, 0}, {0, 0, 7}, 40, "Near", 9},
      {"past the near wall's side", {1.5f, 0, 0}, {0, 0, 1}, 40, "Far", 19.5f},
      {"from inside the near wall", {0, 0, 10}, {0, 0, 1}, 40, "Far", 9.5f},
      {"from between the walls, backwards", {0, 0, 15}, {0, 0, -1}, 40, "Near", 4},
      {"across the near wall", {-15, 0, 10}, {1, 0, 0}, 40, "Near", 14},
      {"ends just short of the wall", {0, 0, 0}, {0, 0, 1}, 8.99f, "", 0},
      {"reaches exactly the wall", {0, 0, 0}, {0, 0, 1}, 9, "Near", 9},
      {"pointing away", {0, 0, 0}, {0, 0, -1}, 40, "", 0},
      {"zero direction", {0, 0, 0}, {0, 0, 0}, 40, "", 0},
      {"zero length", {0, 0, 0}, {0, 0, 1}, 0, "", 0},
      {"not a number", {0, 0, 0}, {0, 0, NAN}, 40, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto hit = Cast(c.origin, c.direction, c.length);
    if (std::string(c.name).empty()) {
      EXPECT_FALSE(hit.has_value()) << Seen(hit);
      continue;
    }
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Name(), c.name);
    EXPECT_NEAR(hit->distance, c.distance, 1e-4f);
  }
}

TEST_F(RayTest, HiddenObjectsAreMissedUntilShownAgain) {
  near_->SetShown(false);
  ExpectHit({0, 0, 0}, {0, 0, 1}, 40, "Far", 19.5f);
  near_->SetShown(true);
  ExpectHit({0, 0, 0}, {0, 0, 1}, 40, "Near", 9);
}

TEST_F(RayTest, HidingAParentHidesItsChildrensColliders) {
  Object& group = scene_.CreateObject("Group");
  AddBox(scene_, "Child", {0, 0, 5}, {2, 2, 2}, &group);
  ExpectHit({0, 0, 0}, {0, 0, 1}, 40, "Child", 4);
  group.SetShown(false);
  ExpectHit({0, 0, 0}, {0, 0, 1}, 40, "Near", 9);
  group.SetShown(true);
  ExpectHit({0, 0, 0}, {0, 0, 1}, 40, "Child", 4);
}

TEST_F(RayTest, MovedCollidersAreHitWhereTheyAreNow) {
  near_->SetLocalPosition({5, 0, 12});
  ExpectHit({0, 0, 0}, {0, 0, 1}, 40, "Far", 19.5f);
  ExpectHit({5, 0, 0}, {0, 0, 1}, 40, "Near", 11);

  // Moving a parent carries its child's collider along.
  Object& group = scene_.CreateObject("Group");
  AddBox(scene_, "Child", {0, 0, 0}, {2, 2, 2}, &group);
  group.SetLocalPosition({-5, 0, 3});
  ExpectHit({-5, 0, 0}, {0, 0, 1}, 40, "Child", 2);
  group.Translate({0, 0, 10});
  ExpectHit({-5, 0, 0}, {0, 0, 1}, 40, "Child", 12);
}

TEST_F(RayTest, AnObjectMovedToNoPlaceSitsOutUntilMovedBack) {
  for (float nowhere : {NAN, INFINITY}) {
    for (bool hiddenMeanwhile : {false, true}) {
      SCOPED_TRACE(testing::Message() << nowhere << (hiddenMeanwhile ? " shown again" : ""));
      if (hiddenMeanwhile) {
        // Out of the world while it goes, so it joins it afresh at the bad place.
        near_->SetShown(false);
        ExpectHit({0, 0, 0}, {0, 0, 1}, 40, "Far", 19.5f);
      }
      near_->SetLocalPosition({0, nowhere, 10});
      near_->SetShown(true);
      ExpectHit({0, 0, 0}, {0, 0, 1}, 40, "Far", 19.5f);
      near_->SetLocalPosition({0, 0, 10});
      ExpectHit({0, 0, 0}, {0, 0, 1}, 40, "Near", 9);
    }
  }
}

TEST(RayShapeTest, TheBoxFollowsRotationScaleAndCentreOfItsObject) {
  Scene scene("shapes");
  // A cube turned 45 degrees about y: a diamond seen from above.
  Object& diamond = AddBox(scene, "Diamond", {0, 0, 10}, {2, 2, 2});
  diamond.SetLocalRotation(engine::AngleAxis(45, {0, 1, 0}));
  Object& plank = AddBox(scene, "Plank", {20, 0, 10}, {10, 1, 1});
  Object& scaled = scene.CreateObject("Scaled");
  scaled.SetLocalPosition({-20, 0, 10});
  scaled.SetLocalScale({2, 2, 2});
  Object& offset = AddBox(scene, "Offset", {0, 0, 0}, {1, 1, 1}, &scaled);
  offset.GetCollider()->center = {0, 0, -1};
  scene.BuildPhysics();
  auto& physics = scene.Physics();
  const float root2 = std::sqrt(2.0f);

  // The corner of the diamond points at the origin; off-centre rays meet a slanted face.
  auto hit = physics.Raycast({0, 0, 0}, {0, 0, 1}, 40);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 10 - root2, 1e-4f);
  hit = physics.Raycast({0.5f, 0, 0}, {0, 0, 1}, 40);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 10 - root2 + 0.5f, 1e-4f);

  // The plank spans x 15..25 at z 10; turned a quarter (own z to world x) it spans z 5..15.
  hit = physics.Raycast({5, 0, 10}, {1, 0, 0}, 40);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 10, 1e-4f);
  EXPECT_TRUE(physics.Raycast({23, 0, 0}, {0, 0, 1}, 40));
  plank.RotateY(90);
  EXPECT_FALSE(physics.Raycast({23, 0, 0}, {0, 0, 1}, 40));
  hit = physics.Raycast({20, 0, 0}, {0, 0, 1}, 40);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->Name(), "Plank");
  EXPECT_NEAR(hit->distance, 5, 1e-4f);
  hit = physics.Raycast({5, 0, 10}, {1, 0, 0}, 40);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(hit->distance, 14.5f, 1e-4f);

  // Scale 2 doubles both the box (2 units deep) and its centre offset (2 units back).
  hit = physics.Raycast({-20, 0, 0}, {0, 0, 1}, 40);
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->Name(), "Offset");
  EXPECT_NEAR(hit->distance, 7, 1e-4f);
  EXPECT_TRUE(physics.Raycast({-20.9f, 0, 0}, {0, 0, 1}, 40));
}

TEST(RayShapeTest, ThinGuideBoxesGiveExactSideDistances) {
  // A thin guide post beside the car, like the track's guide line: the side rays read 15 + p.
  Scene scene("guide");
  AddBox(scene, "Traiettoria", {2, 3, 0}, {0.1f, 1, 6});
  scene.BuildPhysics();
  for (float z : {-2.5f, -1.0f, 0.0f, 1.7f, 2.9f}) {
    SCOPED_TRACE(z);
    const auto fromLeft = scene.Physics().Raycast({-15, 3, z}, {1, 0, 0}, 40);
    const auto fromRight = scene.Physics().Raycast({15, 3, z}, {-1, 0, 0}, 40);
    ASSERT_TRUE(fromLeft && fromRight);
    EXPECT_NEAR(fromLeft->distance, 16.95f, 1e-4f);
    EXPECT_NEAR(fromRight->distance, 12.95f, 1e-4f);
  }
}

TEST(RayShapeTest, ARayStartingOnTheFaceOfABoxDoesNotReportIt) {
  // The car's collider ends exactly where its centre ray starts, 2 units behind its origin.
  Scene scene("car");
  Object& car = AddBox(scene, "supercar", {0, 0, 0}, {1.8f, 1.2f, 4});
  car.GetCollider()->center = {0, 0.6f, 0};
  Object& wall = AddBox(scene, "Wall", {0, 0, 0}, {30, 4, 1});
  scene.BuildPhysics();
  for (float heading : {0.0f, 17.0f, 90.0f, 133.3f, -71.9f}) {
    SCOPED_TRACE(heading);
    car.SetWorldPosition({3.1f, 0.25f, -7.7f});
    car.SetWorldRotation(engine::AngleAxis(heading, {0, 1, 0}));
    // The wall stands across the car's path, its near face 3 units ahead of the ray's origin.
    wall.SetWorldPosition(car.TransformPoint({0, 0, 1.5f}));
    wall.SetWorldRotation(car.WorldRotation());
    const auto hit = scene.Physics().Raycast(car.TransformPoint({0, 0.8f, -2}),
                                             car.TransformDirection({0, 0, 1}), 5);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Name(), "Wall");
    EXPECT_NEAR(hit->distance, 3, 1e-4f);
  }
}

TEST_F(RayTest, TriggersAreNotHitByRays) {
  Object& gate = AddBox(scene_, "Gate", {0, 0, 5}, {4, 4, 1});
  gate.GetCollider()->trigger = true;
  ExpectHit({0, 0, 0}, {0, 0, 1}, 40, "Near", 9);
}

TEST_F(RayTest, AColliderAddedAfterTheWorldWasBuiltIsHit) {
  AddBox(scene_, "Late", {0, 0, 3}, {2, 2, 2});
  ExpectHit({0, 0, 0}, {0, 0, 1}, 40, "Late", 2);
  EXPECT_EQ(scene_.Physics().ColliderCount(), 3u);
}

// Records every trigger stay call it gets, with the other object's name.
class StayRecorder : public engine::Script {
 public:
  explicit StayRecorder(std::vector<std::string>* calls) : calls_(calls) {}
  void OnTriggerStay(Object& other) override { calls_->push_back(other.Name()); }

 private:
  std::vector<std::string>* calls_;
};

// A wall "Wall" filling x -10..10, y 0..2, z 9.5..10.5, a pillar "Pillar" at x 5, a marker
// "Gate" and a trigger "Zone" across the same place, and the ground "Floor" with its top at 0.
class PushOutTest : public testing::Test {
 protected:
  PushOutTest() {
    AddBox(scene_, "Wall", {0, 1, 10}, {20, 2, 1});
    AddBox(scene_, "Pillar", {5, 1, 8}, {1, 2, 1});
    AddBox(scene_, "Gate", {0, 1, 5}, {20, 2, 0.5f});
    AddBox(scene_, "Zone", {0, 1, 5}, {20, 2, 0.5f}).GetCollider()->trigger = true;
    AddBox(scene_, "Floor", {0, -0.5f, 0}, {100, 1, 100});
    scene_.BuildPhysics();
  }

  // A 2 x 1 x 4 box (half 1, 0.5, 2) standing 0.1 above the floor.
  Vec3 Push(Vec3 centre, float headingDegrees, Vec3 level = Vec3(0, 1, 0)) {
    engine::OrientedBox box;
    box.centre = centre;
    box.rotation = engine::AngleAxis(headingDegrees, {0, 1, 0});
    box.halfExtents = {1, 0.5f, 2};
    return scene_.Physics().PushOut(
        box, [](const Object& o) { return o.Name() != "Gate"; }, level);
  }

  Scene scene_{"push"};
};

TEST_F(PushOutTest, MovesTheBoxOutByTheShortestWayOnlyWhenItOverlaps) {
  struct Case {
    const char* what;
    Vec3 centre;
    float heading;
    Vec3 out;
  };
  const Case cases[] = {
      {"clear of everything", {-5, 0.6f, 0}, 0, {0, 0, 0}},
      {"nose 0.3 into the wall", {-5, 0.6f, 7.8f}, 0, {0, 0, -0.3f}},
      {"touching the wall face", {-5, 0.6f, 7.5f}, 0, {0, 0, 0}},
      {"tail 0.25 into the wall from behind", {-5, 0.6f, 12.25f}, 0, {0, 0, 0.25f}},
      {"side 0.4 into the pillar", {3.9f, 0.6f, 7}, 0, {-0.4f, 0, 0}},
      // Turned 90 degrees the box is 4 long across: 0.5 deep into the wall.
      {"broadside into the wall", {-5, 0.6f, 9.0f}, 90, {0, 0, -0.5f}},
      {"the marker and the trigger do not count", {-5, 0.6f, 5}, 0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    const Vec3 out = Push(c.centre, c.heading);
    EXPECT_NEAR(out.x, c.out.x, 1e-4f) << c.what;
    EXPECT_NEAR(out.y, c.out.y, 1e-4f) << c.what;
    EXPECT_NEAR(out.z, c.out.z, 1e-4f) << c.what;
  }
}

TEST_F(PushOutTest, AtAnAngleItLeavesAlongTheWallsNormalAndACornerLeavesBoth) {
  // Heading 30 degrees into the wall: the front corner is the deepest point.
  const Vec3 angled = Push({-5, 0.6f, 8.0f}, 30);
  EXPECT_NEAR(angled.x, 0.0f, 1e-4f);
  const float corner = 8.0f + 2 * std::cos(glm::radians(30.0f)) + std::sin(glm::radians(30.0f));
  EXPECT_NEAR(angled.z, 9.5f - corner, 1e-4f);
  // Into the wall and the pillar at once: out of both, and out of nothing else.
  const Vec3 out = Push({3.2f, 0.6f, 7.9f}, 0);
  engine::OrientedBox moved;
  moved.centre = Vec3(3.2f, 0.6f, 7.9f) + out;
  moved.halfExtents = {1, 0.5f, 2};
  EXPECT_EQ(scene_.Physics().PushOut(moved, nullptr, Vec3(0, 1, 0)), Vec3(0.0f));
  EXPECT_LT(out.z, 0.0f);
}

TEST_F(PushOutTest, LevelMovesStayPerpendicularToIt) {
  // Sunk 0.3 into the floor: without a level direction it rises; with one there is no sideways
  // way out that short, so the floor's far sides are the way.
  engine::OrientedBox sunk;
  sunk.centre = {-5, 0.2f, 0};
  sunk.halfExtents = {1, 0.5f, 2};
  const auto onlyFloor = [](const Object& o) { return o.Name() == "Floor"; };
  const Vec3 free = scene_.Physics().PushOut(sunk, onlyFloor);
  EXPECT_NEAR(free.y, 0.3f, 1e-4f);
  const Vec3 level = scene_.Physics().PushOut(sunk, onlyFloor, Vec3(0, 1, 0));
  EXPECT_EQ(level.y, 0.0f);
  EXPECT_GT(glm::length(level), 40.0f);
}

TEST_F(PushOutTest, AWallMovedBetweenQueriesAtOnePlaceIsMetWhereItIsNow) {
  // Queries close together reuse what the first one found until a collider changes.
  Object& wall = *scene_.Find("Wall");
  const auto ahead = [this] { return scene_.Physics().Raycast({-5, 0.6f, 8}, {0, 0, 1}, 3); };
  wall.Translate({0, 0, 30});
  EXPECT_EQ(Push({-5, 0.6f, 7.8f}, 0), Vec3(0.0f));
  EXPECT_EQ(Seen(ahead()), "nothing");
  wall.Translate({0, 0, -29.9f});  // back, 0.1 further than it was
  EXPECT_NEAR(Push({-5, 0.6f, 7.8f}, 0).z, -0.2f, 1e-4f);
  EXPECT_EQ(Seen(ahead()), "Wall at 1.600000");
  wall.Translate({0, 0, 2});
  EXPECT_EQ(Seen(ahead()), "nothing");
  EXPECT_EQ(Push({-5, 0.6f, 7.8f}, 0), Vec3(0.0f));
}

TEST_F(PushOutTest, HiddenCollidersAndNonsenseBoxesPushNothing) {
  scene_.Find("Wall")->SetShown(false);
  EXPECT_EQ(Push({-5, 0.6f, 7.8f}, 0), Vec3(0.0f));
  scene_.FindIncludingHidden("Wall")->SetShown(true);
  EXPECT_NE(Push({-5, 0.6f, 7.8f}, 0), Vec3(0.0f));
  EXPECT_EQ(Push({NAN, 0.6f, 7.8f}, 0), Vec3(0.0f));
}

TEST(TriggerStayTest, CalledOnEveryStepWhileOverlappingAndNotAfterLeaving) {
  Scene scene("triggers");
  Object& zone = AddBox(scene, "Zone", {0, 0, 0}, {4, 4, 4});
  zone.GetCollider()->trigger = true;
  Object& car = AddBox(scene, "Car", {0, 0, 10}, {1, 1, 2});
  std::vector<std::string> calls;
  zone.AttachScript(&scene.AddScript(std::make_unique<StayRecorder>(&calls)));
  scene.BuildPhysics();
  auto& physics = scene.Physics();

  physics.Step();
  EXPECT_TRUE(calls.empty()) << "the car is still outside";

  car.SetLocalPosition({0, 0, 1});
  physics.Step();
  physics.Step();
  EXPECT_EQ(calls, (std::vector<std::string>{"Car", "Car"}));

  calls.clear();
  car.SetShown(false);
  physics.Step();
  EXPECT_TRUE(calls.empty()) << "a hidden car does not stay";
  car.SetShown(true);
  physics.Step();
  EXPECT_EQ(calls, std::vector<std::string>{"Car"});

  calls.clear();
  car.SetLocalPosition({0, 0, 2.5f});  // its back end still reaches into the zone
  physics.Step();
  EXPECT_EQ(calls, std::vector<std::string>{"Car"});

  calls.clear();
  car.SetLocalPosition({0, 0, 10});
  physics.Step();
  physics.Step();
  EXPECT_TRUE(calls.empty()) << "the car has left";

  calls.clear();
  zone.SetShown(false);
  car.SetLocalPosition({0, 0, 0});
  physics.Step();
  EXPECT_TRUE(calls.empty()) << "a hidden trigger reports nothing";
}

TEST(TriggerStayTest, AColliderTurnedIntoATriggerOrAddedLateIsHeardFromItsNextStep) {
  Scene scene("late triggers");
  Object& wall = AddBox(scene, "Wall", {0, 0, 0}, {4, 4, 4});
  AddBox(scene, "Car", {0, 0, 1}, {1, 1, 2});
  std::vector<std::string> wallCalls, lateCalls;
  wall.AttachScript(&scene.AddScript(std::make_unique<StayRecorder>(&wallCalls)));
  scene.BuildPhysics();
  auto& physics = scene.Physics();
  physics.Step();
  EXPECT_TRUE(wallCalls.empty()) << "a wall is no trigger";

  wall.GetCollider()->trigger = true;
  wall.SetLocalPosition({0, 0, 0.5f});  // a move tells the world to look at it again
  physics.Step();
  EXPECT_EQ(wallCalls, std::vector<std::string>{"Car"});

  wallCalls.clear();
  wall.GetCollider()->trigger = false;
  wall.SetLocalPosition({0, 0, 0});
  Object& late = AddBox(scene, "LateZone", {0, 0, 1}, {2, 2, 2});
  late.GetCollider()->trigger = true;
  late.AttachScript(&scene.AddScript(std::make_unique<StayRecorder>(&lateCalls)));
  physics.Step();
  EXPECT_TRUE(wallCalls.empty()) << "a wall again";
  EXPECT_EQ(lateCalls, (std::vector<std::string>{"Wall", "Car"}));
}

TEST(TriggerStayTest, EveryScriptOfTheTriggerHearsEachOverlapInSceneOrder) {
  Scene scene("order");
  // Created in an order that differs from their places along x, so tree order cannot pass.
  Object& zone = AddBox(scene, "Zone", {0, 0, 0}, {10, 2, 2});
  zone.GetCollider()->trigger = true;
  AddBox(scene, "B", {4, 0, 0}, {1, 1, 1});
  AddBox(scene, "A", {-4, 0, 0}, {1, 1, 1});
  AddBox(scene, "Outside", {0, 0, 5}, {1, 1, 1});
  Object& sensor = AddBox(scene, "Sensor", {0, 0, 0}, {1, 1, 1});
  sensor.GetCollider()->trigger = true;  // a trigger overlapping a trigger counts too
  std::vector<std::string> first, second, sensorCalls;
  zone.AttachScript(&scene.AddScript(std::make_unique<StayRecorder>(&first)));
  zone.AttachScript(&scene.AddScript(std::make_unique<StayRecorder>(&second)));
  sensor.AttachScript(&scene.AddScript(std::make_unique<StayRecorder>(&sensorCalls)));
  scene.BuildPhysics();
  AddBox(scene, "Late", {2, 0, 0}, {1, 1, 1});  // joins the world last, and comes last

  scene.Physics().Step();
  const std::vector<std::string> expected{"B", "A", "Sensor", "Late"};
  EXPECT_EQ(first, expected);
  EXPECT_EQ(second, expected);
  EXPECT_EQ(sensorCalls, std::vector<std::string>{"Zone"});
}

}  // namespace
