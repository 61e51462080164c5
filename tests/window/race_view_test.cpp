// The chase camera's picture of a race under Xvfb + Mesa: the whole car and the road ahead show.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "window_session.h"

namespace windowtest {
namespace {

struct ViewCase {
  const char* what;
  int width, height;
};

const ViewCase kViews[] = {
    {"wide_16_9", 1280, 720},
    {"tall_phone_20_9", 1280, 576},
};

class RaceView : public ::testing::TestWithParam<ViewCase> {};

// Every object that carries a widget, top level: hidden in both pictures so the running texts
// cannot differ between them.
void HideHud(engine::Scene& scene) {
  for (engine::Object* object : scene.Objects()) {
    if (object->GetWidget() != nullptr) object->SetShown(false);
  }
}

TEST_P(RaceView, TheWholeCarStandsInsideTheFrameBelowTheRoadAhead) {
  const ViewCase& c = GetParam();
  WindowSession session;
  SDL_SetWindowSize(session.Backend().Window(), c.width, c.height);
  session.GetPlatform().Prefs().SetInt("SetupLevel", 3);
  session.GetPlatform().Prefs().SetInt("TotLap", 2);
  session.GetPlatform().Prefs().SetString("TimeLimit", "1200000000");
  ASSERT_TRUE(session.Boot("Italy")) << session.GetPlatform().Failure();
  for (int frame = 0; frame < 105; ++frame) session.Frame();  // past the fly-in, at rest
  HideHud(session.Scene());
  // Both pictures of the same moment: drawn again without running a frame, so nothing moves.
  auto draw = [&] {
    session.Backend().CaptureNextFrame();
    session.Backend().Draw(session.Scene());
    return session.Backend().LastCapture();
  };
  const engine::sdl::FrameCapture withCar = draw();
  ASSERT_EQ(withCar.width, c.width);
  ASSERT_EQ(withCar.height, c.height);
  session.Scene().Find("supercar")->SetShown(false);
  const engine::sdl::FrameCapture withoutCar = draw();

  int left = c.width, right = -1, top = c.height, bottom = -1, count = 0;
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      const Pixel a = PixelAt(withCar, x, y), b = PixelAt(withoutCar, x, y);
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) < 12) continue;
      left = std::min(left, x), right = std::max(right, x);
      top = std::min(top, y), bottom = std::max(bottom, y);
      ++count;
    }
  }
  ASSERT_GT(count, c.width * c.height / 40) << c.what << ": the car is hardly seen";
  const std::string box = std::string(c.what) + ": car from (" + std::to_string(left) + ", " +
                          std::to_string(top) + ") to (" + std::to_string(right) + ", " +
                          std::to_string(bottom) + ")";
  // Clear of every edge of the frame: nothing of the car or its shadow is cut off.
  EXPECT_GT(left, c.width / 20) << box;
  EXPECT_LT(right, c.width - c.width / 20) << box;
  EXPECT_GT(top, c.height / 20) << box;
  EXPECT_LT(bottom, c.height - c.height / 40) << box;
  // The upper part of the picture is left to the road ahead, and the road shows on both sides.
  EXPECT_GT(top, c.height * 3 / 10) << box;
  EXPECT_LT(right - left, c.width / 2) << box;
}

INSTANTIATE_TEST_SUITE_P(Aspects, RaceView, ::testing::ValuesIn(kViews),
                         [](const ::testing::TestParamInfo<ViewCase>& info) {
                           return std::string(info.param.what);
                         });

}  // namespace
}  // namespace windowtest
