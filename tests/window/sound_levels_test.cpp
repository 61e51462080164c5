// What a small speaker plays of the race's sounds: each clip mixed by OpenAL Soft into its wave
// file at the volume and pitch the race gives it, measured above 300 Hz.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio_clips.h"
#include "engine/sdl/openal_device.h"
#include "support/headless_session.h"
#include "window_session.h"

namespace windowtest {
namespace {

// The first channel of a wave file as floats in -1..1 (16-bit or 32-bit float samples).
std::vector<float> ReadWave(const std::filesystem::path& file, int& rate) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  std::vector<float> out;
  int channels = 1, bits = 16, format = 1;
  for (std::size_t at = 12; at + 8 <= bytes.size();) {
    std::uint32_t size = 0;
    std::memcpy(&size, &bytes[at + 4], 4);
    const std::string id(&bytes[at], 4);
    const char* body = &bytes[at + 8];
    if (id == "fmt ") {
      std::uint16_t f = 0, c = 0, b = 0;
      std::uint32_t r = 0;
      std::memcpy(&f, body, 2), std::memcpy(&c, body + 2, 2), std::memcpy(&r, body + 4, 4);
      std::memcpy(&b, body + 14, 2);
      format = f == 0xFFFE ? (b == 32 ? 3 : 1) : f, channels = c, bits = b;
      rate = static_cast<int>(r);
    } else if (id == "data") {
      // The wave backend may not have patched the size in yet: read to the end.
      const std::size_t end = std::min(bytes.size(), at + 8 + std::size_t{size ? size : ~0u});
      const std::size_t frame = static_cast<std::size_t>(channels) * bits / 8;
      for (std::size_t p = at + 8; p + frame <= end; p += frame) {
        if (format == 3) {
          float v = 0;
          std::memcpy(&v, &bytes[p], 4);
          out.push_back(v);
        } else {
          std::int16_t v = 0;
          std::memcpy(&v, &bytes[p], 2);
          out.push_back(v / 32768.0f);
        }
      }
      break;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

// A second-order high-pass at 300 Hz: what a phone's speaker plays.
std::vector<float> AboveSpeakerCutoff(const std::vector<float>& in, int rate) {
  const double w = 2 * 3.14159265358979 * 300.0 / rate, q = 0.7071;
  const double alpha = std::sin(w) / (2 * q), cw = std::cos(w), a0 = 1 + alpha;
  const double b0 = (1 + cw) / 2 / a0, b1 = -(1 + cw) / a0, b2 = b0;
  const double a1 = -2 * cw / a0, a2 = (1 - alpha) / a0;
  std::vector<float> out(in.size());
  double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const double y = b0 * in[i] + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
    x2 = x1, x1 = in[i], y2 = y1, y1 = y;
    out[i] = static_cast<float>(y);
  }
  return out;
}

// The loudest 50 ms of a signal, as a root mean square.
double LoudestRms(const std::vector<float>& s, int rate) {
  const std::size_t window = static_cast<std::size_t>(rate / 20);
  double best = 0;
  for (std::size_t start = 0; start + window <= s.size(); start += window / 2) {
    double sum = 0;
    for (std::size_t i = start; i < start + window; ++i) sum += double(s[i]) * s[i];
    best = std::max(best, std::sqrt(sum / window));
  }
  return best;
}

double Decibels(double ratio) {
  return 20.0 * std::log10(std::max(ratio, 1e-9));
}

struct Heard {
  double all = 0;          // loudest 50 ms, whole band
  double aboveCutoff = 0;  // loudest 50 ms above 300 Hz
};

struct Playing {
  const char* what;
  engine::Clip clip;
  float volume, pitch;
  bool loop;
};

// Plays each clip alone for 0.4 s, one after another with 0.1 s between, on one device of the
// wave backend (its file is named once per process), and measures each stretch of the file.
std::vector<Heard> PlayInTurn(const std::vector<Playing>& clips, const std::filesystem::path& dir) {
  const auto wav = dir / "out.wav";
  std::ofstream(dir / "alsoft.conf") << "[wave]\nfile = " << wav.string() << "\n";
  setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  constexpr int kTurnMs = 500, kPlayMs = 400;
  {
    std::unique_ptr<engine::sdl::OpenAlDevice> device = engine::sdl::OpenAlDevice::Open();
    if (device == nullptr) return {};
    const auto opened = std::chrono::steady_clock::now();
    for (std::size_t i = 0; i < clips.size(); ++i) {
      std::this_thread::sleep_until(opened + std::chrono::milliseconds(kTurnMs * i));
      engine::AudioSource source(clips[i].clip, clips[i].loop);
      source.AttachDevice(device.get());
      source.SetVolume(clips[i].volume);
      source.SetPitch(clips[i].pitch);
      source.Play();
      std::this_thread::sleep_for(std::chrono::milliseconds(kPlayMs));  // mixed in real time
      source.AttachDevice(nullptr);
    }
  }
  unsetenv("ALSOFT_CONF");
  unsetenv("ALSOFT_DRIVERS");
  int rate = 0;
  const std::vector<float> samples = ReadWave(wav, rate);
  std::vector<Heard> heard;
  for (std::size_t i = 0; i < clips.size() && rate > 0; ++i) {
    const std::size_t from = std::min(samples.size(), rate * kTurnMs * i / 1000);
    const std::size_t to = std::min(samples.size(), from + rate * (kPlayMs + 50) / 1000);
    const std::vector<float> stretch(samples.begin() + from, samples.begin() + to);
    heard.push_back(
        {LoudestRms(stretch, rate), LoudestRms(AboveSpeakerCutoff(stretch, rate), rate)});
  }
  return heard;
}

// At the moments they sound in a race: the engine at full throttle near 25 units per second
// (volume 1, pitch 1.4), the skid in a moderate slide (volume 0.35), the impact at full volume.
TEST(SoundLevels, SkidImpactAndEngineAreHeardOnASmallSpeaker) {
  testsupport::TempDir temp;
  const std::vector<Playing> clips = {{"engine", engine::Clip::Engine, 1.0f, 1.4f, true},
                                      {"skid", engine::Clip::Skid, 0.35f, 1.0f, true},
                                      {"impact", engine::Clip::Impact, 1.0f, 1.0f, false}};
  const std::vector<Heard> heard = PlayInTurn(clips, temp.Path());
  ASSERT_EQ(heard.size(), clips.size()) << "no wave device or no file";
  for (std::size_t i = 0; i < clips.size(); ++i) {
    ASSERT_GT(heard[i].all, 0.01) << clips[i].what << " is silent";
    // Most of the sound is where a phone's speaker plays it.
    const double share = Decibels(heard[i].aboveCutoff / heard[i].all);
    EXPECT_GT(share, -3.0) << clips[i].what << ": " << share << " dB above 300 Hz";
  }
  const double skidOverEngine = Decibels(heard[1].aboveCutoff / heard[0].aboveCutoff);
  const double impactOverEngine = Decibels(heard[2].aboveCutoff / heard[0].aboveCutoff);
  EXPECT_GT(skidOverEngine, -3.0) << "the skid is masked by the engine";
  EXPECT_GT(impactOverEngine, 6.0) << "the impact does not stand out";
  std::cout << "above 300 Hz: skid " << skidOverEngine << " dB, impact " << impactOverEngine
            << " dB against the engine\n";
}

// The player's volume and mute scale the whole mix at once, and the next run starts with them.
TEST(SoundSettingsMix, VolumeAndMuteReachTheMixAndAreKept) {
  testsupport::TempDir temp;
  std::ofstream(temp.Path() / "alsoft.conf")
      << "[wave]\nfile = " << (temp.Path() / "out.wav").string() << "\n";
  setenv("ALSOFT_CONF", (temp.Path() / "alsoft.conf").c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  {
    WindowSession session(/*sound=*/true);
    ASSERT_TRUE(session.Backend().HasSound());
    const std::filesystem::path dataDir = session.GetPlatform().GetSettings().dataDir;
    ALfloat gain = 0;
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 1.0f) << "full volume by default";
    session.GetPlatform().SetSound({.volume = 0.25f, .muted = false});
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.25f);
    session.GetPlatform().SetSound({.volume = 0.25f, .muted = true});
    alGetListenerf(AL_GAIN, &gain);
    EXPECT_FLOAT_EQ(gain, 0.0f) << "muted";
    // What the next run reads when it starts.
    const engine::SoundSettings kept = engine::LoadSoundSettings(dataDir);
    EXPECT_FLOAT_EQ(kept.volume, 0.25f);
    EXPECT_TRUE(kept.muted);
  }
  unsetenv("ALSOFT_CONF");
  unsetenv("ALSOFT_DRIVERS");
}

}  // namespace
}  // namespace windowtest
