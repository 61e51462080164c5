// Broken scene files never crash the game: a clear message or a scene that runs, nothing else.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "engine/scene_loader.h"
#include "support/headless_session.h"

namespace {

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(TILTRACE_FIXTURE_CONTENT_DIR) + "/scenes/" + name);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// One deterministic damage: cut the file short, drop a byte, or put a JSON-significant byte
// (or a wrong type) where another stood.
std::string Damage(const std::string& text, std::mt19937& random) {
  static const std::array<const char*, 12> replacements = {
      "\"", "{", "}", "[", "]", ",", ":", "0", "-", "\"x\"", "null", "1e999"};
  std::uniform_int_distribution<std::size_t> at(0, text.size() - 1);
  std::string damaged = text;
  switch (random() % 3) {
    case 0:
      damaged.resize(at(random));
      break;
    case 1:
      damaged.erase(at(random), 1);
      break;
    default:
      damaged.replace(at(random), 1, replacements[random() % replacements.size()]);
      break;
  }
  return damaged;
}

TEST(BrokenContent, EveryDamagedSceneLoadsOrNamesItsFileAndProblem) {
  const std::string original = ReadFixture("race_straight.json");
  ASSERT_FALSE(original.empty());
  testsupport::SessionOptions options;
  options.scene = "engine_third";
  testsupport::HeadlessSession session(options);
  std::mt19937 random(20261223);
  int refused = 0;
  for (int i = 0; i < 400; ++i) {
    const std::string damaged = Damage(original, random);
    std::string error;
    auto scene =
        engine::LoadSceneFromText("race_straight", damaged, "damaged.json",
                                  session.GetPlatform().Registry(), session.GetPlatform(), error);
    if (scene == nullptr) {
      ++refused;
      EXPECT_EQ(error.rfind("damaged.json: ", 0), 0u) << error;
      EXPECT_GT(error.size(), std::string("damaged.json: ").size());
    } else {
      EXPECT_TRUE(error.empty()) << error;
    }
  }
  EXPECT_GT(refused, 0);  // the damage was real
}

// The game itself, on damaged track files that still parse: the race must run or stop cleanly.
TEST(BrokenContent, ARaceOnADamagedSceneRunsOrStopsWithAMessage) {
  const std::string original = ReadFixture("race_straight.json");
  testsupport::TempDir content;
  std::filesystem::create_directories(content.Path() / "scenes");
  std::mt19937 random(7);
  int ran = 0;
  for (int i = 0; i < 24; ++i) {
    std::ofstream(content.Path() / "scenes" / "Damaged.json") << Damage(original, random);
    const std::string command =
        std::string(TILTRACE_BINARY) + " --headless --scene Damaged --frames 150" + " --content " +
        content.Path().string() + " --prefs " + (content.Path() / "prefs.sqlite").string() +
        " --set-int SetupLevel=3 --set-int TotLap=1 > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << "run " << i << " died of a signal";
    const int code = WEXITSTATUS(status);
    EXPECT_TRUE(code == 0 || code == 2) << "run " << i << " exited " << code;
    if (code == 0) ++ran;
  }
  EXPECT_GT(ran, 0);
}

}  // namespace
