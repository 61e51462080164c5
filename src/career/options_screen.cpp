// The options screen: the slider is kept when the player leaves through the return control.
#include "career/options_screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "career/scene_moves.h"
#include "common/ghost_files.h"
#include "common/scene_names.h"
#include "common/store_keys.h"

namespace career {

std::string NormalisedCode(const std::string& typed) {
  std::string code;
  for (char c : typed) {
    if (c != ' ') code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return code;
}

OptionsEnigine::OptionsEnigine() {
  Publish("Credits", &OptionsEnigine::Credits);
  Publish("ResetPrefs", &OptionsEnigine::ResetPrefs);
  Publish("GoToMenu", &OptionsEnigine::GoToMenu);
}

void OptionsEnigine::Start() {
  UserTxt = FindWidget(CurrentScene(), ClassName(), "TextEgg");
  SliderCam = FindWidget(CurrentScene(), ClassName(), "SliderCam");
  if (SliderCam != nullptr) {
    SliderCam->SetValue(
        static_cast<float>(GetPlatform().Prefs().GetInt(common::keys::kCameraRoll)));
  }
  Career = FindWidget(CurrentScene(), ClassName(), "TextCareer");
  if (Career != nullptr) Career->SetText("");
}

void OptionsEnigine::Credits() {
  GoTo(GetPlatform(), common::scenes::kCredits);
}

void OptionsEnigine::ResetPrefs() {
  GetPlatform().Prefs().DeleteAll();
  common::RemoveGhostFiles(GetPlatform().Prefs().File());
  if (Career != nullptr) Career->SetText("Career has restarted.");
}

void OptionsEnigine::GoToMenu() {
  // The slider is stored first, whichever screen comes next. Truncated toward zero.
  if (SliderCam != nullptr) {
    const float value = std::trunc(SliderCam->Value());
    constexpr std::int32_t kHalfRange = std::numeric_limits<std::int32_t>::max() / 2;
    constexpr float kLimit = static_cast<float>(kHalfRange);
    GetPlatform().Prefs().SetInt(common::keys::kCameraRoll,
                                 static_cast<std::int32_t>(std::clamp(value, -kLimit, kLimit)));
  }
  const std::string typed = UserTxt != nullptr ? UserTxt->Text() : std::string();
  GoTo(GetPlatform(), NormalisedCode(typed) == kHiddenTrackCode ? common::scenes::kSpecialTrack
                                                                : common::scenes::kMainMenu);
}

}  // namespace career
