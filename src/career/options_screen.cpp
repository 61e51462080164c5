// The options screen: the sliders are kept when the player leaves through the return control;
// the tilt's direction and resting point are kept as soon as they are set.
#include "career/options_screen.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "career/scene_moves.h"
#include "common/ghost_files.h"
#include "common/menu_music.h"
#include "common/scene_names.h"
#include "common/store_keys.h"

namespace career {

namespace {

// Fills the options controls from the preferences store and writes the player's choices back.
// Start looks the widgets up once and keeps the pointers; the handlers test them for null, so a
// missing control loses only its own display or input. The tilt and music handlers store their
// value first and then update their label, while the sliders and the typed code are read only in
// GoToMenu.
constexpr const char* kInvertOff = "INVERT TILT: OFF";
constexpr const char* kInvertOn = "INVERT TILT: ON";
constexpr const char* kCentred = "CENTRED";
constexpr const char* kMusicOn = "MUSIC: ON";
constexpr const char* kMusicOff = "MUSIC: OFF";

// A slider's value into the store, truncated toward zero and kept well inside the stored range.
void StoreSlider(engine::PreferencesStore& prefs, const engine::Widget* slider, const char* key) {
  // Without its slider the key is left alone, so the value stored earlier survives.
  if (slider == nullptr) return;
  const float value = std::trunc(slider->Value());
  constexpr std::int32_t kHalfRange = std::numeric_limits<std::int32_t>::max() / 2;
  constexpr float kLimit = static_cast<float>(kHalfRange);
  // The cast needs a float that fits 32 bits. The largest int32 would round up to 2147483648 as a
  // float, one too many; half of it, 1073741823, rounds to 1073741824 and still fits. Truncation
  // makes 2.9 into 2 and -2.9 into -2.
  prefs.SetInt(key, static_cast<std::int32_t>(std::clamp(value, -kLimit, kLimit)));
}

}  // namespace

std::string NormalisedCode(const std::string& typed) {
  std::string code;
  for (char c : typed) {
    // toupper is undefined for negative values other than EOF, which a plain char may hold, hence
    // the unsigned char. Only the space character is dropped, so "kav ris" becomes "KAVRIS" but a
    // tab would stay.
    if (c != ' ') code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return code;
}

OptionsScreen::OptionsScreen() {
  Publish("Credits", &OptionsScreen::Credits);
  Publish("ResetPrefs", &OptionsScreen::ResetPrefs);
  Publish("GoToMenu", &OptionsScreen::GoToMenu);
  Publish("ToggleTiltInvert", &OptionsScreen::ToggleTiltInvert);
  Publish("CentreTilt", &OptionsScreen::CentreTilt);
  Publish("ToggleMenuMusic", &OptionsScreen::ToggleMenuMusic);
}

void OptionsScreen::Start() {
  const engine::PreferencesStore& prefs = GetPlatform().Prefs();
  typedText = FindWidget(CurrentScene(), ClassName(), "TextEgg");
  cameraSlider = FindWidget(CurrentScene(), ClassName(), "SliderCam");
  if (cameraSlider != nullptr) {
    cameraSlider->SetValue(static_cast<float>(prefs.GetInt(common::keys::kCameraRoll)));
  }
  tiltSlider = FindWidget(CurrentScene(), ClassName(), "SliderTilt");
  if (tiltSlider != nullptr) {
    tiltSlider->SetValue(static_cast<float>(prefs.GetInt(common::keys::kTiltCorrection)));
  }
  invertLabel = FindWidget(CurrentScene(), ClassName(), "ButtonInvert");
  if (invertLabel != nullptr) {
    // Only 1 counts as inverted, the same test ToggleTiltInvert uses, so label and toggle agree on
    // any other stored number.
    invertLabel->SetText(prefs.GetInt(common::keys::kTiltInvert) == 1 ? kInvertOn : kInvertOff);
  }
  centreLabel = FindWidget(CurrentScene(), ClassName(), "ButtonCentre");
  careerMessage = FindWidget(CurrentScene(), ClassName(), "TextCareer");
  if (careerMessage != nullptr) careerMessage->SetText("");
  musicLabel = FindWidget(CurrentScene(), ClassName(), "ButtonMusic");
  if (musicLabel != nullptr) musicLabel->SetText(common::MenuMusicOn(prefs) ? kMusicOn : kMusicOff);
  common::PlayMenuMusic(GetPlatform());
}

void OptionsScreen::Credits() {
  GoTo(GetPlatform(), common::scenes::kCredits);
}

void OptionsScreen::ResetPrefs() {
  GetPlatform().Prefs().DeleteAll();
  // Ghosts are files located from the store's own path, so clearing the preferences needs this
  // second step.
  common::RemoveGhostFiles(GetPlatform().Prefs().File());
  if (careerMessage != nullptr) careerMessage->SetText("Career has restarted.");
}

void OptionsScreen::ToggleTiltInvert() {
  engine::PreferencesStore& prefs = GetPlatform().Prefs();
  const bool inverted = prefs.GetInt(common::keys::kTiltInvert) != 1;
  prefs.SetInt(common::keys::kTiltInvert, inverted ? 1 : 0);
  if (invertLabel != nullptr) invertLabel->SetText(inverted ? kInvertOn : kInvertOff);
}

void OptionsScreen::CentreTilt() {
  // Thousandths of g, as far as a phone can lean: a reading beyond 1 g is a jolt, not a rest.
  const float tilt = std::clamp(GetPlatform().GetInput().Acceleration().x, -1.0f, 1.0f);
  // Rounded to the nearest thousandth, within -1000 to 1000: a reading of 0.25 is stored as 250,
  // and -1.7 is clamped to -1 and stored as -1000.
  GetPlatform().Prefs().SetInt(common::keys::kTiltCentre,
                               static_cast<std::int32_t>(std::lround(tilt * 1000.0f)));
  if (centreLabel != nullptr) centreLabel->SetText(kCentred);
}

void OptionsScreen::ToggleMenuMusic() {
  engine::PreferencesStore& prefs = GetPlatform().Prefs();
  const bool on = !common::MenuMusicOn(prefs);
  // The key records that music is off, so the flag is inverted: on is written as 0.
  prefs.SetInt(common::keys::kMenuMusicOff, on ? 0 : 1);
  if (musicLabel != nullptr) musicLabel->SetText(on ? kMusicOn : kMusicOff);
  // Comes after the store is written, because the call is given no on or off value of its own.
  common::PlayMenuMusic(GetPlatform());
}

void OptionsScreen::GoToMenu() {
  // The sliders are stored first, whichever screen comes next.
  engine::PreferencesStore& prefs = GetPlatform().Prefs();
  StoreSlider(prefs, cameraSlider, common::keys::kCameraRoll);
  StoreSlider(prefs, tiltSlider, common::keys::kTiltCorrection);
  // With no text widget the code is empty, which does not match, so the main menu is chosen.
  const std::string typed = typedText != nullptr ? typedText->Text() : std::string();
  GoTo(GetPlatform(), NormalisedCode(typed) == kHiddenTrackCode ? common::scenes::kSpecialTrack
                                                                : common::scenes::kMainMenu);
}

}  // namespace career
