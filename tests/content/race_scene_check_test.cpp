// The content check finds what would break the race controller's bindings in a track scene.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "race_scene_rules.h"
#include "track_files.h"

namespace {

using nlohmann::json;

json GeneratedItaly() {
  return json::parse(
      contenttest::ReadText(contenttest::GeneratedContentDir() / "scenes" / "Italy.json"));
}

// The object of that name anywhere in the tree, or null.
json* FindObject(json& objects, const std::string& name) {
  for (json& o : objects) {
    if (o.value("name", std::string()) == name) return &o;
    if (o.contains("children")) {
      if (json* found = FindObject(o["children"], name)) return found;
    }
  }
  return nullptr;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

TEST(RaceSceneCheck, GeneratedItalyHasEveryBoundName) {
  EXPECT_EQ(Joined(checkcontent::CheckRaceScene(GeneratedItaly())), "");
}

TEST(RaceSceneCheck, ReportsWhatWouldBreakTheBindings) {
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    const char* message;
  };
  const Case cases[] = {
      {"renamed body kit",
       [](json& s) { (*FindObject(s["objects"], "bodyKit"))["name"] = "BodyKit"; },
       "'bodyKit' (the body kit, repainted by career stage) is missing"},
      // A child of a hidden parent is hidden too.
      {"hidden chassis", [](json& s) { (*FindObject(s["objects"], "Telaio"))["shown"] = false; },
       "'spoiler' (the rear wing, repainted by career stage) is hidden"},
      {"speedometer as a picture",
       [](json& s) { (*FindObject(s["objects"], "speedo"))["widget"]["type"] = "image"; },
       "'speedo' (the speedometer) is not a label"},
      {"silent car", [](json& s) { FindObject(s["objects"], "supercar")->erase("audio"); },
       "'supercar' (the car, carrying the engine sound) has no audio source"},
      {"unknown livery",
       [](json& s) {
         (*FindObject(s["objects"], "Camera"))["scripts"][0]["params"]["SkinMartPanda"] = "Nope";
       },
       "'SkinMartPanda' names material 'Nope'"},
      {"no finish tag",
       [](json& s) { (*FindObject(s["objects"], "TraguardoITA"))["name"] = "Traguardo"; },
       "no shown finish line"},
      {"camera without skid sound",
       [](json& s) { FindObject(s["objects"], "Camera")->erase("audio"); },
       "'Camera' has no audio source"},
  };
  for (const Case& c : cases) {
    json scene = GeneratedItaly();
    c.change(scene);
    const std::string problems = Joined(checkcontent::CheckRaceScene(scene));
    EXPECT_NE(problems.find(c.message), std::string::npos) << c.what << ":\n" << problems;
  }
}

}  // namespace
