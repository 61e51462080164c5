// The space convention: own axes, rotation sense, parent/child transforms.
#include <gtest/gtest.h>

#include "engine/scene.h"

namespace {

using engine::Vec3;

void ExpectNear(Vec3 actual, Vec3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-5f);
  EXPECT_NEAR(actual.y, expected.y, 1e-5f);
  EXPECT_NEAR(actual.z, expected.z, 1e-5f);
}

TEST(Space, PositiveTurnsFollowTheConvention) {
  struct Case {
    Vec3 axis;
    Vec3 ownDirection;
    Vec3 worldAfter90;
  };
  const Case cases[] = {
      {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},   // about y: z turns towards x (right, seen from above)
      {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   // about z: x turns towards y (right side goes up)
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   // about x: y turns towards z
      {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},  // about y: x turns away from z
  };
  for (const Case& c : cases) {
    engine::Scene scene("space");
    engine::Object& o = scene.CreateObject("o");
    o.Rotate(c.axis, 90.0f);
    ExpectNear(o.TransformDirection(c.ownDirection), c.worldAfter90);
  }
}

TEST(Space, TranslateMovesAlongOwnAxesAndIgnoresScale) {
  engine::Scene scene("space");
  engine::Object& car = scene.CreateObject("car");
  car.SetLocalScale({2, 2, 2});
  car.RotateY(90.0f);
  car.Translate({0, 0, 5});  // forward, which now points along world +x
  ExpectNear(car.WorldPosition(), {5, 0, 0});
  ExpectNear(car.TransformPoint({0, 0, 1}), {7, 0, 0});  // points scale, directions do not
  ExpectNear(car.TransformDirection({0, 0, 1}), {1, 0, 0});
}

TEST(Space, ChildrenFollowTheirParentAndWorldSettersRespectIt) {
  engine::Scene scene("space");
  engine::Object& parent = scene.CreateObject("parent");
  engine::Object& child = scene.CreateObject("child", &parent);
  parent.SetLocalPosition({10, 0, 0});
  parent.RotateY(90.0f);
  child.SetLocalPosition({0, 0, 2});
  ExpectNear(child.WorldPosition(), {12, 0, 0});

  child.SetWorldPosition({0, 1, 0});
  ExpectNear(child.WorldPosition(), {0, 1, 0});
  child.SetWorldRotation(engine::Quat(1, 0, 0, 0));
  ExpectNear(child.TransformDirection({0, 0, 1}), {0, 0, 1});
}

TEST(Space, AllZeroRotationCountsAsNoRotation) {
  engine::Scene scene("space");
  engine::Object& camera = scene.CreateObject("camera");
  camera.SetWorldRotation(engine::Quat(0, 0, 0, 0));
  ExpectNear(camera.TransformDirection({0, 0, 1}), {0, 0, 1});
  camera.Translate({0, 3, -5});
  ExpectNear(camera.WorldPosition(), {0, 3, -5});
}

TEST(Space, LookAtPointsOwnForwardAtTheTarget) {
  engine::Scene scene("space");
  engine::Object& eye = scene.CreateObject("eye");
  engine::Object& target = scene.CreateObject("target");
  eye.SetWorldPosition({0, 0, 0});
  target.SetWorldPosition({-3, 0, 0});
  eye.LookAt(target);
  ExpectNear(eye.TransformDirection({0, 0, 1}), {-1, 0, 0});
  ExpectNear(eye.TransformDirection({0, 1, 0}), {0, 1, 0});  // stays upright
}

TEST(Space, EulerAnglesApplyZThenXThenY) {
  // Pitch down 90 about x, then yaw 90 about y: forward ends pointing straight down (-y) whatever
  // the yaw, and own x ends pointing along world -z.
  const engine::Quat q = engine::FromEulerDegrees({90, 90, 0});
  ExpectNear(q * Vec3(0, 0, 1), {0, -1, 0});
  ExpectNear(q * Vec3(1, 0, 0), {0, 0, -1});
}

}  // namespace
