// The game's sound clips by the names scenes and scripts give them, synthesized when first needed.
#pragma once

#include <memory>

#include "engine/audio.h"
#include "engine/script.h"

namespace common {

namespace clips {
inline constexpr char kEngine[] = "engine";  // the car's hum, looped; its pitch follows the speed
inline constexpr char kSkid[] = "skid";      // tyres sliding, looped; its volume follows the slide
inline constexpr char kImpact[] = "impact";  // the car meeting a wall
inline constexpr char kClick[] = "click";    // a button pressed
inline constexpr char kCount[] = "count";    // each number of the start count
inline constexpr char kGo[] = "go";          // the start count's GO, higher and longer
inline constexpr char kWin[] = "win";        // a won race's finish, rising
inline constexpr char kLoss[] = "loss";      // a lost race's finish, falling
inline constexpr char kMenuMusic[] = "menu-music";  // the menus' loop, in stereo
}  // namespace clips

constexpr int kClipSampleRate = 44100;

// One clip's samples, made once per process (every clip is the same in every run).
std::shared_ptr<const engine::PcmClip> GameClip(const char* name);

// Gives the engine every clip above (each made when the sound device first needs it), and the
// click for button presses.
void AddGameSounds(engine::ScriptRegistry& registry);

}  // namespace common
