// Lit colours under Xvfb + Mesa: a flat shape shades like any other, by its facing to the sun.
#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>

#include "window_session.h"

namespace windowtest {
namespace {

using engine::Vec3;

// Sun straight down, half strength, with a third of ambient light: a surface facing up is drawn
// at 0.8 of its colour, one tilted by 60 degrees at 0.3 + 0.5 * cos 60 = 0.55.
constexpr const char* kEnvironment =
    R"("environment": {"sky": [0, 0, 0], "sunDirection": [0, -1, 0],
   "sunColor": [0.5, 0.5, 0.5], "ambient": [0.3, 0.3, 0.3], "fog": {"start": 500, "end": 1000}})";

struct LitCase {
  const char* what;
  const char* shape;
  const char* size;  // JSON array
  bool isStatic;
  float tiltDegrees;  // about the z axis
  float light;        // expected share of the material colour
};

const LitCase kLitCases[] = {
    {"merged plane with no thickness", "plane", "[6, 0, 6]", true, 0, 0.8f},
    {"moving plane with no thickness", "plane", "[6, 0, 6]", false, 0, 0.8f},
    {"moving plane with a unit thickness", "plane", "[6, 1, 6]", false, 0, 0.8f},
    {"merged plane tilted away from the sun", "plane", "[6, 0, 6]", true, 60, 0.55f},
    {"moving plane tilted away from the sun", "plane", "[6, 0, 6]", false, 60, 0.55f},
    {"flat box top", "box", "[6, 0.02, 6]", true, 0, 0.8f},
};

class PlaneLighting : public ::testing::TestWithParam<LitCase> {};

TEST_P(PlaneLighting, IsDrawnInItsMaterialColourLitBySunAndAmbient) {
  const LitCase& c = GetParam();
  const Vec3 green{0.2f, 0.9f, 0.3f};
  std::ostringstream json;
  json << R"({"materials": {"Grass": {"color": [0.2, 0.9, 0.3, 1]}},)" << kEnvironment << R"(,
    "objects": [
      {"name": "Camera", "position": [0, 8, 0], "rotation": [90, 0, 0], "camera": {"fov": 40}},
      {"name": "Ground", "static": )"
       << (c.isStatic ? "true" : "false") << R"(, "rotation": [0, 0, )" << c.tiltDegrees
       << R"(], "mesh": {"shape": ")" << c.shape << R"(", "size": )" << c.size
       << R"(, "material": "Grass"}}]})";
  WindowSession session;
  session.WriteScene("window_lit_plane", json.str());
  ASSERT_TRUE(session.Boot("window_lit_plane")) << session.GetPlatform().Failure();
  const auto& frame = session.DrawAndCapture();
  const Pixel p = PixelAt(frame, frame.width / 2, frame.height / 2);
  EXPECT_TRUE(Near(p, green * c.light, 5))
      << c.what << ": drawn as (" << p.r << ", " << p.g << ", " << p.b << "), expected "
      << green.x * c.light * 255 << ", " << green.y * c.light * 255 << ", "
      << green.z * c.light * 255;
}

INSTANTIATE_TEST_SUITE_P(Shapes, PlaneLighting, ::testing::ValuesIn(kLitCases),
                         [](const ::testing::TestParamInfo<LitCase>& info) {
                           std::string name = info.param.what;
                           for (char& ch : name) {
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           }
                           return name;
                         });

}  // namespace
}  // namespace windowtest
