// Every track's map picture is written by the build and shows its road where the line runs, the
// chequered finish across it, and nothing (transparent) away from the road.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "track_build.h"
#include "track_files.h"
#include "track_picture.h"

namespace {

std::vector<std::string> TrackNames() {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(TILTRACE_TRACKS_DIR)) {
    if (entry.path().extension() == ".json") names.push_back(entry.path().stem().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class TrackPicture : public testing::TestWithParam<std::string> {};

TEST_P(TrackPicture, ShowsTheRoadAndTheFinishFromAbove) {
  const std::string scene = GetParam();
  const auto file = contenttest::GeneratedContentDir() / "pictures" / ("track-" + scene + ".png");
  int w = 0, h = 0, channels = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels(
      stbi_load(file.string().c_str(), &w, &h, &channels, 4), stbi_image_free);
  ASSERT_NE(pixels, nullptr) << file << " is missing or not a PNG";
  ASSERT_EQ(w, 512);
  ASSERT_EQ(h, 512);

  const auto built =
      trackbuild::BuildTrack(contenttest::ReadText(contenttest::TrackFile(scene)), "", scene);
  const trackbuild::TrackPicture frame =
      trackbuild::DrawTrackPicture(built.description, built.line);
  auto alphaAt = [&](trackbuild::Point2 world) {
    const auto p = frame.PixelOf(world);
    const int x = std::clamp(static_cast<int>(p.x), 0, w - 1),
              y = std::clamp(static_cast<int>(p.z), 0, h - 1);
    return pixels.get()[(y * w + x) * 4 + 3];
  };
  // Opaque all along the line (well away from the finish mark), transparent in the corners.
  int opaque = 0, samples = 0;
  for (double d = 0; d < built.line.Length(); d += 5.0, ++samples) {
    if (alphaAt(built.line.PoseAt(d).position) == 255) ++opaque;
  }
  EXPECT_EQ(opaque, samples) << "the road has gaps";
  EXPECT_EQ(pixels.get()[3], 0) << "the corner is not transparent";
  EXPECT_EQ(pixels.get()[(w * h - 1) * 4 + 3], 0);

  // The finish mark: both near-white and near-black pixels right at the finish line.
  const auto finish = frame.PixelOf(built.line.PoseAt(built.description.finish).position);
  bool white = false, black = false;
  for (int dy = -4; dy <= 4; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) {
      const int x = static_cast<int>(finish.x) + dx, y = static_cast<int>(finish.z) + dy;
      const stbi_uc* c = pixels.get() + (y * w + x) * 4;
      white |= c[0] > 240 && c[1] > 240 && c[2] > 240;
      black |= c[0] < 30 && c[1] < 30 && c[2] < 30 && c[3] == 255;
    }
  }
  EXPECT_TRUE(white && black) << "no chequered finish mark at the finish line";
}

INSTANTIATE_TEST_SUITE_P(EveryTrack, TrackPicture, testing::ValuesIn(TrackNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
