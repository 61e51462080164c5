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
// engine's pitch then follows the source pitch.
std::vector<double> EngineHum(int n) {
  std::vector<double> s(n);
  const double t0 = 1.0 / kClipSampleRate;
  for (int i = 0; i < n; ++i) {
    const double t = i * t0;
    // Firing pulses at 30 Hz shaping a 60 Hz fundamental with its harmonics.
    const double pulse = 0.65 + 0.35 * std::cos(kTwoPi * 30.0 * t);
    double v = 0.0;
    v += 1.00 * std::sin(kTwoPi * 60.0 * t);
    v += 0.55 * std::sin(kTwoPi * 120.0 * t + 0.7);
    v += 0.35 * std::sin(kTwoPi * 180.0 * t + 1.3);
    v += 0.20 * std::sin(kTwoPi * 240.0 * t + 2.1);
    v += 0.12 * std::sin(kTwoPi * 360.0 * t + 0.4);
    v += 0.05 * std::sin(kTwoPi * 90.0 * t + 2.9);
    s[i] = std::tanh(1.4 * v * pulse);  // a little grit
  }
  return s;
}

// Filtered noise with a wavering squeal; the last 50 ms cross-fade into the start for the loop.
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
    const double squeal = 0.35 * std::sin(kTwoPi * 880.0 * t + 3.0 * std::sin(kTwoPi * 6.0 * t));
    raw[i] = 0.8 * band + squeal;
  }
  std::vector<double> s(raw.begin(), raw.begin() + n);
  for (int i = 0; i < fade; ++i) {
    const double w = static_cast<double>(i) / fade;  // 0 at the start of the clip
    s[i] = raw[n + i] * (1.0 - w) + raw[i] * w;
  }
  return s;
}

// A low thump sweeping down with a burst of noise, decaying to silence.
std::vector<double> ImpactThump(int n) {
  std::vector<double> s(n);
  Noise noise;
  double phase = 0.0, smoothed = 0.0;
  for (int i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kClipSampleRate;
    const double progress = static_cast<double>(i) / (n - 1);
    const double frequency = 40.0 + 110.0 * std::exp(-t * 18.0);
    phase += kTwoPi * frequency / kClipSampleRate;
    smoothed += 0.25 * (noise.Next() - smoothed);
    const double body = std::sin(phase) * std::exp(-t * 9.0);
    const double crunch = smoothed * std::exp(-t * 30.0);
    const double tail = 1.0 - progress * progress * progress * progress;  // ends at exactly 0
    s[i] = (body + 0.6 * crunch) * tail;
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
      return ToPcm(EngineHum(n), 0.6);
    case Clip::Skid:
      return ToPcm(SkidNoise(n), 0.5);
    case Clip::Impact:
      return ToPcm(ImpactThump(n), 0.9);
    case Clip::Click:
      return ToPcm(Click(n), 0.5);
  }
  return std::vector<std::int16_t>(n, 0);
}

}  // namespace engine
