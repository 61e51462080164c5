// Clip synthesis: sums of whole-cycle harmonics for loops, decaying tones and noise for one-shots.
#include "engine/audio_clips.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace engine {

namespace {

constexpr double kTwoPi = 6.283185307179586;

// A small deterministic noise source, so every run makes the same sounds.
class Noise {
 public:
  double Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return (state_ & 0xFFFFFF) / double(0x800000) - 1.0;  // -1..1
  }

 private:
  std::uint32_t state_ = 0x9E3779B9u;
};

int SampleCount(Clip clip) {
  return static_cast<int>(std::lround(ClipSeconds(clip) * kClipSampleRate));
}

std::vector<std::int16_t> ToPcm(const std::vector<double>& signal, double peak) {
  double loudest = 1e-9;
  for (double s : signal) loudest = std::max(loudest, std::abs(s));
  std::vector<std::int16_t> pcm(signal.size());
  for (std::size_t i = 0; i < signal.size(); ++i) {
    pcm[i] = static_cast<std::int16_t>(std::lround(signal[i] / loudest * peak * 32767.0));
  }
  return pcm;
}

// Every partial completes whole cycles in the clip's one second, so the loop has no seam; the
// engine's pitch then follows the source pitch. A phone's speaker plays little below 300 Hz, so
// the firing harmonics from 300 Hz to 1 kHz carry the sound and the 60 Hz fundamental is only
// felt on headphones.
std::vector<double> EngineHum(int n) {
  std::vector<double> s(n);
  const double t0 = 1.0 / kClipSampleRate;
  for (int i = 0; i < n; ++i) {
    const double t = i * t0;
    // Firing pulses at 30 Hz shaping a 60 Hz fundamental with its harmonics.
    const double pulse = 0.6 + 0.4 * std::cos(kTwoPi * 30.0 * t);
    double v = 0.0;
    v += 0.45 * std::sin(kTwoPi * 60.0 * t);
    v += 0.35 * std::sin(kTwoPi * 120.0 * t + 0.7);
    v += 0.30 * std::sin(kTwoPi * 180.0 * t + 1.3);
    v += 0.40 * std::sin(kTwoPi * 300.0 * t + 2.1);
    v += 0.55 * std::sin(kTwoPi * 360.0 * t + 0.4);
    v += 0.50 * std::sin(kTwoPi * 480.0 * t + 1.9);
    v += 0.40 * std::sin(kTwoPi * 600.0 * t + 0.2);
    v += 0.30 * std::sin(kTwoPi * 720.0 * t + 2.6);
    v += 0.20 * std::sin(kTwoPi * 960.0 * t + 1.1);
    s[i] = std::tanh(1.2 * v * pulse);  // a little grit
  }
  return s;
}

// Filtered noise with a wavering squeal; the last 50 ms cross-fade into the start for the loop.
// The squeal carries most of the energy: a tone stays audible over the engine at a low volume.
std::vector<double> SkidNoise(int n) {
  const int fade = kClipSampleRate / 20;
  std::vector<double> raw(n + fade);
  Noise noise;
  double low = 0.0, band = 0.0;
  for (int i = 0; i < n + fade; ++i) {
    const double t = static_cast<double>(i) / kClipSampleRate;
    // A state-variable band-pass around 2.5 kHz gives the hiss of rubber on asphalt.
    const double f = 2.0 * std::sin(3.14159265 * 2500.0 / kClipSampleRate);
    const double input = noise.Next();
    low += f * band;
    const double high = input - low - 0.35 * band;
    band += f * high;
    const double wobble = 3.0 * std::sin(kTwoPi * 6.0 * t);
    const double squeal = 0.8 * std::sin(kTwoPi * 880.0 * t + wobble) +
                          0.35 * std::sin(kTwoPi * 1760.0 * t + 2.0 * wobble);
    raw[i] = 0.35 * band + squeal;
  }
  std::vector<double> s(raw.begin(), raw.begin() + n);
  for (int i = 0; i < fade; ++i) {
    const double w = static_cast<double>(i) / fade;  // 0 at the start of the clip
    s[i] = raw[n + i] * (1.0 - w) + raw[i] * w;
  }
  return s;
}

// A thump sweeping down from 400 Hz with a bright crunch of metal, decaying to silence.
std::vector<double> ImpactThump(int n) {
  std::vector<double> s(n);
  Noise noise;
  double phase = 0.0, previous = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kClipSampleRate;
    const double progress = static_cast<double>(i) / (n - 1);
    const double frequency = 90.0 + 310.0 * std::exp(-t * 14.0);
    phase += kTwoPi * frequency / kClipSampleRate;
    const double white = noise.Next();
    const double bright = white - previous;  // a first difference: the noise's upper half
    previous = white;
    const double body = std::sin(phase) * std::exp(-t * 8.0);
    const double crunch = bright * std::exp(-t * 15.0);
    const double tail = 1.0 - progress * progress * progress * progress;  // ends at exactly 0
    s[i] = std::tanh(2.5 * (body + crunch)) * tail;  // driven hard: loud, not only peaky
  }
  return s;
}

// A short bright blip for buttons.
std::vector<double> Click(int n) {
  std::vector<double> s(n);
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kClipSampleRate;
    const double progress = static_cast<double>(i) / (n - 1);
    const double attack = std::min(1.0, t * 2000.0);
    s[i] = std::sin(kTwoPi * 1800.0 * t) * attack * std::exp(-t * 60.0) * (1.0 - progress);
  }
  return s;
}

}  // namespace

std::vector<std::int16_t> SynthesizeClip(Clip clip) {
  const int n = SampleCount(clip);
  switch (clip) {
    case Clip::Engine:
      return ToPcm(EngineHum(n), 0.35);
    case Clip::Skid:
      return ToPcm(SkidNoise(n), 0.95);
    case Clip::Impact:
      return ToPcm(ImpactThump(n), 0.98);
    case Clip::Click:
      return ToPcm(Click(n), 0.5);
  }
  return std::vector<std::int16_t>(n, 0);
}

}  // namespace engine
