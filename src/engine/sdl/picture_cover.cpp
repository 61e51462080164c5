// Finding a picture's clear and one-colour stretches, with the texels filtering reads around them.
#include "engine/sdl/picture_cover.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine::sdl {

namespace {

// Cells of 16 texels: a software renderer shades blocks of 4 by 4 pixels and sets up each
// triangle, so a part a few pixels across costs more at its edges than it saves; finer cells
// (2 to 8 texels) cut a pedal into 20 to 200 parts and made a race's widgets dearer.
constexpr int kCellTexels = 16;
constexpr int kBlockTexels = 4;  // what the cells are found from: a cell is 4 by 4 of them

// How far from a point filtering at `level` (PictureCover::Parts) reads the picture's own
// texels: bilinear filtering reaches one and a half texels of the level it reads, each of those
// 2^n of the picture's, and a level's texel starts where its block of the picture does.
int ReachTexels(int level) {
  return 2 << level;
}

// Sums over rectangles of a count per block, each in four look-ups.
class AreaSums {
 public:
  template <typename Counted>
  AreaSums(int width, int height, Counted counted)
      : stride_(static_cast<std::size_t>(width) + 1),
        sums_(stride_ * (static_cast<std::size_t>(height) + 1), 0) {
    for (int y = 0; y < height; ++y) {
      std::uint32_t row = 0;
      for (int x = 0; x < width; ++x) {
        row += counted(x, y) ? 1u : 0u;
        At(x + 1, y + 1) = At(x + 1, y) + row;
      }
    }
  }
  // The count over x0 <= x < x1, y0 <= y < y1 (empty ranges count nothing).
  std::uint32_t Over(int x0, int y0, int x1, int y1) const {
    if (x1 <= x0 || y1 <= y0) return 0;
    return Get(x1, y1) - Get(x0, y1) - Get(x1, y0) + Get(x0, y0);
  }

 private:
  std::uint32_t& At(int x, int y) { return sums_[static_cast<std::size_t>(y) * stride_ + x]; }
  std::uint32_t Get(int x, int y) const { return sums_[static_cast<std::size_t>(y) * stride_ + x]; }
  std::size_t stride_;
  std::vector<std::uint32_t> sums_;
};

enum class CellKind : std::uint8_t { Clear, Solid, Mixed };

struct Cell {
  CellKind kind = CellKind::Mixed;
  std::uint32_t texel = 0;  // a solid cell's colour, as the picture's four bytes
  bool operator==(const Cell& o) const {
    return kind == o.kind && (kind != CellKind::Solid || texel == o.texel);
  }
};

// A rectangle of cells, [x0, x1) by [y0, y1).
struct CellRun {
  int x0, x1, y0, y1;
  Cell cell;
};

}  // namespace

PictureCover::PictureCover(const std::uint8_t* rgba, int width, int height) {
  if (width <= 0 || height <= 0) return;
  // The picture in blocks of 4 by 4 texels, each found to show or not and to be of one colour
  // or not: sums over blocks (a sixteenth of the texels) keep what is held while this runs small.
  const int blocksAcross = (width + kBlockTexels - 1) / kBlockTexels;
  const int blocksDown = (height + kBlockTexels - 1) / kBlockTexels;
  struct Block {
    bool shown = false, oneColour = true;
    std::uint32_t texel = 0;
  };
  std::vector<Block> blocks(static_cast<std::size_t>(blocksAcross) * blocksDown);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint8_t* at = rgba + (static_cast<std::size_t>(y) * width + x) * 4;
      std::uint32_t texel = 0;
      std::memcpy(&texel, at, 4);
      Block& block =
          blocks[static_cast<std::size_t>(y / kBlockTexels) * blocksAcross + x / kBlockTexels];
      if (x % kBlockTexels == 0 && y % kBlockTexels == 0) block.texel = texel;
      block.shown = block.shown || at[3] != 0;
      block.oneColour = block.oneColour && texel == block.texel;
    }
  }
  auto block = [&](int bx, int by) -> const Block& {
    return blocks[static_cast<std::size_t>(by) * blocksAcross + bx];
  };
  const AreaSums shown(blocksAcross, blocksDown,
                       [&](int bx, int by) { return block(bx, by).shown; });
  // A stretch of blocks is of one colour when each is and none differs from its neighbour to
  // the right or below within the stretch.
  const AreaSums mixed(blocksAcross, blocksDown,
                       [&](int bx, int by) { return !block(bx, by).oneColour; });
  const AreaSums rightDiffers(blocksAcross, blocksDown, [&](int bx, int by) {
    return bx + 1 < blocksAcross && block(bx, by).texel != block(bx + 1, by).texel;
  });
  const AreaSums belowDiffers(blocksAcross, blocksDown, [&](int bx, int by) {
    return by + 1 < blocksDown && block(bx, by).texel != block(bx, by + 1).texel;
  });
  const int size = kCellTexels / kBlockTexels;  // a cell's side in blocks
  const int columns = (blocksAcross + size - 1) / size, rows = (blocksDown + size - 1) / size;
  std::vector<Cell> cells(static_cast<std::size_t>(columns) * rows);
  for (int level = 0; level < kLevels; ++level) {
    const int reach = (ReachTexels(level) + kBlockTexels - 1) / kBlockTexels;
    for (int j = 0; j < rows; ++j) {
      for (int i = 0; i < columns; ++i) {
        // Past the picture's edge filtering reads its edge texels again (it is clamped there).
        const int x0 = std::max(i * size - reach, 0), y0 = std::max(j * size - reach, 0);
        const int x1 = std::min((i + 1) * size + reach, blocksAcross);
        const int y1 = std::min((j + 1) * size + reach, blocksDown);
        Cell& cell = cells[static_cast<std::size_t>(j) * columns + i];
        if (shown.Over(x0, y0, x1, y1) == 0) {
          cell = {CellKind::Clear, 0};
        } else if (mixed.Over(x0, y0, x1, y1) == 0 && rightDiffers.Over(x0, y0, x1 - 1, y1) == 0 &&
                   belowDiffers.Over(x0, y0, x1, y1 - 1) == 0) {
          cell = {CellKind::Solid, block(x0, y0).texel};
        } else {
          cell = {CellKind::Mixed, 0};
        }
      }
    }
    // Runs of alike cells along each row, a run carried down while the row below repeats it.
    std::vector<CellRun> open, carried, closed;
    for (int j = 0; j < rows; ++j) {
      carried.clear();
      for (int i = 0; i < columns;) {
        const Cell cell = cells[static_cast<std::size_t>(j) * columns + i];
        int end = i + 1;
        while (end < columns && cells[static_cast<std::size_t>(j) * columns + end] == cell) ++end;
        if (cell.kind != CellKind::Clear) {
          auto above = std::find_if(open.begin(), open.end(), [&](const CellRun& r) {
            return r.x0 == i && r.x1 == end && r.cell == cell;
          });
          if (above != open.end()) {
            above->y1 = j + 1;
            carried.push_back(*above);
            open.erase(above);
          } else {
            carried.push_back({i, end, j, j + 1, cell});
          }
        }
        i = end;
      }
      closed.insert(closed.end(), open.begin(), open.end());
      std::swap(open, carried);
    }
    closed.insert(closed.end(), open.begin(), open.end());
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    for (const CellRun& run : closed) {
      CoverPart part;
      part.uv = {static_cast<float>(run.x0 * kCellTexels) / w,
                 static_cast<float>(run.y0 * kCellTexels) / h,
                 static_cast<float>(std::min(run.x1 * kCellTexels, width)) / w,
                 static_cast<float>(std::min(run.y1 * kCellTexels, height)) / h};
      part.solid = run.cell.kind == CellKind::Solid;
      if (part.solid) {
        std::uint8_t bytes[4];
        std::memcpy(bytes, &run.cell.texel, 4);
        part.colour = Vec4(bytes[0], bytes[1], bytes[2], bytes[3]) / 255.0f;
      }
      parts_[static_cast<std::size_t>(level)].push_back(part);
    }
  }
}

const std::vector<CoverPart>* PictureCover::Parts(int level) const {
  if (level < 0 || level >= kLevels) return nullptr;
  return &parts_[static_cast<std::size_t>(level)];
}

int PictureCover::LevelFor(float texelsPerPixel, bool oneLevel) {
  // A little to spare, as the driver may round its level a little differently.
  const float lod = std::log2(std::max(texelsPerPixel, 1e-6f)) + 1.0f / 64.0f;
  if (oneLevel) return std::max(0, static_cast<int>(std::floor(lod)));
  if (lod <= 0.0f) return 0;
  return static_cast<int>(std::floor(lod)) + 1;
}

}  // namespace engine::sdl
