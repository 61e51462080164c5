// The keyboard on real screens, headless: scripted key and text events take the same path as a
// window's (focus moves, presses, the back key, typing), and a key tapped between two frames
// is seen once.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>

#include "engine/object.h"
#include "support/headless_session.h"

namespace {

// A screen booted on a fresh store (career stage `game`, a race that can be run), with nothing
// listening on the score server's address.
std::unique_ptr<testsupport::HeadlessSession> Screen(const std::string& scene, int game,
                                                     const std::string& input) {
  testsupport::SessionOptions options;
  options.scene = scene;
  options.input = input;
  options.serverUrl = "http://127.0.0.1:9/";
  auto session = std::make_unique<testsupport::HeadlessSession>(options);
  session->Prefs().SetInt("Game", game);
  session->Prefs().SetInt("SetupLevel", 3);
  session->Prefs().SetInt("TotLap", 1);
  session->Prefs().SetString("TimeLimit", "220000000");
  // EXPECT and not ASSERT, because ASSERT returns without a value and cannot stand in a function
  // that returns one. The caller still gets the session after a failed boot.
  EXPECT_TRUE(session->Boot()) << session->Failure();
  return session;
}

engine::Widget* WidgetOf(testsupport::HeadlessSession& session, const std::string& name) {
  engine::Object* object = session.CurrentScene().FindIncludingHidden(name);
  return object != nullptr ? object->GetWidget() : nullptr;
}

// Finds the name by comparing widget pointers, object by object. The bracketed results tell no
// focus at all from a focused widget that belongs to no object of the current scene.
std::string FocusName(testsupport::HeadlessSession& session) {
  const engine::Widget* focus = session.GetPlatform().Ui().KeyFocus();
  if (focus == nullptr) return "(none)";
  for (engine::Object* object : session.CurrentScene().Objects()) {
    if (object->GetWidget() == focus) return object->Name();
  }
  return "(not in the scene)";
}

struct KeyCase {
  const char* what;
  const char* scene;
  int game;
  // One event a line, led by the number of the frame that gets it, counted from 1; empty plays
  // nothing.
  const char* input;
  // At least one more than the last frame named in the input, so a change of scene it starts can
  // take effect.
  int frames;
  const char* toScene;
  const char* focus;  // the focused control's object, "(none)"; null: not checked
};
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.what;
}

// The main menu rows fix the order ButtonNextRace, ButtonNetWars, ButtonOptions: two tabs reach
// the third, and a shift-tab after them returns to the second. That is why one tab and Enter open
// NetWarsIntro. The held key goes down in frame 1 and up in frame 3; acting twice would carry
// Credits past Options to MainMenu.
const KeyCase kKeys[] = {
    {"main_menu_opens_on_its_main_button", "MainMenu", 3, "", 1, "MainMenu", "ButtonNextRace"},
    {"tab_moves_on_in_scene_order", "MainMenu", 3, "1 press tab\n2 press tab\n", 3, "MainMenu",
     "ButtonOptions"},
    {"shift_tab_moves_back", "MainMenu", 3, "1 press tab\n2 press tab\n3 press shift-tab\n", 4,
     "MainMenu", "ButtonNetWars"},
    {"arrows_move_the_focus_on_screens_that_ask", "MainMenu", 3, "1 press down\n2 press up\n", 3,
     "MainMenu", "ButtonNextRace"},
    {"enter_presses_the_focused_button", "MainMenu", 3, "1 press tab\n2 press enter\n", 4,
     "NetWarsIntro", nullptr},
    {"enter_at_once_presses_the_main_button", "TargetsITA", 0, "1 press enter\n", 3, "Italy",
     nullptr},
    {"escape_goes_back", "Options", 3, "1 press back\n", 3, "MainMenu", nullptr},
    {"escape_goes_back_one_screen", "Credits", 3, "1 press back\n", 3, "Options", nullptr},
    {"escape_held_and_let_go_goes_back_once", "Credits", 3, "1 key back down\n3 key back up\n", 5,
     "Options", nullptr},
    {"escape_on_the_main_menu_asks_first", "MainMenu", 3, "1 press back\n", 2, "MainMenu",
     "ButtonStay"},
    {"the_arrows_drive_in_a_race", "Italy", 3, "1 press down\n2 press up\n", 3, "Italy", "(none)"},
    {"enter_presses_nothing_in_a_race", "Italy", 3, "1 press enter\n", 3, "Italy", "(none)"},
};

// The TEST cases further down share only this name: they do not derive from this class, and run as
// KeyboardMenus, while the rows run as Screens/KeyboardMenus.
class KeyboardMenus : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyboardMenus, KeysMoveTheFocusPressAndGoBack) {
  const KeyCase& c = GetParam();
  auto session = Screen(c.scene, c.game, c.input);
  session->RunFrames(c.frames);
  EXPECT_EQ(session->CurrentScene().Name(), c.toScene);
  if (c.focus != nullptr) {
    EXPECT_EQ(FocusName(*session), c.focus);
  }
}

INSTANTIATE_TEST_SUITE_P(Screens, KeyboardMenus, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(KeyboardMenus, TheQuitQuestionTakesTabAndEnter) {
  // The question opens on ButtonStay, so the tab is needed: Enter straight away would press that
  // one.
  auto session = Screen("MainMenu", 3, "1 press back\n2 press tab\n3 press enter\n");
  session->RunFrames(3);
  EXPECT_TRUE(session->GetPlatform().QuitRequested());
}

TEST(KeyboardMenus, SlidersTakeLeftAndRight) {
  auto session = Screen("Options", 3, "1 press tab\n2 press right\n3 press right\n");
  session->RunFrames(3);
  // Checked first, since the value below means nothing if the arrows went to another control. One
  // press is 30 / 20 = 1.5, so two from 0 give 3.
  ASSERT_EQ(FocusName(*session), "SliderCam");
  EXPECT_FLOAT_EQ(WidgetOf(*session, "SliderCam")->Value(), 3.0f);  // a twentieth of 0..30 each
}

TEST(KeyboardMenus, ATextFieldTakesTypingBackspaceAndEnterSubmits) {
  // The field holds "Player Oneé" after frame 4. The first Backspace takes é, two bytes in UTF-8,
  // the second takes e, and frame 7 puts e back. A Backspace that took single bytes would need
  // both for é and leave "Player Onee" at the end.
  auto session = Screen("NetWars", 3,
                        "2 click InputNome\n3 text Player On\n4 text eé\n5 press backspace\n"
                        "6 press backspace\n7 text e\n8 press enter\n");
  const engine::UiEvents& ui = session->GetPlatform().Ui();
  engine::Widget* field = WidgetOf(*session, "InputNome");
  ASSERT_NE(field, nullptr);
  session->RunFrames(7);
  EXPECT_EQ(field->Text(), "Player One") << "Backspace takes a whole character off";
  EXPECT_EQ(ui.Focused(), field);
  EXPECT_EQ(session->Prefs().GetString("PlayerNome"), "") << "nothing submitted before Enter";
  session->RunFrames(1);
  EXPECT_EQ(session->Prefs().GetString("PlayerNome"), "Player One");
  EXPECT_EQ(ui.Focused(), nullptr) << "done typing";
  EXPECT_EQ(session->CurrentScene().Name(), "NetWars") << "Enter went to the text, not a button";
}

// Options goes back to the main menu on Escape, but not while a code is being typed.
TEST(KeyboardMenus, EscapeWhileTypingOnlyStopsTyping) {
  auto session = Screen("Options", 3, "2 click TextEgg\n3 text abc\n4 press back\n6 press back\n");
  // Stops a frame after the first Escape, time enough for a wrongly started scene change to show;
  // the second Escape, in frame 6, falls in the next two frames.
  session->RunFrames(5);
  EXPECT_EQ(session->CurrentScene().Name(), "Options");
  EXPECT_EQ(session->GetPlatform().Ui().Focused(), nullptr);
  EXPECT_EQ(WidgetOf(*session, "TextEgg")->Text(), "abc");
  session->RunFrames(2);
  EXPECT_EQ(session->CurrentScene().Name(), "MainMenu") << "typing over, Escape goes back";
}

// The race pauses on the back key: a tap that comes and goes between two frames counts, and so
// does each of several in a row.
TEST(KeyboardMenus, EveryShortTapOfTheBackKeyIsSeen) {
  auto session = Screen("Italy", 3, "111 press back\n113 press back\n115 press back\n");
  engine::Platform& platform = session->GetPlatform();
  // Frames add up over the calls: 111, 113 and 115, so each check comes right after the frame with
  // its tap.
  session->RunFrames(111);
  EXPECT_TRUE(platform.GamePaused()) << "the first tap";
  session->RunFrames(2);
  EXPECT_FALSE(platform.GamePaused()) << "the second tap";
  session->RunFrames(2);
  EXPECT_TRUE(platform.GamePaused()) << "the third tap";
}

TEST(KeyboardMenus, ThePauseMenuOpensOnResumeAndTabStaysOnIt) {
  auto session = Screen("Italy", 3,
                        "111 press back\n112 press tab\n113 press tab\n114 press tab\n"
                        "115 press tab\n116 press tab\n117 press tab\n");
  engine::Platform& platform = session->GetPlatform();
  const engine::Object* menu = session->CurrentScene().FindIncludingHidden("PauseMenu");
  ASSERT_NE(menu, nullptr);
  session->RunFrames(111);
  ASSERT_TRUE(platform.GamePaused());
  EXPECT_EQ(FocusName(*session), "ButtonResume");
  for (int tab = 0; tab < 6; ++tab) {
    // One frame for each tab, 112 to 117, so a focus that left the menu and came back would still
    // be caught.
    session->RunFrames(1);
    const std::string focus = FocusName(*session);
    const engine::Object* focused = session->CurrentScene().FindIncludingHidden(focus);
    // Also stops on FocusName's bracketed answers, which name no object.
    ASSERT_NE(focused, nullptr) << focus;
    bool underMenu = false;
    // Climbs from the focused object to the root, as the menu may be a parent at any depth.
    for (const engine::Object* o = focused; o != nullptr; o = o->Parent()) underMenu |= o == menu;
    EXPECT_TRUE(underMenu) << "tab " << tab + 1 << " left the menu for " << focus;
  }
}

}  // namespace
