// The menu builder: the main menu's car is the race car of the parts file, placed by the menu.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "menu_scene.h"

namespace careertest {
namespace {

using nlohmann::json;

// Checks how BuildMenuScene merges a menu with the parts file, first on small literals that share
// kParts, then on the generated main menu. Only the last test reads files, through this helper,
// and it needs the content generated beforehand: a missing file parses as empty input, which
// throws and fails the test.
json ReadJson(const std::string& path) {
  std::ifstream file(path);
  return json::parse(file);
}

// The menu of the first test clashes with this on purpose: "Shared" has another colour there and
// "supercar" another position, so each check shows which side won.
const json kParts = json::parse(R"({
  "materials": { "Paint": { "color": [1, 0, 0, 1] }, "Shared": { "color": [0, 0, 1, 1] } },
  "objects": [
    { "name": "Camera", "camera": { "fov": 60 } },
    { "name": "supercar", "position": [5, 0, 5], "audio": { "clip": "engine" },
      "children": [ { "name": "Telaio", "children": [ { "name": "panda" } ] } ] }
  ]
})");

TEST(MenuBuild, PutsThePartInPlaceWithTheMenusOwnFieldsOnTop) {
  const json menu = json::parse(R"({
    "materials": { "Shared": { "color": [0, 1, 0, 1] }, "Stand": { "color": [1, 1, 1, 1] } },
    "objects": [ { "name": "Label" },
                 { "name": "supercar", "fromParts": "supercar", "position": [0, 0, 0] } ]
  })");
  const json scene = menubuild::BuildMenuScene(menu, kParts);
  // Two objects, not three: the parts' "Camera" is not brought along, since no menu object asks
  // for it.
  ASSERT_EQ(scene.at("objects").size(), 2u);
  const json& car = scene.at("objects").at(1);
  // The parts place the car at [5, 0, 5]; the menu's own position replaces that.
  EXPECT_EQ(car.at("position"), json::parse("[0, 0, 0]"));
  EXPECT_EQ(car.at("children"), kParts.at("objects").at(1).at("children"));
  // The key is an instruction to the builder and must not reach the built scene.
  EXPECT_FALSE(car.contains("fromParts"));
  // The parts' materials come along; the menu's own win a clash.
  EXPECT_EQ(scene.at("materials").at("Paint"), kParts.at("materials").at("Paint"));
  EXPECT_EQ(scene.at("materials").at("Shared").at("color"), json::parse("[0, 1, 0, 1]"));
  EXPECT_TRUE(scene.at("materials").contains("Stand"));
}

TEST(MenuBuild, NamesWhatIsWrong) {
  struct Case {
    const char* menu;
    const char* message;
  } cases[] = {
      {R"({ "objects": [ { "name": "car", "fromParts": "truck" } ] })", "no object 'truck'"},
      {R"({ "objects": [ { "name": "car", "fromParts": 3 } ] })", "'fromParts' must name"},
      {R"({ "objects": {} })", "'objects' must be a list"},
      {R"([1, 2])", "one JSON object"},
  };
  for (const Case& c : cases) {
    // Only a std::runtime_error counts as the expected complaint. The JSON library's own
    // exceptions are not of that type, so one of them would escape the loop and fail the test.
    try {
      menubuild::BuildMenuScene(json::parse(c.menu), kParts);
      ADD_FAILURE() << c.menu << ": built without complaint";
    } catch (const std::runtime_error& e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message)) << c.menu;
    }
  }
}

TEST(MenuBuild, TheBuiltMainMenuShowsTheRaceCarWithEveryPart) {
  const json parts = ReadJson(std::string(TILTRACE_SOURCE_DIR) + "/content/parts/car.json");
  const json menu = ReadJson(std::string(TILTRACE_GENERATED_CONTENT_DIR) + "/scenes/MainMenu.json");
  // A default json is null and stays null when no object has the name, which the assertions below
  // report before at() could throw on it.
  json raceCar;
  for (const json& object : parts.at("objects")) {
    if (object.at("name") == "supercar") raceCar = object;
  }
  json menuCar;
  for (const json& object : menu.at("objects")) {
    if (object.at("name") == "supercar") menuCar = object;
  }
  ASSERT_FALSE(raceCar.is_null());
  ASSERT_FALSE(menuCar.is_null());
  // Only the children are compared, because the menu may set fields such as the position itself.
  EXPECT_EQ(menuCar.at("children"), raceCar.at("children"));
}

}  // namespace
}  // namespace careertest
