// The chase camera's picture of a race under Xvfb + Mesa: the whole car and the road ahead show.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    session.Backend().Draw(session.Scene(), session.GetPlatform().Ui());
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

// Light text pixels inside a widget's rectangle on the screen.
int LightPixelsIn(const engine::sdl::FrameCapture& frame, engine::Rect r) {
  int count = 0;
  for (int y = std::max(0, static_cast<int>(r.y)); y < std::min<int>(frame.height, r.y + r.height);
       ++y) {
    for (int x = std::max(0, static_cast<int>(r.x)); x < std::min<int>(frame.width, r.x + r.width);
         ++x) {
      const Pixel p = PixelAt(frame, x, y);
      if (p.r > 190 && p.g > 120 && p.b > 100) ++count;
    }
  }
  return count;
}

// Backed into the box behind the start line: the panel says so, over the race.
TEST(RaceResultPanel, ShowsTheDisqualificationAndWhy) {
  WindowSession session;
  session.GetPlatform().Prefs().SetInt("SetupLevel", 3);
  session.GetPlatform().Prefs().SetInt("TotLap", 1);
  session.GetPlatform().Prefs().SetString("TimeLimit", "1200000000");
  ASSERT_TRUE(session.Boot("Italy")) << session.GetPlatform().Failure();
  for (int frame = 0; frame < 101; ++frame) session.Frame();
  engine::Object* box = nullptr;
  for (engine::Object* object : session.Scene().Objects()) {
    if (object->Name().rfind("FaultBox", 0) == 0) box = object;
  }
  ASSERT_NE(box, nullptr);
  // Facing the box from just in front of it, as a car that reversed there and turned.
  engine::Object& car = *session.Scene().Find("supercar");
  engine::Vec3 toBox = box->WorldPosition() - car.WorldPosition();
  toBox.y = 0;
  const engine::Vec3 along = glm::normalize(toBox);
  car.SetWorldPosition(box->WorldPosition() - along * 1.5f +
                       engine::Vec3(0, -box->WorldPosition().y, 0));
  car.SetWorldRotation(engine::AngleAxis(glm::degrees(std::atan2(along.x, along.z)), {0, 1, 0}));
  for (int frame = 0; frame < 3; ++frame) session.Frame();
  const engine::sdl::FrameCapture& frame = session.DrawAndCapture();
  EXPECT_EQ(session.WidgetOf("TextResults").Text(), "DISQUALIFIED!");
  for (const char* label : {"TextResults", "ResultReason", "ResultTime", "ResultLaps"}) {
    EXPECT_GT(LightPixelsIn(frame, session.RectOf(label)), 150) << label << " shows no text";
  }
}

}  // namespace
}  // namespace windowtest
