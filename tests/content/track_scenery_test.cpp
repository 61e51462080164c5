// What the builder adds for the places a track tells: its controller class, ground only where the
// description wants it, a demo lap without fault boxes, and scenery (pines, stands, lakes) that
// always stays clear of the road and carries no collider.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "rounded_rectangle.h"
#include "scenery.h"
#include "track_build.h"
#include "track_error.h"
#include "track_files.h"

namespace {

using nlohmann::json;

// The builder tests' rectangle with every material the scenery kinds use.
json Rectangle() {
  json d = contenttest::RoundedRectangle();
  for (const char* m : {"Road", "Wall", "KerbRed", "KerbWhite", "Line", "Grass", "FinishWhite",
                        "FinishBlack", "Post", "FlagGreen", "FlagWhite", "FlagRed", "Pine",
                        "PineTop", "Trunk", "Stand", "Crowd", "StandRoof", "Water"})
    d["materials"][m] = {{"color", {0.5, 0.5, 0.5, 1}}};
  return d;
}

const json* FindGroup(const json& objects, const std::string& name) {
  for (const json& o : objects)
    if (o.value("name", "") == name) return &o;
  return nullptr;
}

std::string BuildError(const json& description) {
  try {
    trackbuild::BuildTrack(description.dump(), "");
  } catch (const trackbuild::TrackError& e) {
    return e.what();
  }
  return "";
}

TEST(TrackScenery, TheControllerClassComesFromTheDescription) {
  const std::string parts = contenttest::CarPartsText();
  auto controllerOf = [&](const json& description) {
    const json scene = trackbuild::BuildTrack(description.dump(), parts).scene;
    for (const json& o : scene.at("objects"))
      if (o.contains("scripts")) return o.at("scripts").at(0).value("class", "");
    return std::string();
  };
  json d = Rectangle();
  EXPECT_EQ(controllerOf(d), "Engine");
  d["controller"] = "EngineSpec";
  EXPECT_EQ(controllerOf(d), "EngineSpec");
  json demo = Rectangle();
  demo["controller"] = "Calibrazione";
  demo["demo"] = true;
  demo["target"] = "supercar";
  demo.erase("faultBoxes");
  EXPECT_EQ(controllerOf(demo), "Calibrazione");
  d["controller"] = "../Engine";
  EXPECT_NE(BuildError(d).find("'controller'"), std::string::npos);
}

TEST(TrackScenery, GroundOnlyOnItsStretchesAndDemoLapsWithoutFaultBoxes) {
  json d = Rectangle();
  d["ground"] = {{10, 40}};
  d["demo"] = true;
  d["controller"] = "Calibrazione";
  d["target"] = "supercar";
  d.erase("faultBoxes");
  const auto built = trackbuild::BuildTrack(d.dump(), "");
  int withGround = 0, without = 0;
  for (const json& road : FindGroup(built.objects, "Strada")->at("children"))
    (road.contains("collider") ? withGround : without)++;
  // The first straight is one piece: it holds the stretch; everything else has no ground.
  EXPECT_EQ(withGround, 1);
  EXPECT_GT(without, 10);
  for (const json& o : built.objects)
    EXPECT_EQ(o.value("name", "").rfind("FaultBox", 0), std::string::npos) << o.value("name", "");

  d["faultBoxes"] = {12};
  EXPECT_NE(BuildError(d).find("'faultBoxes'"), std::string::npos);
  d["ground"] = {{10}};
  d.erase("faultBoxes");
  EXPECT_NE(BuildError(d).find("'ground'"), std::string::npos);
}

TEST(TrackScenery, PinesStandsAndLakesStayClearOfTheRoad) {
  json d = Rectangle();
  d["path"][0]["straight"] = 100;
  d["scenery"] = {{"pines", {{"spacing", 8}, {"offset", 10}}},
                  {"stands", {{"spacing", 30}, {"offset", 9}}},
                  {"lakes", json::array({{{"along", 50}, {"side", 40}, {"radius", 15}},
                                         {{"along", 50}, {"side", 12}, {"radius", 15}}})}};
  const auto built = trackbuild::BuildTrack(d.dump(), "");
  const double wallOuter = 7.5;
  int pines = 0;
  for (const json& p : FindGroup(built.objects, "Pini")->at("children")) {
    ++pines;
    EXPECT_FALSE(p.contains("collider"));
    const trackbuild::Point2 at{p.at("position")[0].get<double>(),
                                p.at("position")[2].get<double>()};
    EXPECT_GE(trackbuild::DistanceToLine(built.line, at), wallOuter + 2.0);
  }
  EXPECT_GT(pines, 20);
  EXPECT_FALSE(FindGroup(built.objects, "Tribune")->at("children").empty());
  // The lake inside the rectangle fits; the one reaching over the road is left out.
  const json& lakes = FindGroup(built.objects, "Laghi")->at("children");
  ASSERT_EQ(lakes.size(), 1u);
  const trackbuild::Point2 lake{lakes[0].at("position")[0].get<double>(),
                                lakes[0].at("position")[2].get<double>()};
  EXPECT_GE(trackbuild::DistanceToLine(built.line, lake), wallOuter + 15.0);
}

}  // namespace
