// OptionsScreen: camera roll, tilt steering, career reset and the hidden-track code.
#pragma once

#include <string>

#include "engine/script.h"
#include "engine/widget.h"

namespace career {

// The code that opens the hidden track, compared after upper-casing and removing blanks.
inline constexpr const char* kHiddenTrackCode = "KAVRIS";

// The typed code as it is compared: upper case, every blank removed.
std::string NormalisedCode(const std::string& typed);

class OptionsScreen : public engine::Script {
 public:
  OptionsScreen();
  void Start() override;

  // Bound by the screen's controls.
  void Credits();
  void ResetPrefs();
  void GoToMenu();
  // Flips and stores the tilt's direction.
  void ToggleTiltInvert();
  // Stores the phone's sideways tilt of this moment as its resting tilt.
  void CentreTilt();
  // Turns the menus' music off or back on, stored at once, heard at once.
  void ToggleMenuMusic();

  engine::Widget* typedText = nullptr;      // "TextEgg": what the player typed
  engine::Widget* cameraSlider = nullptr;   // "SliderCam"
  engine::Widget* tiltSlider = nullptr;     // "SliderTilt": the turning rate
  engine::Widget* invertLabel = nullptr;    // "ButtonInvert": says whether tilt is inverted
  engine::Widget* centreLabel = nullptr;    // "ButtonCentre": says when the tilt was centred
  engine::Widget* careerMessage = nullptr;  // "TextCareer": the career reset's message
  engine::Widget* musicLabel = nullptr;     // "ButtonMusic": says whether the menus play music
};

}  // namespace career
