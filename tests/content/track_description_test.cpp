// The track builder refuses descriptions whose parts could not work with the race's rays, and
// lays out and places what it accepts exactly.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "centre_line.h"
#include "rounded_rectangle.h"
#include "track_build.h"
#include "track_error.h"

namespace {

using nlohmann::json;
using trackbuild::TrackError;

using contenttest::RoundedRectangle;

// Gives the message of the TrackError that building throws, or "" when the description is
// accepted. An exception of another type is not caught here and fails the test that called.
std::string BuildError(const json& description) {
  try {
    trackbuild::BuildTrack(description.dump(), "");
  } catch (const TrackError& e) {
    return e.what();
  }
  return "";
}

// Each case makes one change to a rectangle that otherwise fits together, so the expected message
// can be traced to that change alone.
TEST(TrackDescription, RefusesDescriptionsThatCannotWork) {
  struct Case {
    const char* what;
    std::function<void(json&)> change;
    // Part of the expected message, looked up with find, so the text around it may change freely.
    const char* message;
  };
  // Many values lie just past a limit. The side rays run 3 up and the forward ray 0.8 up, so wall
  // heights of 3.2 and 0.7 miss the allowed band on either side. The shortened straight of 90
  // faces one of 100 and leaves the lap 10 units open.
  const Case cases[] = {
      {"no tag", [](json& j) { j.erase("tag"); }, "'tag' must be three"},
      {"long tag", [](json& j) { j["tag"] = "ITAL"; }, "'tag' must be three"},
      {"open path", [](json& j) { j["path"][0]["straight"] = 90; }, "does not close"},
      {"turns twice",
       [](json& j) {
         // A full circle ends where it began, so the path still closes; only the sum of the turns,
         // 360 + 360 = 720, gives it away.
         j["path"].push_back({{"arc", 360}, {"radius", 20}});
       },
       "turns 720 degrees"},
      {"unknown section",
       [](json& j) {
         j["path"][1] = {{"bend", 90}};
       },
       "path[1]: a section is"},
      {"bend too tight", [](json& j) { j["path"][1]["radius"] = 7.5; },
       "path[1]: radius 7.5 is too tight"},
      {"walls over the side rays", [](json& j) { j["walls"]["height"] = 3.2; }, "walls: 'height'"},
      {"walls under the forward ray", [](json& j) { j["walls"]["height"] = 0.7; },
       "walls: 'height'"},
      {"walls beyond the side rays", [](json& j) { j["walls"]["offset"] = 14.5; },
       "walls: 'offset' must stay under 14"},
      {"road wider than the walls", [](json& j) { j["road"]["width"] = 14; }, "leave the road"},
      {"finish on the start", [](json& j) { j["finish"] = 22; }, "short run-up"},
      {"finish far ahead", [](json& j) { j["finish"] = 80; }, "short run-up"},
      {"checkpoints swapped",
       [](json& j) {
         j["checkpoints"] = {300, 150};
       },
       "checkpoints must follow"},
      {"one checkpoint", [](json& j) { j["checkpoints"] = {150}; }, "two distances"},
      {"fault box ahead of the start", [](json& j) { j["faultBoxes"] = {25}; }, "each fault box"},
      {"fault box in the forward ray's reach", [](json& j) { j["faultBoxes"] = {17}; },
       "each fault box"},
      {"no fault box", [](json& j) { j["faultBoxes"] = json::array(); }, "'faultBoxes'"},
      {"distance not a number", [](json& j) { j["finish"] = "32"; }, "'finish' must be a number"},
      {"unknown material", [](json& j) { j["materials"] = json::object(); },
       "uses material 'Road'"},
  };
  for (const Case& c : cases) {
    json description = RoundedRectangle();
    // Set before the change is applied, so that the last case can replace the table with an empty
    // one.
    description["materials"] = {{"Road", json::object()}};
    c.change(description);
    const std::string error = BuildError(description);
    // An accepted description fails here too, since no message is found in an empty error.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": got \"" << error << "\"";
  }
}

TEST(TrackDescription, ReportsJsonSyntaxAndMismatchedSceneName) {
  // Text cut off in mid-object must surface as TrackError; the JSON library's own exception would
  // fail this check.
  EXPECT_THROW(trackbuild::BuildTrack("{\"scene\": ", ""), TrackError);
  try {
    trackbuild::BuildTrack(RoundedRectangle().dump(), "", "Spain");
    FAIL() << "a description named for another scene was accepted";
  } catch (const TrackError& e) {
    EXPECT_NE(std::string(e.what()).find("\"Box\" but the file is named for \"Spain\""),
              std::string::npos)
        << e.what();
  }
}

TEST(CentreLine, PosesFollowStraightsAndArcsFromTheStart) {
  json description = RoundedRectangle();
  const trackbuild::TrackDescription parsed = trackbuild::ParseTrackDescription(description);
  const trackbuild::CentreLine line = trackbuild::CheckedCentreLine(parsed);
  // The four quarter arcs add up to one full circle of radius 20: 200 + 120 + 125.7 = 445.7 units.
  EXPECT_NEAR(line.Length(), 2 * 100 + 2 * 60 + 2 * 3.14159265358979 * 20, 1e-6);
  struct Case {
    double distance;  // from the path's first point; the car starts at 20
    double x, z, heading;
  };
  const double quarter = 3.14159265358979 * 10;  // a 90 degree arc of radius 20
  // The first straight ends 100 - 20 = 80 units past the start. The right-hander then turns about
  // (20, 80) and leaves it at (20, 100).
  const Case cases[] = {
      {20, 0, 0, 0},                 // the start is the origin, heading +z
      {100, 0, 80, 0},               // end of the first straight
      {100 + quarter, 20, 100, 90},  // out of the first right-hander, heading +x
      {100 + quarter / 2, 20 - 20 * std::cos(3.14159265358979 / 4),
       80 + 20 * std::sin(3.14159265358979 / 4), 45},
      {5 - line.Length(), 0, -15, 0},  // negative distances count back round the lap
      {20 + line.Length(), 0, 0, 0},   // and whole laps wrap
  };
  for (const Case& c : cases) {
    const trackbuild::Pose p = line.PoseAt(c.distance);
    EXPECT_NEAR(p.position.x, c.x, 1e-6) << c.distance;
    EXPECT_NEAR(p.position.z, c.z, 1e-6) << c.distance;
    // Adding two turns before fmod lets equal headings compare equal: -90 becomes 630, then 270.
    EXPECT_NEAR(std::fmod(p.headingDegrees + 720.0, 360.0), c.heading, 1e-6) << c.distance;
  }
  EXPECT_DOUBLE_EQ(line.RadiusAt(110), 20);
  EXPECT_DOUBLE_EQ(line.RadiusAt(50), 0);
}

TEST(CentreLine, AnticlockwiseCircuitsCloseToo) {
  json description = RoundedRectangle();
  for (json& s : description["path"]) {
    // Straights must be skipped, because assigning through s["arc"] would add that key to them.
    if (s.contains("arc")) s["arc"] = -90;
  }
  const trackbuild::CentreLine line(trackbuild::ParseTrackDescription(description).path);
  EXPECT_DOUBLE_EQ(line.TotalTurnDegrees(), -360);
  // The mirror image of the right-hander's x of 20.
  EXPECT_NEAR(line.PoseAt(100 + 3.14159265358979 * 10).position.x, -20, 1e-6);
}

}  // namespace
