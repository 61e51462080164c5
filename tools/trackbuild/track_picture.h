// A top-down map picture of a track, drawn from its centre line for the menus and leaderboards.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "centre_line.h"
#include "track_description.h"

namespace trackbuild {

// RGBA pixels, row by row from the top; the world's +z points up the picture and +x to the right,
// so the track looks as it does from above. Outside the road the picture is transparent.
struct TrackPicture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
  // Where a world point of the ground plane lands in the picture, in pixels.
  double scale = 1.0;
  Point2 topLeft;  // the world point at pixel (0, 0)
  Point2 PixelOf(Point2 world) const {
    return {(world.x - topLeft.x) * scale, (topLeft.z - world.z) * scale};
  }
};

// The picture's size and frame (scale and top-left corner) for a track, without its pixels: what
// the race's map needs to place the car's dot.
TrackPicture FrameTrackPicture(const TrackDescription& track, const CentreLine& line,
                               int size = 512);

// The road in the track's own road colour inside a dark outline and a light kerb band, the finish
// line as a chequered mark across the road, on a square picture of `size` pixels.
TrackPicture DrawTrackPicture(const TrackDescription& track, const CentreLine& line,
                              int size = 512);

// Writes the picture as PNG; false when the file cannot be written.
bool WriteTrackPicture(const TrackPicture& picture, const std::filesystem::path& path);

}  // namespace trackbuild
