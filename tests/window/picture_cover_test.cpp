// What a widget draws of a stretched picture: every texel that filtering can read as not clear
// lies in a part, a one-colour part reads nothing but its colour, parts never overlap, and a
// clear inside is left out. The built-in rounded boxes, whose straight edges are drawn in their
// middle's colour, are of that colour there.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "engine/builtin_pictures.h"
#include "engine/picture_canvas.h"
#include "engine/sdl/picture_cover.h"

namespace windowtest {
namespace {

using engine::sdl::CoverPart;
using engine::sdl::PictureCover;

struct Fill {
  int x0, y0, x1, y1;
  std::uint8_t r, g, b, a;
};

struct Picture {
  int width, height;
  std::vector<std::uint8_t> rgba;
  const std::uint8_t* At(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  }
};

Picture Painted(int width, int height, const std::vector<Fill>& fills) {
  Picture p{width, height, std::vector<std::uint8_t>(static_cast<std::size_t>(width) * height * 4)};
  for (const Fill& f : fills) {
    for (int y = f.y0; y < f.y1; ++y) {
      for (int x = f.x0; x < f.x1; ++x) {
        std::uint8_t* t = &p.rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        t[0] = f.r, t[1] = f.g, t[2] = f.b, t[3] = f.a;
      }
    }
  }
  return p;
}

// How far from a point filtering at a cover's level reads: one and a half texels of the mip
// level it reads, each 2^level of the picture's; the cover may keep more, never less.
int Reach(int level) {
  return 3 << level >> 1;
}

// Which texels lie within `reach` of one that shows (clamped at the edges): those a sample at
// their centre may read as not clear.
std::vector<bool> NearShown(const Picture& p, int reach) {
  const int w = p.width, h = p.height;
  std::vector<bool> across(static_cast<std::size_t>(w) * h), near(across.size());
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int d = -reach; d <= reach && !across[static_cast<std::size_t>(y) * w + x]; ++d) {
        across[static_cast<std::size_t>(y) * w + x] = p.At(std::clamp(x + d, 0, w - 1), y)[3] != 0;
      }
    }
  }
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      for (int d = -reach; d <= reach && !near[static_cast<std::size_t>(y) * w + x]; ++d) {
        near[static_cast<std::size_t>(y) * w + x] =
            across[static_cast<std::size_t>(std::clamp(y + d, 0, h - 1)) * w + x];
      }
    }
  }
  return near;
}

TEST(PictureCover, PartsHoldWhatFilteringReadsAndLeaveTheClearRestOut) {
  struct Case {
    const char* what;
    Picture picture;
    bool leavesSomethingOut;  // at the lowest levels
    bool hasSolidParts;
  };
  const Case cases[] = {
      {"a track map's ring round a clear inside",
       Painted(128, 128,
               {{0, 0, 128, 6, 200, 200, 200, 255},
                {0, 122, 128, 128, 200, 200, 200, 255},
                {0, 0, 6, 128, 200, 200, 200, 255},
                {122, 0, 128, 128, 90, 90, 90, 128}}),
       true, false},
      {"one colour all over", Painted(64, 48, {{0, 0, 64, 48, 30, 60, 90, 200}}), false, true},
      {"clear all over", Painted(64, 64, {}), true, false},
      {"a big block of one colour beside fine detail",
       Painted(128, 96,
               {{0, 0, 80, 96, 250, 120, 20, 255},
                {80, 0, 128, 96, 10, 10, 200, 255},
                {100, 10, 101, 80, 255, 255, 255, 255}}),
       false, true},
      {"a single faint texel in a corner", Painted(96, 96, {{95, 95, 96, 96, 0, 0, 0, 1}}), true,
       false},
  };
  for (const Case& c : cases) {
    const PictureCover cover(c.picture.rgba.data(), c.picture.width, c.picture.height);
    const int w = c.picture.width, h = c.picture.height;
    for (int level = 0; level < PictureCover::kLevels; ++level) {
      const std::vector<CoverPart>& parts = *cover.Parts(level);
      // Which part holds each texel, by its centre.
      std::vector<int> holder(static_cast<std::size_t>(w) * h, -1);
      bool anySolid = false;
      for (std::size_t i = 0; i < parts.size(); ++i) {
        const CoverPart& part = parts[i];
        anySolid = anySolid || part.solid;
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) {
            const float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            if (u < part.uv.x || u >= part.uv.z || v < part.uv.y || v >= part.uv.w) continue;
            int& held = holder[static_cast<std::size_t>(y) * w + x];
            ASSERT_EQ(held, -1) << c.what << ", level " << level << ": parts overlap at " << x
                                << ", " << y;
            held = static_cast<int>(i);
          }
        }
      }
      EXPECT_EQ(anySolid, c.hasSolidParts) << c.what << ", level " << level;
      const int reach = Reach(level);
      const std::vector<bool> near = NearShown(c.picture, reach);
      bool leftOut = false;
      for (std::size_t t = 0; t < holder.size(); ++t) {
        if (holder[t] >= 0) continue;
        leftOut = true;
        ASSERT_FALSE(near[t]) << c.what << ", level " << level << ": " << t % w << ", " << t / w
                              << " left out but reads a texel that shows";
      }
      // Every texel a sample inside a part of one colour reads (clamped at the edges).
      for (const CoverPart& part : parts) {
        if (!part.solid) continue;
        const int x0 = std::max(static_cast<int>(std::lround(part.uv.x * w)) - reach, 0);
        const int y0 = std::max(static_cast<int>(std::lround(part.uv.y * h)) - reach, 0);
        const int x1 = std::min(static_cast<int>(std::lround(part.uv.z * w)) + reach, w);
        const int y1 = std::min(static_cast<int>(std::lround(part.uv.w * h)) + reach, h);
        const engine::Vec4 colour = part.colour * 255.0f;
        for (int y = y0; y < y1; ++y) {
          for (int x = x0; x < x1; ++x) {
            for (int k = 0; k < 4; ++k) {
              ASSERT_FLOAT_EQ(colour[k], c.picture.At(x, y)[k])
                  << c.what << ", level " << level << ": " << x << ", " << y
                  << " read by a part drawn in one colour, but of another";
            }
          }
        }
      }
      if (level <= 1) {
        EXPECT_EQ(leftOut, c.leavesSomethingOut) << c.what << ", level " << level;
      }
    }
  }
}

TEST(PictureCover, TheLevelFollowsTheSizeOnScreen) {
  struct Case {
    const char* what;
    float texelsPerPixel;
    bool oneLevel;
    int level;
  };
  const Case cases[] = {
      {"drawn larger than itself", 0.5f, false, 0},
      {"at its size", 1.0f, false, 1},
      {"a pedal through the one-level sampler", 1.16f, true, 0},
      {"a pedal sampled between two levels", 1.16f, false, 1},
      {"a track map at a third of its size", 3.0f, false, 2},
      {"a half-size level alone", 2.1f, true, 1},
      {"an eighth of its size", 8.0f, false, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PictureCover::LevelFor(c.texelsPerPixel, c.oneLevel), c.level) << c.what;
  }
  const Picture one = Painted(32, 32, {{0, 0, 32, 32, 1, 2, 3, 4}});
  EXPECT_EQ(PictureCover(one.rgba.data(), 32, 32).Parts(PictureCover::kLevels), nullptr)
      << "past the last level the picture is drawn whole";
}

// Widgets draw the rounded boxes' edges between their corners, and their middles, in one colour.
TEST(BuiltinRoundedBoxes, AreOfTheirMiddlesColourAllButTheCorners) {
  constexpr int kCorner = 16;  // the border the widgets cut the boxes at
  for (const char* name : {"panel", "rounded"}) {
    engine::Picture picture;
    ASSERT_TRUE(engine::DrawBuiltinPicture(name, picture));
    const int w = picture.width, h = picture.height;
    auto texel = [&](int x, int y) {
      const std::uint8_t* t = &picture.rgba[(static_cast<std::size_t>(y) * w + x) * 4];
      return std::vector<std::uint8_t>(t, t + 4);
    };
    const std::vector<std::uint8_t> middle = texel(w / 2, h / 2);
    EXPECT_GT(middle[3], 0) << name;
    int corners = 0;
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        const bool inCorner =
            (x < kCorner || x >= w - kCorner) && (y < kCorner || y >= h - kCorner);
        if (inCorner) {
          corners += texel(x, y) != middle;
          continue;
        }
        ASSERT_EQ(texel(x, y), middle) << name << " at " << x << ", " << y;
      }
    }
    EXPECT_GT(corners, 0) << name << ": its corners are round";
  }
}

}  // namespace
}  // namespace windowtest
