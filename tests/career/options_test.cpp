// The options screen: the sliders are stored on the way out, the tilt's direction and resting
// point as soon as they are set, the career reset empties the store, and the hidden-track code is
// compared after upper-casing and removing blanks.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include <ostream>
#include <string>
#include <vector>

#include "career/options_screen.h"
#include "career_session.h"

namespace careertest {
namespace {

using ::testing::HasSubstr;

// The game may not have the hidden track yet: then the move stays and the log names it.
bool WentToSpecialTrack(CareerSession& options) {
  // The content decides which outcome counts. With a SpecialTrack scene file the screen must have
  // changed to it. Without one, staying on Options is not enough, because the log must also name
  // the scene. A wrong code leads to MainMenu, which satisfies neither branch.
  if (options.Session().GetPlatform().Content().SceneFile("SpecialTrack")) {
    return options.SceneName() == "SpecialTrack";
  }
  return options.SceneName() == "Options" &&
         options.Log().find("scene 'SpecialTrack'") != std::string::npos;
}

// The text in "what" becomes part of the test's name, so it may hold only letters, digits and
// underscores and must be unique in its table. "typed" is pasted into a script of one event per
// line, so it must not contain a line break.
struct CodeCase {
  const char* what;
  const char* typed;
  bool hiddenTrack;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in
// failure messages; without it the struct would appear as raw bytes.
void PrintTo(const CodeCase& c, std::ostream* out) {
  *out << c.what;
}

// The first three rows all normalise to KAVRIS: "kav ris" becomes "KAV RIS" and then "KAVRIS".
// KAVRISS and KAVRI show that the whole string must match, since a prefix test in either direction
// would let one of them through.
const CodeCase kCodes[] = {
    {"exact", "KAVRIS", true},
    {"lower_case_with_a_blank_inside", "kav ris", true},
    {"blanks_before_and_after", "  KAVRIS  ", true},
    {"one_more_character", "KAVRISS", false},
    {"one_character_short", "KAVRI", false},
    {"empty", "", false},
    {"other_letters", "KAVRIZ", false},
};

// The parameterised cases run under the prefixed suite name "Codes/HiddenTrackCode", so the plain
// TEST below can use the bare name without mixing two fixtures in one suite.
class HiddenTrackCode : public ::testing::TestWithParam<CodeCase> {};

TEST_P(HiddenTrackCode, LeadsToTheHiddenTrackOrTheMenu) {
  const CodeCase& c = GetParam();
  CareerSession options("Options");
  ASSERT_TRUE(options.Booted()) << options.Session().Failure();
  // Each event has its own frame number, so the code and the slider are in place before Done is
  // clicked. The second argument is one more than the last event's number, as in the other scripts
  // here that end in a scene change.
  options.Play(
      std::string("1 type TextEgg ") + c.typed + "\n2 slider SliderCam 5\n3 click ButtonDone", 4);
  if (c.hiddenTrack) {
    EXPECT_TRUE(WentToSpecialTrack(options)) << options.SceneName() << "\n" << options.Log();
  } else {
    EXPECT_EQ(options.SceneName(), "MainMenu");
  }
  // The slider is stored in both outcomes.
  EXPECT_EQ(options.Prefs().GetInt("SliderCam"), 5);
}

// The generator returns "what" as the test's suffix, so a failure reads as the case name instead
// of an index.
INSTANTIATE_TEST_SUITE_P(Codes, HiddenTrackCode, ::testing::ValuesIn(kCodes),
                         [](const auto& info) { return std::string(info.param.what); });

// Normalising serves the comparison only: the entry goes on showing the lower-case text with its
// blank. Done is not clicked here, because the entry can be read only while Options is still the
// current scene.
TEST(HiddenTrackCode, TheEntryShowsWhatIsTypedAndKeepsItsBlanks) {
  EXPECT_EQ(career::NormalisedCode(" k a\tv "), "KA\tV");  // only the blank is removed
  CareerSession options("Options");
  ASSERT_TRUE(options.Booted()) << options.Session().Failure();
  options.Play("1 type TextEgg kav ris", 1);
  EXPECT_EQ(options.Text("TextEgg"), "kav ris");
}

struct SliderCase {
  const char* what;
  float value;
  int stored;
};
void PrintTo(const SliderCase& c, std::ostream* out) {
  *out << c.what;
}

const SliderCase kSliders[] = {
    {"truncates_toward_zero", 12.6f, 12},
    {"below_one", 0.9f, 0},
    {"below_the_range", -0.5f, 0},
    {"top_of_the_range", 30.0f, 30},
};

class SliderCam : public ::testing::TestWithParam<SliderCase> {};

TEST_P(SliderCam, IsStoredTruncatedWhenLeavingThroughDone) {
  const SliderCase& c = GetParam();
  // The seeded 3 differs from every expected result, so a slider that was never stored cannot pass
  // by accident.
  CareerSession options("Options", Seed{{{"SliderCam", 3}}, {}});
  ASSERT_TRUE(options.Booted()) << options.Session().Failure();
  // std::to_string writes a float with six decimals, so 12.6f reaches the script as "12.600000".
  options.Play("1 slider SliderCam " + std::to_string(c.value) + "\n2 click ButtonDone", 3);
  EXPECT_EQ(options.SceneName(), "MainMenu");
  EXPECT_EQ(options.Prefs().GetInt("SliderCam"), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Values, SliderCam, ::testing::ValuesIn(kSliders),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(SliderCam, StartsAtTheStoredValueAndIsNotStoredThroughCredits) {
  CareerSession fresh("Options");
  ASSERT_TRUE(fresh.Booted()) << fresh.Session().Failure();
  EXPECT_EQ(fresh.Object("SliderCam").GetWidget()->Value(), 0.0f);

  CareerSession options("Options", Seed{{{"SliderCam", 7}}, {}});
  EXPECT_EQ(options.Object("SliderCam").GetWidget()->Value(), 7.0f);
  // Credits leaves without storing the sliders: the 20 set here is dropped and the seeded 7
  // survives. Only the Done path writes it.
  options.Play("1 slider SliderCam 20\n2 click ButtonCredits", 3);
  EXPECT_EQ(options.SceneName(), "Credits");
  EXPECT_EQ(options.Prefs().GetInt("SliderCam"), 7);
}

struct HoldCase {
  const char* what;
  Seed seed;
  const char* events;
  const char* scene;                                      // where the player is afterwards
  std::optional<int> sliderTilt, tiltInvert, tiltCentre;  // the stored keys; none: absent
  // Null where the script leaves Options, because the button's scene is then gone and the label
  // check is skipped.
  const char* invertLabel;
};
void PrintTo(const HoldCase& c, std::ostream* out) {
  *out << c.what;
}

// Sensitivity waits for Done, while invert and centre are stored with the player still on Options.
// Inverting twice leaves a stored 0, not an absent key. The centre is the first tilt component in
// thousandths, limited to one g: 0.25 gives 250, and -1.8 would give -1800 but stops at -1000.
const HoldCase kHolds[] = {
    {"sensitivity_stored_truncated_on_done",
     {},
     "1 slider SliderTilt -12.7\n2 click ButtonDone",
     "MainMenu",
     -12,
     std::nullopt,
     std::nullopt,
     nullptr},
    {"sensitivity_not_stored_through_credits", Seed{{{"SliderTilt", 9}}, {}},
     "1 slider SliderTilt 30\n2 click ButtonCredits", "Credits", 9, std::nullopt, std::nullopt,
     nullptr},
    {"invert_stored_at_once",
     {},
     "1 click ButtonInvert",
     "Options",
     std::nullopt,
     1,
     std::nullopt,
     "INVERT TILT: ON"},
    {"invert_twice_is_off_again",
     {},
     "1 click ButtonInvert\n2 click ButtonInvert",
     "Options",
     std::nullopt,
     0,
     std::nullopt,
     "INVERT TILT: OFF"},
    {"stored_invert_turned_off", Seed{{{"TiltInvert", 1}}, {}}, "1 click ButtonInvert", "Options",
     std::nullopt, 0, std::nullopt, "INVERT TILT: OFF"},
    {"centre_stores_the_resting_tilt",
     {},
     "1 tilt 0.25 -0.9 0\n2 click ButtonCentre",
     "Options",
     std::nullopt,
     std::nullopt,
     250,
     "INVERT TILT: OFF"},
    {"centre_in_a_jolt_stops_at_one_g",
     {},
     "1 tilt -1.8 -0.9 0\n2 click ButtonCentre",
     "Options",
     std::nullopt,
     std::nullopt,
     -1000,
     "INVERT TILT: OFF"},
};

class TiltHoldKeys : public ::testing::TestWithParam<HoldCase> {};

TEST_P(TiltHoldKeys, AreStoredAsTheControlsSetThem) {
  const HoldCase& c = GetParam();
  CareerSession options("Options", c.seed);
  ASSERT_TRUE(options.Booted()) << options.Session().Failure();
  options.Play(c.events, 3);
  EXPECT_EQ(options.SceneName(), c.scene);
  // A plain int could not tell an absent key from a stored 0, and the table needs that difference,
  // so Find is asked before the value is read.
  auto stored = [&options](const char* key) -> std::optional<int> {
    if (!options.Prefs().Find(key)) return std::nullopt;
    return options.Prefs().GetInt(key);
  };
  EXPECT_EQ(stored("SliderTilt"), c.sliderTilt);
  EXPECT_EQ(stored("TiltInvert"), c.tiltInvert);
  EXPECT_EQ(stored("TiltCentre"), c.tiltCentre);
  if (c.invertLabel != nullptr) {
    EXPECT_EQ(options.Text("ButtonInvert"), c.invertLabel);
  }
}

INSTANTIATE_TEST_SUITE_P(Controls, TiltHoldKeys, ::testing::ValuesIn(kHolds),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(TiltHoldKeys, TheScreenOpensOnTheStoredHold) {
  CareerSession options("Options", Seed{{{"SliderTilt", -25}, {"TiltInvert", 1}}, {}});
  ASSERT_TRUE(options.Booted()) << options.Session().Failure();
  EXPECT_EQ(options.Object("SliderTilt").GetWidget()->Value(), -25.0f);
  EXPECT_EQ(options.Text("ButtonInvert"), "INVERT TILT: ON");
  EXPECT_EQ(options.Text("ButtonCentre"), "CENTRE TILT");
}

// The first map holds the integers, the second the texts. The reset has to remove all of these,
// the slider's own key included.
const Seed kCareerUnderWay{{{"Game", 4}, {"SetupLevel", 3}, {"SliderCam", 9}},
                           {{"BestLapITA", "200000000"}, {"PlayerNome", "Ada"}}};

TEST(ResetPrefs, ThenDoneLeavesOnlyTheSliders) {
  CareerSession options("Options", kCareerUnderWay);
  ASSERT_TRUE(options.Booted()) << options.Session().Failure();
  EXPECT_EQ(options.Text("TextCareer"), "");
  // The slider moves after the reset but is not stored until Done, so the store must still be
  // empty when it is checked below.
  options.Play("1 click ButtonReset\n2 slider SliderCam 20", 2);
  EXPECT_EQ(options.Text("TextCareer"), "Career has restarted.");
  EXPECT_EQ(options.SceneName(), "Options");
  EXPECT_TRUE(options.Prefs().All().empty());
  // Event numbers start again at 1 with each Play call. Done now stores both sliders, including
  // SliderTilt, which was never moved.
  options.Play("1 click ButtonDone", 2);
  ASSERT_EQ(options.SceneName(), "MainMenu");
  // Nothing but the sliders was kept: the menu then writes stage 0 as on an empty store.
  std::vector<std::string> keys;
  for (const auto& entry : options.Prefs().All()) keys.push_back(entry.key);
  // Two keys come from Done and six from the menu. The match is exact apart from order, so a
  // surviving Game, BestLapITA or PlayerNome would fail it. SetupLevel is back only because the
  // menu wrote it anew.
  EXPECT_THAT(keys,
              ::testing::UnorderedElementsAre("SliderCam", "SliderTilt", "NetWar", "SetupLevel",
                                              "TotLap", "Location", "TimeLimit", "ColorBodykit"));
  EXPECT_EQ(options.Prefs().GetInt("SliderCam"), 20);
  EXPECT_EQ(options.Prefs().GetString("TimeLimit"), "220000000");
}

TEST(ResetPrefs, ThenCreditsLeavesTheStoreEmptyAndNoGhostBehind) {
  CareerSession options("Options", kCareerUnderWay);
  const std::filesystem::path folder = options.Prefs().File().parent_path();
  // The names pair a matching case with near misses: "ghostnotes.md" has the prefix but another
  // ending, "other.txt" the ending but not the prefix. The temporary stream closes at the end of
  // each statement, so every file is complete before the reset runs.
  for (const char* name : {"ghostITA.txt", "ghostSPA.txt.part", "ghostnotes.md", "other.txt"})
    std::ofstream(folder / name) << "x";
  options.Play("1 click ButtonReset\n2 click ButtonCredits", 3);
  EXPECT_EQ(options.SceneName(), "Credits");
  EXPECT_TRUE(options.Prefs().All().empty());
  // The old best lap's ghost would drive on after the reset; what is not a ghost stays.
  EXPECT_FALSE(std::filesystem::exists(folder / "ghostITA.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder / "ghostSPA.txt.part"));
  EXPECT_TRUE(std::filesystem::exists(folder / "ghostnotes.md"));
  EXPECT_TRUE(std::filesystem::exists(folder / "other.txt"));
}

}  // namespace
}  // namespace careertest
