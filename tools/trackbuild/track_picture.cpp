// Draws a track's map picture: a distance field round the centre line, shaded in bands.
#include "track_picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace trackbuild {

namespace {

using Colour = std::array<std::uint8_t, 4>;

// A material's colour from the description, or `fallback` when it has none.
Colour MaterialColour(const TrackDescription& t, const char* name, Colour fallback) {
  if (!t.materials.contains(name)) return fallback;
  const auto& m = t.materials.at(name);
  if (!m.contains("color") || !m.at("color").is_array() || m.at("color").size() < 3)
    return fallback;
  Colour c = fallback;
  for (int i = 0; i < 3; ++i) {
    const double v = m.at("color").at(i).is_number() ? m.at("color").at(i).get<double>() : 0.0;
    c[i] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255.0));
  }
  c[3] = 255;
  return c;
}

double SegmentDistance(Point2 p, Point2 a, Point2 b) {
  const double dx = b.x - a.x, dz = b.z - a.z;
  const double lengthSquared = dx * dx + dz * dz;
  double t = lengthSquared > 0 ? ((p.x - a.x) * dx + (p.z - a.z) * dz) / lengthSquared : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(p.x - (a.x + t * dx), p.z - (a.z + t * dz));
}

// The centre line sampled finely, closed.
std::vector<Point2> SampleLine(const CentreLine& line) {
  std::vector<Point2> samples;
  for (double d = 0.0; d < line.Length(); d += 0.5) samples.push_back(line.PoseAt(d).position);
  samples.push_back(samples.front());
  return samples;
}

TrackPicture FramePicture(const TrackDescription& t, const std::vector<Point2>& samples, int size) {
  double minX = std::numeric_limits<double>::max(), maxX = -minX, minZ = minX, maxZ = -minX;
  for (const Point2& p : samples) {
    minX = std::min(minX, p.x), maxX = std::max(maxX, p.x);
    minZ = std::min(minZ, p.z), maxZ = std::max(maxZ, p.z);
  }

  TrackPicture picture;
  picture.width = picture.height = size;
  const double margin = t.wallOffset + 6.0;  // world units round the road
  const double extent = std::max(maxX - minX, maxZ - minZ) + 2 * margin;
  picture.scale = size / extent;
  picture.topLeft = {(minX + maxX) / 2 - extent / 2, (minZ + maxZ) / 2 + extent / 2};
  return picture;
}

}  // namespace

TrackPicture FrameTrackPicture(const TrackDescription& t, const CentreLine& line, int size) {
  return FramePicture(t, SampleLine(line), size);
}

TrackPicture DrawTrackPicture(const TrackDescription& t, const CentreLine& line, int size) {
  // The line sampled finely, in pixels once the frame is known.
  const std::vector<Point2> samples = SampleLine(line);
  TrackPicture picture = FramePicture(t, samples, size);

  // Bands across the road, in pixels from the centre line: the road is never drawn thinner than
  // a few pixels, so a big circuit still reads as a road on a small button.
  const double road = std::max(3.0, t.roadWidth / 2 * picture.scale);
  const double kerb = road + std::max(1.5, t.kerbWidth * picture.scale);
  const double outline = kerb + std::max(2.0, 0.9 * picture.scale);
  std::vector<double> distance(static_cast<std::size_t>(size) * size,
                               std::numeric_limits<double>::max());
  for (std::size_t i = 0; i + 1 < samples.size(); ++i) {
    const Point2 a = picture.PixelOf(samples[i]), b = picture.PixelOf(samples[i + 1]);
    const int x0 = std::max(0, static_cast<int>(std::floor(std::min(a.x, b.x) - outline)));
    const int x1 = std::min(size - 1, static_cast<int>(std::ceil(std::max(a.x, b.x) + outline)));
    const int y0 = std::max(0, static_cast<int>(std::floor(std::min(a.z, b.z) - outline)));
    const int y1 = std::min(size - 1, static_cast<int>(std::ceil(std::max(a.z, b.z) + outline)));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        double& d = distance[static_cast<std::size_t>(y) * size + x];
        d = std::min(d, SegmentDistance({x + 0.5, y + 0.5}, a, b));
      }
    }
  }

  const Colour roadColour = MaterialColour(t, "Road", {92, 90, 88, 255});
  const Colour kerbColour = MaterialColour(t, "Wall", {238, 238, 230, 255});
  const Colour outlineColour = {24, 24, 28, 255};
  const Colour white = {255, 255, 255, 255}, black = {16, 16, 16, 255};
  // The finish line: as the road's own stripe, whole squares from kerb to kerb, an even number
  // of them, in two rows astride the line, the one behind it white at the left kerb. Four across
  // where a square stays 4 pixels wide, two on a narrower road, so that the race's small map
  // still shows a chequer.
  const Pose finish = line.PoseAt(t.finish);
  const Point2 finishAt = picture.PixelOf(finish.position);
  const Point2 forward = finish.Forward(), right = finish.Right();
  const double square = 2.0 * road / (road / 2.0 >= 4.0 ? 4 : 2);

  picture.rgba.assign(static_cast<std::size_t>(size) * size * 4, 0);
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const double d = distance[static_cast<std::size_t>(y) * size + x];
      Colour c = {0, 0, 0, 0};
      if (d <= road) {
        c = roadColour;
        // Picture y grows downwards while world z grows upwards.
        const double px = x + 0.5 - finishAt.x, py = -(y + 0.5 - finishAt.z);
        const double ahead = px * forward.x + py * forward.z;
        const double side = px * right.x + py * right.z;
        if (std::abs(ahead) < square && std::abs(side) < road) {
          const int fromLeftKerb = static_cast<int>(std::floor((side + road) / square));
          const int row = ahead < 0.0 ? 0 : 1;
          c = (fromLeftKerb + row) % 2 == 0 ? white : black;
        }
      } else if (d <= kerb) {
        c = kerbColour;
      } else if (d <= outline) {
        c = outlineColour;
      } else if (d <= outline + 1.0) {
        c = outlineColour;  // one soft pixel, so the edge is not jagged
        c[3] = static_cast<std::uint8_t>(255.0 * (outline + 1.0 - d));
      }
      std::copy(c.begin(), c.end(),
                picture.rgba.begin() + (static_cast<std::size_t>(y) * size + x) * 4);
    }
  }
  return picture;
}

bool WriteTrackPicture(const TrackPicture& picture, const std::filesystem::path& path) {
  return stbi_write_png(path.string().c_str(), picture.width, picture.height, 4,
                        picture.rgba.data(), picture.width * 4) != 0;
}

}  // namespace trackbuild
