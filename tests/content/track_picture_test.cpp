// Every track's map picture is written by the build and shows its road where the line runs, the
// chequered finish across it, and nothing (transparent) away from the road.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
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

// The tracks raced with the HUD's map: every one but the intro's demo lap.
std::vector<std::string> RaceTrackNames() {
  std::vector<std::string> names;
  for (const std::string& name : TrackNames()) {
    const auto description =
        nlohmann::json::parse(contenttest::ReadText(contenttest::TrackFile(name)));
    if (!description.value("demo", false)) names.push_back(name);
  }
  return names;
}

class TrackPicture : public testing::TestWithParam<std::string> {};
class RaceMapPicture : public testing::TestWithParam<std::string> {};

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

// A map picture as the race's HUD reads it: its pixels and the frame the scene's controller was
// given (the world point at the top-left pixel, pixels per world unit).
struct RaceMap {
  int size = 0;
  std::unique_ptr<stbi_uc, void (*)(void*)> pixels{nullptr, stbi_image_free};
  double left = 0.0, top = 0.0, scale = 0.0;

  // The colour of the mark's squares at a world point: 'w' white, 'b' black, ' ' anything else.
  char MarkColourAt(double x, double z) const {
    const int px = static_cast<int>(std::floor((x - left) * scale));
    const int py = static_cast<int>(std::floor((top - z) * scale));
    if (px < 0 || py < 0 || px >= size || py >= size) return ' ';
    const stbi_uc* c = pixels.get() + (static_cast<std::size_t>(py) * size + px) * 4;
    if (c[0] > 240 && c[1] > 240 && c[2] > 240) return 'w';
    if (c[0] < 30 && c[1] < 30 && c[2] < 30 && c[3] == 255) return 'b';
    return ' ';
  }
};

// The first scene object named `prefix` + something, searched through the children.
const nlohmann::json* FindObject(const nlohmann::json& objects, const std::string& prefix) {
  for (const nlohmann::json& o : objects) {
    if (o.value("name", std::string()).starts_with(prefix)) return &o;
    if (o.contains("children")) {
      if (const nlohmann::json* found = FindObject(o.at("children"), prefix)) return found;
    }
  }
  return nullptr;
}

// The script parameters that carry the race map's frame, or null.
const nlohmann::json* MapFrameParams(const nlohmann::json& objects) {
  for (const nlohmann::json& o : objects) {
    if (!o.contains("scripts")) continue;
    for (const nlohmann::json& script : o.at("scripts")) {
      if (script.contains("params") && script.at("params").contains("mapScale"))
        return &script.at("params");
    }
  }
  return nullptr;
}

// Checked against the scene's own finish line, the object the race meets, and its stripe on the
// road: the mark sits on it, lies across the road as the line does and is chequered the same way
// round, in whole squares from kerb to kerb.
TEST_P(RaceMapPicture, TheFinishMarkLiesOnTheFinishLineAsTheRoadsStripeDoes) {
  const std::string name = GetParam();
  const nlohmann::json scene = nlohmann::json::parse(
      contenttest::ReadText(contenttest::GeneratedContentDir() / "scenes" / (name + ".json")));
  const nlohmann::json* params = MapFrameParams(scene.at("objects"));
  ASSERT_NE(params, nullptr) << name << " has no race map";
  RaceMap map;
  int w = 0, h = 0, channels = 0;
  const auto file = contenttest::GeneratedContentDir() / "pictures" / ("track-" + name + ".png");
  map.pixels.reset(stbi_load(file.string().c_str(), &w, &h, &channels, 4));
  ASSERT_NE(map.pixels, nullptr) << file;
  map.size = w;
  map.left = std::stod(params->at("mapLeft").get<std::string>());
  map.top = std::stod(params->at("mapTop").get<std::string>());
  map.scale = std::stod(params->at("mapScale").get<std::string>());

  const nlohmann::json* finish = FindObject(scene.at("objects"), "Traguardo");
  ASSERT_NE(finish, nullptr) << name;
  const double fx = finish->at("position")[0], fz = finish->at("position")[2];
  const double heading = finish->value("rotation", nlohmann::json::array({0, 0, 0}))[1];
  const double a = heading * M_PI / 180.0;
  const double forwardX = std::sin(a), forwardZ = std::cos(a);  // the car's way over the line
  const double rightX = std::cos(a), rightZ = -std::sin(a);
  const double roadWidth =
      trackbuild::BuildTrack(contenttest::ReadText(contenttest::TrackFile(name)), "", name)
          .description.roadWidth;
  const double pixel = 1.0 / map.scale;  // world units

  // Every mark pixel within the road's width of the line's middle, between the kerbs.
  double sumAhead = 0.0, sumSide = 0.0, minSide = 1e9, maxSide = -1e9, farthestAhead = 0.0;
  int markPixels = 0;
  for (double ahead = -roadWidth; ahead <= roadWidth; ahead += pixel / 2) {
    for (double side = -roadWidth / 2; side <= roadWidth / 2; side += pixel / 2) {
      if (map.MarkColourAt(fx + rightX * side + forwardX * ahead,
                           fz + rightZ * side + forwardZ * ahead) == ' ')
        continue;
      ++markPixels;
      sumAhead += ahead, sumSide += side;
      minSide = std::min(minSide, side), maxSide = std::max(maxSide, side);
      farthestAhead = std::max(farthestAhead, std::abs(ahead));
    }
  }
  ASSERT_GT(markPixels, 0) << name << ": no mark at the finish line";
  EXPECT_NEAR(sumAhead / markPixels, 0.0, 1.5 * pixel) << name << ": the mark is off the line";
  EXPECT_NEAR(sumSide / markPixels, 0.0, 1.5 * pixel) << name << ": the mark is off the road";
  EXPECT_GT(maxSide - minSide, roadWidth - 3 * pixel) << name << ": not from kerb to kerb";
  // Two rows astride the line, no deeper than the road is wide.
  EXPECT_LT(farthestAhead, roadWidth / 2 + 1.5 * pixel) << name << ": the mark runs along the road";

  // Just behind the line, from the left kerb to the right: whole squares of one size, an even
  // number, white at the left kerb as the road's stripe (a mirrored map would start black).
  std::string row;
  for (double side = -roadWidth / 2 + pixel / 2; side <= roadWidth / 2 - pixel / 2;
       side += pixel / 4) {
    row += map.MarkColourAt(fx + rightX * side - forwardX * 1.5 * pixel,
                            fz + rightZ * side - forwardZ * 1.5 * pixel);
  }
  std::vector<int> runs;  // in quarter pixels
  for (std::size_t i = 0; i < row.size(); ++i) {
    if (i == 0 || row[i] != row[i - 1]) runs.push_back(0);
    ++runs.back();
  }
  ASSERT_EQ(row.find(' '), std::string::npos) << name << ": a gap in the mark: " << row;
  EXPECT_EQ(row.front(), 'w') << name << ": the mark's left kerb behind the line is not white";
  EXPECT_EQ(runs.size() % 2, 0u) << name << ": " << row;
  const double square = static_cast<double>(row.size()) / static_cast<double>(runs.size());
  for (const int run : runs) EXPECT_GT(run, 0.75 * square) << name << ": a cut square: " << row;
}

INSTANTIATE_TEST_SUITE_P(EveryTrack, TrackPicture, testing::ValuesIn(TrackNames()),
                         [](const auto& info) { return info.param; });
INSTANTIATE_TEST_SUITE_P(EveryRaceTrack, RaceMapPicture, testing::ValuesIn(RaceTrackNames()),
                         [](const auto& info) { return info.param; });

}  // namespace
