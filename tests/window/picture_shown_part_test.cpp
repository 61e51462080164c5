// Picture files in the window: with clear margins only the part that shows is drawn, and it lands
// where it did; its one-colour parts look as drawn from it; at their edges only a ".tile.png"
// picture runs on into its other side; drawn small a picture keeps only the mip levels it reads,
// and drawn larger later it shows its every texel.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "engine/sdl/picture_cache.h"
#include "window_session.h"

namespace windowtest {
namespace {

using engine::Vec3;
using engine::Vec4;

// An RGBA picture, clear but for the given squares.
struct Square {
  int x, y, size;
  std::uint8_t r, g, b, a;
};
std::vector<std::uint8_t> PictureWith(int width, int height, const std::vector<Square>& squares) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4, 0);
  for (const Square& s : squares) {
    for (int y = s.y; y < s.y + s.size; ++y) {
      for (int x = s.x; x < s.x + s.size; ++x) {
        std::uint8_t* texel = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        texel[0] = s.r;
        texel[1] = s.g;
        texel[2] = s.b;
        texel[3] = s.a;
      }
    }
  }
  return rgba;
}

TEST(ShownPart, IsTheBoxOfTexelsNotWhollyClearGrownForFiltering) {
  struct Case {
    const char* what;
    std::vector<Square> squares;
    Vec4 expected;  // in 64ths
  };
  const Case cases[] = {
      {"all clear: nothing to draw", {}, {0, 0, 0, 0}},
      {"a square in the middle, grown by 8 texels",
       {{24, 30, 4, 255, 0, 0, 255}},
       {16, 22, 36, 42}},
      {"at a corner the margin stops at the edge", {{0, 0, 2, 0, 255, 0, 255}}, {0, 0, 10, 10}},
      {"a barely visible texel counts", {{40, 10, 1, 0, 0, 0, 1}}, {32, 2, 49, 19}},
      {"two squares: the box round both",
       {{10, 12, 2, 255, 0, 0, 255}, {50, 40, 3, 0, 0, 255, 255}},
       {2, 4, 61, 51}},
      {"opaque all over", {{0, 0, 64, 9, 9, 9, 255}}, {0, 0, 64, 64}},
  };
  for (const Case& c : cases) {
    const std::vector<std::uint8_t> rgba = PictureWith(64, 64, c.squares);
    const Vec4 shown = engine::sdl::ShownPart(rgba.data(), 64, 64) * 64.0f;
    for (int i = 0; i < 4; ++i)
      EXPECT_FLOAT_EQ(shown[i], c.expected[i]) << c.what << " [" << i << "]";
  }
}

// A PNG of RGBA rows with the image data stored, not compressed.
void WritePng(const std::filesystem::path& file, int width, int height,
              const std::vector<std::uint8_t>& rgba) {
  auto crc = [](const std::string& bytes) {
    std::uint32_t c = 0xFFFFFFFFu;
    for (unsigned char byte : bytes) {
      c ^= byte;
      for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return c ^ 0xFFFFFFFFu;
  };
  auto be32 = [](std::uint32_t v) {
    return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 8), static_cast<char>(v)};
  };
  auto chunk = [&](const std::string& type, const std::string& data) {
    return be32(static_cast<std::uint32_t>(data.size())) + type + data + be32(crc(type + data));
  };
  std::string raw;
  for (int y = 0; y < height; ++y) {
    raw += '\0';
    raw.append(reinterpret_cast<const char*>(&rgba[static_cast<std::size_t>(y) * width * 4]),
               static_cast<std::size_t>(width) * 4);
  }
  std::string zlib = "\x78\x01";
  std::uint32_t a = 1, b = 0;
  for (unsigned char byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  for (std::size_t at = 0; at < raw.size(); at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    zlib += static_cast<char>(at + n == raw.size() ? 1 : 0);
    zlib += {static_cast<char>(n & 0xFF), static_cast<char>(n >> 8), static_cast<char>(~n & 0xFF),
             static_cast<char>((~n >> 8) & 0xFF)};
    zlib.append(raw, at, n);
  }
  zlib += be32((b << 16) | a);
  const std::string header = be32(static_cast<std::uint32_t>(width)) +
                             be32(static_cast<std::uint32_t>(height)) +
                             std::string("\x08\x06\x00\x00\x00", 5);
  std::ofstream(file, std::ios::binary)
      << "\x89PNG\r\n\x1a\n"
      << chunk("IHDR", header) << chunk("IDAT", zlib) << chunk("IEND", "");
}

TEST(ShownPart, APictureWithClearMarginsShowsItsSquaresWhereTheyStand) {
  WindowSession session;
  // Small squares, red above right and blue below left, far inside a clear picture shown over a
  // dark sky: drawn from a part of the picture in the wrong place, they would miss their spots.
  const std::vector<std::uint8_t> rgba =
      PictureWith(128, 128, {{84, 40, 4, 230, 25, 25, 255}, {44, 80, 4, 25, 50, 230, 255}});
  std::filesystem::create_directories(session.Folder() / "content" / "pictures");
  WritePng(session.Folder() / "content" / "pictures" / "margins.png", 128, 128, rgba);
  session.WriteScene("window_margins", R"({
    "environment": {"sky": [0.1, 0.2, 0.3]},
    "objects": [
      {"name": "Camera", "camera": {"fov": 60}},
      {"name": "Margins", "widget": {"type": "image", "anchor": [0.5, 0.5], "size": [512, 512],
       "picture": "pictures/margins.png"}}]})");
  ASSERT_TRUE(session.Boot("window_margins")) << session.GetPlatform().Failure();
  const auto& frame = session.DrawAndCapture();
  const engine::Rect r = session.RectOf("Margins");
  auto at = [&](float u, float v) {
    return PixelAt(frame, static_cast<int>(r.x + r.width * u / 128),
                   static_cast<int>(r.y + r.height * v / 128));
  };
  struct Look {
    const char* what;
    float u, v;  // in texels
    Vec3 expected;
  };
  const Look looks[] = {
      {"the red square", 86, 42, {0.9f, 0.1f, 0.1f}},
      {"the blue square", 46, 82, {0.1f, 0.2f, 0.9f}},
      {"the clear middle", 64, 62, {0.1f, 0.2f, 0.3f}},
      {"a clear corner", 4, 4, {0.1f, 0.2f, 0.3f}},
  };
  for (const Look& look : looks) {
    const Pixel p = at(look.u, look.v);
    EXPECT_TRUE(Near(p, look.expected, 8))
        << look.what << ": drawn as (" << p.r << ", " << p.g << ", " << p.b << ")";
  }
}

// Orange on its left half, blue on its right, tinted: the middle of each half is drawn in its
// colour without a texel fetched, the texels by the line between them from the picture; either
// way each shows the picture's colour times the tint, in its place.
TEST(ShownPart, OneColourPartsLookAsDrawnFromThePicture) {
  WindowSession session;
  const std::vector<std::uint8_t> rgba = PictureWith(128, 128,
                                                     {{0, 0, 64, 230, 120, 20, 255},
                                                      {64, 0, 64, 25, 50, 230, 255},
                                                      {0, 64, 64, 230, 120, 20, 255},
                                                      {64, 64, 64, 25, 50, 230, 255}});
  std::filesystem::create_directories(session.Folder() / "content" / "pictures");
  WritePng(session.Folder() / "content" / "pictures" / "two.png", 128, 128, rgba);
  session.WriteScene("window_two", R"({
    "environment": {"sky": [0.1, 0.2, 0.3]},
    "objects": [
      {"name": "Camera", "camera": {"fov": 60}},
      {"name": "Two", "widget": {"type": "image", "anchor": [0.5, 0.5], "size": [256, 256],
       "picture": "pictures/two.png", "tint": [0.5, 1, 1, 1]}}]})");
  ASSERT_TRUE(session.Boot("window_two")) << session.GetPlatform().Failure();
  const auto& frame = session.DrawAndCapture();
  const engine::Rect r = session.RectOf("Two");
  struct Look {
    const char* what;
    float u;  // in texels, halfway down
    Vec3 expected;
  };
  const Look looks[] = {
      {"the orange half's middle", 20, {0.45f, 0.47f, 0.08f}},
      {"orange by the line", 62, {0.45f, 0.47f, 0.08f}},
      {"blue by the line", 66, {0.05f, 0.2f, 0.9f}},
      {"the blue half's middle", 100, {0.05f, 0.2f, 0.9f}},
  };
  for (const Look& look : looks) {
    const Pixel p = PixelAt(frame, static_cast<int>(r.x + r.width * look.u / 128),
                            static_cast<int>(r.y + r.height / 2));
    EXPECT_TRUE(Near(p, look.expected, 4))
        << look.what << ": drawn as (" << p.r << ", " << p.g << ", " << p.b << ")";
  }
}

// Red on its left half, blue on its right, shown far bigger than its 4 × 4 texels: at the
// widget's left edge a clamped picture is red, a repeating one already half its right side's blue.
TEST(PictureEdges, OnlyAPictureNamedAsATileRunsOnIntoItsOtherSide) {
  WindowSession session;
  const std::vector<std::uint8_t> rgba = PictureWith(4, 4,
                                                     {{0, 0, 2, 230, 25, 25, 255},
                                                      {2, 0, 2, 25, 50, 230, 255},
                                                      {0, 2, 2, 230, 25, 25, 255},
                                                      {2, 2, 2, 25, 50, 230, 255}});
  std::filesystem::create_directories(session.Folder() / "content" / "pictures");
  for (const char* name : {"halves.png", "halves.tile.png"})
    WritePng(session.Folder() / "content" / "pictures" / name, 4, 4, rgba);
  session.WriteScene("window_edges", R"({
    "environment": {"sky": [0.1, 0.2, 0.3]},
    "objects": [
      {"name": "Camera", "camera": {"fov": 60}},
      {"name": "Clamped", "widget": {"type": "image", "anchor": [0.25, 0.5], "size": [256, 256],
       "picture": "pictures/halves.png"}},
      {"name": "Tiled", "widget": {"type": "image", "anchor": [0.75, 0.5], "size": [256, 256],
       "picture": "pictures/halves.tile.png"}}]})");
  ASSERT_TRUE(session.Boot("window_edges")) << session.GetPlatform().Failure();
  const auto& frame = session.DrawAndCapture();
  auto leftEdge = [&](const char* object) {
    const engine::Rect r = session.RectOf(object);
    return PixelAt(frame, static_cast<int>(r.x), static_cast<int>(r.y + r.height / 2));
  };
  const Pixel clamped = leftEdge("Clamped"), tiled = leftEdge("Tiled");
  EXPECT_TRUE(Near(clamped, {0.9f, 0.1f, 0.1f}, 8))
      << "clamped: (" << clamped.r << ", " << clamped.g << ", " << clamped.b << ")";
  EXPECT_TRUE(Near(tiled, {0.5f, 0.15f, 0.5f}, 16))
      << "tiled: (" << tiled.r << ", " << tiled.g << ", " << tiled.b << ")";
}

TEST(ShownSmaller, TheLargestLevelsLeftOutAreThoseNeverReadAtTheSizeShown) {
  struct Case {
    const char* what;
    engine::Vec2 picture, shown;
    int unseen;
  };
  const Case cases[] = {
      {"a track map in a race's corner: a third of its size", {512, 512}, {170, 170}, 1},
      {"under a quarter", {512, 512}, {120, 120}, 2},
      {"a quarter exactly keeps the level it may round to", {512, 512}, {128, 128}, 1},
      {"a pedal a little smaller than its picture", {256, 256}, {220, 220}, 0},
      {"a badge smaller on one side only: the larger share counts", {512, 192}, {300, 150}, 0},
      {"a tall picture in a square", {128, 512}, {100, 100}, 2},
      {"drawn larger than itself", {64, 64}, {200, 200}, 0},
      {"a size not known", {512, 512}, {0, 0}, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine::sdl::UnseenLevels(c.picture, c.shown), c.unseen) << c.what;
  }
}

// A checkerboard of single red and blue texels: every smaller level is an even purple, so a
// picture made for a small widget and then shown large would stay purple unless it is made again;
// a small widget drawn with it in the same frame, before the large one, still shows it.
TEST(ShownSmaller, APictureDrawnSmallThenLargeShowsItsEveryTexel) {
  WindowSession session;
  std::vector<Square> cells;
  for (int y = 0; y < 64; ++y) {
    for (int x = 0; x < 64; ++x) {
      cells.push_back((x + y) % 2 == 0 ? Square{x, y, 1, 230, 25, 25, 255}
                                       : Square{x, y, 1, 25, 50, 230, 255});
    }
  }
  std::filesystem::create_directories(session.Folder() / "content" / "pictures");
  WritePng(session.Folder() / "content" / "pictures" / "cells.png", 64, 64,
           PictureWith(64, 64, cells));
  session.WriteScene("window_cells", R"({
    "environment": {"sky": [0.1, 0.2, 0.3]},
    "objects": [
      {"name": "Camera", "camera": {"fov": 60}},
      {"name": "Small", "widget": {"type": "image", "anchor": [0.1, 0.1], "size": [16, 16],
       "picture": "pictures/cells.png"}},
      {"name": "Cells", "widget": {"type": "image", "anchor": [0.5, 0.5], "size": [16, 16],
       "picture": "pictures/cells.png"}}]})");
  ASSERT_TRUE(session.Boot("window_cells")) << session.GetPlatform().Failure();
  const engine::Rect small = session.RectOf("Cells");
  const Pixel mixed = PixelAt(session.DrawAndCapture(), static_cast<int>(small.x + 8),
                              static_cast<int>(small.y + 8));
  EXPECT_TRUE(Near(mixed, {0.5f, 0.15f, 0.5f}, 24))
      << "small: (" << mixed.r << ", " << mixed.g << ", " << mixed.b << ")";
  session.WidgetOf("Cells").layout.size = {512, 512};
  const auto& frame = session.DrawAndCapture();
  const engine::Rect r = session.RectOf("Cells");
  auto texel = [&](int x, int y) {
    return PixelAt(frame, static_cast<int>(r.x + (x + 0.5f) * r.width / 64),
                   static_cast<int>(r.y + (y + 0.5f) * r.height / 64));
  };
  // Eight pixels a texel: a pixel centre lies a sixteenth of a texel off the texel's, which
  // blends a tenth of its neighbours in; a level made from the picture's half would be purple.
  const Pixel red = texel(10, 20), blue = texel(11, 20);
  const engine::Rect still = session.RectOf("Small");
  const Pixel beside = PixelAt(frame, static_cast<int>(still.x + 8), static_cast<int>(still.y + 8));
  EXPECT_TRUE(Near(beside, {0.5f, 0.15f, 0.5f}, 24))
      << "the small one in the same frame: (" << beside.r << ", " << beside.g << ", " << beside.b
      << ")";
  EXPECT_TRUE(Near(red, {0.9f, 0.1f, 0.1f}, 32))
      << "large, a red texel: (" << red.r << ", " << red.g << ", " << red.b << ")";
  EXPECT_TRUE(Near(blue, {0.1f, 0.2f, 0.9f}, 32))
      << "large, a blue texel: (" << blue.r << ", " << blue.g << ", " << blue.b << ")";
}

}  // namespace
}  // namespace windowtest
