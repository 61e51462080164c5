// The content check starts a race scene with its own controller and reports every binding the
// controller could not make, and the track objects its rays need.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "race_scene_check.h"
#include "support/headless_session.h"
#include "track_files.h"

namespace {

using nlohmann::json;

// Parses the file anew on each call, so a caller can change its copy without touching the next
// one.
json GeneratedItaly() {
  return json::parse(
      contenttest::ReadText(contenttest::GeneratedContentDir() / "scenes" / "Italy.json"));
}

// The object of that name anywhere in the tree, or null.
json* FindObject(json& objects, const std::string& name) {
  // Depth first, in file order: an object is tested before its children, and the first match wins.
  // Iterating by reference makes the returned pointer lead into the caller's tree, so a change
  // made through it lands in the scene that is later written out.
  for (json& o : objects) {
    // An object without a name compares as the empty string instead of throwing.
    if (o.value("name", std::string()) == name) return &o;
    if (o.contains("children")) {
      if (json* found = FindObject(o["children"], name)) return found;
    }
  }
  return nullptr;
}

// An empty list gives an empty string, which is how the tests below recognise a scene without
// problems.
std::string Joined(const std::vector<std::string>& lines) {
  std::string all;
  for (const std::string& l : lines) all += l + "\n";
  return all;
}

// The scene written into a content folder of its own, then checked.
std::string Check(const json& scene, const std::string& name = "Italy") {
  testsupport::TempDir folder;
  std::filesystem::create_directories(folder.Path() / "scenes");
  const std::filesystem::path file = folder.Path() / "scenes" / (name + ".json");
  // The unnamed stream closes at the end of this statement, so the whole scene is on disk before
  // the check opens it.
  std::ofstream(file) << scene.dump();
  return Joined(checkcontent::CheckRaceScene(file));
}

TEST(RaceSceneCheck, GeneratedItalyHasEveryBoundName) {
  // Comparing the joined text, rather than a count, prints each reported problem when this fails.
  EXPECT_EQ(Joined(checkcontent::CheckRaceScene(contenttest::GeneratedContentDir() / "scenes" /
                                                "Italy.json")),
            "");
}

TEST(RaceSceneCheck, ReportsWhatTheControllerCouldNotBind) {
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    const char* message;
  };
  // Each change dereferences what FindObject returns, so the names looked up here must exist in
  // the generated scene. The first case alters only the case of a letter, which shows that the
  // controller's lookup is case-sensitive.
  const Case cases[] = {
      {"renamed body kit",
       [](json& s) { (*FindObject(s["objects"], "bodyKit"))["name"] = "BodyKit"; },
       "'bodyKit' is missing or hidden when the scene starts"},
      // A child of a hidden parent is hidden too.
      {"hidden chassis", [](json& s) { (*FindObject(s["objects"], "Telaio"))["shown"] = false; },
       "'spoiler' is missing or hidden when the scene starts"},
      {"speedometer as a picture",
       [](json& s) { (*FindObject(s["objects"], "speedo"))["widget"]["type"] = "image"; },
       "'speedo' is not a label"},
      {"accelerator as a label",
       [](json& s) { (*FindObject(s["objects"], "ButtonAcc"))["widget"]["type"] = "label"; },
       "'ButtonAcc' is not a button"},
      {"silent car", [](json& s) { FindObject(s["objects"], "supercar")->erase("audio"); },
       "'supercar' has no audio source (the engine sound)"},
      {"unpainted body", [](json& s) { FindObject(s["objects"], "panda")->erase("mesh"); },
       "'panda' has no mesh to paint"},
      // Found only at the career's last stage, which paints the special livery.
      {"unknown livery",
       [](json& s) {
         (*FindObject(s["objects"], "Camera"))["scripts"][0]["params"]["SkinMartPanda"] = "Nope";
       },
       "assigns no material 'SkinMartPanda'"},
      {"no finish tag",
       [](json& s) { (*FindObject(s["objects"], "TraguardoITA"))["name"] = "Traguardo"; },
       "no shown finish line"},
      {"camera without skid sound",
       [](json& s) { FindObject(s["objects"], "Camera")->erase("audio"); },
       "'Camera' has no audio source (the skid sound)"},
      {"camera object without a camera",
       [](json& s) { FindObject(s["objects"], "Camera")->erase("camera"); },
       "'Camera' has no camera"},
      {"a controller class the game does not have",
       [](json& s) { (*FindObject(s["objects"], "Camera"))["scripts"][0]["class"] = "Engin"; },
       "the scene does not start"},
  };
  for (const Case& c : cases) {
    // A fresh scene for each case keeps the changes from piling up.
    json scene = GeneratedItaly();
    c.change(scene);
    const std::string problems = Check(scene);
    // A substring is enough, since one change can cause several reports: hiding "Telaio" is
    // expected to report its descendant "spoiler".
    EXPECT_NE(problems.find(c.message), std::string::npos) << c.what << ":\n" << problems;
  }
}

// The camera here carries no scripts, so the lack of a car, finish line or buttons must not be
// reported.
TEST(RaceSceneCheck, AScreenWithoutARaceControllerHasNothingToCheck) {
  const json welcome = json::parse(R"({"objects": [
      {"name": "Camera", "camera": {"fov": 60}},
      {"name": "WelcomeText", "widget": {"type": "label", "text": "Welcome"}}]})");
  EXPECT_EQ(Check(welcome, "Welcome"), "");
}

}  // namespace
