// Quad lists under Xvfb + Mesa: blended over the scene by their colour's alpha, hidden by what
// stands in front of them, gone with their carrier, and every carrier's quads in one draw call.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "window_session.h"

namespace windowtest {
namespace {

using engine::Vec3;

// Looking straight down from 8 above at an unlit grey ground; a blue box stands on the right.
constexpr const char* kScene = R"({
  "materials": {"Grey": {"color": [0.4, 0.4, 0.4, 1], "unlit": true},
                "Blue": {"color": [0.1, 0.2, 0.9, 1], "unlit": true}},
  "environment": {"sky": [0, 0, 0], "fog": {"start": 500, "end": 1000}},
  "objects": [
    {"name": "Camera", "position": [0, 8, 0], "rotation": [90, 0, 0], "camera": {"fov": 40}},
    {"name": "Ground", "static": true, "mesh": {"shape": "plane", "size": [20, 0, 20], "material": "Grey"}},
    {"name": "Block", "static": true, "position": [1.5, 1, 0], "mesh": {"shape": "box", "size": [1, 2, 1], "material": "Blue"}}
  ]})";

const Vec3 kGrey{0.4f, 0.4f, 0.4f};
const Vec3 kBlue{0.1f, 0.2f, 0.9f};
const Vec3 kRed{1.0f, 0.0f, 0.0f};

struct QuadCase {
  const char* what;  // also the case's name
  float x;           // the quad's centre, across the view
  float alpha;
  bool carrierShown;
  Vec3 expected;  // drawn at the quad's centre
};

const QuadCase kQuadCases[] = {
    {"half_transparent_red_over_the_ground", 0, 0.5f, true, kRed * 0.5f + kGrey * 0.5f},
    {"opaque_red", 0, 1.0f, true, kRed},
    {"alpha_0_draws_nothing", 0, 0.0f, true, kGrey},
    {"a_hidden_carrier_draws_nothing", 0, 1.0f, false, kGrey},
    {"under_the_box_hidden_by_it", 1.5f, 1.0f, true, kBlue},
};

class QuadListDrawing : public ::testing::TestWithParam<QuadCase> {};

TEST_P(QuadListDrawing, BlendsOverTheSceneWhereItIsSeen) {
  const QuadCase& c = GetParam();
  WindowSession session;
  session.WriteScene("window_quads", kScene);
  ASSERT_TRUE(session.Boot("window_quads")) << session.GetPlatform().Failure();
  session.DrawAndCapture();
  const int withoutQuads = session.Backend().LastFrameDrawCalls();
  engine::Object& carrier = session.Scene().CreateObject("Marks");
  engine::QuadList& quads = carrier.AddQuads(3);
  // A 1 by 1 quad lying 0.05 above the ground, and two more beside it in the same list.
  for (std::size_t i = 0; i < quads.Capacity(); ++i) {
    const float x = c.x - static_cast<float>(i) * 2.0f;
    quads[i].corners = {Vec3{x - 0.5f, 0.05f, -0.5f}, Vec3{x + 0.5f, 0.05f, -0.5f},
                        Vec3{x + 0.5f, 0.05f, 0.5f}, Vec3{x - 0.5f, 0.05f, 0.5f}};
    quads[i].colour = {kRed, c.alpha};
  }
  carrier.SetShown(c.carrierShown);
  const auto& frame = session.DrawAndCapture();
  // The view is 40 degrees high from 8 up: a unit of ground is about 0.068 of its height.
  const float pixelsPerUnit = frame.height / (2.0f * 8.0f * std::tan(glm::radians(20.0f)));
  const Pixel p =
      PixelAt(frame, frame.width / 2 + static_cast<int>(c.x * pixelsPerUnit), frame.height / 2);
  EXPECT_TRUE(Near(p, c.expected, 6))
      << c.what << ": drawn as (" << p.r << ", " << p.g << ", " << p.b << ")";
  const bool anyDrawn = c.carrierShown && c.alpha > 0.0f;
  EXPECT_EQ(session.Backend().LastFrameDrawCalls(), withoutQuads + (anyDrawn ? 1 : 0))
      << c.what << ": the three quads in one call, none when nothing shows";
}

INSTANTIATE_TEST_SUITE_P(Cases, QuadListDrawing, ::testing::ValuesIn(kQuadCases),
                         [](const ::testing::TestParamInfo<QuadCase>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
}  // namespace windowtest
