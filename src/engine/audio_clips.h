// The sounds the game synthesizes at start-up: engine hum, tyre skid, impact thump, click.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/audio.h"

namespace engine {

constexpr int kClipSampleRate = 44100;

// Mono 16-bit samples of one pass through the clip: ClipSeconds(clip) long at kClipSampleRate.
// The engine and skid clips loop without a seam; the impact and click fade out to silence.
std::vector<std::int16_t> SynthesizeClip(Clip clip);

}  // namespace engine
