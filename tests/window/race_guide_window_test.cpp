// The race's guides drawn under Xvfb on "Italy": the start count, a new career's controls, the
// track map with the car's dot, and the result panel's RETRY and CONTINUE, clicked with the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "window_session.h"

namespace windowtest {
namespace {

// Counts the pixels of a widget's rectangle that pass the given colour test. The rectangle is
// clipped to the frame, so a part off the screen adds nothing. Edges are cut to whole pixels and
// the far edge is left out: y 10.6 with height 20 covers rows 10 to 29.
int PixelsIn(const engine::sdl::FrameCapture& frame, engine::Rect r,
             const std::function<bool(Pixel)>& wanted) {
  int count = 0;
  for (int y = std::max(0, static_cast<int>(r.y)); y < std::min<int>(frame.height, r.y + r.height);
       ++y) {
    for (int x = std::max(0, static_cast<int>(r.x)); x < std::min<int>(frame.width, r.x + r.width);
         ++x) {
      if (wanted(PixelAt(frame, x, y))) ++count;
    }
  }
  return count;
}

// The low blue bound keeps white text from passing as gold, and the green bound keeps out plain
// red.
bool Gold(Pixel p) {
  return p.r > 200 && p.g > 150 && p.b < 120;
}
bool Light(Pixel p) {
  return p.r > 200 && p.g > 200 && p.b > 200;
}

// Called before Boot, so that the values already stand when the race scene loads.
void Seed(WindowSession& session, int stage) {
  session.GetPlatform().Prefs().SetInt("Game", stage);
  session.GetPlatform().Prefs().SetInt("SetupLevel", 3);
  session.GetPlatform().Prefs().SetInt("TotLap", 1);
  session.GetPlatform().Prefs().SetString("TimeLimit", "600000000");
}

TEST(RaceGuideWindow, TheCountAndANewCareersControlsShowOverTheFlyIn) {
  WindowSession session;
  Seed(session, 0);
  ASSERT_TRUE(session.Boot("Italy")) << session.GetPlatform().Failure();
  // The expected "2" below hangs on this number of frames: more or fewer may land on another
  // count.
  for (int frame = 0; frame < 50; ++frame) session.Frame();
  const engine::sdl::FrameCapture& frame = session.DrawAndCapture();
  EXPECT_EQ(session.WidgetOf("StartCount").Text(), "2");
  EXPECT_GT(PixelsIn(frame, session.RectOf("StartCount"), Gold), 800) << "a big gold 2";
  EXPECT_GT(PixelsIn(frame, session.RectOf("ControlsText"), Light), 1500) << "three lines of text";
}

TEST(RaceGuideWindow, TheMapShowsTheTrackAndTheCarsDot) {
  WindowSession session;
  Seed(session, 3);
  ASSERT_TRUE(session.Boot("Italy")) << session.GetPlatform().Failure();
  for (int frame = 0; frame < 120; ++frame) session.Frame();
  // Kept as a copy, because a second capture follows and the two are compared pixel by pixel.
  const engine::sdl::FrameCapture withMap = session.DrawAndCapture();
  const engine::Rect map = session.RectOf("TrackMap");
  const engine::Rect dot = session.RectOf("TrackMapDot");
  EXPECT_GE(dot.x, map.x);
  EXPECT_LE(dot.x + dot.width, map.x + map.width);
  EXPECT_GT(PixelsIn(withMap, dot, Gold), 40) << "the car's dot";
  // The same view without the map: the map's picture changes much of its rectangle.
  session.Scene().FindIncludingHidden("TrackMap")->SetShown(false);
  // The dot is an object of its own, so hiding the map alone would leave it in the second picture.
  session.Scene().FindIncludingHidden("TrackMapDot")->SetShown(false);
  const engine::sdl::FrameCapture& without = session.DrawAndCapture();
  int differing = 0;
  for (int y = static_cast<int>(map.y); y < static_cast<int>(map.y + map.height); ++y) {
    for (int x = static_cast<int>(map.x); x < static_cast<int>(map.x + map.width); ++x) {
      const Pixel a = PixelAt(withMap, x, y), b = PixelAt(without, x, y);
      // The three channel differences are summed, so a shift of 20 in each, 60 in all, still
      // counts as the same.
      if (std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60) ++differing;
    }
  }
  EXPECT_GT(differing, 1500) << "the track's road and outline";
}

TEST(RaceGuideWindow, TheResultPanelsButtonsShowAndRetryRunsTheRaceAgain) {
  WindowSession session;
  Seed(session, 3);
  ASSERT_TRUE(session.Boot("Italy")) << session.GetPlatform().Failure();
  // Reversing from the start into the box behind the line: disqualified, the panel shows.
  PushKey(SDL_KEYDOWN, SDLK_DOWN);
  // One key-down event holds the key through all these frames, until the key-up below.
  for (int frame = 0; frame < 230; ++frame) session.Frame();
  PushKey(SDL_KEYUP, SDLK_DOWN);
  session.Frame();
  ASSERT_EQ(session.WidgetOf("TextResults").Text(), "DISQUALIFIED!");
  const engine::sdl::FrameCapture& frame = session.DrawAndCapture();
  EXPECT_GT(PixelsIn(frame, session.RectOf("ButtonContinue"), Gold), 4000) << "a gold CONTINUE";
  EXPECT_GT(PixelsIn(frame, session.RectOf("ButtonRetry"), Light), 150) << "RETRY's word";

  // The pointer is moved onto the button before the press and release, as a real mouse would.
  const engine::Vec2 at = session.CentreOf("ButtonRetry");
  PushMouseMotion(at, false);
  PushMouseButton(SDL_MOUSEBUTTONDOWN, at);
  PushMouseButton(SDL_MOUSEBUTTONUP, at);
  session.Frame();
  session.Frame();
  // The name was "Italy" before the click too, so it is the emptied result text that shows the
  // race began anew.
  EXPECT_EQ(session.Scene().Name(), "Italy");
  EXPECT_EQ(session.WidgetOf("TextResults").Text(), "") << "a new race";
}

}  // namespace
}  // namespace windowtest
