// The reward screens draw the race car the main menu shows next, left of their text card.
#include <gtest/gtest.h>

#include "window_session.h"

namespace windowtest {
namespace {

TEST(RewardCarWindow, TheStocksCarsRedBodyStandsLeftOfTheCard) {
  for (const auto& [scene, stage] : {std::pair{"NewCar", 1}, std::pair{"Evo", 2}}) {
    WindowSession session;
    session.GetPlatform().Prefs().SetInt("Game", stage);
    ASSERT_TRUE(session.Boot(scene)) << session.GetPlatform().Failure();
    session.Frame();
    const engine::sdl::FrameCapture& frame = session.DrawAndCapture();
    const engine::Rect card = session.RectOf("Card");
    int red = 0;
    for (int y = 0; y < frame.height; ++y) {
      for (int x = 0; x < static_cast<int>(card.x); ++x) {
        const Pixel p = PixelAt(frame, x, y);
        if (p.r > 140 && p.g < 60 && p.b < 60) ++red;
      }
    }
    EXPECT_GT(red, 3000) << scene << ": the car's body, painted as in the main menu";
  }
}

}  // namespace
}  // namespace windowtest
