// The career's screens in a real window: clicks, keyboard and gamepad focus, and the back key.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "window_session.h"

namespace windowtest {
namespace {

using engine::Vec2;

// A scene booted in its own window, with helpers that act as a player would and run the frames
// needed for the action to be handled. The constructor leaves the screen ready for its first key
// or click.
struct Screen {
  std::unique_ptr<WindowSession> session = std::make_unique<WindowSession>();

  explicit Screen(const std::string& scene, int game = 3) {
    // The value goes in before Boot, so that the scene already finds it when it opens.
    session->GetPlatform().Prefs().SetInt("Game", game);
    // A constructor cannot use ASSERT, which returns a value-less return; the exception reaches
    // the test runner and fails the test with the platform's own message.
    if (!session->Boot(scene)) throw std::runtime_error(session->GetPlatform().Failure());
    session->Frame();
  }
  std::string Name() { return session->Scene().Name(); }
  // Move, press and release are all handled in the first frame; the second lets a scene change
  // asked for by the click take place. Key and Pad run one frame only, so tests that expect a new
  // scene after them add another.
  void Click(const std::string& button) {
    const Vec2 at = session->CentreOf(button);
    PushMouseMotion(at, false);
    PushMouseButton(SDL_MOUSEBUTTONDOWN, at);
    PushMouseButton(SDL_MOUSEBUTTONUP, at);
    session->Frame();
    session->Frame();
  }
  // Down and up go into the same frame, so the key counts as pressed once and is not held into the
  // next.
  void Key(SDL_Keycode key) {
    PushKey(SDL_KEYDOWN, key);
    PushKey(SDL_KEYUP, key);
    session->Frame();
  }
  void Pad(Uint8 button) {
    // The event is zeroed first, so the fields not set here, such as the controller's number, are
    // 0. Only the press is sent, with no release.
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = button;
    e.cbutton.state = SDL_PRESSED;
    SDL_PushEvent(&e);
    session->Frame();
  }
  // Null when nothing has the key focus, as when a race opens.
  engine::Widget* Focus() { return session->GetPlatform().Ui().KeyFocus(); }
  engine::Widget& Widget(const std::string& name) { return session->WidgetOf(name); }
};

struct ClickCase {
  const char* what;
  const char* scene;
  int game;
  const char* button;
  const char* to;
};
// GoogleTest finds this overload by the type's namespace, so it has to stay beside the struct.
// Without it a failing case would be printed as raw bytes.
void PrintTo(const ClickCase& c, std::ostream* out) {
  *out << c.what;
}

// `what` becomes part of the test's name, so it must be unique within the table and use only
// letters, digits and underscores.
const ClickCase kClicks[] = {
    {"Welcome_start", "Welcome", 0, "ButtonStart", "MainMenu"},
    {"NewCar_continue", "NewCar", 1, "ButtonContinue", "MainMenu"},
    {"Evo_continue", "Evo", 2, "ButtonContinue", "MainMenu"},
    {"MainMenu_next_race", "MainMenu", 0, "ButtonNextRace", "TargetsITA"},
    {"MainMenu_online", "MainMenu", 3, "ButtonNetWars", "NetWarsIntro"},
    {"MainMenu_options", "MainMenu", 3, "ButtonOptions", "Options"},
    {"Options_credits", "Options", 3, "ButtonCredits", "Credits"},
    {"Options_done", "Options", 3, "ButtonDone", "MainMenu"},
    {"Credits_back", "Credits", 3, "ButtonBack", "Options"},
    {"NetWarsIntro_close", "NetWarsIntro", 3, "ButtonClose", "MainMenu"},
    {"Updates_later", "Updates", 3, "ButtonLater", "MainMenu"},
    {"TargetsITA_menu", "TargetsITA", 3, "ButtonMenu", "MainMenu"},
    {"TargetsFIN_menu", "TargetsFIN", 3, "ButtonMenu", "MainMenu"},
};

class MenuClicks : public ::testing::TestWithParam<ClickCase> {};

TEST_P(MenuClicks, AClickOnTheButtonMovesToItsScene) {
  const ClickCase& c = GetParam();
  Screen screen(c.scene, c.game);
  // The scene must have opened as itself; otherwise a redirect at the start could pass for the
  // button's work.
  ASSERT_EQ(screen.Name(), c.scene);
  screen.Click(c.button);
  EXPECT_EQ(screen.Name(), c.to);
}

INSTANTIATE_TEST_SUITE_P(Screens, MenuClicks, ::testing::ValuesIn(kClicks),
                         [](const auto& info) { return std::string(info.param.what); });

// `to` may equal `scene`: in the race the back key pauses and the scene stays.
struct BackCase {
  const char* what;
  const char* scene;
  int game;
  const char* to;
};
void PrintTo(const BackCase& c, std::ostream* out) {
  *out << c.what;
}

// The back key of each screen, as docs/menus.md lists it.
const BackCase kBacks[] = {
    {"Welcome", "Welcome", 0, "MainMenu"},
    {"NewCar", "NewCar", 1, "MainMenu"},
    {"Evo", "Evo", 2, "MainMenu"},
    {"NetWarsIntro", "NetWarsIntro", 3, "MainMenu"},
    {"Updates", "Updates", 3, "MainMenu"},
    {"Options", "Options", 3, "MainMenu"},
    {"Credits", "Credits", 3, "Options"},
    {"TargetsITA", "TargetsITA", 3, "MainMenu"},
    {"TargetsSPA", "TargetsSPA", 3, "MainMenu"},
    {"Italy_race", "Italy", 3, "Italy"},  // pauses: tests/window/pause_menu_test.cpp
};

class BackKey : public ::testing::TestWithParam<BackCase> {};

TEST_P(BackKey, EscapeGoesBackAsDocumented) {
  const BackCase& c = GetParam();
  Screen screen(c.scene, c.game);
  screen.Key(SDLK_ESCAPE);
  // Key has run the frame that handles Escape; this one lets the change of scene happen.
  screen.session->Frame();
  EXPECT_EQ(screen.Name(), c.to);
}

INSTANTIATE_TEST_SUITE_P(Screens, BackKey, ::testing::ValuesIn(kBacks),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(BackKey, OnTheMainMenuAsksBeforeQuitting) {
  Screen menu("MainMenu");
  menu.Key(SDLK_ESCAPE);
  // The next lines look up the panel's buttons, so there is no point going on without it.
  ASSERT_TRUE(menu.session->Scene().Find("QuitPanel") != nullptr);
  EXPECT_EQ(menu.Focus(), &menu.Widget("ButtonStay"));  // the safe answer
  menu.Key(SDLK_ESCAPE);                                // back again: stay
  EXPECT_EQ(menu.session->Scene().Find("QuitPanel"), nullptr);
  EXPECT_FALSE(menu.session->GetPlatform().QuitRequested());
  // This opens the panel a second time, and its focus starts on ButtonStay again: a single Tab
  // then reaches ButtonLeave.
  menu.Key(SDLK_AC_BACK);  // the phone's back button
  menu.Key(SDLK_TAB);      // from "KEEP RACING" on to "QUIT"
  EXPECT_EQ(menu.Focus(), &menu.Widget("ButtonLeave"));
  menu.Key(SDLK_RETURN);
  EXPECT_TRUE(menu.session->GetPlatform().QuitRequested());
}

TEST(KeyFocus, ArrowsAndTabMoveAVisibleFocusAndEnterPressesIt) {
  Screen menu("MainMenu");
  EXPECT_EQ(menu.Focus(), &menu.Widget("ButtonNextRace"));  // the main button, from the start
  // Down goes from ButtonNextRace to ButtonNetWars and Tab from there to ButtonOptions, so both
  // keys step through the same order. Up then goes one back.
  menu.Key(SDLK_DOWN);
  menu.Key(SDLK_TAB);
  EXPECT_EQ(menu.Focus(), &menu.Widget("ButtonOptions"));
  menu.Key(SDLK_UP);
  EXPECT_EQ(menu.Focus(), &menu.Widget("ButtonNetWars"));
  // The focus shows as a gold frame just outside the button.
  const auto& frame = menu.session->DrawAndCapture();
  const engine::Rect r = menu.session->RectOf("ButtonNetWars");
  // The sample is taken 6 pixels above the middle of the top edge, because y grows downwards: a
  // button whose top is at 300 is sampled at 294. It lies outside the button, so the button's own
  // colour cannot pass for the frame.
  const Pixel ring = PixelAt(frame, static_cast<int>(r.x + r.width / 2), static_cast<int>(r.y - 6));
  EXPECT_TRUE(Near(ring, {1.0f, 0.84f, 0.2f}, 12)) << ring.r << " " << ring.g << " " << ring.b;
  menu.Key(SDLK_RETURN);
  menu.session->Frame();
  EXPECT_EQ(menu.Name(), "NetWarsIntro");
}

struct OpeningCase {
  const char* what;
  const char* scene;
  int game;
  const char* main;  // the control focused as the screen opens
  const char* to;    // where Enter, pressed at once, leads
};
void PrintTo(const OpeningCase& c, std::ostream* out) {
  *out << c.what;
}

// Enter is pressed without any move first, so each row ties the focused control to the scene it
// leads to.
const OpeningCase kOpenings[] = {
    {"Welcome", "Welcome", 0, "ButtonStart", "MainMenu"},
    {"NewCar", "NewCar", 1, "ButtonContinue", "MainMenu"},
    {"Evo", "Evo", 2, "ButtonContinue", "MainMenu"},
    {"MainMenu", "MainMenu", 0, "ButtonNextRace", "TargetsITA"},
    {"TargetsITA", "TargetsITA", 0, "ButtonRace", "Italy"},
    {"Options", "Options", 3, "ButtonDone", "MainMenu"},
    {"Credits", "Credits", 3, "ButtonBack", "Options"},
    {"NetWarsIntro", "NetWarsIntro", 3, "ButtonGo", "NetWars"},
};

class OpeningFocus : public ::testing::TestWithParam<OpeningCase> {};

TEST_P(OpeningFocus, TheMainButtonIsFocusedAndEnterPressesItAtOnce) {
  const OpeningCase& c = GetParam();
  Screen screen(c.scene, c.game);
  // Focus is compared by address, so it must be this very widget. With another one focused, Enter
  // would press the wrong control and the scene check would mean nothing.
  ASSERT_EQ(screen.Focus(), &screen.Widget(c.main));
  screen.Key(SDLK_RETURN);
  screen.session->Frame();
  EXPECT_EQ(screen.Name(), c.to);
}

INSTANTIATE_TEST_SUITE_P(Screens, OpeningFocus, ::testing::ValuesIn(kOpenings),
                         [](const auto& info) { return std::string(info.param.what); });

TEST(KeyFocus, ARaceOpensWithNothingFocused) {
  Screen race("Italy");
  EXPECT_EQ(race.Focus(), nullptr);  // Enter must not press PAUSE
}

TEST(KeyFocus, TheArrowsDriveInARaceAndLeaveTheFocusAlone) {
  Screen race("Italy");
  // In a menu Down would move the focus; in a race it must leave it null, or a later Enter could
  // press a button while driving.
  race.Key(SDLK_DOWN);
  EXPECT_EQ(race.Focus(), nullptr);
  race.Key(SDLK_TAB);
  EXPECT_NE(race.Focus(), nullptr);  // Tab still reaches the race's own controls
}

TEST(KeyFocus, SlidersTakeLeftAndRightAndInputsTakeTyping) {
  Screen options("Options");
  // Options opens on ButtonDone, and one Tab takes the focus to the camera slider.
  options.Key(SDLK_TAB);
  ASSERT_EQ(options.Focus(), &options.Widget("SliderCam"));
  // Each press adds 30 / 20 = 1.5, so two presses from 0 give 3.
  options.Key(SDLK_RIGHT);
  options.Key(SDLK_RIGHT);
  EXPECT_FLOAT_EQ(options.Widget("SliderCam").Value(), 3.0f);  // a twentieth of 0..30 each
  options.Key(SDLK_DOWN);  // the tilt steering's controls come next
  ASSERT_EQ(options.Focus(), &options.Widget("SliderTilt"));
  // The range is 80 wide, so one press moves the slider by 4, from 0 to -4. Down has just left the
  // other slider, so up and down change the focus and not the value.
  options.Key(SDLK_LEFT);
  EXPECT_FLOAT_EQ(options.Widget("SliderTilt").Value(), -4.0f);  // a twentieth of -40..40
  // Each step starts from where the last one ended, so the first wrong stop ends the test.
  for (const char* next : {"ButtonInvert", "ButtonCentre", "TextEgg"}) {
    options.Key(SDLK_DOWN);
    ASSERT_EQ(options.Focus(), &options.Widget(next));
  }
  // Text is taken only once typing has begun; focus reached by the arrows does not start it,
  // Return does.
  options.Key(SDLK_RETURN);  // starts typing
  PushText("kav ris");
  options.session->Frame();
  EXPECT_EQ(options.Widget("TextEgg").Text(), "kav ris");
  // Outside typing, Escape on this screen goes back to the main menu.
  options.Key(SDLK_ESCAPE);  // stops typing only
  EXPECT_EQ(options.Name(), "Options");
}

// Pixels that differ between two pictures of the same screen, inside `r`.
int ChangedPixelsIn(const engine::sdl::FrameCapture& a, const engine::sdl::FrameCapture& b,
                    engine::Rect r) {
  // The far edges are left out and fractions are cut off: x = 10.6 with a width of 20 covers
  // columns 10 to 29. A difference of one step in one channel counts, so the pictures must be of
  // the same size and free of animation inside `r`.
  int changed = 0;
  for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.height); ++y) {
    for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.width); ++x) {
      const Pixel p = PixelAt(a, x, y), q = PixelAt(b, x, y);
      if (p.r != q.r || p.g != q.g || p.b != q.b) ++changed;
    }
  }
  return changed;
}

bool Overlap(engine::Rect a, engine::Rect b) {
  // Two rectangles overlap only if they do so both across and down. The comparisons are strict, so
  // edges that just touch are fine: one ending at x = 10 and one starting at 10 do not overlap.
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST(OptionsPicture, TheTiltControlsSitApartInTheCardAndRedrawWhenSet) {
  Screen options("Options");
  const engine::Rect card = options.session->RectOf("Card");
  const std::vector<std::string> controls = {
      "CaptionCamera", "SliderCam",     "CaptionLess",  "CaptionMore",   "CaptionTilt",
      "SliderTilt",    "CaptionGentle", "CaptionSharp", "ButtonInvert",  "ButtonCentre",
      "CentreHint",    "CaptionCode",   "TextEgg",      "CaptionCareer", "CareerHint",
      "ButtonReset",   "TextCareer"};
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const engine::Rect r = options.session->RectOf(controls[i]);
    EXPECT_TRUE(r.x >= card.x && r.y >= card.y && r.x + r.width <= card.x + card.width &&
                r.y + r.height <= card.y + card.height)
        << controls[i] << " leaves the card";
    // Starting at i + 1 checks each pair once and never a control against itself.
    for (std::size_t j = i + 1; j < controls.size(); ++j) {
      EXPECT_FALSE(Overlap(r, options.session->RectOf(controls[j])))
          << controls[i] << " over " << controls[j];
    }
  }
  // Both pictures are kept by value, since the first must still be intact after the second is
  // drawn.
  const engine::sdl::FrameCapture before = options.session->DrawAndCapture();
  options.Click("ButtonInvert");
  options.Click("ButtonCentre");
  const engine::sdl::FrameCapture after = options.session->DrawAndCapture();
  // Each button's new words are drawn on it, and nothing else on the card changes.
  EXPECT_GT(ChangedPixelsIn(before, after, options.session->RectOf("ButtonInvert")), 50);
  // A floor of 50 changed pixels asks for redrawn words, not a stray pixel. The slider between the
  // captions must not change at all.
  EXPECT_GT(ChangedPixelsIn(before, after, options.session->RectOf("ButtonCentre")), 50);
  EXPECT_EQ(ChangedPixelsIn(before, after, options.session->RectOf("SliderTilt")), 0);
  // The click must also reach the stored preferences, not just the words on the button.
  EXPECT_EQ(options.session->GetPlatform().Prefs().GetInt("TiltInvert"), 1);
}

TEST(BottomRows, SitCentredOnTheScreenInOrderWithoutOverlap) {
  // A row's wider main button may put its middle a few pixels aside, no more.
  constexpr float kLeeway = 12.0f;
  // The order of `buttons` matters: the first and last give the row's ends, and each is compared
  // with the one before it.
  struct Row {
    const char* scene;
    int game;
    std::vector<std::string> buttons;  // left to right
  } rows[] = {
      {"Options", 3, {"ButtonMusic", "ButtonCredits", "ButtonDone"}},
      {"Credits", 3, {"ButtonBack", "ButtonRate"}},
      {"TargetsITA", 0, {"ButtonMenu", "ButtonRace"}},
      {"NetWarsIntro", 3, {"ButtonClose", "ButtonGo"}},
      {"Evo", 2, {"ButtonNetWars", "ButtonContinue"}},
  };
  for (const Row& row : rows) {
    Screen screen(row.scene, row.game);
    const float screenWidth = screen.session->Backend().ScreenSize().x;
    const engine::Rect first = screen.session->RectOf(row.buttons.front());
    const engine::Rect last = screen.session->RectOf(row.buttons.back());
    // Halfway between the first button's left edge and the last one's right edge. With first.x
    // 100, last.x 500 and a last width of 200 it is (100 + 700) / 2 = 400.
    const float rowMiddle = (first.x + last.x + last.width) / 2.0f;
    EXPECT_NEAR(rowMiddle, screenWidth / 2.0f, kLeeway) << row.scene;
    for (std::size_t i = 1; i < row.buttons.size(); ++i) {
      const engine::Rect left = screen.session->RectOf(row.buttons[i - 1]);
      const engine::Rect right = screen.session->RectOf(row.buttons[i]);
      // Strictly greater, so neighbours need a gap between them.
      EXPECT_GT(right.x, left.x + left.width) << row.scene << ": " << row.buttons[i];
      // The bottoms are compared, not the tops, so a taller main button may still stand in line.
      EXPECT_FLOAT_EQ(right.y + right.height, left.y + left.height) << row.scene;
    }
  }
}

TEST(GamepadFocus, TheDpadMovesAPressesAndBGoesBack) {
  Screen credits("Credits");
  // Credits opens on ButtonBack, so down and up go to its neighbour and return.
  credits.Pad(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(credits.Focus(), &credits.Widget("ButtonRate"));
  credits.Pad(SDL_CONTROLLER_BUTTON_DPAD_UP);
  EXPECT_EQ(credits.Focus(), &credits.Widget("ButtonBack"));
  credits.Pad(SDL_CONTROLLER_BUTTON_A);
  credits.session->Frame();
  // B must be pressed on Options: from Credits it would lead back to Options, not to the main
  // menu.
  ASSERT_EQ(credits.Name(), "Options");
  credits.Pad(SDL_CONTROLLER_BUTTON_B);
  credits.session->Frame();
  EXPECT_EQ(credits.Name(), "MainMenu");
}

}  // namespace
}  // namespace windowtest
