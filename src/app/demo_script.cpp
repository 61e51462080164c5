// The engine's demo scene script: spins the boxes, counts button presses.
#include "app/demo_script.h"

#include <string>

#include "common/store_keys.h"
#include "engine/log.h"
#include "engine/platform.h"

namespace app {

namespace {

// Turns a box at a steady rate and shows that rate and a press count in a text widget. Start looks
// both up and reads the count from the preferences store; Faster and Reset, published by name,
// change the rate and have Show rewrite the text. A scene without the box or the label still runs,
// as both pointers are checked before use.
class DemoSpinner : public engine::Script {
 public:
  DemoSpinner() {
    Publish("Faster", &DemoSpinner::Faster);
    Publish("Reset", &DemoSpinner::Reset);
  }

  void Start() override {
    box_ = CurrentScene().Find("SpinningBox");
    engine::Object* label = CurrentScene().Find("Counter");
    counter_ = label != nullptr ? label->GetWidget() : nullptr;
    if (box_ == nullptr || counter_ == nullptr) engine::Log("Demo: SpinningBox or Counter missing");
    presses_ = GetPlatform().Prefs().GetInt(common::keys::kDemoPresses);
    Show();
  }

  void Update() override {
    // Scaled by the frame's time, so speed does not depend on frame rate: 45 deg/s over 0.02 s
    // turns 0.9 degrees.
    if (box_ != nullptr) box_->RotateY(degreesPerSecond_ * GetPlatform().DeltaTime());
  }

  void Faster() {
    degreesPerSecond_ += 45.0f;
    ++presses_;
    GetPlatform().Prefs().SetInt(common::keys::kDemoPresses, presses_);
    Show();
  }

  void Reset() {
    // Only the speed goes back; the press count stays.
    degreesPerSecond_ = 45.0f;
    Show();
  }

 private:
  void Show() {
    if (counter_ != nullptr) {
      counter_->SetText("Spin: " + std::to_string(static_cast<int>(degreesPerSecond_)) +
                        " deg/s\nPresses: " + std::to_string(presses_));
    }
  }

  engine::Object* box_ = nullptr;
  engine::Widget* counter_ = nullptr;
  float degreesPerSecond_ = 45.0f;
  int presses_ = 0;
};

}  // namespace

void RegisterDemoScripts(engine::ScriptRegistry& registry) {
  registry.Add<DemoSpinner>("DemoSpinner");
}

}  // namespace app
