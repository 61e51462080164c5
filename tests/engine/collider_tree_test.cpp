// The collision world's tree made beforehand: the same tree node for node as a built one, the
// same ray hits, and a file or shape that does not fit refused with a reason, the tree then built.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/collider_tree.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/scene_loader.h"
#include "support/headless_session.h"

namespace {

namespace fs = std::filesystem;
using engine::ColliderTree;
using engine::Vec3;

// Some hundreds of boxes, turned and of many sizes, with a hidden one and a trigger among them:
// more than Bullet pairs up bottom-up in one group, so its top-down splits are in the tree too.
void FillWithBoxes(engine::Scene& scene) {
  // The seed starts over at each call, so scenes filled here hold the same 400 boxes. The leaf
  // counts and ray hits expected by the tests depend on this row of numbers.
  std::uint32_t seed = 12345;
  const auto next = [&seed](float low, float high) {
    // The unsigned product wraps modulo 2^32, which is well defined. The upper 24 bits divided by
    // 2^24 give a fraction from 0 to just under 1 that a float holds exactly: for next(-200, 200),
    // upper bits of 2^23 give 0.5 and so the value 0.
    seed = seed * 1664525u + 1013904223u;
    return low + (high - low) * static_cast<float>(seed >> 8) / static_cast<float>(1u << 24);
  };
  for (int i = 0; i < 400; ++i) {
    engine::Object& box = scene.CreateObject("Box" + std::to_string(i));
    // The numbers are drawn inside braces, which C++ evaluates left to right. Drawn as plain
    // function arguments, their order would be up to the compiler, and the boxes with it.
    box.SetLocalPosition({next(-200, 200), next(-2, 2), next(-200, 200)});
    box.SetLocalRotation(engine::FromEulerDegrees({0, next(0, 360), next(-10, 10)}));
    box.AddCollider().size = {next(0.2f, 20), next(0.1f, 3), next(0.2f, 8)};
    if (i == 7) box.AddCollider().trigger = true;
    // Hidden, Box11 gets no leaf, so the 400 boxes make 399 leaves.
    if (i == 11) box.SetShown(false);
  }
}

// What a fan of rays over the boxes meets, as text that shows the first difference.
std::string RaysSeen(engine::PhysicsWorld& world) {
  std::ostringstream seen;
  for (int i = 0; i < 120; ++i) {
    // The origins run along z = -210 from x = -210 to 206.5. A ray of length 5 ends near z = -205,
    // short of the box centres, which start at -200, while one of 500 crosses the whole field. So
    // the length limit is tested along with the hits.
    const Vec3 origin{-210.0f + 3.5f * static_cast<float>(i), 0.5f, -210.0f};
    for (const float length : {5.0f, 500.0f}) {
      const auto hit = world.Raycast(origin, {0.3f, 0.0f, 1.0f}, length);
      seen << i << ' ' << length << ": "
           << (hit ? hit->Name() + " " + std::to_string(hit->distance) : "-") << '\n';
    }
  }
  return seen.str();
}

// Compares with no tolerance, since a tree taken from a shape must equal a built one to the last
// bit. The EXPECT form lets one failure show all the parts that differ.
void ExpectSameTree(const ColliderTree& a, const ColliderTree& b) {
  EXPECT_EQ(a.leafCount, b.leafCount);
  EXPECT_EQ(a.leafBounds, b.leafBounds);
  EXPECT_EQ(a.children, b.children);
  EXPECT_EQ(a.bounds, b.bounds);
}

TEST(ColliderTree, AWorldGivenTheBuiltShapeHoldsTheSameTreeAndSeesTheSame) {
  engine::Scene scene("boxes");
  FillWithBoxes(scene);
  scene.BuildPhysics();
  // A copy, because the next BuildPhysics replaces the tree it was read from.
  const ColliderTree built = scene.Physics().Tree();
  ASSERT_EQ(built.leafCount, 399u) << "the hidden box is not in the world";
  // A binary tree over n leaves has n - 1 inner nodes, here 398 for 399.
  ASSERT_EQ(built.children.size(), 398u);
  EXPECT_FALSE(scene.Physics().TreeMadeBeforehand());
  const std::string seenBuilt = RaysSeen(scene.Physics());

  // The name passed with the shape is what a refusal is logged under, as the misfit test below
  // checks.
  scene.BuildPhysics(&built, "boxes.tree");
  EXPECT_TRUE(scene.Physics().TreeMadeBeforehand());
  ExpectSameTree(scene.Physics().Tree(), built);
  EXPECT_EQ(RaysSeen(scene.Physics()), seenBuilt);

  // A box off by a hair (another machine's last bits) still takes the shape, and the tree holds
  // the box where it is.
  engine::Object* box = scene.Find("Box3");
  const Vec3 at = box->LocalPosition();
  // In float the factor becomes about 1.00000024, so even a coordinate of 200 moves by less than
  // 0.0001. That is enough to change the bounds but has to stay within what the fit check lets
  // pass.
  box->SetLocalPosition(at * (1.0f + 2e-7f));
  scene.BuildPhysics(&built, "boxes.tree");
  EXPECT_TRUE(scene.Physics().TreeMadeBeforehand());
  const ColliderTree nearly = scene.Physics().Tree();
  // Only the way the nodes hang together comes from the shape. The bounds must come from the
  // scene's colliders, so they differ from the stored ones and match those of the fresh build made
  // next.
  EXPECT_EQ(nearly.children, built.children);
  EXPECT_NE(nearly.leafBounds, built.leafBounds);
  scene.BuildPhysics();
  EXPECT_EQ(nearly.leafBounds, scene.Physics().Tree().leafBounds);

  // It stays a working tree: a box moved and one shown later are met where they are.
  engine::Object* hidden = scene.FindIncludingHidden("Box11");
  // Box11 had no leaf when the world was built. Nothing calls BuildPhysics between showing it and
  // the ray, so the world has to take it in and follow its move by itself.
  hidden->SetShown(true);
  hidden->SetLocalPosition({0, 0, 0});
  const auto hit = scene.Physics().Raycast({0, 0, -30}, {0, 0, 1}, 60);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->Name(), "Box11");
}

// One way for shape and scene to disagree. The change gets both, so a case can alter the scene
// after the shape was taken or tangle the shape itself; logHas is a part of the reason expected in
// the log.
struct Misfit {
  const char* what;
  std::function<void(engine::Scene&, ColliderTree&)> change;
  const char* logHas;
};

TEST(ColliderTree, AShapeMadeForOtherCollidersIsLeftAsideAndTheTreeBuilt) {
  const Misfit misfits[] = {
      {"a collider moved since",
       [](engine::Scene& s, ColliderTree&) {
         s.Find("Box3")->SetLocalPosition({1, 1, 1});
       },
       "made for colliders elsewhere or of other sizes"},
      {"a collider hidden since",
       [](engine::Scene& s, ColliderTree&) { s.Find("Box3")->SetShown(false); },
       "made for 399 colliders, the scene has 398"},
      {"a leaf named twice",
       [](engine::Scene&, ColliderTree& t) { t.children.back()[1] = t.children.back()[0]; },
       "twice"},
      {"a node before its parent",
       [](engine::Scene&, ColliderTree& t) { std::swap(t.children[0], t.children[1]); },
       "out of order"},
  };
  for (const Misfit& m : misfits) {
    SCOPED_TRACE(m.what);
    engine::Scene scene("boxes");
    FillWithBoxes(scene);
    // The order matters: the shape is taken from the unchanged scene, then the change is made,
    // then a build without a shape gives the tree that the fallback must arrive at.
    scene.BuildPhysics();
    ColliderTree shape = scene.Physics().Tree();
    m.change(scene, shape);
    scene.BuildPhysics();
    const ColliderTree built = scene.Physics().Tree();

    // Capturing starts right before the build under test, so the log must begin with this refusal.
    testing::internal::CaptureStderr();
    scene.BuildPhysics(&shape, "boxes.tree");
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(scene.Physics().TreeMadeBeforehand());
    // Searching backwards from position 0 can match only at the very start, so this is a test for
    // a prefix.
    EXPECT_EQ(log.rfind("boxes.tree: ", 0), 0u) << log;
    EXPECT_NE(log.find(m.logHas), std::string::npos) << log;
    EXPECT_NE(log.find("; building the collider tree at load"), std::string::npos) << log;
    ExpectSameTree(scene.Physics().Tree(), built);
  }
}

std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

ColliderTree ShapeOfBoxes() {
  engine::Scene scene("boxes");
  FillWithBoxes(scene);
  scene.BuildPhysics();
  ColliderTree shape = scene.Physics().Tree();
  // Read leaves the bounds empty, so a shape that kept them would not compare equal to the one
  // read back.
  shape.bounds.clear();  // not part of the file
  return shape;
}

TEST(ColliderTree, TheFileGivesBackItsShapeAndADamagedOneIsRefusedWithItsReason) {
  testsupport::TempDir folder;
  const fs::path file = folder.Path() / "boxes.tree";
  const ColliderTree shape = ShapeOfBoxes();
  ASSERT_TRUE(shape.Write(file));
  std::string error;
  const std::optional<ColliderTree> read = ColliderTree::Read(file, error);
  ASSERT_TRUE(read.has_value()) << error;
  ExpectSameTree(*read, shape);

  ColliderTree tangled = shape;
  // The root now names the same child twice. Written by Write, the file gets a checksum that
  // matches this content, so only a check of the tree's structure can find it.
  tangled.children[0][0] = tangled.children[0][1];
  struct Damage {
    const char* what;
    std::function<void(std::string&)> apply;
    const char* reasonHas;
  };
  // The offsets follow the file layout: the first byte belongs to the mark that tells the file's
  // kind, byte 8 to the version, and byte 40 lies among the nodes. The xor flips a single bit, so
  // the byte changes whatever it held.
  const Damage damages[] = {
      {"cut short", [](std::string& b) { b.resize(b.size() / 2); }, "cut short"},
      {"a byte more", [](std::string& b) { b += 'x'; }, "cut short or padded"},
      {"another kind of file", [](std::string& b) { b[0] = '{'; }, "not a collider tree file"},
      {"emptied", [](std::string& b) { b.clear(); }, "not a collider tree file"},
      {"another version", [](std::string& b) { b[8] = 2; }, "of version 2 where this game reads 1"},
      {"a byte flipped among the nodes", [](std::string& b) { b[40] ^= 0x04; }, "damaged"},
      {"a tangled tree with a good checksum",
       [&](std::string& b) {
         // This writes over the file only to get the bytes; the loop below writes them out again.
         // A failed ASSERT here leaves just the lambda, not the test.
         ASSERT_TRUE(tangled.Write(file));
         b = ReadBytes(file);
       },
       "out of order or twice"},
  };
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.what);
    // Each case starts from a sound file, so damages don't add up.
    ASSERT_TRUE(shape.Write(file));
    std::string bytes = ReadBytes(file);
    d.apply(bytes);
    // The temporary stream closes at the end of the statement, so the bytes are on file before
    // Read opens it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    EXPECT_FALSE(ColliderTree::Read(file, error).has_value());
    EXPECT_NE(error.find(d.reasonHas), std::string::npos) << error;
  }
}

// A small scene with its tree's shape beside it, as the build writes them.
const char* kYard = R"({"objects": [
  {"name": "Camera", "position": [0, 2, -5], "camera": {"fov": 50}},
  {"name": "WallA", "position": [1, 0.5, 0], "collider": {"size": [1, 1, 1]}},
  {"name": "WallB", "position": [5, 0.5, 2], "collider": {"size": [2, 1, 1]}},
  {"name": "WallC", "position": [-3, 0.5, 7], "collider": {"size": [1, 1, 4]}}]})";

TEST(ColliderTree, ASceneTakesTheShapeBesideItOrBuildsItsTreeSayingWhy) {
  testsupport::TempDir content;
  const fs::path scenes = content.Path() / "scenes";
  fs::create_directories(scenes);
  std::string elsewhere = kYard;
  // The text replaced is 11 characters long, and WallB moves from x = 5 to x = 6. The cases below
  // keep a pointer into this string, so it must not change or go away while they are used.
  elsewhere.replace(elsewhere.find("[5, 0.5, 2]"), 11, "[6, 0.5, 2]");
  struct Case {
    const char* what;
    const char* shapeOf;  // the scene the shape was made for
    std::function<void(const fs::path&)> spoil;
    const char* logHas;  // empty: the shape is taken
  };
  const Case cases[] = {
      {"made for it", kYard, [](const fs::path&) {}, ""},
      {"damaged", kYard, [](const fs::path& f) { fs::resize_file(f, 20); },
       "Yard.tree: not a collider tree file; building the collider tree at load"},
      {"older than the scene file", kYard,
       [&](const fs::path& f) {
         // Five seconds is well above the step of a coarse file clock, so the shape surely counts
         // as older.
         fs::last_write_time(f,
                             fs::last_write_time(scenes / "Yard.json") - std::chrono::seconds(5));
       },
       "Yard.tree: older than"},
      {"made for the scene before a wall moved", elsewhere.c_str(), [](const fs::path&) {},
       "Yard.tree: made for colliders elsewhere"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::SessionOptions options;
    options.frontContentDirs = {content.Path()};
    testsupport::HeadlessSession session(options);
    engine::Platform& platform = session.GetPlatform();
    std::string error;
    // Loading from text builds the physics, and that tree is then written out as the shape. The
    // scene may be the one with the moved wall, while the scene file written below always holds
    // kYard.
    const auto made =
        engine::LoadSceneFromText("Yard", c.shapeOf, "Yard", platform.Registry(), platform, error);
    ASSERT_NE(made, nullptr) << error;
    ASSERT_TRUE(made->Physics().Tree().Write(scenes / "Yard.tree"));
    std::ofstream(scenes / "Yard.json") << kYard;
    // Equal times count as not older. Without this the scene file, written last, could be the
    // newer one and the shape refused for its age in the other cases too. Spoiling comes after, so
    // that its own change of time stands.
    fs::last_write_time(scenes / "Yard.tree", fs::last_write_time(scenes / "Yard.json"));
    c.spoil(scenes / "Yard.tree");

    testing::internal::CaptureStderr();
    const auto scene =
        engine::LoadSceneByName("Yard", platform.Content(), platform.Registry(), platform, error);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(scene, nullptr) << error;
    EXPECT_EQ(scene->Physics().TreeMadeBeforehand(), *c.logHas == '\0');
    EXPECT_NE(log.find(c.logHas), std::string::npos) << log;
    // The same hit is expected whether the shape was taken or refused: a bad shape may cost
    // loading time but not change the game.
    const auto hit = scene->Physics().Raycast({6, 0.5f, -10}, {0, 0, 1}, 50);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->Name(), "WallB");
  }
}

// The build's own files: each track's world takes its shape and holds the tree it would build.
TEST(ColliderTree, EveryTracksWorldTakesTheShapeTheBuildMadeForIt) {
  const fs::path scenes = fs::path(TILTRACE_GENERATED_CONTENT_DIR) / "scenes";
  for (const char* track : {"Intro", "Italy", "Spain", "France", "Finland", "SpecialTrack"}) {
    SCOPED_TRACE(track);
    // Asked first, so that a shape the build did not make is reported as such and not as a
    // refusal.
    ASSERT_TRUE(fs::exists(scenes / (std::string(track) + ".tree")));
    testsupport::HeadlessSession session(testsupport::SessionOptions{});
    engine::Platform& platform = session.GetPlatform();
    std::string error;
    testing::internal::CaptureStderr();
    const auto scene =
        engine::LoadSceneByName(track, platform.Content(), platform.Registry(), platform, error);
    const std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(scene, nullptr) << error;
    EXPECT_TRUE(scene->Physics().TreeMadeBeforehand()) << log;
    const ColliderTree taken = scene->Physics().Tree();
    // Built again without a shape, the same scene gives the tree to compare with; the taken one
    // was copied before.
    scene->BuildPhysics();
    ExpectSameTree(taken, scene->Physics().Tree());
  }
}

}  // namespace
