// Sound: the synthesized clips, OpenAL Soft sources (through its wave-file backend), silent
// fallback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/audio_clips.h"
#include "engine/sdl/openal_device.h"
#include "support/headless_session.h"
#include "window_session.h"

namespace windowtest {
namespace {

TEST(Clips, HaveTheirLengthsAndLoopOrFadeCleanly) {
  struct Case {
    engine::Clip clip;
    std::size_t samples;
    bool loops;
  } cases[] = {
      {engine::Clip::Engine, 44100, true},
      {engine::Clip::Skid, 44100, true},
      {engine::Clip::Impact, 19845, false},
      {engine::Clip::Click, 3528, false},
  };
  for (const Case& c : cases) {
    const std::vector<std::int16_t> s = engine::SynthesizeClip(c.clip);
    const int id = static_cast<int>(c.clip);
    ASSERT_EQ(s.size(), c.samples) << "clip " << id;
    int peak = 0, largestStep = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
      peak = std::max(peak, std::abs(static_cast<int>(s[i])));
      if (i > 0) largestStep = std::max(largestStep, std::abs(s[i] - s[i - 1]));
    }
    EXPECT_GT(peak, 8000) << "clip " << id << " is audible";
    EXPECT_LT(peak, 32767) << "clip " << id << " does not clip";
    if (c.loops) {
      // Wrapping from the last sample to the first is no bigger a jump than any inside.
      EXPECT_LE(std::abs(s.front() - s.back()), largestStep) << "clip " << id << " loop seam";
    } else {
      EXPECT_EQ(s.back(), 0) << "clip " << id << " ends in silence";
      for (std::size_t i = s.size() - s.size() / 100; i < s.size(); ++i) {
        ASSERT_LT(std::abs(s[i]), 700) << "clip " << id << " fades out, sample " << i;
      }
    }
  }
}

// OpenAL Soft's wave-file backend: a real device that writes what it mixes into a file.
class OpenAlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto conf = temp.Path() / "alsoft.conf";
    std::ofstream(conf) << "[wave]\nfile = " << (temp.Path() / "out.wav").string() << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
  }
  void TearDown() override {
    unsetenv("ALSOFT_CONF");
    unsetenv("ALSOFT_DRIVERS");
  }
  testsupport::TempDir temp;
};

TEST_F(OpenAlTest, SourcePlaysWithItsPitchVolumeAndLoop) {
  {
    std::unique_ptr<engine::sdl::OpenAlDevice> device = engine::sdl::OpenAlDevice::Open();
    ASSERT_NE(device, nullptr);
    engine::AudioSource engineHum(engine::Clip::Engine, true);
    engineHum.AttachDevice(device.get());
    ASSERT_NE(engineHum.deviceHandle, 0u);
    const ALuint al = engineHum.deviceHandle;

    ALint buffer = 0, size = 0, frequency = 0;
    alGetSourcei(al, AL_BUFFER, &buffer);
    alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
    alGetBufferi(static_cast<ALuint>(buffer), AL_FREQUENCY, &frequency);
    EXPECT_EQ(size, 44100 * 2) << "one second of 16-bit mono";
    EXPECT_EQ(frequency, engine::kClipSampleRate);

    EXPECT_FALSE(engineHum.IsPlaying());
    engineHum.SetPitch(1.7f);
    engineHum.SetVolume(0.4f);
    engineHum.Play();
    ALint state = 0, looping = 0;
    ALfloat pitch = 0, gain = 0;
    alGetSourcei(al, AL_SOURCE_STATE, &state);
    alGetSourcef(al, AL_PITCH, &pitch);
    alGetSourcef(al, AL_GAIN, &gain);
    alGetSourcei(al, AL_LOOPING, &looping);
    EXPECT_EQ(state, AL_PLAYING);
    EXPECT_TRUE(engineHum.IsPlaying());
    EXPECT_FLOAT_EQ(pitch, 1.7f);
    EXPECT_FLOAT_EQ(gain, 0.4f);
    EXPECT_EQ(looping, AL_TRUE);

    engineHum.SetPitch(0.0f);  // AL refuses 0: the source keeps a tiny pitch instead
    alGetSourcef(al, AL_PITCH, &pitch);
    EXPECT_GT(pitch, 0.0f);
    EXPECT_LT(pitch, 0.05f);

    engineHum.SetLoop(false);
    alGetSourcei(al, AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_FALSE);
    engineHum.Stop();
    alGetSourcei(al, AL_SOURCE_STATE, &state);
    EXPECT_EQ(state, AL_STOPPED);
    EXPECT_FALSE(engineHum.IsPlaying());

    engineHum.AttachDevice(nullptr);
    EXPECT_EQ(alIsSource(al), AL_FALSE) << "a detached source gives its AL source back";
  }
  std::ifstream wav(temp.Path() / "out.wav", std::ios::binary);
  char riff[4] = {};
  wav.read(riff, 4);
  EXPECT_EQ(std::string(riff, 4), "RIFF") << "the wave backend wrote its file";
}

TEST_F(OpenAlTest, WithoutAnAudioDeviceTheGameRunsSilent) {
  setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
  WindowSession session(/*sound=*/true);
  EXPECT_FALSE(session.Backend().HasSound());
  ASSERT_TRUE(session.Boot("window_render"));
  // The silent device still keeps time, so a playing clip reads as playing.
  engine::AudioSource click(engine::Clip::Click, false);
  click.AttachDevice(&session.Backend().Audio());
  click.Play();
  EXPECT_TRUE(click.IsPlaying());
  session.Frame();
  click.AttachDevice(nullptr);
}

}  // namespace
}  // namespace windowtest
