// Pointer tracking per pointer: sliding fingers, two fingers, clicks, sliders, text and taps on
// a label's lines.
#include <gtest/gtest.h>

#include <optional>

#include "engine/scene.h"
#include "engine/ui_events.h"

namespace {

using engine::Vec2;

// Two buttons side by side at the bottom of a 1280x720 screen, 200 px wide each.
struct TwoButtons {
  // Members are initialised in the order declared, so the scene and the event list must stand
  // before the two buttons, whose initialisers call Button().
  engine::Scene scene{"ui"};
  std::vector<std::string> events;
  engine::Widget& left = Button("Left", {100, 620});
  engine::Widget& right = Button("Right", {300, 620});
  engine::UiEvents ui;
  const Vec2 screen{1280, 720};

  // With the anchor at the corner and the pivot in the middle, the offset is the button's centre:
  // Left covers x 0 to 200, Right x 200 to 400, both y 520 to 720.
  engine::Widget& Button(const std::string& name, Vec2 centre) {
    engine::Widget& w = scene.CreateObject(name).AddWidget(engine::WidgetKind::Button);
    w.layout.anchor = {0, 0};
    w.layout.pivot = {0.5f, 0.5f};
    w.layout.offset = centre;
    w.layout.size = {200, 200};
    // The name is copied into the callback because the parameter may refer to a temporary string.
    // The captured this ties the callbacks to this object, so a TwoButtons must stay where it was
    // built.
    w.AddPointerEnter([this, name](const engine::PointerEvent& e) {
      events.push_back("enter " + name + " " + std::to_string(e.pointer));
    });
    w.AddPointerExit([this, name](const engine::PointerEvent& e) {
      events.push_back("exit " + name + " " + std::to_string(e.pointer));
    });
    w.AddClick([this, name] { events.push_back("click " + name); });
    return w;
  }
};

TEST(UiEvents, AFingerSlidingAcrossButtonsExitsOneAndEntersTheNextWithoutLifting) {
  TwoButtons t;
  t.ui.PointerDown(1, {100, 620}, t.scene, t.screen);
  t.ui.PointerMove(1, {150, 620}, t.scene, t.screen);  // still on the left one: nothing new
  t.ui.PointerMove(1, {300, 620}, t.scene, t.screen);
  // Losing the pointer ends its hover with an exit but is no release, so the expected list holds
  // no click.
  t.ui.PointerGone(1);
  const std::vector<std::string> expected = {"enter Left 1", "exit Left 1", "enter Right 1",
                                             "exit Right 1"};
  EXPECT_EQ(t.events, expected);
}

TEST(UiEvents, TwoFingersHoldTwoButtonsIndependently) {
  TwoButtons t;
  t.ui.PointerDown(1, {100, 620}, t.scene, t.screen);
  t.ui.PointerDown(2, {300, 620}, t.scene, t.screen);
  t.ui.PointerGone(1);
  // Pointer 1 going away must leave pointer 2's hover alone, since each pointer id has its own
  // state.
  EXPECT_EQ(t.ui.Hovered(2), &t.right);
  EXPECT_EQ(t.ui.Hovered(1), nullptr);
  const std::vector<std::string> expected = {"enter Left 1", "enter Right 2", "exit Left 1"};
  EXPECT_EQ(t.events, expected);
}

TEST(UiEvents, AClickNeedsPressAndReleaseOnTheSameButton) {
  TwoButtons t;
  t.ui.PointerDown(0, {100, 620}, t.scene, t.screen);
  t.ui.PointerUp(0, {300, 620}, t.scene, t.screen);  // released elsewhere: no click
  t.ui.PointerDown(0, {300, 620}, t.scene, t.screen);
  // The release may be at another point than the press, as long as both are on the same button.
  t.ui.PointerUp(0, {310, 600}, t.scene, t.screen);
  EXPECT_EQ(std::count(t.events.begin(), t.events.end(), "click Right"), 1);
  EXPECT_EQ(std::count(t.events.begin(), t.events.end(), "click Left"), 0);
}

TEST(UiEvents, HiddenButtonsTakeNoPointerAndTheTopmostShownOneWins) {
  TwoButtons t;
  // It has the same centre and size as Left, so only the scene order decides which of the two is
  // hit.
  engine::Widget& cover = t.Button("Cover", {100, 620});  // later in scene order: on top
  EXPECT_EQ(engine::UiEvents::WidgetAt(t.scene, {100, 620}, t.screen), &cover);
  t.scene.Find("Cover")->SetShown(false);
  EXPECT_EQ(engine::UiEvents::WidgetAt(t.scene, {100, 620}, t.screen), &t.left);
  EXPECT_EQ(engine::UiEvents::WidgetAt(t.scene, {900, 100}, t.screen), nullptr);
}

TEST(UiEvents, SlidersFollowTheDraggingPointerWithinTheirRange) {
  engine::Scene scene("ui");
  engine::Widget& slider = scene.CreateObject("Slider").AddWidget(engine::WidgetKind::Slider);
  // The values are anchor, pivot, offset and size, so the track runs from x 100 to 500.
  slider.layout = {{0, 0}, {0, 0}, {100, 100}, {400, 40}};
  slider.minValue = 0;
  slider.maxValue = 30;
  engine::UiEvents ui;
  // A press sets the value at once: (200 - 100) / 400 is a quarter of the track, and a quarter of
  // 30 is 7.5.
  ui.PointerDown(0, {200, 120}, scene, {1280, 720});
  EXPECT_FLOAT_EQ(slider.Value(), 7.5f);
  // The pointer is far off the slider here, yet the drag goes on and the value stops at the
  // maximum.
  ui.PointerMove(0, {2000, 120}, scene, {1280, 720});
  EXPECT_FLOAT_EQ(slider.Value(), 30.0f);
  ui.SetSlider(slider, -4.0f);
  EXPECT_FLOAT_EQ(slider.Value(), 0.0f);
}

// A label 400 wide and 200 high at (100, 100) of a 1280x720 screen, its lines 20 high.
struct LineCase {
  const char* what;
  int columns;
  const char* text;
  Vec2 point;
  // Counted from 0 with a blank first line included; nullopt means that no line is under the
  // point.
  std::optional<std::size_t> line;
};

TEST(LabelLines, TheLineUnderAPointIsWhereTheRendererDrawsIt) {
  // In two columns the lines start at the label's top: the blank one at y 100 to 120, A and B
  // below it to 160, and C beside A from x 300. In one column, two lines make 40 of the 200
  // height, so they stand at y 180 to 220.
  const LineCase cases[] = {
      {"a listing's blank first line stands above both columns", 2, "\nA\nB\nC", {150, 110}, 0},
      {"its entries flow down the first column", 2, "\nA\nB\nC", {150, 145}, 2},
      {"and on into the second", 2, "\nA\nB\nC", {350, 125}, 3},
      {"below the last entry of a column", 2, "\nA\nB\nC", {350, 145}, std::nullopt},
      {"below the longest column", 2, "\nA\nB\nC", {150, 170}, std::nullopt},
      {"beside the label", 2, "\nA\nB\nC", {520, 125}, std::nullopt},
      {"one column is centred in the label's height", 1, "A\nB", {150, 195}, 0},
      {"its second line", 1, "A\nB", {150, 205}, 1},
      {"above its lines", 1, "A\nB", {150, 170}, std::nullopt},
  };
  for (const LineCase& c : cases) {
    engine::Widget label(engine::WidgetKind::Label);
    label.layout = {{0, 0}, {0, 0}, {100, 100}, {400, 200}};
    label.fontSize = 20;
    label.columns = c.columns;
    label.SetText(c.text);
    EXPECT_EQ(engine::LabelLineAt(label, c.point, {1280, 720}), c.line) << c.what;
  }
}

TEST(LabelLines, ATapOnALabelWithLineTapsTellsTheLineAndNothingElseTakesIt) {
  TwoButtons t;
  engine::Widget& listing = t.scene.CreateObject("Listing").AddWidget(engine::WidgetKind::Label);
  // The blank line is at y 520 to 540; below it, to 560, A fills the left half and B the right.
  listing.layout = {{0, 0}, {0, 0}, {0, 520}, {400, 200}};  // over both buttons
  listing.fontSize = 20;
  listing.columns = 2;
  listing.SetText("\nA\nB");
  EXPECT_EQ(engine::UiEvents::WidgetAt(t.scene, {100, 540}, t.screen), &t.left)
      << "a label without line taps takes no pointer";

  std::vector<std::size_t> taps;
  // Having a line tap callback is what makes the label take pointers, so from here on it covers
  // the buttons.
  listing.AddLineTap([&](std::size_t line) { taps.push_back(line); });
  t.ui.PointerDown(1, {100, 545}, t.scene, t.screen);
  t.ui.PointerUp(1, {100, 545}, t.scene, t.screen);
  t.ui.PointerDown(1, {300, 545}, t.scene, t.screen);
  t.ui.PointerUp(1, {300, 525}, t.scene, t.screen);  // released on the blank line
  t.ui.PointerDown(1, {100, 545}, t.scene, t.screen);
  // This point is far below the last line, which ends at y 560, so no tap is added.
  t.ui.PointerUp(1, {100, 700}, t.scene, t.screen);  // released off the label
  EXPECT_EQ(taps, (std::vector<std::size_t>{1, 0}));
  // The first tap pressed and released over Left too, which would have clicked it had the label
  // let the pointer through.
  EXPECT_EQ(std::count(t.events.begin(), t.events.end(), "click Left"), 0);
  // One move for each of the scene's three widgets, so that the focus has the chance to reach the
  // listing, created last.
  t.ui.MoveKeyFocus(t.scene, +1);
  t.ui.MoveKeyFocus(t.scene, +1);
  t.ui.MoveKeyFocus(t.scene, +1);
  EXPECT_NE(t.ui.KeyFocus(), &listing) << "a label takes no keyboard focus";
}

}  // namespace
