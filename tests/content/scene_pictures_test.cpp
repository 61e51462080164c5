// Every picture a scene names is there after the build: one of the engine's own, or a PNG file
// in the content folders that decodes; and the picture builder's files give back what it drew.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>

#include "engine/builtin_pictures.h"
#include "engine/content.h"
#include "png_file.h"
#include "support/headless_session.h"
#include "track_files.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kBuiltinPrefix = "builtin:";

// Why `name` could not be drawn, or "" when it can.
std::string PictureProblem(const std::string& name, const engine::ContentLibrary& content) {
  const auto& builtins = engine::BuiltinPictureNames();
  const bool prefixed = name.starts_with(kBuiltinPrefix);
  const std::string bare = prefixed ? name.substr(kBuiltinPrefix.size()) : name;
  if (std::find(builtins.begin(), builtins.end(), bare) != builtins.end()) return "";
  if (prefixed) return "is no built-in picture";
  const std::optional<fs::path> file = content.Resolve(name);
  if (!file) return "is not in the content folders";
  int width = 0, height = 0, channels = 0;
  if (stbi_info(file->string().c_str(), &width, &height, &channels) == 0) {
    return "cannot be read as PNG (" + std::string(stbi_failure_reason()) + ")";
  }
  return "";
}

// The pictures a scene names: widgets' and materials' pictures, and any text of a script's
// parameters that names one (the main menu's rewards).
void CollectPictures(const nlohmann::json& value, std::vector<std::string>& names) {
  if (value.is_object()) {
    for (const auto& [key, member] : value.items()) {
      if ((key == "picture" || key == "fallbackPicture" || key == "texture") &&
          member.is_string() && !member.get<std::string>().empty()) {
        names.push_back(member.get<std::string>());
      } else {
        CollectPictures(member, names);
      }
    }
  } else if (value.is_array()) {
    for (const auto& member : value) CollectPictures(member, names);
  } else if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text.starts_with(kBuiltinPrefix) || text.ends_with(".png")) names.push_back(text);
  }
}

std::vector<std::string> ScenePictureProblems(const fs::path& sceneFile,
                                              const engine::ContentLibrary& content) {
  std::ifstream in(sceneFile);
  const nlohmann::json scene = nlohmann::json::parse(in, nullptr, false);
  if (scene.is_discarded()) return {sceneFile.string() + " is not JSON"};
  std::vector<std::string> names, problems;
  CollectPictures(scene, names);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const std::string& name : names) {
    if (std::string problem = PictureProblem(name, content); !problem.empty()) {
      problems.push_back("'" + name + "' " + problem);
    }
  }
  return problems;
}

// The game's content folders, as a run of the game from the build has them.
engine::ContentLibrary GameContent() {
  return engine::ContentLibrary(
      {fs::path(TILTRACE_SOURCE_DIR) / "content", contenttest::GeneratedContentDir()});
}

std::vector<std::string> GameSceneNames() {
  return GameContent().SceneNames();
}

class ScenePictures : public testing::TestWithParam<std::string> {};

TEST_P(ScenePictures, NameOnlyPicturesThatCanBeDrawn) {
  const engine::ContentLibrary content = GameContent();
  const std::optional<fs::path> file = content.SceneFile(GetParam());
  ASSERT_TRUE(file.has_value());
  EXPECT_EQ(ScenePictureProblems(*file, content), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EveryScene, ScenePictures, testing::ValuesIn(GameSceneNames()),
                         [](const auto& info) { return info.param; });

// The check itself finds each kind of fault in a small scene: a file that is not there, a file
// that is no picture, a built-in name the engine does not draw (the game's pictures were once
// built in), and a picture named only in a script's parameters.
TEST(ScenePictureCheck, ReportsMissingBrokenAndUnknownPictures) {
  testsupport::TempDir folder;
  fs::create_directories(folder.Path() / "scenes");
  fs::create_directories(folder.Path() / "pictures");
  std::ofstream(folder.Path() / "pictures" / "broken.png") << "not a picture\n";
  const fs::path scene = folder.Path() / "scenes" / "Fixture.json";
  std::ofstream(scene) << R"({
    "materials": {"Road": {"texture": "pictures/asphalt.tile.png"}, "Plain": {"texture": "white"}},
    "objects": [
      {"name": "A", "widget": {"type": "image", "picture": "builtin:panel"}},
      {"name": "B", "widget": {"type": "image", "picture": "pictures/missing.png",
                               "fallbackPicture": "builtin:flag-ita"}},
      {"name": "C", "widget": {"type": "image", "picture": "pictures/broken.png"}},
      {"name": "D", "scripts": [{"class": "MenuEngine", "params": {"Rwd0": "pictures/gone.png"}}]}
    ]})";
  const engine::ContentLibrary content({folder.Path(), contenttest::GeneratedContentDir()});
  const std::vector<std::string> problems = ScenePictureProblems(scene, content);
  ASSERT_EQ(problems.size(), 4u) << testing::PrintToString(problems);
  EXPECT_EQ(problems[0], "'builtin:flag-ita' is no built-in picture");
  EXPECT_TRUE(problems[1].starts_with("'pictures/broken.png' cannot be read as PNG"))
      << problems[1];
  EXPECT_EQ(problems[2], "'pictures/gone.png' is not in the content folders");
  EXPECT_EQ(problems[3], "'pictures/missing.png' is not in the content folders");
}

// The builder writes each picture with as few channels as keep it; read back as RGBA (as the
// game reads it) every pixel is the one drawn.
TEST(PicturePng, ReadsBackAsTheSameRgbaWhateverChannelsItKeeps) {
  struct Case {
    const char* what;
    std::vector<std::uint8_t> rgba;  // 2 × 1 pixels
    int channels;                    // what the file keeps
  } cases[] = {
      {"grey and opaque", {40, 40, 40, 255, 200, 200, 200, 255}, 1},
      {"grey with a clear pixel", {40, 40, 40, 255, 0, 0, 0, 0}, 2},
      {"colour and opaque", {40, 40, 40, 255, 200, 10, 30, 255}, 3},
      {"colour with one pixel all but opaque", {200, 10, 30, 254, 40, 40, 40, 255}, 4},
      {"grey but for the blue of one pixel", {40, 40, 41, 255, 40, 40, 40, 255}, 3},
  };
  testsupport::TempDir folder;
  for (const Case& c : cases) {
    const engine::Picture picture{2, 1, c.rgba};
    const fs::path file = folder.Path() / "picture.png";
    ASSERT_TRUE(picturebuild::WritePng(picture, file)) << c.what;
    int width = 0, height = 0, channels = 0;
    stbi_uc* pixels = stbi_load(file.string().c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr) << c.what;
    EXPECT_EQ(channels, c.channels) << c.what;
    EXPECT_EQ(std::vector<std::uint8_t>(pixels, pixels + 8), c.rgba) << c.what;
    stbi_image_free(pixels);
  }
  EXPECT_FALSE(picturebuild::WritePng({2, 1, cases[0].rgba}, folder.Path() / "no" / "such.png"))
      << "a folder that is not there";
}

}  // namespace
