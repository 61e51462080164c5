// Clip synthesis: whole-cycle harmonics for loops, decaying tones and noise for one-shots, and
// enveloped notes for the jingles and the menu music.
#include "common/clip_synthesis.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "common/game_sounds.h"

namespace common::synthesis {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kRate = kClipSampleRate;

int Samples(double seconds) {
  return static_cast<int>(std::lround(seconds * kRate));
}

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

// A note of `frequency` from `start` for `length` seconds, added into `out` (mono, or one channel
// of interleaved stereo when `stride` is 2): a soft square (odd harmonics) with a quick attack and
// an exponential decay that reaches exactly zero at the note's end.
void AddNote(std::vector<double>& out, double start, double length, double frequency, double level,
             double decay, int stride = 1, int channel = 0) {
  const int first = Samples(start), count = Samples(length);
  for (int i = 0; i < count; ++i) {
    const std::size_t at = static_cast<std::size_t>(first + i) * stride + channel;
    if (at >= out.size()) break;
    const double t = i / kRate;
    const double attack = std::min(1.0, t * 400.0);  // 2.5 ms: no click at the start
    const double release = static_cast<double>(count - 1 - i) / std::max(1, count - 1);
    const double phase = kTwoPi * frequency * t;
    const double tone = std::sin(phase) + std::sin(3 * phase) / 5 + std::sin(5 * phase) / 12;
    out[at] += level * tone * attack * std::exp(-t * decay) * release;
  }
}

double Note(int semitonesFromA4) {
  return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

}  // namespace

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
std::vector<double> EngineHum() {
  std::vector<double> s(Samples(1.0));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = i / kRate;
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

// Filtered noise under a wavering squeal; the last 50 ms cross-fade into the start for the loop.
// The squeal carries most of the energy: a tone stays audible over the engine.
std::vector<double> SkidNoise() {
  const int n = Samples(1.0), fade = Samples(0.05);
  std::vector<double> raw(n + fade);
  Noise noise;
  double low = 0.0, band = 0.0;
  for (int i = 0; i < n + fade; ++i) {
    const double t = i / kRate;
    // A state-variable band-pass around 2.5 kHz gives the hiss of rubber on asphalt.
    const double f = 2.0 * std::sin(3.14159265 * 2500.0 / kRate);
    low += f * band;
    const double high = noise.Next() - low - 0.35 * band;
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
std::vector<double> ImpactThump() {
  std::vector<double> s(Samples(0.45));
  Noise noise;
  double phase = 0.0, previous = 0.0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = i / kRate;
    const double progress = static_cast<double>(i) / (s.size() - 1);
    phase += kTwoPi * (90.0 + 310.0 * std::exp(-t * 14.0)) / kRate;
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
std::vector<double> Click() {
  std::vector<double> s(Samples(0.08));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const double t = i / kRate;
    const double progress = static_cast<double>(i) / (s.size() - 1);
    const double attack = std::min(1.0, t * 2000.0);
    s[i] = std::sin(kTwoPi * 1800.0 * t) * attack * std::exp(-t * 60.0) * (1.0 - progress);
  }
  return s;
}

// The start lights' beeps: A5 for each number, A6 held for GO.
std::vector<double> CountBeep() {
  std::vector<double> s(Samples(0.18));
  AddNote(s, 0.0, 0.18, Note(12), 1.0, 6.0);
  return s;
}

std::vector<double> GoBeep() {
  std::vector<double> s(Samples(0.5));
  AddNote(s, 0.0, 0.5, Note(24), 1.0, 3.0);
  return s;
}

// C5 E5 G5 and a held C6: a fanfare in a major key.
std::vector<double> WinJingle() {
  std::vector<double> s(Samples(1.2));
  const int notes[] = {3, 7, 10};
  for (int i = 0; i < 3; ++i) AddNote(s, 0.13 * i, 0.16, Note(notes[i]), 1.0, 5.0);
  AddNote(s, 0.39, 0.8, Note(15), 1.0, 2.5);
  AddNote(s, 0.39, 0.8, Note(10), 0.5, 2.5);  // the fifth under it
  return s;
}

// G4 F#4 F4 and a long E4: a slide down, the sound of a race lost.
std::vector<double> LossJingle() {
  std::vector<double> s(Samples(1.4));
  const int notes[] = {-2, -3, -4};
  for (int i = 0; i < 3; ++i) AddNote(s, 0.24 * i, 0.26, Note(notes[i]), 1.0, 3.0);
  AddNote(s, 0.72, 0.68, Note(-5), 1.0, 2.0);
  return s;
}

// Four bars of C, A minor, F and G at 120 beats a minute: the bass on every beat in the middle,
// an arpeggio of eighths to the right, a soft chord held on each bar to the left. Every note ends
// inside the loop, so it wraps without a seam.
std::vector<double> MenuMusic() {
  constexpr double kBeat = 0.5;
  std::vector<double> s(static_cast<std::size_t>(Samples(16 * kBeat)) * 2);
  // Each chord from A4 in semitones: root, third, fifth.
  const int chords[4][3] = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};
  for (int bar = 0; bar < 4; ++bar) {
    const double barStart = bar * 4 * kBeat;
    const int* chord = chords[bar];
    for (int beat = 0; beat < 4; ++beat) {
      const double at = barStart + beat * kBeat;
      for (int channel = 0; channel < 2; ++channel)
        AddNote(s, at, kBeat * 0.9, Note(chord[0] - 24), 0.55, 5.0, 2, channel);
    }
    for (int eighth = 0; eighth < 8; ++eighth) {
      const double at = barStart + eighth * kBeat / 2;
      const int note = chord[eighth % 3] + 12;
      AddNote(s, at, kBeat * 0.45, Note(note), 0.30, 8.0, 2, 1);
      AddNote(s, at, kBeat * 0.45, Note(note), 0.12, 8.0, 2, 0);
    }
    for (int tone = 0; tone < 3; ++tone) {
      AddNote(s, barStart, 4 * kBeat * 0.95, Note(chord[tone]), 0.10, 0.8, 2, 0);
      AddNote(s, barStart, 4 * kBeat * 0.95, Note(chord[tone]), 0.05, 0.8, 2, 1);
    }
  }
  return s;
}

}  // namespace common::synthesis
