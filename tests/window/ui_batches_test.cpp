// Widgets' quads gathered into batches still look drawn in the order given: of two quads that
// overlap, the later one is drawn later; and quads that overlap nothing share draw calls.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/sdl/ui_batches.h"

namespace windowtest {
namespace {

using engine::sdl::UiBatches;

// Checks the batching by colouring quads with their own numbers. AddAll writes each quad's index
// into its red channel, DrawnOrder walks the finished batches and turns those reds back into
// drawing positions, and the tests compare the positions of each overlapping pair. A quad's place
// in the input vector is the order it was asked for.
struct QuadIn {
  float x0, y0, x1, y1;
  unsigned texture;
  bool oneLevel = false;
};

// Each quad's place in drawing order, found by its colour's red, which holds its index.
std::vector<int> DrawnOrder(const UiBatches& batches, std::size_t quads) {
  // A quad that turns up in no batch keeps -1.
  std::vector<int> order(quads, -1);
  int drawn = 0;
  for (std::size_t b = 0; b < batches.Count(); ++b) {
    const auto& vertices = batches.All()[b].vertices;
    // Each quad takes six vertices in a row, so the first of every six is enough to identify it.
    for (std::size_t v = 0; v < vertices.size(); v += 6) {
      order[static_cast<std::size_t>(vertices[v].color.x)] = drawn++;
    }
  }
  return order;
}

// Clearing first lets one UiBatches serve case after case without quads left from the last.
void AddAll(UiBatches& batches, const std::vector<QuadIn>& quads) {
  batches.Clear();
  for (std::size_t i = 0; i < quads.size(); ++i) {
    const QuadIn& q = quads[i];
    batches.Add(q.x0, q.y0, q.x1, q.y1, 0, 0, 1, 1, {static_cast<float>(i), 0, 0, 1}, q.texture,
                q.oneLevel);
  }
}

// Strict comparisons leave out shared edges: x from 0 to 10 and from 10 to 20 fails at 10 < 10.
bool Overlap(const QuadIn& a, const QuadIn& b) {
  return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

struct BatchCase {
  const char* what;
  std::vector<QuadIn> quads;
  std::size_t batches;
};

// In the second case the last panel covers part of the text (50 < 90 and 20 < 40), so joining the
// first batch would draw it too early: three batches for two textures.
const BatchCase kCases[] = {
    {"panels apart, each with its text: one batch a texture",
     {{0, 0, 100, 50, 1}, {10, 10, 90, 40, 2}, {200, 0, 300, 50, 1}, {210, 10, 290, 40, 2}},
     2},
    {"a panel over the text before it opens a batch of its own",
     {{0, 0, 100, 50, 1}, {10, 10, 90, 40, 2}, {50, 20, 150, 70, 1}},
     3},
    {"quads that only touch edges do not overlap",
     {{0, 0, 10, 10, 1}, {10, 0, 20, 10, 2}, {20, 0, 30, 10, 1}},
     2},
    {"a solid middle between picture borders",
     {{0, 0, 10, 10, 1}, {10, 0, 90, 10, 1}, {10, 10, 90, 40, 2}, {0, 40, 10, 50, 1}},
     2},
    {"one picture drawn at its size and smaller is sampled two ways: two batches",
     {{0, 0, 10, 10, 1, true}, {20, 0, 25, 5, 1, false}, {40, 0, 50, 10, 1, true}},
     2},
};

TEST(UiBatches, KeepOverlappingQuadsInOrderWithAsFewBatchesAsThatAllows) {
  UiBatches batches;
  for (const BatchCase& c : kCases) {
    AddAll(batches, c.quads);
    EXPECT_EQ(batches.Count(), c.batches) << c.what;
    const std::vector<int> order = DrawnOrder(batches, c.quads.size());
    for (std::size_t i = 0; i < c.quads.size(); ++i) {
      for (std::size_t j = i + 1; j < c.quads.size(); ++j) {
        if (Overlap(c.quads[i], c.quads[j])) {
          EXPECT_LT(order[i], order[j]) << c.what;
        }
      }
    }
  }
}

// Many frames of random quads over few textures, batches reused from frame to frame: no
// overlapping pair ever swaps, and no quad is lost.
TEST(UiBatches, RandomFramesNeverSwapOverlappingQuads) {
  // The fixed seed repeats the same engine sequence on each run.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> at(0.0f, 300.0f), size(1.0f, 80.0f);
  std::uniform_int_distribution<unsigned> texture(0, 3);
  UiBatches batches;
  for (int frame = 0; frame < 200; ++frame) {
    std::vector<QuadIn> quads(40);
    for (QuadIn& q : quads) {
      q.x0 = at(random);
      q.y0 = at(random);
      q.x1 = q.x0 + size(random);
      q.y1 = q.y0 + size(random);
      // The second draw is separate from the first, so it can itself give 3 as an ordinary
      // texture.
      q.texture = texture(random) == 3 ? UiBatches::kSolid : texture(random);
    }
    AddAll(batches, quads);
    const std::vector<int> order = DrawnOrder(batches, quads.size());
    // This comes before the pair check, where a lost earlier quad's -1 would pass as drawn first.
    ASSERT_EQ(std::count(order.begin(), order.end(), -1), 0) << "frame " << frame;
    for (std::size_t i = 0; i < quads.size(); ++i) {
      for (std::size_t j = i + 1; j < quads.size(); ++j) {
        if (Overlap(quads[i], quads[j])) {
          ASSERT_LT(order[i], order[j]) << "frame " << frame << ": quads " << i << " and " << j;
        }
      }
    }
    // The order check can't see a quad put in a batch of another texture, so that is compared
    // here.
    for (std::size_t b = 0; b < batches.Count(); ++b) {
      for (std::size_t v = 0; v < batches.All()[b].vertices.size(); v += 6) {
        const auto i = static_cast<std::size_t>(batches.All()[b].vertices[v].color.x);
        ASSERT_EQ(batches.All()[b].texture, quads[i].texture) << "frame " << frame;
      }
    }
  }
}

}  // namespace
}  // namespace windowtest
