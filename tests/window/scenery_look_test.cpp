// The look of the scenery under Xvfb + Mesa: the sky's gradient, cones for tree crowns, the
// finish banner's true colours, and a road whose pieces join without specks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/sdl/shape_meshes.h"
#include "window_session.h"

namespace windowtest {
namespace {

using engine::Vec3;

template <typename Case>
std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  std::string name = info.param.what;
  for (char& ch : name) {
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  }
  return name;
}

// --- The sky ---------------------------------------------------------------------------------

struct SkyCase {
  const char* what;
  const char* environment;  // the scene's "environment" object
  float pitchDegrees;       // the camera's, about x: negative looks up
  Vec3 expected;            // the colour at the centre of the frame
};

const SkyCase kSkyCases[] = {
    {"horizon in the horizon colour",
     R"({"sky": [0.9, 0.6, 0.3], "skyTop": [0.1, 0.2, 0.8]})",
     0,
     {0.9f, 0.6f, 0.3f}},
    {"overhead in the top colour",
     R"({"sky": [0.9, 0.6, 0.3], "skyTop": [0.1, 0.2, 0.8]})",
     -90,
     {0.1f, 0.2f, 0.8f}},
    // Halfway up in angle the ray climbs sin 30 = 0.5; the fade follows its square root (0.71),
    // so most of the change happens low in the sky, where a chase camera sees it.
    {"thirty degrees up mostly faded",
     R"({"sky": [0.9, 0.6, 0.3], "skyTop": [0.1, 0.2, 0.8]})",
     -30,
     {0.9f - 0.8f * 0.7071f, 0.6f - 0.4f * 0.7071f, 0.3f + 0.5f * 0.7071f}},
    {"no top colour: one colour all over", R"({"sky": [0.9, 0.6, 0.3]})", -90, {0.9f, 0.6f, 0.3f}},
};

class SkyGradient : public ::testing::TestWithParam<SkyCase> {};

TEST_P(SkyGradient, ColoursEachPixelByHowHighItsRayPoints) {
  const SkyCase& c = GetParam();
  std::ostringstream json;
  json << R"({"environment": )" << c.environment << R"(, "objects": [
      {"name": "Camera", "position": [0, 2, 0], "rotation": [)"
       << c.pitchDegrees << R"(, 0, 0], "camera": {"fov": 40}}]})";
  WindowSession session;
  session.WriteScene("window_sky", json.str());
  ASSERT_TRUE(session.Boot("window_sky")) << session.GetPlatform().Failure();
  const auto& frame = session.DrawAndCapture();
  const Pixel p = PixelAt(frame, frame.width / 2, frame.height / 2);
  EXPECT_TRUE(Near(p, c.expected, 4))
      << c.what << ": drawn as (" << p.r << ", " << p.g << ", " << p.b << "), expected ("
      << c.expected.x * 255 << ", " << c.expected.y * 255 << ", " << c.expected.z * 255 << ")";
}

INSTANTIATE_TEST_SUITE_P(Views, SkyGradient, ::testing::ValuesIn(kSkyCases), CaseName<SkyCase>);

// --- Cones (tree crowns) -----------------------------------------------------------------------

struct ConeCase {
  const char* what;
  bool isStatic;  // merged with the scenery, or drawn on its own as a moving mesh
};

const ConeCase kConeCases[] = {{"merged with the scenery", true}, {"moving", false}};

class ConeShape : public ::testing::TestWithParam<ConeCase> {};

// Seen from the side, a cone stands on its base and narrows to its apex: a quarter of the way up
// it is three times as wide as three quarters of the way up.
TEST_P(ConeShape, StandsOnItsBaseAndNarrowsToAPoint) {
  std::ostringstream json;
  json << R"({"materials": {"Crown": {"color": [1, 1, 1, 1], "unlit": true}},
    "environment": {"sky": [0, 0, 0]}, "objects": [
      {"name": "Camera", "position": [0, 2, -12], "camera": {"fov": 40}},
      {"name": "Tree", "static": )"
       << (GetParam().isStatic ? "true" : "false") << R"(, "mesh": {"shape": "cone",
       "size": [2, 4, 2], "center": [0, 2, 0], "material": "Crown"}}]})";
  WindowSession session;
  session.WriteScene("window_cone", json.str());
  ASSERT_TRUE(session.Boot("window_cone")) << session.GetPlatform().Failure();
  const auto& frame = session.DrawAndCapture();
  std::vector<int> widths(static_cast<std::size_t>(frame.height), 0);
  int top = frame.height, bottom = -1;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (PixelAt(frame, x, y).r < 128) continue;
      ++widths[static_cast<std::size_t>(y)];
      top = std::min(top, y), bottom = std::max(bottom, y);
    }
  }
  ASSERT_GT(bottom - top, 40) << "the cone should be drawn";
  const int lowRow = bottom - (bottom - top) / 4;
  const int highRow = top + (bottom - top) / 4;
  const int low = widths[static_cast<std::size_t>(lowRow)];
  const int high = widths[static_cast<std::size_t>(highRow)];
  ASSERT_GT(high, 0);
  EXPECT_NEAR(static_cast<double>(low) / high, 3.0, 0.4)
      << GetParam().what << ": " << low << " pixels wide low down, " << high << " high up";
}

INSTANTIATE_TEST_SUITE_P(Meshes, ConeShape, ::testing::ValuesIn(kConeCases), CaseName<ConeCase>);

// --- The tracks as the chase camera shows them -----------------------------------------------

// A race booted on a track, past the fly-in with the car at rest, the HUD hidden, so the
// picture can be drawn again from any camera pose without running a frame.
class TrackPicture {
 public:
  explicit TrackPicture(const std::string& track) {
    session_.GetPlatform().Prefs().SetInt("SetupLevel", 3);
    session_.GetPlatform().Prefs().SetInt("TotLap", 2);
    session_.GetPlatform().Prefs().SetString("TimeLimit", "1200000000");
    booted_ = session_.Boot(track);
    if (!booted_) return;
    for (int frame = 0; frame < 105; ++frame) session_.Frame();
    for (engine::Object* object : Scene().Objects()) {
      if (object->GetWidget() != nullptr) object->SetShown(false);
    }
  }
  bool Booted() const { return booted_; }
  std::string Failure() { return session_.GetPlatform().Failure(); }
  engine::Scene& Scene() { return session_.Scene(); }
  engine::Object& Camera() { return *Scene().Find("Camera"); }
  engine::sdl::FrameCapture Draw() {
    session_.Backend().CaptureNextFrame();
    session_.Backend().Draw(Scene(), session_.GetPlatform().Ui());
    return session_.Backend().LastCapture();
  }
  // Where a world point lands in the last picture (pixels, y down); false when behind the camera.
  bool OnScreen(const engine::sdl::FrameCapture& frame, Vec3 world, int& x, int& y) {
    const engine::Object& camera = Camera();
    const engine::Mat4 cameraToWorld = glm::translate(engine::Mat4(1.0f), camera.WorldPosition()) *
                                       glm::mat4_cast(camera.WorldRotation());
    const engine::Mat4 view =
        glm::scale(engine::Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
    const engine::Vec4 clip =
        engine::sdl::ProjectionMatrix(*camera.GetCamera(),
                                      static_cast<float>(frame.width) / frame.height) *
        view * engine::Vec4(world, 1.0f);
    if (clip.w <= 0.0f) return false;
    x = static_cast<int>((clip.x / clip.w * 0.5f + 0.5f) * frame.width);
    y = static_cast<int>((0.5f - clip.y / clip.w * 0.5f) * frame.height);
    return x >= 0 && x < frame.width && y >= 0 && y < frame.height;
  }

 private:
  WindowSession session_;
  bool booted_ = false;
};

struct TrackCase {
  const char* what;
};

const TrackCase kRaceTracks[] = {{"Italy"}, {"Spain"}, {"France"}, {"Finland"}, {"SpecialTrack"}};

class FinishBanner : public ::testing::TestWithParam<TrackCase> {};

// The banner over the finish is the track's flag: its bands show their own colours (a white
// band white), not shaded by the sun's angle or the ambient light's tint.
TEST_P(FinishBanner, ShowsEachBandInItsOwnColourFromTheStart) {
  TrackPicture track(GetParam().what);
  ASSERT_TRUE(track.Booted()) << track.Failure();
  std::vector<engine::Object*> bands;
  for (engine::Object* object : track.Scene().Objects()) {
    if (object->Name() == "FinishBanner") bands.push_back(object);
  }
  ASSERT_EQ(bands.size(), 3u);
  const auto frame = track.Draw();
  for (engine::Object* band : bands) {
    int x = 0, y = 0;
    ASSERT_TRUE(track.OnScreen(frame, band->WorldPosition(), x, y)) << band->Name();
    const engine::Vec4 color = band->GetMaterial()->color;
    const Pixel p = PixelAt(frame, x, y);
    EXPECT_TRUE(Near(p, Vec3(color), 6))
        << band->GetMaterial()->name << " at (" << x << ", " << y << ") drawn as (" << p.r << ", "
        << p.g << ", " << p.b << "), its colour is (" << color.x * 255 << ", " << color.y * 255
        << ", " << color.z * 255 << ")";
  }
}

INSTANTIATE_TEST_SUITE_P(EveryRaceTrack, FinishBanner, ::testing::ValuesIn(kRaceTracks),
                         CaseName<TrackCase>);

// --- Road seams -------------------------------------------------------------------------------

struct SeamCase {
  const char* what;
  int firstPiece, pieces;  // the joints at the far ends of these road pieces, one at a time
  float behind;            // how far behind each joint the camera stands, along its piece
  float height, pitchDegrees;
};

// Italy's bends are cut every 5 degrees: Road000 is the main straight, Road001 to Road018 the
// first bend, Road019 the straight after it; Road039 to Road048 the gentle flick.
const SeamCase kSeams[] = {
    {"first bend from the chase camera", 0, 19, 8, 2.6f, 14},
    {"first bend seen from above", 0, 19, 4, 9.0f, 60},
    {"flick from the chase camera", 38, 11, 8, 2.6f, 14},
};

class RoadSeams : public ::testing::TestWithParam<SeamCase> {};

// Only the road is drawn, over a plain blue sky: round the joint of two pieces every pixel stays
// within the asphalt's own grain of the road's median colour. A piece that shows anything of
// its neighbour's sides where they join leaves dark specks; a gap between them, sky.
TEST_P(RoadSeams, ShowOnlyRoadWhereTwoPiecesJoin) {
  const SeamCase& c = GetParam();
  TrackPicture track("Italy");
  ASSERT_TRUE(track.Booted()) << track.Failure();
  engine::Scene& scene = track.Scene();
  for (engine::Object* object : scene.Objects()) {
    if (object->Parent() == nullptr && object->Name() != "Strada" && object->Name() != "Camera") {
      object->SetShown(false);
    }
  }
  scene.environment.skyColor = scene.environment.skyTopColor = {0, 0, 1};
  for (int index = c.firstPiece; index < c.firstPiece + c.pieces; ++index) {
    char name[16];
    std::snprintf(name, sizeof name, "Road%03d", index);
    const engine::Object* piece = scene.Find(name);
    ASSERT_NE(piece, nullptr) << name;
    const Vec3 along = piece->TransformDirection({0, 0, 1});
    const Vec3 right = piece->TransformDirection({1, 0, 0});
    const Vec3 joint = piece->WorldPosition() + along * (piece->Mesh()->size.z / 2);
    const float heading = std::atan2(along.x, along.z) * 180.0f / 3.14159265f;
    track.Camera().SetWorldPosition(joint - along * c.behind + Vec3(0, c.height, 0));
    track.Camera().SetWorldRotation(engine::FromEulerDegrees({c.pitchDegrees, heading, 0}));
    const auto frame = track.Draw();

    // The pixels of a band across the road round the joint, clear of the road's edges.
    std::vector<std::pair<int, int>> band;
    for (float across = -5.5f; across <= 5.5f; across += 0.02f) {
      for (float t = -0.4f; t <= 0.4f; t += 0.05f) {
        int x = 0, y = 0;
        if (track.OnScreen(frame, joint + right * across + along * t, x, y)) {
          band.emplace_back(x, y);
        }
      }
    }
    ASSERT_GT(band.size(), 100u) << name << ": the joint should be in view";
    std::vector<int> red;
    red.reserve(band.size());
    for (const auto& [x, y] : band) red.push_back(PixelAt(frame, x, y).r);
    std::nth_element(red.begin(), red.begin() + red.size() / 2, red.end());
    const int median = red[red.size() / 2];
    int specks = 0;
    Pixel first{};
    for (const auto& [x, y] : band) {
      const Pixel p = PixelAt(frame, x, y);
      if (std::abs(p.r - median) <= median / 5) continue;
      if (specks++ == 0) first = p;
    }
    EXPECT_EQ(specks, 0) << c.what << ", after " << name << ": of " << band.size()
                         << " samples; first drawn as (" << first.r << ", " << first.g << ", "
                         << first.b << "), road median red " << median;
  }
}

INSTANTIATE_TEST_SUITE_P(Italy, RoadSeams, ::testing::ValuesIn(kSeams), CaseName<SeamCase>);

}  // namespace
}  // namespace windowtest
