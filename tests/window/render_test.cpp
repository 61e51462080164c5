// Drawing under Xvfb + Mesa: meshes where the camera puts them, materials, text, pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/sdl/window_loop.h"
#include "window_session.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

namespace windowtest {
namespace {

using engine::Vec2;
using engine::Vec3;

const Vec3 kSky{0.1f, 0.2f, 0.3f};
const Vec3 kRed{0.9f, 0.1f, 0.1f};
const Vec3 kBlue{0.1f, 0.2f, 0.9f};
// The case that edits a material in place writes these same numbers by hand, so the two must
// change together.
const Vec3 kGreen{0.1f, 0.8f, 0.2f};
const Vec3 kMarker{1.0f, 0.9f, 0.2f};

// Where a world point lands on the screen, by the engine's space: x right, y up, z forward, the
// camera's vertical field of view.
Vec2 Project(const engine::Scene& scene, Vec3 world, Vec2 screen) {
  // The scene must have an active camera and the point must lie in front of it: a local z of 0
  // divides by zero, and a negative one gives a mirrored position.
  const engine::Object& camera = *scene.ActiveCamera();
  const Vec3 local = glm::inverse(camera.WorldRotation()) * (world - camera.WorldPosition());
  // The scale that puts the top edge of the view at 1: for 60 degrees it is 1 / tan 30, about
  // 1.73.
  const float f = 1.0f / std::tan(glm::radians(camera.GetCamera()->fovDegrees) * 0.5f);
  // The field of view is vertical, so x is also divided by the aspect ratio. With 60 degrees at
  // 1280 by 720, a point 1 right and 10 ahead gives 1.73 / 1.78 / 10, about 0.097, which lands
  // near x 702.
  const float ndcX = local.x * f / (screen.x / screen.y) / local.z;
  const float ndcY = local.y * f / local.z;
  // Screen y grows downwards, so the sign of y turns over: 1 becomes row 0 and -1 the bottom edge.
  return {(ndcX * 0.5f + 0.5f) * screen.x, (0.5f - ndcY * 0.5f) * screen.y};
}

// Fractions are cut off and nothing is clipped, so the point must lie inside the frame.
Pixel PixelAtPoint(const engine::sdl::FrameCapture& frame, Vec2 at) {
  return PixelAt(frame, static_cast<int>(at.x), static_cast<int>(at.y));
}

// All three channels must be high, so the scene's strong colours do not count as text: kMarker,
// for one, fails by its blue of 51.
bool IsTextWhite(Pixel p) {
  return p.r > 190 && p.g > 190 && p.b > 190;
}

// Pixels outside the frame are skipped, so a caller may pass a rectangle that reaches over the
// screen's edge.
int TextPixelsIn(const engine::sdl::FrameCapture& frame, engine::Rect r) {
  int count = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      if (x >= 0 && y >= 0 && x < frame.width && y < frame.height &&
          IsTextWhite(PixelAt(frame, x, y))) {
        ++count;
      }
    }
  }
  return count;
}

std::string Describe(Pixel p) {
  std::ostringstream out;
  out << "(" << p.r << ", " << p.g << ", " << p.b << ")";
  return out.str();
}

// The test framework builds a new fixture for each test, so a scene changed by one test is not
// seen by the next.
class RenderTest : public ::testing::Test {
 protected:
  // What the scene's load logged: the renderer makes every picture ready before the first frame.
  void SetUp() override {
    testing::internal::CaptureStderr();
    // The result is held until the capture has ended: a failed ASSERT returns from SetUp at once,
    // and a capture left open would break the next one.
    const bool booted = session.Boot("window_render");
    loadLog = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(booted) << session.GetPlatform().Failure();
  }
  Vec2 Screen() { return session.Backend().ScreenSize(); }
  // Projects the object's own position, which must be in view for the pixel there to mean
  // anything. The name must exist, as the found object is used unchecked.
  Vec2 CentreOnScreen(const std::string& name) {
    return Project(session.Scene(), session.Scene().Find(name)->WorldPosition(), Screen());
  }
  WindowSession session;
  std::string loadLog;
};

TEST_F(RenderTest, MeshesShowTheirMaterialWhereTheCameraSeesThem) {
  const auto& frame = session.DrawAndCapture();
  // The fixed pixel positions in these tests, such as 640 for the middle and 1275 for the right
  // edge, are written for this size.
  ASSERT_EQ(frame.width, 1280);
  ASSERT_EQ(frame.height, 720);
  struct Case {
    const char* object;
    Vec3 color;
  } cases[] = {
      {"Crate", kRed},    // moving mesh, lit (full ambient, no sun: its own colour)
      {"Wall", kBlue},    // static mesh, merged; on the left because x points right
      {"Post", kMarker},  // static unlit cylinder on the right
  };
  for (const Case& c : cases) {
    const Pixel p = PixelAtPoint(frame, CentreOnScreen(c.object));
    EXPECT_TRUE(Near(p, c.color)) << c.object << " drawn as " << Describe(p);
  }
  // Makes sure the wall really stands left of the middle, so that a picture mirrored left to right
  // would fail the colour check above.
  EXPECT_LT(CentreOnScreen("Wall").x, 640.0f);
  EXPECT_TRUE(Near(PixelAt(frame, 1275, 5), kSky)) << "sky " << Describe(PixelAt(frame, 1275, 5));
}

TEST_F(RenderTest, LabelTextLandsInsideItsRectangleOnlyWhenDrawn) {
  const auto& frame = session.DrawAndCapture();
  const engine::Rect title = session.RectOf("Title");
  EXPECT_GT(TextPixelsIn(frame, title), 300);
  // Nothing of the text spills out of the rectangle: a band around it is clear.
  const float band = 16.0f;
  // The strips lie below, left and right of the title. The lower one is wider by two bands, so it
  // takes in both lower corners.
  const int outside =
      TextPixelsIn(frame, {title.x - band, title.y + title.height, title.width + 2 * band, band}) +
      TextPixelsIn(frame, {title.x - band, title.y, band, title.height}) +
      TextPixelsIn(frame, {title.x + title.width, title.y, band, title.height});
  EXPECT_EQ(outside, 0);
  EXPECT_EQ(TextPixelsIn(frame, session.RectOf("Quiet")), 0) << "a label with drawn: false";
}

TEST_F(RenderTest, PicturesAreDrawnWithTheirTintAndMissingOrBrokenOnesPlain) {
  testing::internal::CaptureStderr();
  const auto& frame = session.DrawAndCapture();
  // The load's log and the draw's are joined, so the checks hold whether a picture is reported at
  // loading or at drawing.
  const std::string log = loadLog + testing::internal::GetCapturedStderr();
  const engine::Rect flag = session.RectOf("Flag");
  // One sixth and five sixths of the width are the middles of the flag's outer thirds, well away
  // from the borders between its bands.
  const float midY = flag.y + flag.height * 0.5f;
  // The Italian flag: green at the hoist, red at the fly.
  EXPECT_TRUE(Near(PixelAtPoint(frame, {flag.x + flag.width / 6, midY}), {0.0f, 0.57f, 0.27f}, 10));
  EXPECT_TRUE(
      Near(PixelAtPoint(frame, {flag.x + flag.width * 5 / 6, midY}), {0.81f, 0.17f, 0.22f}, 10));
  // A picture that is not there, or a file that is no picture, is drawn plain white, so the tint
  // shows, and the log says which picture and why.
  const Pixel missing = PixelAtPoint(frame, session.CentreOf("Broken"));
  // White multiplied by the tint is the tint itself, so the expected colour is the widget's own
  // tint.
  EXPECT_TRUE(Near(missing, {0.2f, 1.0f, 0.2f})) << Describe(missing);
  const Pixel corrupt = PixelAtPoint(frame, session.CentreOf("Corrupt"));
  EXPECT_TRUE(Near(corrupt, {1.0f, 0.5f, 0.1f})) << Describe(corrupt);
  EXPECT_NE(log.find("picture 'pictures/missing.png' not found in the content folders: drawn "
                     "plain white\n"),
            std::string::npos)
      << log;
  // The search stops at the opening bracket, so the decoder's wording of the reason is left free.
  EXPECT_NE(log.find("picture 'pictures/not-a-picture.png' cannot be decoded as PNG ("),
            std::string::npos)
      << log;
}

// A picture only a hidden widget shows is made when the widget first shows, not before the
// scene's first frame (a race's finish badges): its making logs when it cannot be found.
TEST(WidgetPictures, AHiddenWidgetsPictureIsMadeWhenTheWidgetFirstShows) {
  WindowSession session;
  // Two missing pictures, one on a shown widget and one on a hidden one: the log line each gives
  // when it is made tells when that happened.
  session.WriteScene("window_late_picture", R"({
    "environment": { "sky": [0.1, 0.2, 0.3] },
    "objects": [
      { "name": "Shown", "widget": { "type": "image", "anchor": [0, 0], "pivot": [0, 0],
          "size": [100, 100], "picture": "pictures/shown-missing.png", "tint": [1, 0.5, 0.1, 1] } },
      { "name": "Late", "shown": false,
        "widget": { "type": "image", "anchor": [0.5, 0.5], "pivot": [0.5, 0.5], "size": [100, 100],
                    "picture": "pictures/late-missing.png", "tint": [0.2, 1, 0.2, 1] } }
    ]})");
  // Opened before Boot, so that it covers both the loading and the first drawn frame.
  testing::internal::CaptureStderr();
  ASSERT_TRUE(session.Boot("window_late_picture")) << session.GetPlatform().Failure();
  session.DrawAndCapture();
  const std::string before = testing::internal::GetCapturedStderr();
  EXPECT_NE(before.find("'pictures/shown-missing.png'"), std::string::npos) << before;
  // The absence means something because the shown widget's picture was reported in this same log.
  EXPECT_EQ(before.find("'pictures/late-missing.png'"), std::string::npos) << before;

  session.Scene().FindIncludingHidden("Late")->SetShown(true);
  // A new capture, so that the log read below holds just what came after the widget was shown.
  testing::internal::CaptureStderr();
  const auto& frame = session.DrawAndCapture();
  const std::string after = testing::internal::GetCapturedStderr();
  EXPECT_NE(after.find("'pictures/late-missing.png' not found"), std::string::npos) << after;
  const Pixel late = PixelAtPoint(frame, session.CentreOf("Late"));
  EXPECT_TRUE(Near(late, {0.2f, 1.0f, 0.2f})) << Describe(late);
}

TEST_F(RenderTest, ReplacingOrEditingAMaterialChangesTheDrawnColourAtOnce) {
  struct Case {
    const char* name;
    const char* object;
    // Applied between two pictures of one running session, so the renderer has already drawn the
    // old colour when the change comes.
    std::function<void(engine::Scene&)> change;
  } cases[] = {
      {"moving mesh gets another material", "Crate",
       [](engine::Scene& s) { s.Find("Crate")->SetMaterial(s.FindMaterial("Green")); }},
      {"merged static mesh gets another material", "Wall",
       [](engine::Scene& s) { s.Find("Wall")->SetMaterial(s.FindMaterial("Green")); }},
      {"shared material edited in place", "Wall",
       [](engine::Scene& s) {
         // Writes into the material object itself: the wall still points to the same material, so
         // a renderer that watched for replaced materials alone would miss this.
         s.FindMaterial("Blue")->color = {0.1f, 0.8f, 0.2f, 1.0f};
       }},
  };
  for (const Case& c : cases) {
    // Each case boots its own session, since a changed material would carry over into the next
    // case.
    WindowSession fresh;
    ASSERT_TRUE(fresh.Boot("window_render"));
    const Vec2 at = Project(fresh.Scene(), fresh.Scene().Find(c.object)->WorldPosition(),
                            fresh.Backend().ScreenSize());
    // Proves the object was not green to begin with, as otherwise the check after the change would
    // pass for nothing.
    EXPECT_FALSE(Near(PixelAtPoint(fresh.DrawAndCapture(), at), kGreen)) << c.name;
    c.change(fresh.Scene());
    const Pixel after = PixelAtPoint(fresh.DrawAndCapture(), at);
    EXPECT_TRUE(Near(after, kGreen)) << c.name << ": " << Describe(after);
  }
}

TEST_F(RenderTest, DebugOverlayTogglesWithF3) {
  // A copy, because it is compared with a later capture.
  const engine::sdl::FrameCapture before = session.DrawAndCapture();
  EXPECT_FALSE(session.Backend().OverlayShown());
  // Press and release both arrive before the next frame. The overlay must turn once for the pair:
  // a toggle on each of them would end where it began.
  PushKey(SDL_KEYDOWN, SDLK_F3);
  PushKey(SDL_KEYUP, SDLK_F3);
  session.Frame();  // the key turns it on; the next frame shows it
  const engine::sdl::FrameCapture shown = session.DrawAndCapture();
  ASSERT_TRUE(session.Backend().OverlayShown());
  int changed = 0;
  // A patch of 140 by 50, or 7000 pixels, in the corner where the overlay is drawn.
  for (int y = 10; y < 60; ++y) {
    for (int x = 10; x < 150; ++x) {
      const Pixel a = PixelAt(before, x, y), b = PixelAt(shown, x, y);
      if (a.r != b.r || a.g != b.g || a.b != b.b) ++changed;
    }
  }
  EXPECT_GT(changed, 1000) << "the overlay's panel and text in the top-left corner";
  PushKey(SDL_KEYDOWN, SDLK_F3);
  session.Frame();
  EXPECT_FALSE(session.Backend().OverlayShown());
}

// A thousand static boxes in two materials: merged into two batches, and still right after one
// of them is hidden.
TEST(StaticMerge, AThousandStaticBoxesDrawInAFewCalls) {
  WindowSession session;
  std::ostringstream json;
  json << R"({"materials": {"A": {"color": [0.9, 0.1, 0.1, 1], "unlit": true},
                            "B": {"color": [0.1, 0.2, 0.9, 1], "unlit": true}},
             "environment": {"sky": [0.1, 0.2, 0.3]},
             "objects": [{"name": "Camera", "camera": {"fov": 60}})";
  int count = 0;
  // 25 rows of 40 columns make the thousand. Boxes of 0.8 stand 1 apart, so sky shows between
  // them.
  for (int y = -12; y <= 12; ++y) {
    for (int x = -20; x < 20; ++x) {
      // Materials alternate like a chessboard. An odd negative sum gives -1, not 0, so it still
      // falls to B. Box0_0 has an even sum and is red.
      json << ",{\"name\": \"Box" << x << "_" << y << "\", \"static\": true, \"position\": [" << x
           << ", " << y << ", 30], \"mesh\": {\"shape\": \"box\", \"size\": [0.8, 0.8, 0.8], "
           << "\"material\": \"" << ((x + y) % 2 == 0 ? "A" : "B") << "\"}}";
      ++count;
    }
  }
  json << "]}";
  ASSERT_EQ(count, 1000);
  session.WriteScene("window_thousand", json.str());
  ASSERT_TRUE(session.Boot("window_thousand")) << session.GetPlatform().Failure();
  // Box0_0 lies straight ahead of the camera, so its colour is the one at the middle of the
  // screen.
  const Vec2 centre = session.Backend().ScreenSize() * 0.5f;

  EXPECT_TRUE(Near(PixelAtPoint(session.DrawAndCapture(), centre), {0.9f, 0.1f, 0.1f}));
  // One batch for each material. The limit on draw calls leaves room for two more beside them, far
  // below one for each box.
  EXPECT_EQ(session.Backend().StaticBatchCount(), 2u);
  EXPECT_LE(session.Backend().LastFrameDrawCalls(), 4);

  session.Scene().Find("Box0_0")->SetShown(false);
  // Nothing stands behind the hidden box, so the sky's colour shows through the gap.
  EXPECT_TRUE(Near(PixelAtPoint(session.DrawAndCapture(), centre), {0.1f, 0.2f, 0.3f}));
  // Hiding one box must not split its batch or add another.
  EXPECT_EQ(session.Backend().StaticBatchCount(), 2u);
}

// A floating crate's blob shadow lies on the floor's collider below it, and follows the crate when
// it moves: the floor darkens under it and is plain where it was.
TEST(Shadows, AMovedObjectsShadowFollowsIt) {
  WindowSession session;
  // The collider's top is at -0.1 + 0.2 / 2 = 0, level with the drawn floor, so the shadow lies on
  // the visible surface. The fog starts too far off to tint the floor.
  session.WriteScene("window_shadow", R"({
    "materials": {"Floor": {"color": [0.8, 0.8, 0.8, 1], "unlit": true},
                  "Crate": {"color": [0.9, 0.1, 0.1, 1], "unlit": true}},
    "environment": {"sky": [0.1, 0.2, 0.3], "fog": {"start": 500, "end": 1000}},
    "objects": [
      {"name": "Camera", "position": [0, 2, -8], "rotation": [10, 0, 0], "camera": {"fov": 60}},
      {"name": "Floor", "static": true, "mesh": {"shape": "plane", "size": [40, 1, 40], "material": "Floor"},
       "collider": {"size": [40, 0.2, 40], "center": [0, -0.1, 0]}},
      {"name": "Crate", "position": [0, 3, 0],
       "mesh": {"shape": "box", "size": [1, 0.2, 1], "material": "Crate", "shadow": true}}
    ]})");
  ASSERT_TRUE(session.Boot("window_shadow")) << session.GetPlatform().Failure();
  const Vec2 screen = session.Backend().ScreenSize();
  // Both points are on the floor under the crate's two places. The crate hangs above the camera's
  // height, so it cannot cover them in the picture.
  const Vec2 underStart = Project(session.Scene(), {0, 0, 0}, screen);
  const Vec2 underMoved = Project(session.Scene(), {3, 0, 0}, screen);
  const Vec3 floor{0.8f, 0.8f, 0.8f};
  // The floor's 204 must drop below 174 and stay a pure grey. Equal channels rule out the crate
  // and the sky, which are coloured.
  auto darkened = [&](Pixel p) { return p.r < 0.8f * 255 - 30 && p.r == p.g && p.g == p.b; };

  const engine::sdl::FrameCapture before = session.DrawAndCapture();
  EXPECT_TRUE(darkened(PixelAtPoint(before, underStart)))
      << Describe(PixelAtPoint(before, underStart));
  EXPECT_TRUE(Near(PixelAtPoint(before, underMoved), floor))
      << Describe(PixelAtPoint(before, underMoved));

  // The move of 3 is well over the crate's width of 1, so the old and new places do not overlap.
  session.Scene().Find("Crate")->SetWorldPosition({3, 3, 0});
  const engine::sdl::FrameCapture after = session.DrawAndCapture();
  EXPECT_TRUE(Near(PixelAtPoint(after, underStart), floor))
      << Describe(PixelAtPoint(after, underStart));
  EXPECT_TRUE(darkened(PixelAtPoint(after, underMoved)))
      << Describe(PixelAtPoint(after, underMoved));
}

// Fog by each pixel's own distance: a large floor is clear at the camera's feet and fogged far off.
TEST(Fog, ThickensWithDistanceAcrossOneLargeTriangle) {
  WindowSession session;
  // The floor's corners are all far beyond the fog's end, so fog worked out at the corners and
  // spread between them would blacken the whole floor. The blue sky tells a fogged floor from a
  // missed one.
  session.WriteScene("window_fog", R"({
    "materials": {"Floor": {"color": [1, 1, 1, 1], "unlit": true}},
    "environment": {"sky": [0, 0, 1], "fog": {"color": [0, 0, 0], "start": 10, "end": 20}},
    "objects": [
      {"name": "Camera", "position": [0, 1, 0], "camera": {"fov": 60}},
      {"name": "Floor", "static": true, "mesh": {"shape": "plane", "size": [400, 1, 400], "material": "Floor"}}
    ]})");
  ASSERT_TRUE(session.Boot("window_fog")) << session.GetPlatform().Failure();
  const auto& frame = session.DrawAndCapture();
  // Row 715 looks steeply down and meets the floor about 2 units away, before the fog starts at
  // 10. Row 375 is just under the horizon and meets it about 40 units away, past the end at 20.
  EXPECT_TRUE(Near(PixelAt(frame, 640, 715), {1, 1, 1})) << Describe(PixelAt(frame, 640, 715));
  EXPECT_TRUE(Near(PixelAt(frame, 640, 375), {0, 0, 0})) << Describe(PixelAt(frame, 640, 375));
}

TEST(WindowRun, ScreenshotOfTheLastFrameIsSavedAsPng) {
  struct Case {
    const char* name;
    std::string file;  // relative to the session folder
    int exitCode;
  } cases[] = {
      {"writable file", "shot.png", 0},
      {"folder that does not exist", "missing/shot.png", 1},
  };
  for (const Case& c : cases) {
    WindowSession session;
    ASSERT_TRUE(session.Boot("window_render"));
    engine::sdl::WindowRunOptions options;
    options.frames = 3;
    // The session makes no "missing" folder, so the second case cannot write its file.
    options.screenshot = session.Folder() / c.file;
    EXPECT_EQ(engine::sdl::RunWindowed(session.GetPlatform(), session.Backend(), options),
              c.exitCode)
        << c.name;
    // Holds for both cases: a picture that cannot be saved changes the exit code, not the number
    // of frames run.
    EXPECT_EQ(session.GetPlatform().FrameNumber(), 3) << c.name;
    if (c.exitCode != 0) continue;
    int w = 0, h = 0, channels = 0;
    // The last argument asks for three bytes a pixel whatever the file holds, which the offset
    // below relies on.
    stbi_uc* png = stbi_load(options.screenshot.string().c_str(), &w, &h, &channels, 3);
    ASSERT_NE(png, nullptr) << c.name;
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
    // Rows run from the top without padding, so the middle pixel starts at (360 * 1280 + 640) * 3
    // = 1384320. The red crate is drawn there.
    const stbi_uc* centre = png + (360 * w + 640) * 3;
    EXPECT_TRUE(Near({centre[0], centre[1], centre[2]}, kRed)) << c.name;
    stbi_image_free(png);
  }
}

}  // namespace
}  // namespace windowtest
