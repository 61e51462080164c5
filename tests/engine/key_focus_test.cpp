// The keyboard focus: it moves over the shown controls in scene order, presses only what is
// still shown, and the back key presses the last shown control marked as the way back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene.h"
#include "engine/ui_events.h"

namespace {

struct Controls {
  engine::Scene scene{"focus"};
  std::vector<std::string> clicks;
  engine::UiEvents ui;

  engine::Widget& Add(const std::string& name, engine::WidgetKind kind,
                      engine::Object* parent = nullptr) {
    engine::Widget& w = scene.CreateObject(name, parent).AddWidget(kind);
    w.AddClick([this, name] { clicks.push_back(name); });
    return w;
  }
};

TEST(KeyFocus, MovesOverShownControlsOnlyAndWrapsAround) {
  Controls c;
  engine::Widget& first = c.Add("First", engine::WidgetKind::Button);
  c.Add("Caption", engine::WidgetKind::Label);  // labels and images take no focus
  engine::Widget& slider = c.Add("Slider", engine::WidgetKind::Slider);
  engine::Object& dialog = c.scene.CreateObject("Dialog");
  c.Add("Hidden", engine::WidgetKind::Button, &dialog);
  dialog.SetShown(false);
  engine::Widget& input = c.Add("Input", engine::WidgetKind::TextInput);

  c.ui.MoveKeyFocus(c.scene, -1);  // no focus yet: back from the start is the last control
  EXPECT_EQ(c.ui.KeyFocus(), &input);
  const std::vector<engine::Widget*> forward{&first, &slider, &input, &first};
  for (engine::Widget* expected : forward) {
    c.ui.MoveKeyFocus(c.scene, +1);
    EXPECT_EQ(c.ui.KeyFocus(), expected);
  }
  c.ui.Reset();  // a new scene starts without focus
  EXPECT_EQ(c.ui.KeyFocus(), nullptr);
}

TEST(KeyFocus, PressClicksButtonsStartsTypingAndSkipsWhatWasHidden) {
  Controls c;
  engine::Object& panel = c.scene.CreateObject("Panel");
  engine::Widget& button = c.Add("Button", engine::WidgetKind::Button, &panel);
  engine::Widget& input = c.Add("Input", engine::WidgetKind::TextInput);
  engine::Widget& slider = c.Add("Slider", engine::WidgetKind::Slider);
  slider.minValue = 0;
  slider.maxValue = 30;

  c.ui.SetKeyFocus(&button);
  c.ui.PressKeyFocus(c.scene);
  panel.SetShown(false);
  c.ui.PressKeyFocus(c.scene);  // hidden since it took the focus: not pressed again
  EXPECT_EQ(c.clicks, std::vector<std::string>{"Button"});

  c.ui.SetKeyFocus(&input);
  c.ui.PressKeyFocus(c.scene);
  EXPECT_EQ(c.ui.Focused(), &input);
  EXPECT_FALSE(c.ui.NudgeFocusedSlider(c.scene, +1));

  c.ui.SetKeyFocus(&slider);
  EXPECT_TRUE(c.ui.NudgeFocusedSlider(c.scene, +1));
  EXPECT_TRUE(c.ui.NudgeFocusedSlider(c.scene, +1));
  EXPECT_FLOAT_EQ(slider.Value(), 3.0f);
  EXPECT_TRUE(c.ui.NudgeFocusedSlider(c.scene, -1));
  EXPECT_FLOAT_EQ(slider.Value(), 1.5f);
}

TEST(BackKey, PressesTheLastShownBackControl) {
  Controls c;
  EXPECT_FALSE(c.ui.Back(c.scene));  // a scene without one: nothing happens
  c.Add("Quit", engine::WidgetKind::Button).back = true;
  c.Add("Other", engine::WidgetKind::Button);
  engine::Object& dialog = c.scene.CreateObject("Dialog");
  c.Add("Stay", engine::WidgetKind::Button, &dialog).back = true;

  EXPECT_TRUE(c.ui.Back(c.scene));  // the dialog's own back control wins while shown
  dialog.SetShown(false);
  EXPECT_TRUE(c.ui.Back(c.scene));
  EXPECT_EQ(c.clicks, (std::vector<std::string>{"Stay", "Quit"}));
}

}  // namespace
