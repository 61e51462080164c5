// The main menu at every career stage: what it writes for the race and how it dresses the car.
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <ostream>
#include <string>
#include <variant>

#include "career_session.h"

namespace careertest {
namespace {

using Stored = std::map<std::string, std::variant<int, std::string>>;

// Which of the car's parts show, in the order bodyKit, spoiler, standardWheels, bigWheels, exhaust.
struct Parts {
  // The case table fills these by position and all of them are bool, so a changed order would
  // still compile and silently test the wrong parts.
  bool bodyKit, spoiler, standardWheels, largeWheels, exhaust;
};
constexpr Parts kSceneParts{true, true, true, true, true};  // the menu scene shows every part

// Each value is a key of the material map in the test, which is read with at(); a new livery
// without an entry there throws.
enum class Livery { Yellow, Final, Scene };

struct StageCase {
  const char* what;
  // The stage seeded before the menu opens. 0 stands for a new career and is not seeded at all.
  int game;
  // Compared as a whole, so a key the menu should not have written fails the case just as an
  // absent one does.
  Stored stored;  // the whole store afterwards
  const char* hp;
  const char* grip;
  const char* reward;
  Parts parts;
  bool lifted;
  Livery livery;
  const char* picture;  // nullptr: "ImgReward" hidden
  bool centre, welcome, fine;
};
void PrintTo(const StageCase& c, std::ostream* out) {
  *out << c.what;
}

// Keys a store held before a stage outside the table: they stay as they were.
const Stored kEarlier{{"SetupLevel", 2},
                      {"TotLap", 3},
                      {"Location", "spa"},
                      {"TimeLimit", "123"},
                      {"ColorBodykit", "red"}};

// "game" is the stage expected after the menu has run, not the one seeded: the row for stage 10
// passes 0. Stage 0 spells out its store instead of calling this, because no Game key exists there
// and this would add one.
Stored Race(int level, int laps, const char* location, const char* limit, const char* colour,
            int game) {
  return {{"NetWar", 0},        {"SetupLevel", level},    {"TotLap", laps}, {"Location", location},
          {"TimeLimit", limit}, {"ColorBodykit", colour}, {"Game", game}};
}

// The parts follow the setup level, not the stage: level 0 has the small wheels, 1 the large ones,
// 2 adds the body kit, 3 the spoiler, 4 the exhaust, and 5 shows everything. Stages 5 to 8 share
// level 4 and so the same car and 350 HP, while stages 0, 4 and 10 share the parts of level 3.
// Only levels 0 and 1 are lifted.
const StageCase kStages[] = {
    {"stage0_first_race",
     0,
     {{"NetWar", 0},
      {"SetupLevel", 3},
      {"TotLap", 1},
      {"Location", "ita"},
      {"TimeLimit", "220000000"},
      {"ColorBodykit", "black"}},
     "Unknown",
     "Unknown",
     "New stock utility car",
     {true, true, false, true, false},
     false,
     Livery::Yellow,
     "pictures/reward-car.png",
     true,
     true,
     false},
    {"stage1",
     1,
     Race(0, 2, "ita", "560000000", "white", 1),
     "40 HP",
     "0,80 G",
     "+Racing Wheels\n +Cylinders",
     {false, false, true, false, false},
     true,
     Livery::Scene,
     "pictures/reward-wheels.png",
     false,
     false,
     false},
    {"stage2",
     2,
     Race(1, 1, "spa", "650000000", "white", 2),
     "110 HP",
     "0,95 G",
     "+Wide Body Kit\n +Turbocharger",
     {false, false, false, true, false},
     true,
     Livery::Scene,
     "pictures/reward-bodykit.png",
     false,
     false,
     false},
    {"stage3",
     3,
     Race(2, 1, "fra", "760000000", "white", 3),
     "210 HP",
     "1,05 G",
     "+Spoiler\n +ECU enhanced",
     {true, false, false, true, false},
     false,
     Livery::Scene,
     "pictures/reward-spoiler.png",
     false,
     false,
     false},
    {"stage4_three_laps",
     4,
     Race(3, 3, "ita", "520000000", "white", 4),
     "280 HP",
     "1,10 G",
     "+Exhaust\n +Intercooler",
     {true, true, false, true, false},
     false,
     Livery::Scene,
     "pictures/reward-exhaust.png",
     false,
     false,
     false},
    {"stage5",
     5,
     Race(4, 2, "spa", "890000000", "white", 5),
     "350 HP",
     "1,10 G",
     "This is Torvane League!",
     {true, true, false, true, true},
     false,
     Livery::Scene,
     nullptr,
     false,
     false,
     false},
    {"stage6",
     6,
     Race(4, 2, "fra", "1340000000", "red", 6),
     "350 HP",
     "1,10 G",
     "+ Torvane League`next level",
     {true, true, false, true, true},
     false,
     Livery::Scene,
     nullptr,
     false,
     false,
     false},
    {"stage7_four_laps",
     7,
     Race(4, 4, "ita", "610000000", "red", 7),
     "350 HP",
     "1,10 G",
     "this is the Torvane quarter-final race...",
     {true, true, false, true, true},
     false,
     Livery::Scene,
     nullptr,
     false,
     false,
     false},
    {"stage8_finland",
     8,
     Race(4, 2, "fin", "750000000", "white", 8),
     "350 HP",
     "1,10 G",
     "+Top Sponsor Stickers and setup optimizations for semifinals win",
     {true, true, false, true, true},
     false,
     Livery::Scene,
     "pictures/reward-bodykit.png",
     false,
     false,
     false},
    {"stage9_final_livery", 9, Race(5, 4, "fra", "2240000000", "red", 9), "350 HP", "1,23 G",
     "+ this is Torvane League final race!!!", kSceneParts, false, Livery::Final, nullptr, false,
     false, false},
    {"stage10_restarts_the_career",
     10,
     Race(3, 1, "ita", "200000000", "yellow", 0),
     "Unknown",
     "Unknown",
     "New stock utility car",
     {true, true, false, true, false},
     false,
     Livery::Yellow,
     "pictures/reward-car.png",
     true,
     false,
     true},
    {"any_other_stage",
     11,
     [] {
       // The expected store is the earlier one plus two keys. The menu clears NetWar at any stage,
       // but outside the table it writes no race, so level, laps, location, limit and colour must
       // come through unchanged.
       Stored s = kEarlier;
       s["NetWar"] = 0;
       s["Game"] = 11;
       return s;
     }(),
     // The parts follow the setup level the store still holds (2); the livery is the final one.
     "Unknown",
     "Unknown",
     "Unknown",
     {true, false, false, true, false},
     false,
     Livery::Final,
     "pictures/reward-car.png",
     true,
     true,
     false},
};

class StageTable : public ::testing::TestWithParam<StageCase> {};

TEST_P(StageTable, WritesTheRaceAndDressesTheCar) {
  const StageCase& c = GetParam();
  Seed seed;
  // Seeding a 0 would put a Game key in the store, which the expected store of stage 0 does not
  // have.
  if (c.game != 0) seed.ints["Game"] = c.game;
  // Only the stage outside the table gets the earlier keys, since it is the one whose row expects
  // them to survive.
  if (c.game > 10) {
    for (const auto& [key, value] : kEarlier) {
      // The seed keeps integers and texts in separate maps, so each variant is sorted by the type
      // it holds.
      if (const int* number = std::get_if<int>(&value)) {
        seed.ints[key] = *number;
      } else {
        seed.texts[key] = std::get<std::string>(value);
      }
    }
  }
  // No frame is run after this, so everything checked below must already be done when the menu has
  // started.
  CareerSession menu("MainMenu", seed);
  ASSERT_TRUE(menu.Booted()) << menu.Session().Failure();

  // The entries are copied into the same map type as the expected store, which allows one
  // comparison without regard to their order.
  Stored stored;
  for (const auto& entry : menu.Prefs().All()) {
    if (const auto* number = std::get_if<std::int32_t>(&entry.value)) {
      stored[entry.key] = *number;
    } else {
      stored[entry.key] = std::get<std::string>(entry.value);
    }
  }
  EXPECT_EQ(stored, c.stored);

  EXPECT_EQ(menu.Text("TextHP"), c.hp);
  EXPECT_EQ(menu.Text("TextGrip"), c.grip);
  EXPECT_EQ(menu.Text("TextReward"), c.reward);

  const Parts shown{menu.Object("bodyKit").ShownSelf(), menu.Object("spoiler").ShownSelf(),
                    menu.Object("RuoteStd").ShownSelf(), menu.Object("ruoteGrosse").ShownSelf(),
                    menu.Object("scarico").ShownSelf()};
  // Comparing the parts one at a time lets a failure name the part that is wrong.
  EXPECT_EQ(shown.bodyKit, c.parts.bodyKit);
  EXPECT_EQ(shown.spoiler, c.parts.spoiler);
  EXPECT_EQ(shown.standardWheels, c.parts.standardWheels);
  EXPECT_EQ(shown.largeWheels, c.parts.largeWheels);
  EXPECT_EQ(shown.exhaust, c.parts.exhaust);

  // The chassis sits 0.07 higher on the two lowest levels (the parts file puts it at its own y).
  CareerSession plain("MainMenu", Seed{{{"Game", 5}}, {}});
  const float lift =
      menu.Object("Telaio").LocalPosition().y - plain.Object("Telaio").LocalPosition().y;
  EXPECT_NEAR(lift, c.lifted ? 0.07f : 0.0f, 1e-5f);

  // Paint is shared by reference: the scene's own material objects, not copies.
  engine::Scene& scene = menu.Scene();
  // The three names belong, in this order, to bodyKit, spoiler and panda.
  const std::map<Livery, std::array<const char*, 3>> materials{
      {Livery::Yellow, {"PaintYellow", "PaintYellow", "LiveryYellow"}},
      {Livery::Final, {"MartiniBodyKit", "MartiniSpoiler", "MartiniPanda"}},
      {Livery::Scene, {"KitBlack", "KitBlack", "BodyRed"}}};
  const auto& expected = materials.at(c.livery);
  EXPECT_EQ(menu.Object("bodyKit").GetMaterial(), scene.FindMaterial(expected[0]));
  EXPECT_EQ(menu.Object("spoiler").GetMaterial(), scene.FindMaterial(expected[1]));
  EXPECT_EQ(menu.Object("panda").GetMaterial(), scene.FindMaterial(expected[2]));

  engine::Object& picture = menu.Object("ImgReward");
  EXPECT_EQ(picture.ShownSelf(), c.picture != nullptr);
  // With no picture expected the object is hidden, and whatever picture it still holds does not
  // matter.
  if (c.picture != nullptr) {
    EXPECT_EQ(picture.GetWidget()->picture, c.picture);
  }
  // The centre text shows at stages 0, 10 and 11. Of these, stage 10 pairs it with the closing
  // text and the other two with the welcome.
  EXPECT_EQ(menu.Object("ScrittaCentro").ShownSelf(), c.centre);
  EXPECT_EQ(menu.Object("ScrittaWelcome").ShownSelf(), c.welcome);
  EXPECT_EQ(menu.Object("TextFine").GetWidget()->Drawn(), c.fine);
}

INSTANTIATE_TEST_SUITE_P(EveryStage, StageTable, ::testing::ValuesIn(kStages),
                         [](const auto& info) { return std::string(info.param.what); });

}  // namespace
}  // namespace careertest
