// What a race sounds like: a real race scene driven on the window backend with OpenAL Soft's
// wave-file backend, the mix read back from its file and measured where the race made each sound.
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

#include <nlohmann/json.hpp>

#include "common/store_keys.h"
#include "engine/sdl/openal_device.h"
#include "race/race_state.h"
#include "support/headless_session.h"
#include "window_session.h"

namespace windowtest {
namespace {

struct StereoMix {
  int rate = 0;
  std::vector<float> left, right;  // -1..1
};

// A wave file's first two channels (16-bit or 32-bit float samples).
StereoMix ReadWave(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  StereoMix mix;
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
      mix.rate = static_cast<int>(r);
    } else if (id == "data") {
      const std::size_t end = std::min(bytes.size(), at + 8 + std::size_t{size ? size : ~0u});
      const std::size_t frame = static_cast<std::size_t>(channels) * bits / 8;
      auto sample = [&](std::size_t p) {
        if (format == 3) {
          float v = 0;
          std::memcpy(&v, &bytes[p], 4);
          return v;
        }
        std::int16_t v = 0;
        std::memcpy(&v, &bytes[p], 2);
        return v / 32768.0f;
      };
      for (std::size_t p = at + 8; p + frame <= end; p += frame) {
        mix.left.push_back(sample(p));
        mix.right.push_back(sample(p + (channels > 1 ? bits / 8 : 0)));
      }
      break;
    }
    at += 8 + size + (size & 1);
  }
  return mix;
}

double Rms(const std::vector<float>& s, std::size_t from, std::size_t to) {
  to = std::min(to, s.size());
  if (from >= to) return 0.0;
  double sum = 0;
  for (std::size_t i = from; i < to; ++i) sum += double(s[i]) * s[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// Both channels' power together.
double Rms(const StereoMix& mix, std::size_t from, std::size_t to) {
  const double left = Rms(mix.left, from, to), right = Rms(mix.right, from, to);
  return std::sqrt((left * left + right * right) / 2.0);
}

double Decibels(double ratio) {
  return 20.0 * std::log10(std::max(ratio, 1e-9));
}

// What the race did at one frame, and when (seconds since the sound device opened).
struct Moment {
  double at;
  float skidVolume;
  bool impactPlayed;
};

struct RaceHeard {
  double bootedAt = 0;  // the race's start, when the engine hum begins
  std::vector<Moment> moments;
  StereoMix mix;
};

// race_wall with a second side wall, mirroring the right one 8 units left of the guide line, and
// without its end wall: steering hard one way at speed slides the car into that side's wall.
std::string TwoWallScene() {
  std::ifstream in(std::filesystem::path(TILTRACE_FIXTURE_CONTENT_DIR) / "scenes" /
                   "race_wall.json");
  nlohmann::json scene = nlohmann::json::parse(in);
  nlohmann::json objects = nlohmann::json::array();
  for (const nlohmann::json& object : scene["objects"]) {
    if (object["name"] == "MuroFondo") continue;
    objects.push_back(object);
    if (object["name"] == "MuroDestro") {
      nlohmann::json left = object;
      left["name"] = "MuroSinistro";
      left["position"][0] = -8;
      objects.push_back(left);
    }
  }
  scene["objects"] = objects;
  return scene.dump();
}

// Drives the race in real time (the wave backend mixes at the wall clock's pace) with the
// throttle held from the fly-in's end and the steering axis and the phone's sideways tilt from 2 s
// later, until a second after the impact.
RaceHeard DriveIntoWall(const char* steerAxis, const char* tilt, const std::filesystem::path& dir) {
  const auto wav = dir / "out.wav";
  std::ofstream(dir / "alsoft.conf")
      << "[general]\nchannels = stereo\n[wave]\nfile = " << wav.string() << "\n";
  setenv("ALSOFT_CONF", (dir / "alsoft.conf").c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);
  RaceHeard heard;
  {
    // The device opens (and its file starts) as the session is made.
    const auto opened = std::chrono::steady_clock::now();
    WindowSession session(/*sound=*/true);
    if (!session.Backend().HasSound()) return heard;
    engine::PreferencesStore& prefs = session.GetPlatform().Prefs();
    prefs.SetInt(common::keys::kSetupLevel, 3);
    prefs.SetInt(common::keys::kTotalLaps, 1);
    prefs.SetString(common::keys::kTimeLimit, "600000000");
    session.WriteScene("race_two_walls", TwoWallScene());
    const std::string input = std::string("100 key up down\n220 axis Horizontal ") + steerAxis +
                              "\n220 tilt " + tilt + " 0 0\n";
    engine::ScriptedInput scripted;
    std::string error;
    if (!scripted.Parse(input, "input", error)) return heard;
    session.GetPlatform().UseScriptedInput(std::move(scripted));
    if (!session.Boot("race_two_walls")) return heard;
    heard.bootedAt =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count();
    const engine::AudioSource* skid = session.Scene().Find("Camera")->Audio();
    const engine::AudioSource* impact = session.Scene().Find("Botta")->Audio();
    const auto started = std::chrono::steady_clock::now();
    int afterImpact = -1;
    for (int frame = 0; frame < 12 * 60 && afterImpact < 60; ++frame) {
      std::this_thread::sleep_until(started + std::chrono::microseconds(frame * 1000000 / 60));
      session.Frame();
      const bool played = impact->IsPlaying() || afterImpact >= 0;
      if (played) ++afterImpact;
      heard.moments.push_back(
          {std::chrono::duration<double>(std::chrono::steady_clock::now() - opened).count(),
           skid->Volume(), played});
    }
  }
  unsetenv("ALSOFT_CONF");
  unsetenv("ALSOFT_DRIVERS");
  heard.mix = ReadWave(wav);
  return heard;
}

// The sample index of a moment in the mix. The file starts a little after the session began to
// be made, so the moments are set against the first sound in it: the race's engine hum.
std::size_t SampleAt(const RaceHeard& heard, double seconds) {
  std::size_t firstSound = 0;
  while (firstSound < heard.mix.left.size() && std::abs(heard.mix.left[firstSound]) < 1e-4f)
    ++firstSound;
  const double shift = static_cast<double>(firstSound) / heard.mix.rate - heard.bootedAt;
  return static_cast<std::size_t>(std::max(0.0, seconds + shift) * heard.mix.rate);
}

struct Levels {
  double skidOverEngine;       // dB
  double peak;                 // of full scale, over the whole race
  double impactLeftOverRight;  // dB, in the impact's first 0.3 s
};

Levels Measure(const RaceHeard& heard) {
  Levels levels{-100.0, 0.0, 0.0};
  const StereoMix& mix = heard.mix;
  for (std::size_t i = 0; i < mix.left.size(); ++i) {
    levels.peak =
        std::max({levels.peak, double(std::abs(mix.left[i])), double(std::abs(mix.right[i]))});
  }
  // The engine alone: the last 0.3 s at speed before the slide began; the slide: from 0.1 s
  // after it began to just before the impact.
  double slideStart = -1, impactAt = -1;
  for (const Moment& m : heard.moments) {
    if (m.impactPlayed) {
      impactAt = m.at;
      break;
    }
    if (m.skidVolume > 0.0f && slideStart < 0) slideStart = m.at;
  }
  if (impactAt < 0) return levels;
  const std::size_t from = SampleAt(heard, impactAt), to = SampleAt(heard, impactAt + 0.3);
  levels.impactLeftOverRight = Decibels(Rms(mix.left, from, to) / Rms(mix.right, from, to));
  if (slideStart < 0.5) return levels;
  const double engine =
      Rms(mix, SampleAt(heard, slideStart - 0.35), SampleAt(heard, slideStart - 0.05));
  const double both = Rms(mix, SampleAt(heard, slideStart + 0.1), SampleAt(heard, impactAt - 0.05));
  // The skid on its own: what the slide adds to the engine's power.
  levels.skidOverEngine =
      Decibels(std::sqrt(std::max(0.0, both * both - engine * engine)) / engine);
  return levels;
}

TEST(RaceSounds, SkidIsHeardOverTheEngineAndTheImpactIsLoudUnclippedFromItsSide) {
  struct Case {
    const char* what;
    const char *steerAxis, *tilt;
    bool slides;  // past -1 a hard left turns at once, without sliding
    bool heardOnTheLeft;
  } cases[] = {
      {"into the left wall", "-1", "-1", false, true},
      {"into the right wall", "1", "1", true, false},
  };
  // OpenAL Soft reads its configuration once a process: both races write the same file.
  testsupport::TempDir temp;
  for (const Case& c : cases) {
    const RaceHeard heard = DriveIntoWall(c.steerAxis, c.tilt, temp.Path());
    ASSERT_GT(heard.mix.rate, 0) << c.what << ": no wave device or no file";
    const Levels levels = Measure(heard);
    std::cout << c.what << ": skid " << levels.skidOverEngine << " dB against the engine, peak "
              << Decibels(levels.peak) << " dBFS, impact left over right "
              << levels.impactLeftOverRight << " dB\n";
    if (c.slides) {
      EXPECT_GE(levels.skidOverEngine, -6.0) << c.what << ": the skid is masked by the engine";
    }
    EXPECT_LT(levels.peak, 0.99) << c.what << ": the mix clips";
    EXPECT_GT(levels.peak, 0.3) << c.what << ": the impact is not loud";
    if (c.heardOnTheLeft) {
      EXPECT_GT(levels.impactLeftOverRight, 3.0) << c.what;
    } else {
      EXPECT_LT(levels.impactLeftOverRight, -3.0) << c.what;
    }
  }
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
