// Merged drawing stays true to the scene: culled scenery comes back into view, scenery seen
// together draws in one call, scenery changed in play is merged again, and a car's merged parts
// still take new paint, hide, and move on their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/sdl/scenery_detail.h"
#include "engine/sdl/shape_meshes.h"
#include "window_session.h"

namespace windowtest {
namespace {

using engine::Vec2;
using engine::Vec3;

const Vec3 kRed{0.9f, 0.1f, 0.1f};
const Vec3 kBlue{0.1f, 0.2f, 0.9f};
const Vec3 kGreen{0.1f, 0.8f, 0.2f};

// Unlit colours so a pixel tells which object it shows. A static wall behind the car, a
// static pillar far to its left (out of view), and a car of three parts under a chassis.
const char* kScene = R"({
  "materials": {"Red": {"color": [0.9, 0.1, 0.1, 1], "unlit": true},
                "Blue": {"color": [0.1, 0.2, 0.9, 1], "unlit": true},
                "Green": {"color": [0.1, 0.8, 0.2, 1], "unlit": true}},
  "environment": {"sky": [0.1, 0.2, 0.3], "fog": {"start": 500, "end": 1000}},
  "objects": [
    {"name": "Camera", "position": [0, 0, -10], "camera": {"fov": 60}},
    {"name": "Wall", "static": true, "position": [0, 0, 40],
     "mesh": {"shape": "box", "size": [60, 20, 1], "material": "Blue"}},
    {"name": "Pillar", "static": true, "position": [-200, 0, -10],
     "mesh": {"shape": "cylinder", "size": [20, 20, 20], "material": "Red"}},
    {"name": "Car", "children": [
      {"name": "Chassis", "children": [
        {"name": "Body", "position": [-1.5, 0, 0], "mesh": {"shape": "box", "size": [1, 1, 1], "material": "Red"}},
        {"name": "Roof", "position": [0, 0, 0], "mesh": {"shape": "box", "size": [1, 1, 1], "material": "Red"}},
        {"name": "Wheel", "position": [1.5, 0, 0], "mesh": {"shape": "cylinder", "size": [1, 1, 1], "material": "Red"}}
      ]}
    ]}
  ]})";

// Where a point 10 units straight ahead of the camera, `x` units to the right, lands (fov 60).
Vec2 AheadAt(WindowSession& session, float x) {
  const Vec2 screen = session.Backend().ScreenSize();
  const float f = 1.0f / std::tan(glm::radians(30.0f));
  return {(x * f / (screen.x / screen.y) / 10.0f * 0.5f + 0.5f) * screen.x, screen.y * 0.5f};
}

std::string Describe(Pixel p) {
  return "(" + std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
}

TEST(Culling, SceneryOutOfViewIsSkippedAndComesBackWhenTheCameraTurns) {
  WindowSession session;
  session.WriteScene("window_batching", kScene);
  ASSERT_TRUE(session.Boot("window_batching")) << session.GetPlatform().Failure();
  session.Scene().Find("Car")->SetShown(false);

  EXPECT_TRUE(Near(PixelAt(session.DrawAndCapture(), 640, 360), kBlue));
  const auto wallOnly = session.Backend().LastFrameVertices();

  session.Scene().Find("Camera")->RotateY(-90);  // now looking along -x, at the pillar
  const Pixel turned = PixelAt(session.DrawAndCapture(), 640, 360);
  EXPECT_TRUE(Near(turned, kRed)) << Describe(turned);
  const auto pillarOnly = session.Backend().LastFrameVertices();

  session.Scene().Find("Camera")->RotateY(90);
  EXPECT_TRUE(Near(PixelAt(session.DrawAndCapture(), 640, 360), kBlue));
  EXPECT_EQ(session.Backend().LastFrameVertices(), wallOnly) << "the pillar is not drawn";
  EXPECT_NE(wallOnly, pillarOnly);
}

// A row of thin green trees across the view at z 300, behind them a blue wall.
std::string GroveScene() {
  std::string trees;
  for (int i = -5; i <= 5; ++i) {
    trees +=
        R"(, {"name": "Tree)" + std::to_string(i + 5) + R"(", "static": true, "position": [)" +
        std::to_string(i * 4) +
        R"(, 0, 300], "mesh": {"shape": "cylinder", "size": [2, 10, 2], "material": "Green"}})";
  }
  return R"({
  "materials": {"Blue": {"color": [0.1, 0.2, 0.9, 1], "unlit": true},
                "Green": {"color": [0.1, 0.8, 0.2, 1], "unlit": true}},
  "environment": {"sky": [0.1, 0.2, 0.3], "fog": {"start": 900, "end": 1000}},
  "objects": [
    {"name": "Camera", "position": [0, 0, 0], "camera": {"fov": 60}},
    {"name": "Wall", "static": true, "position": [0, 0, 320],
     "mesh": {"shape": "box", "size": [400, 200, 1], "material": "Blue"}})" +
         trees + "]}";
}

TEST(FarDetail, FarTreesDrawFewerVerticesWhereTheyStandAndFullDetailUpClose) {
  WindowSession session;
  session.WriteScene("window_grove", GroveScene());
  ASSERT_TRUE(session.Boot("window_grove")) << session.GetPlatform().Failure();
  struct Look {
    const char* what;
    float cameraZ;
  };
  std::int64_t vertices[2] = {0, 0};
  const Look looks[] = {{"from far away", 0}, {"up close", 260}};
  for (int i = 0; i < 2; ++i) {
    session.Scene().Find("Camera")->SetLocalPosition({0, 0, looks[i].cameraZ});
    const engine::sdl::FrameCapture& frame = session.DrawAndCapture();
    const Pixel tree = PixelAt(frame, 640, 360);
    EXPECT_TRUE(Near(tree, kGreen)) << looks[i].what << ": " << Describe(tree);
    // Halfway between the middle tree and the next one the wall shows.
    const Vec2 screen = session.Backend().ScreenSize();
    const float halfway = 2.0f / (300.0f - looks[i].cameraZ) / std::tan(glm::radians(30.0f)) /
                          (screen.x / screen.y) * 0.5f * screen.x;
    const Pixel between = PixelAt(frame, 640 + static_cast<int>(halfway), 360);
    EXPECT_TRUE(Near(between, kBlue)) << looks[i].what << ": " << Describe(between);
    vertices[i] = session.Backend().LastFrameVertices();
  }
  EXPECT_LT(vertices[0], vertices[1]) << "far trees have fewer sides";
}

TEST(FarDetail, ACoarseRoundShapeIsEveryOtherSideOfTheFineOneFacingOutwards) {
  struct Case {
    const char* what;
    engine::Shape shape;
    std::vector<std::uint32_t> (*indices)(int segments, int step, engine::sdl::RoundCaps caps);
    int sides;
  };
  const Case cases[] = {
      {"a thin trunk", engine::Shape::Cylinder, engine::sdl::CylinderIndices, 12},
      {"a post", engine::Shape::Cylinder, engine::sdl::CylinderIndices, 16},
      {"a wheel", engine::Shape::Cylinder, engine::sdl::CylinderIndices, 24},
      {"a pine's top tier", engine::Shape::Cone, engine::sdl::ConeIndices, 12},
      {"a pine's lowest tier", engine::Shape::Cone, engine::sdl::ConeIndices, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int sides = c.sides;
    const engine::sdl::MeshData fine = engine::sdl::UnitShape(c.shape, sides);
    EXPECT_EQ(c.indices(sides, 1, {}), fine.indices);
    const std::vector<std::uint32_t> coarse = c.indices(sides, 2, {});
    ASSERT_EQ(coarse.size() * 2, fine.indices.size());
    const float column = 2.0f * 3.14159265f / (static_cast<float>(sides) / 2.0f);
    for (std::size_t t = 0; t < coarse.size(); t += 3) {
      Vec3 corner[3];
      for (int k = 0; k < 3; ++k) {
        ASSERT_LT(coarse[t + k], fine.vertices.size());
        corner[k] = fine.vertices[coarse[t + k]].position;
        const float around = std::atan2(corner[k].x, corner[k].z);
        const bool onAxis = std::abs(corner[k].x) + std::abs(corner[k].z) < 1e-6f;
        const float steps = around / column;
        EXPECT_TRUE(onAxis || std::abs(steps - std::round(steps)) < 1e-3f) << "a kept column";
      }
      // Counter-clockwise seen from outside: the normal points away from the axis or the middle.
      const Vec3 normal = glm::cross(corner[1] - corner[0], corner[2] - corner[0]);
      const Vec3 middle = (corner[0] + corner[1] + corner[2]) / 3.0f;
      const Vec3 outward = std::abs(middle.y) > 0.49f &&
                                   std::abs(corner[0].y - corner[1].y) < 1e-6f &&
                                   std::abs(corner[1].y - corner[2].y) < 1e-6f
                               ? Vec3(0, middle.y, 0)
                               : Vec3(middle.x, 0, middle.z);
      EXPECT_GT(glm::dot(normal, outward), 0.0f) << "triangle " << t / 3;
    }
  }
}

TEST(FarDetail, AFarRoundShapeLeavesOutTheEndsNobodySeesFromThere) {
  using engine::sdl::RoundCaps;
  // Triangles of a unit round shape lying flat at the height `y`, facing up or down.
  auto capTriangles = [](const engine::sdl::MeshData& fine, const std::vector<std::uint32_t>& mesh,
                         float y) {
    int count = 0;
    for (std::size_t t = 0; t < mesh.size(); t += 3) {
      bool flat = true;
      for (int k = 0; k < 3; ++k)
        flat &= std::abs(fine.vertices[mesh[t + k]].position.y - y) < 1e-6f;
      count += flat ? 1 : 0;
    }
    return count;
  };
  struct Case {
    const char* what;
    engine::Shape shape;
    int sides, step;
    RoundCaps caps;
    int sidesLeft, topLeft, bottomLeft;  // triangles of each part in the far mesh
  };
  const Case cases[] = {
      {"a pine's tier without its underside", engine::Shape::Cone, 16, 2, {true, false}, 8, 0, 0},
      {"a cypress's column without its foot",
       engine::Shape::Cylinder,
       12,
       2,
       {true, false},
       12,
       6,
       0},
      {"a trunk as four sides alone", engine::Shape::Cylinder, 8, 2, {false, false}, 8, 0, 0},
      {"a wheel keeps both ends", engine::Shape::Cylinder, 24, 1, {}, 48, 24, 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const engine::sdl::MeshData fine = engine::sdl::UnitShape(c.shape, c.sides);
    const std::vector<std::uint32_t> far =
        c.shape == engine::Shape::Cone ? engine::sdl::ConeIndices(c.sides, c.step, c.caps)
                                       : engine::sdl::CylinderIndices(c.sides, c.step, c.caps);
    const int top = capTriangles(fine, far, 0.5f), bottom = capTriangles(fine, far, -0.5f);
    EXPECT_EQ(top, c.topLeft);
    EXPECT_EQ(bottom, c.bottomLeft);
    EXPECT_EQ(static_cast<int>(far.size() / 3) - top - bottom, c.sidesLeft);
  }
}

TEST(FarDetail, EachRoundShapeKeepsWhatShowsOfItFromAfar) {
  using engine::sdl::FarDetailFor;
  struct Case {
    const char* what;
    engine::Shape shape;
    Vec3 size;
    float tiltDegrees;  // about the x axis
    int segments;
    int sideStep;
    bool top, bottom;
  };
  const Case cases[] = {
      {"a pine's tier: half its sides, no underside",
       engine::Shape::Cone,
       {4, 3.5f, 4},
       0,
       16,
       2,
       true,
       false},
      {"a tree's trunk: four sides, no ends",
       engine::Shape::Cylinder,
       {0.45f, 2, 0.45f},
       0,
       8,
       2,
       false,
       false},
      {"a pond, too wide to lose sides: no underside",
       engine::Shape::Cylinder,
       {30, 0.04f, 30},
       0,
       24,
       1,
       true,
       false},
      {"a drum lying on its side keeps both ends",
       engine::Shape::Cylinder,
       {3, 3, 3},
       90,
       16,
       2,
       true,
       true},
      {"a box is drawn whole", engine::Shape::Box, {3, 3, 3}, 0, 24, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const engine::Mat4 model = glm::scale(
        glm::rotate(engine::Mat4(1.0f), glm::radians(c.tiltDegrees), Vec3(1, 0, 0)), c.size);
    const engine::sdl::FarDetail far = FarDetailFor(c.shape, model, c.segments);
    EXPECT_TRUE(far.kept);
    EXPECT_EQ(far.sideStep, c.sideStep);
    EXPECT_EQ(far.caps.top, c.top);
    EXPECT_EQ(far.caps.bottom, c.bottom);
  }
}

TEST(FarDetail, NearerThanTheFarDistanceAChunkDrawsItsFarMeshWhereThatStraysByAPixelAtMost) {
  using engine::Shape;
  using engine::sdl::RoundCaps;
  // A view 460 pixels from its eye (76 degrees high on 720 lines) and one twice as tall.
  constexpr float kView = 460.0f, kTallView = 920.0f;
  struct Case {
    const char* what;
    Shape shape;
    Vec3 size, center;
    float tiltDegrees;   // about the x axis
    RoundCaps nearCaps;  // the ends its near mesh draws
    Vec3 camera;
    float focalPixels;
    bool far;
  };
  // A cypress's column, 12 sides 1.6 across from 2 to 5 units up, its top inside the crown: six
  // sides far, whose outline strays by 0.8 (1 - cos 30 degrees) = 0.107 units, a pixel from
  // 49.3 units on; its foot's underside, left out, faces the ground below the camera. A pine's
  // upper tier, 16 sides 3 across from 7.4 to 10.6 up: eight sides far (a pixel from 52.6 units
  // on), and its underside 3 across shows from below.
  const Vec3 column{1.6f, 3, 1.6f}, columnAt{0, 3.5f, 0}, tier{3, 3.2f, 3}, tierAt{0, 9, 0};
  const RoundCaps topHidden{false, true};
  const Case cases[] = {
      {"a column 45 units off",
       Shape::Cylinder,
       column,
       columnAt,
       0,
       topHidden,
       {0, 3.5f, 45.8f},
       kView,
       false},
      {"a column 55 units off",
       Shape::Cylinder,
       column,
       columnAt,
       0,
       topHidden,
       {0, 3.5f, 55.8f},
       kView,
       true},
      {"a column 55 units off on a view twice as tall",
       Shape::Cylinder,
       column,
       columnAt,
       0,
       topHidden,
       {0, 3.5f, 55.8f},
       kTallView,
       false},
      {"a tier 80 units off seen from 6 units below it",
       Shape::Cone,
       tier,
       tierAt,
       0,
       {},
       {0, 1.4f, 81.5f},
       kView,
       false},
      {"the same tier seen from above",
       Shape::Cone,
       tier,
       tierAt,
       0,
       {},
       {0, 12, 81.5f},
       kView,
       true},
      {"a box, the same near and far, from inside it",
       Shape::Box,
       {3, 3, 3},
       {},
       0,
       {},
       {0, 0, 0},
       kView,
       true},
      {"a trunk, four flat sides far, 100 units off",
       Shape::Cylinder,
       {0.45f, 2, 0.45f},
       {0, 1, 0},
       0,
       topHidden,
       {0, 1, 100.2f},
       kView,
       false},
      // Lying down, a thin log's ends face sideways: left out far, each is a disc 0.5 across.
      {"a log lying down 140 units off",
       Shape::Cylinder,
       {0.5f, 6, 0.5f},
       {},
       90,
       {},
       {0, 0, 140.5f},
       kView,
       false},
      {"the log past the far distance",
       Shape::Cylinder,
       {0.5f, 6, 0.5f},
       {},
       90,
       {},
       {0, 0, 155.5f},
       kView,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const engine::Mat4 model = glm::scale(glm::rotate(glm::translate(engine::Mat4(1.0f), c.center),
                                                      glm::radians(c.tiltDegrees), Vec3(1, 0, 0)),
                                          c.size);
    const int segments = engine::sdl::CylinderSegmentsFor(std::max(c.size.x, c.size.z));
    engine::sdl::WorldBox box;
    for (int corner = 0; corner < 8; ++corner) {
      box.Add(Vec3(model * engine::Vec4(corner & 1 ? 0.5f : -0.5f, corner & 2 ? 0.5f : -0.5f,
                                        corner & 4 ? 0.5f : -0.5f, 1.0f)));
    }
    const engine::sdl::FarDetail far =
        engine::sdl::FarDetailFor(c.shape, model, segments, c.nearCaps);
    EXPECT_EQ(engine::sdl::SeenFromFar(box, far.error, c.camera, c.focalPixels), c.far);
  }
}

// Past the fog's end at z 300: a post (small) left of the middle, a hill (large) right of it.
const char* kFogEndScene = R"({
  "materials": {"Green": {"color": [0.1, 0.8, 0.2, 1], "unlit": true},
                "Brown": {"color": [0.5, 0.3, 0.1, 1], "unlit": true}},
  "environment": {"sky": [0.1, 0.2, 0.3],
                  "fog": {"color": [0.9, 0.9, 0.9], "start": 100, "end": 200}},
  "objects": [
    {"name": "Camera", "position": [0, 0, 0], "camera": {"fov": 60}},
    {"name": "Post", "static": true, "position": [-100, 0, 300],
     "mesh": {"shape": "box", "size": [4, 20, 4], "material": "Green"}},
    {"name": "Hill", "static": true, "position": [100, 0, 300],
     "mesh": {"shape": "box", "size": [60, 60, 60], "material": "Brown"}}]})";

TEST(FogEnd, SmallSceneryWhollyBeyondItIsLeftOutAndLargeSceneryStaysInFogColour) {
  WindowSession session;
  session.WriteScene("window_fog_end", kFogEndScene);
  ASSERT_TRUE(session.Boot("window_fog_end")) << session.GetPlatform().Failure();
  const Vec3 sky{0.1f, 0.2f, 0.3f}, fog{0.9f, 0.9f, 0.9f};
  // Where an object at depth `z` and `x` across lands on the 1280 x 720 view (60 degrees high).
  auto screenX = [](float x, float z) {
    return 640 + static_cast<int>(x / z / std::tan(glm::radians(30.0f)) / (1280.0f / 720) * 640);
  };
  const auto& far = session.DrawAndCapture();
  const std::int64_t farVertices = session.Backend().LastFrameVertices();
  const Pixel post = PixelAt(far, screenX(-100, 298), 360);
  EXPECT_TRUE(Near(post, sky)) << "the post is left out: " << Describe(post);
  const Pixel hill = PixelAt(far, screenX(100, 270), 360);
  EXPECT_TRUE(Near(hill, fog)) << "the hill stays, all fog: " << Describe(hill);

  // Closer, the post is within the fog's end again: drawn, partly fogged.
  session.Scene().Find("Camera")->SetLocalPosition({0, 0, 150});
  const auto& near = session.DrawAndCapture();
  const Pixel closer = PixelAt(near, screenX(-100, 148), 360);
  EXPECT_FALSE(Near(closer, sky, 20)) << "the post is back: " << Describe(closer);
  EXPECT_GT(session.Backend().LastFrameVertices(), farVertices);
}

// A static red box or cylinder `size` across, standing on the camera's level.
struct Piece {
  float x, z, size;
  const char* shape = "box";
};

// The pieces in scene order, viewed from the origin along +z; fog from 900 to 1000 in its own
// colour, light grey.
std::string PiecesScene(const std::vector<Piece>& pieces) {
  std::string objects;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    const std::string size = std::to_string(p.size);
    objects += R"(, {"name": "Piece)" + std::to_string(i) + R"(", "static": true, "position": [)" +
               std::to_string(p.x) + ", 0, " + std::to_string(p.z) + R"(], "mesh": {"shape": ")" +
               p.shape + R"(", "size": [)" + size + ", " + size + ", " + size +
               R"(], "material": "Red"}})";
  }
  return R"({
  "materials": {"Red": {"color": [0.9, 0.1, 0.1, 1], "unlit": true}},
  "environment": {"sky": [0.1, 0.2, 0.3],
                  "fog": {"color": [0.9, 0.9, 0.9], "start": 900, "end": 1000}},
  "objects": [{"name": "Camera", "position": [0, 0, 0], "camera": {"fov": 60}})" +
         objects + "]}";
}

TEST(Chunks, ScenerySeenTogetherDrawsInOneCallWhereNothingShownLiesBetween) {
  // Two rows along the same stretch, in scene order one after the other, most of each behind
  // the camera: a row's chunks ahead lie far from the other row's in scene order.
  std::vector<Piece> twoRows;
  for (float x : {-3.0f, 3.0f}) {
    for (float z = -900; z <= 300; z += 30) twoRows.push_back({x, z, 2});
  }
  // Pebbles too small to keep from afar, near the camera, then a far tree: the tree's near
  // triangles lie between the pebbles' and its far ones.
  std::vector<Piece> pebblesThenTree;
  for (float z = 20; z < 40; z += 1) pebblesThenTree.push_back({-4, z, 0.4f});
  pebblesThenTree.push_back({0, 300, 2, "cylinder"});
  struct Case {
    const char* what;
    std::vector<Piece> pieces;
    int drawCalls;
    Vec3 probe;  // a point {x, z, 0} on the camera's level
    Vec3 shown;  // what shows there
  };
  const Case cases[] = {
      {"a second row along the same stretch", twoRows, 1, {3, 150, 0}, kRed},
      {"boxes ahead with one out of view between them",
       {{0, 100, 2}, {-400, 100, 2}, {1, 200, 2}},
       1,
       {1, 200, 0},
       kRed},
      {"a box lost in the fog between them stays out",
       {{0, 100, 2}, {240, 1200, 30}, {1, 200, 2}},
       2,
       {240, 1200, 0},
       {0.1f, 0.2f, 0.3f}},
      {"near things and a far tree: the near and far meshes are not joined",
       pebblesThenTree,
       2,
       {0, 300, 0},
       kRed},
  };
  for (const Case& c : cases) {
    WindowSession session;
    session.WriteScene("window_pieces", PiecesScene(c.pieces));
    ASSERT_TRUE(session.Boot("window_pieces")) << session.GetPlatform().Failure();
    const engine::sdl::FrameCapture& frame = session.DrawAndCapture();
    EXPECT_EQ(session.Backend().LastFrameDrawCalls(), c.drawCalls) << c.what;
    const float f = 1.0f / std::tan(glm::radians(30.0f));
    const Vec2 screen = session.Backend().ScreenSize();
    const int x = static_cast<int>(
        (c.probe.x / c.probe.y * f / (screen.x / screen.y) * 0.5f + 0.5f) * screen.x);
    const Pixel p = PixelAt(frame, x, static_cast<int>(screen.y / 2));
    EXPECT_TRUE(Near(p, c.shown)) << c.what << ": " << Describe(p);
  }
}

TEST(StaticMerge, SceneryChangedInPlayIsMergedAgain) {
  const Vec3 kSky{0.1f, 0.2f, 0.3f};
  struct Case {
    const char* what;
    std::function<void(engine::Scene&)> change;
    Vec3 expected;  // what shows at the screen's centre after the change
  } cases[] = {
      {"the car moving leaves the wall as it was", [](engine::Scene&) {}, kBlue},
      {"the wall takes new paint",
       [](engine::Scene& s) { s.Find("Wall")->SetMaterial(s.FindMaterial("Green")); }, kGreen},
      {"the wall hidden is gone", [](engine::Scene& s) { s.Find("Wall")->SetShown(false); }, kSky},
      {"the wall moved aside is gone from where it stood",
       [](engine::Scene& s) {
         s.Find("Wall")->SetLocalPosition({200, 0, 40});
       },
       kSky},
  };
  WindowSession session;
  session.WriteScene("window_batching", kScene);
  for (const Case& c : cases) {
    ASSERT_TRUE(session.Boot("window_batching")) << session.GetPlatform().Failure();
    session.Scene().Find("Car")->SetShown(false);  // the wall alone at the centre
    EXPECT_TRUE(Near(PixelAt(session.DrawAndCapture(), 640, 360), kBlue)) << c.what;
    for (int frame = 0; frame < 3; ++frame) {
      session.Scene().FindIncludingHidden("Chassis")->RotateZ(frame % 2 == 0 ? 1.0f : -1.0f);
      session.Frame();
    }
    c.change(session.Scene());
    const Pixel shown = PixelAt(session.DrawAndCapture(), 640, 360);
    EXPECT_TRUE(Near(shown, c.expected)) << c.what << ": " << Describe(shown);
  }
}

TEST(Chunks, AChunkTheCameraStandsInDrawsItsPiecesInViewAlone) {
  // One chunk of 32 boxes in a row from 35 units behind the camera to 35 ahead, 3 units right.
  std::vector<Piece> row;
  row.reserve(32);
  for (int i = 0; i < 32; ++i) row.push_back({3, -35.0f + static_cast<float>(i) * 70.0f / 31, 2});
  WindowSession session;
  session.WriteScene("window_row", PiecesScene(row));
  ASSERT_TRUE(session.Boot("window_row")) << session.GetPlatform().Failure();
  const engine::sdl::FrameCapture& frame = session.DrawAndCapture();
  constexpr int kBoxIndices = 36;
  EXPECT_EQ(session.Backend().LastFrameVertices(), 16 * kBoxIndices) << "the half ahead";
  EXPECT_EQ(session.Backend().LastFrameDrawCalls(), 1);
  // The box 19.5 units ahead still shows.
  const float f = 1.0f / std::tan(glm::radians(30.0f));
  const Vec2 screen = session.Backend().ScreenSize();
  const float z = -35.0f + 24.0f * 70.0f / 31;
  const int x = static_cast<int>((3.0f / z * f / (screen.x / screen.y) * 0.5f + 0.5f) * screen.x);
  const Pixel p = PixelAt(frame, x, static_cast<int>(screen.y / 2));
  EXPECT_TRUE(Near(p, kRed)) << Describe(p);

  // Seen from behind the row, every box is ahead.
  session.Scene().Find("Camera")->SetLocalPosition({0, 0, -60});
  session.DrawAndCapture();
  EXPECT_EQ(session.Backend().LastFrameVertices(), 32 * kBoxIndices);
}

TEST(MovingMerge, ACarsMergedPartsStillPaintHideAndMoveOnTheirOwn) {
  struct Case {
    const char* what;
    std::function<void(engine::Scene&)> change;
    float x;        // where to look, right of the screen's centre at the car's distance
    Vec3 expected;  // what shows there after the change
  } cases[] = {
      {"a part takes new paint",
       [](engine::Scene& s) { s.Find("Roof")->SetMaterial(s.FindMaterial("Green")); }, 0, kGreen},
      {"a hidden part is gone", [](engine::Scene& s) { s.Find("Roof")->SetShown(false); }, 0,
       kBlue},
      {"the chassis rolling carries every part",
       [](engine::Scene& s) {
         s.Find("Chassis")->SetLocalPosition({0, 0, 0});
       },
       1.5f, kRed},
      {"a part moved alone leaves the others where they are",
       [](engine::Scene& s) {
         s.Find("Wheel")->SetLocalPosition({3.5f, 0, 0});
       },
       3.5f, kRed},
      {"...and is no longer where it was",
       [](engine::Scene& s) {
         s.Find("Wheel")->SetLocalPosition({3.5f, 0, 0});
       },
       1.5f, kBlue},
      {"the whole car moved",
       [](engine::Scene& s) {
         s.Find("Car")->SetLocalPosition({-1.5f, 0, 0});
       },
       -3.0f, kRed},
  };
  WindowSession session;
  session.WriteScene("window_batching", kScene);
  for (const Case& c : cases) {
    // Each case on the scene loaded afresh.
    ASSERT_TRUE(session.Boot("window_batching")) << session.GetPlatform().Failure();
    EXPECT_TRUE(Near(PixelAt(session.DrawAndCapture(), 640, 360), kRed)) << c.what;
    // Move things a few frames running, as a race does, before the change under test.
    for (int frame = 0; frame < 3; ++frame) {
      session.Scene().Find("Chassis")->RotateZ(frame % 2 == 0 ? 1.0f : -1.0f);
      session.Frame();
    }
    session.Scene().Find("Chassis")->SetLocalRotation({1, 0, 0, 0});
    c.change(session.Scene());
    const Vec2 at = AheadAt(session, c.x);
    const Pixel shown =
        PixelAt(session.DrawAndCapture(), static_cast<int>(at.x), static_cast<int>(at.y));
    EXPECT_TRUE(Near(shown, c.expected)) << c.what << ": " << Describe(shown);
  }
}

}  // namespace
}  // namespace windowtest
