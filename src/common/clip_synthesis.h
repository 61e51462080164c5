// The synthesis of each of the game's clips: loops without a seam, one-shots ending in silence.
#pragma once

#include <cstdint>
#include <vector>

namespace common::synthesis {

// Mono clips at common::kClipSampleRate, as signals in -1..1 before their level is set.
std::vector<double> EngineHum();    // 1 s loop
std::vector<double> SkidNoise();    // 1 s loop
std::vector<double> ImpactThump();  // 0.45 s
std::vector<double> Click();        // 0.08 s
std::vector<double> CountBeep();    // 0.18 s
std::vector<double> GoBeep();       // 0.5 s
std::vector<double> WinJingle();    // rising arpeggio, about 1.2 s
std::vector<double> LossJingle();   // falling line, about 1.4 s
// Stereo, interleaved left and right: 8 s at 120 beats a minute, four chords, looped.
std::vector<double> MenuMusic();

// 16-bit samples with the loudest at `peak` of full scale (0..1).
std::vector<std::int16_t> ToPcm(const std::vector<double>& signal, double peak);

}  // namespace common::synthesis
