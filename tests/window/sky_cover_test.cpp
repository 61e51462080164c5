// The sky is drawn only above the horizon's line: every pixel still takes the colour its view
// ray gives, however the camera is turned, and the cut leaves out what lies below the line.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/components.h"
#include "engine/object.h"
#include "engine/scene.h"
#include "engine/sdl/shape_meshes.h"
#include "engine/sdl/sky_cover.h"
#include "window_session.h"

namespace windowtest {
namespace {

using engine::Mat4;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

const Vec3 kHorizon{0.9f, 0.6f, 0.3f};
const Vec3 kTop{0.1f, 0.2f, 0.8f};

struct CameraCase {
  const char* what;
  Vec3 eulerDegrees;  // pitch (negative looks up), heading, roll
};

const CameraCase kCameras[] = {
    {"level", {0, 0, 0}},
    {"looking up and rolled", {-25, 30, 35}},
    {"looking down and rolled the other way", {20, -60, -50}},
    {"rolled on its side", {0, 90, 90}},
    {"straight down", {90, 0, 0}},
    {"straight up", {-90, 0, 0}},
};

// The view as the renderer makes it: the world's z forward flipped into GL's -z.
Mat4 ViewProjectionOf(const engine::Object& camera, Vec2 screen) {
  const Mat4 cameraToWorld =
      glm::translate(Mat4(1.0f), camera.WorldPosition()) * glm::mat4_cast(camera.WorldRotation());
  return engine::sdl::ProjectionMatrix(*camera.GetCamera(), screen.x / screen.y) *
         glm::scale(Mat4(1.0f), Vec3(1, 1, -1)) * glm::inverse(cameraToWorld);
}

// How high a pixel's view ray points (y of the unit ray), its centre at (x, y) from the top.
float RayHeight(const Mat4& inverse, Vec3 camera, Vec2 screen, float x, float y) {
  const Vec4 p = inverse * Vec4(x / screen.x * 2 - 1, 1 - y / screen.y * 2, -1, 1);
  return glm::normalize(Vec3(p) / p.w - camera).y;
}

bool Inside(const engine::sdl::SkyCover& cover, Vec2 at) {
  for (int i = 0; i < cover.count; ++i) {
    const Vec2 a = cover.corners[i], b = cover.corners[(i + 1) % cover.count];
    const float cross = (b.x - a.x) * (at.y - a.y) - (b.y - a.y) * (at.x - a.x);
    if (cross < 0) return false;  // the fan runs anticlockwise, as the screen's corners do
  }
  return cover.count >= 3;
}

class SkyCut : public ::testing::TestWithParam<CameraCase> {};

TEST_P(SkyCut, EveryPixelTakesTheColourOfItsRayAndTheCutLeavesOutOnlyWhatLiesBelow) {
  const CameraCase& c = GetParam();
  std::ostringstream json;
  json << R"({"environment": {"sky": [0.9, 0.6, 0.3], "skyTop": [0.1, 0.2, 0.8]},
      "objects": [{"name": "Camera", "position": [0, 2, 0], "rotation": [)"
       << c.eulerDegrees.x << ", " << c.eulerDegrees.y << ", " << c.eulerDegrees.z
       << R"(], "camera": {"fov": 50}}]})";
  WindowSession session;
  session.WriteScene("window_sky_cut", json.str());
  ASSERT_TRUE(session.Boot("window_sky_cut")) << session.GetPlatform().Failure();
  const auto& frame = session.DrawAndCapture();
  const Vec2 screen(static_cast<float>(frame.width), static_cast<float>(frame.height));
  const engine::Object& camera = *session.Scene().Find("Camera");
  const Mat4 inverse = glm::inverse(ViewProjectionOf(camera, screen));
  const Vec3 eye = camera.WorldPosition();
  const engine::sdl::SkyCover cover = engine::sdl::AboveHorizon(inverse, eye, screen);

  int wrong = 0, below = 0, belowLeftOut = 0;
  std::string first;
  for (int y = 3; y < frame.height; y += 12) {
    for (int x = 5; x < frame.width; x += 12) {
      const float cx = x + 0.5f, cy = y + 0.5f;  // the pixel's centre
      const float height = RayHeight(inverse, eye, screen, cx, cy);
      const float fade = std::sqrt(std::max(height, 0.0f));
      const Vec3 expected = kHorizon + (kTop - kHorizon) * fade;
      const Pixel p = PixelAt(frame, x, y);
      if (!Near(p, expected, 4) && wrong++ == 0) {
        first = "pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is (" +
                std::to_string(p.r) + ", " + std::to_string(p.g) + ", " + std::to_string(p.b) + ")";
      }
      const Vec2 device(cx / screen.x * 2 - 1, 1 - cy / screen.y * 2);
      if (height > 0.0f) {
        EXPECT_TRUE(Inside(cover, device)) << c.what << ": a pixel above the horizon is cut off";
      } else if (height < -0.01f) {
        ++below;
        if (!Inside(cover, device)) ++belowLeftOut;
      }
    }
  }
  EXPECT_EQ(wrong, 0) << c.what << ": " << first;
  // What clearly looks down is left to the clear colour, not drawn again.
  EXPECT_EQ(belowLeftOut, below) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cameras, SkyCut, ::testing::ValuesIn(kCameras),
                         [](const ::testing::TestParamInfo<CameraCase>& info) {
                           std::string name = info.param.what;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace windowtest
