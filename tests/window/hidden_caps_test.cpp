// The flat ends of round scenery that lie inside other round scenery are left out, and only those.
#include <gtest/gtest.h>

#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/sdl/hidden_caps.h"

namespace windowtest {
namespace {

using engine::Mat4;
using engine::Shape;
using engine::Vec3;
using engine::sdl::PlacedShape;

// A unit shape scaled to `size` with its bottom at `bottom`, standing at `at` on the ground.
PlacedShape Standing(Shape shape, Vec3 size, float bottom, Vec3 at = {0, 0, 0}, int segments = 12) {
  // The scale acts first, on a unit shape centred on the origin, and the move follows, so the lift
  // is not scaled. With size.y 3.5 and bottom 1.5 the centre goes to y = 3.25 and the shape spans
  // 1.5 to 5.
  const Mat4 model =
      glm::scale(glm::translate(Mat4(1.0f), at + Vec3(0, bottom + size.y / 2, 0)), size);
  return {shape, model, segments};
}

TEST(HiddenCaps, OnlyEndsInsideAnotherRoundShapeAreLeftOut) {
  struct Case {
    const char* what;
    std::vector<PlacedShape> shapes;
    bool top, bottom;  // what the first shape keeps
  };
  // The tier narrows from a radius of 2 at y = 1.5 to its tip at y = 5. At a trunk top of 2.1 it
  // is still about 1.66 wide from the axis, far more than the trunk's 0.225; a top at 6 is above
  // the tip.
  const PlacedShape tier = Standing(Shape::Cone, {4, 3.5f, 4}, 1.5f, {}, 16);
  // The column spans y = 1.96 to 4.36, so it meets the foot (1.0 + 0.96) and the upper cone (4.36)
  // in exactly shared planes.
  const PlacedShape column = Standing(Shape::Cylinder, {1.6f, 2.4f, 1.6f}, 1.96f);
  const Case cases[] = {
      {"a trunk's top inside its tree's lowest tier",
       {Standing(Shape::Cylinder, {0.45f, 2.1f, 0.45f}, 0, {}, 8), tier},
       false,
       true},
      {"a trunk too tall pokes out of the tier's top",
       {Standing(Shape::Cylinder, {0.45f, 6, 0.45f}, 0, {}, 8), tier},
       true,
       true},
      {"a trunk beside the tree, not under it",
       {Standing(Shape::Cylinder, {0.45f, 2.1f, 0.45f}, 0, {3, 0, 0}, 8), tier},
       true,
       true},
      {"a narrower foot under a column: its top is under the column's bottom",
       {Standing(Shape::Cylinder, {1.25f, 0.96f, 1.25f}, 1.0f), column},
       false,
       true},
      {"the column over the foot keeps its wider bottom, seen round the foot",
       {column, Standing(Shape::Cylinder, {1.25f, 0.96f, 1.25f}, 1.0f)},
       true,
       true},
      {"a column and the cone on it share a face: the column's top goes",
       {column, Standing(Shape::Cone, {1.6f, 4.6f, 1.6f}, 4.36f)},
       false,
       true},
      {"...and so does the cone's base",
       {Standing(Shape::Cone, {1.6f, 4.6f, 1.6f}, 4.36f), column},
       true,
       false},
      {"two posts in one place keep their ends: each is the other's outside",
       {Standing(Shape::Cylinder, {1, 3, 1}, 0), Standing(Shape::Cylinder, {1, 3, 1}, 0)},
       true,
       true},
      {"a cap wider than the drawn sides of the shape over it stays",
       {Standing(Shape::Cylinder, {1.0f, 1, 1.0f}, 0),
        Standing(Shape::Cylinder, {1.02f, 2, 1.02f}, 1.0f, {}, 6)},
       true,
       true},
  };
  // Only the first shape's caps are judged, so swapping two shapes tests the other side of the
  // same joint. In the last case the six-sided cover has a radius of 0.51 at its corners but only
  // 0.51 * cos 30 = 0.44 at its flats, less than the cap's 0.5.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<engine::sdl::RoundCaps> caps = engine::sdl::ShownCaps(c.shapes);
    // The result runs parallel to the input, one entry a shape; a shorter one must stop the test
    // before caps[0] is read.
    ASSERT_EQ(caps.size(), c.shapes.size());
    EXPECT_EQ(caps[0].top, c.top);
    EXPECT_EQ(caps[0].bottom, c.bottom);
  }
}

TEST(HiddenCaps, ABoxHidesNothingAndKeepsEverything) {
  // The box spans y = -1 to 3 and surrounds the whole cylinder, so its shape alone is what keeps
  // the caps.
  const std::vector<PlacedShape> shapes = {
      Standing(Shape::Cylinder, {0.5f, 1, 0.5f}, 0),
      Standing(Shape::Box, {4, 4, 4}, -1),
  };
  const std::vector<engine::sdl::RoundCaps> caps = engine::sdl::ShownCaps(shapes);
  EXPECT_TRUE(caps[0].top && caps[0].bottom) << "only round shapes hide caps";
  EXPECT_TRUE(caps[1].top && caps[1].bottom);
}

}  // namespace
}  // namespace windowtest
