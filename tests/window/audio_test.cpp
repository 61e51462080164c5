// Sound: the synthesized clips, OpenAL Soft sources (through its wave-file backend), silent
// fallback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/game_sounds.h"
#include "engine/sdl/openal_device.h"
#include "engine/silent_audio.h"
#include "support/headless_session.h"
#include "window_session.h"

namespace windowtest {
namespace {

// Measures each clip in one pass over its interleaved samples, then uses those figures two ways: a
// looping clip is held to its own largest inner step at the seam, while a one-shot clip must end
// on zero with a quiet tail.
TEST(Clips, HaveTheirLengthsAndLoopOrFadeCleanly) {
  namespace clips = common::clips;
  struct Case {
    const char* clip;
    // Frames, not samples: the stereo menu music has 352800 frames and so 705600 samples. At 44100
    // frames a second that is 8 seconds, and the 3528 frames of the click are 0.08.
    std::size_t frames;
    int channels;
    bool loops;
  } cases[] = {
      {clips::kEngine, 44100, 1, true},     {clips::kSkid, 44100, 1, true},
      {clips::kImpact, 19845, 1, false},    {clips::kClick, 3528, 1, false},
      {clips::kCount, 7938, 1, false},      {clips::kGo, 22050, 1, false},
      {clips::kWin, 52920, 1, false},       {clips::kLoss, 61740, 1, false},
      {clips::kMenuMusic, 352800, 2, true},
  };
  for (const Case& c : cases) {
    const std::shared_ptr<const engine::PcmClip> clip = common::GameClip(c.clip);
    ASSERT_NE(clip, nullptr) << c.clip;
    const std::vector<std::int16_t>& s = clip->samples;
    ASSERT_EQ(clip->channels, c.channels) << c.clip;
    ASSERT_EQ(s.size(), c.frames * c.channels) << c.clip;
    int peak = 0, largestStep = 0;
    // Starts one frame in so that the look back stays inside the vector. Stepping back by the
    // channel count compares left with left and right with right: in stereo, sample 2 is held
    // against sample 0.
    for (std::size_t i = c.channels; i < s.size(); ++i) {
      peak = std::max(peak, std::abs(static_cast<int>(s[i])));
      largestStep = std::max(largestStep, std::abs(s[i] - s[i - c.channels]));
    }
    EXPECT_GT(peak, 8000) << c.clip << " is audible";
    // The bound is strict, so a single full-scale sample fails. A sample of -32768 counts as 32768
    // here, because the absolute value is taken as an int, and fails as well.
    EXPECT_LT(peak, 32767) << c.clip << " does not clip";
    if (c.loops) {
      // Wrapping from the last frame to the first is no bigger a jump than any inside.
      for (int channel = 0; channel < c.channels; ++channel) {
        // In the stereo clip, channel 1 compares sample 1 with sample 705599. The limit is shared:
        // it is the largest step found in either channel.
        EXPECT_LE(std::abs(s[channel] - s[s.size() - c.channels + channel]), largestStep)
            << c.clip << " loop seam, channel " << channel;
      }
    } else {
      EXPECT_EQ(s.back(), 0) << c.clip << " ends in silence";
      // The last hundredth of the samples, rounded down: for the click 3528 / 100 = 35, so samples
      // 3493 to 3527 must stay below 700.
      for (std::size_t i = s.size() - s.size() / 100; i < s.size(); ++i) {
        ASSERT_LT(std::abs(s[i]), 700) << c.clip << " fades out, sample " << i;
      }
    }
  }
}

// All the cases go to one device, so their order matters: "one" has to be kept before the second
// clip of that name can be refused.
TEST(Clips, TheDeviceRefusesBadClipsAndKeepsTheFirstOfAName) {
  engine::SilentAudioDevice device;
  struct Case {
    const char* what;
    const char* name;
    std::vector<std::int16_t> samples;
    int rate, channels;
    bool kept;
  } cases[] = {
      {"a mono clip", "one", {1, 2, 3, 4}, 4, 1, true},
      {"a name taken", "one", {1, 2}, 4, 1, false},
      {"no samples", "empty", {}, 4, 1, false},
      {"no rate", "still", {1, 2}, 0, 1, false},
      {"three channels", "wide", {1, 2, 3}, 4, 3, false},
      {"half a stereo frame", "odd", {1, 2, 3}, 4, 2, false},
      {"a stereo clip", "two", {1, 2, 3, 4}, 4, 2, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(device.RegisterClip(c.name, c.samples, c.rate, c.channels), c.kept) << c.what;
  }
  // Four mono samples at 4 a second last 1 second. Had the refused two-sample clip replaced them,
  // this would read 0.5.
  EXPECT_FLOAT_EQ(device.ClipSeconds("one"), 1.0f) << "the first clip of the name stays";
  EXPECT_FLOAT_EQ(device.ClipSeconds("two"), 0.5f) << "two frames of stereo at 4 a second";
  EXPECT_FALSE(device.HasClip("empty"));
}

// A clip maker that counts its calls: one second of mono at 8 a second, or nothing usable.
engine::ClipMaker CountingMaker(int& calls, bool usable = true) {
  // The counter is captured by reference, since the test reads it afterwards, and must outlive
  // every call of the maker, which a device may put off. The flag is copied because the parameter
  // is gone once this function returns.
  return [&calls, usable] {
    ++calls;
    // The unusable clip keeps a valid rate and channel count, so its lack of samples is the one
    // reason to refuse it.
    return std::make_shared<const engine::PcmClip>(engine::PcmClip{
        usable ? std::vector<std::int16_t>(8, 100) : std::vector<std::int16_t>{}, 8, 1});
  };
}

TEST(Clips, ASilentDeviceMakesAClipOnlyWhenItsLengthIsFirstAskedFor) {
  engine::SilentAudioDevice device;
  int humMade = 0, beepMade = 0, brokenMade = 0;
  ASSERT_TRUE(device.RegisterClip("hum", CountingMaker(humMade)));
  ASSERT_TRUE(device.RegisterClip("beep", CountingMaker(beepMade)));
  ASSERT_TRUE(device.RegisterClip("broken", CountingMaker(brokenMade, false)));
  // This refused maker shares the counter of the first, so the later check for 0 also shows that
  // refusing a name does not run its maker.
  EXPECT_FALSE(device.RegisterClip("hum", CountingMaker(humMade))) << "the first of a name stays";
  EXPECT_TRUE(device.HasClip("hum"));
  // The names come back sorted, not in order of registration. "broken" is still among them,
  // because nobody has yet asked for its samples.
  EXPECT_EQ(device.ClipNames(), (std::vector<std::string>{"beep", "broken", "hum"}));

  engine::AudioSource hum("hum", true);
  hum.AttachDevice(&device);
  hum.Play();
  EXPECT_TRUE(hum.IsPlaying());
  EXPECT_EQ(humMade, 0) << "a looped source never asks its clip's length";

  engine::AudioSource beep("beep", false);
  beep.AttachDevice(&device);
  EXPECT_EQ(beepMade, 0) << "attached to a silent device, nothing is made yet";
  beep.Play();
  EXPECT_TRUE(beep.IsPlaying());
  EXPECT_FLOAT_EQ(device.ClipSeconds("beep"), 1.0f);
  // Both the playing check and the length have been asked for by now, so a count of 1 shows that
  // the made clip is reused.
  EXPECT_EQ(beepMade, 1) << "made once, when its end was first looked for";

  // Capturing starts here rather than at registration: the silent device accepted the broken
  // maker, and finds out only when the length makes it run.
  testing::internal::CaptureStderr();
  EXPECT_FLOAT_EQ(device.ClipSeconds("broken"), 0.0f);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("Sound clip 'broken' is not kept"), std::string::npos) << log;
  EXPECT_FALSE(device.HasClip("broken"));
  EXPECT_EQ(brokenMade, 1);
}

// OpenAL Soft's wave-file backend: a real device that writes what it mixes into a file.
class OpenAlTest : public ::testing::Test {
 protected:
  // Both variables have to be set before a test opens a device, as OpenAL Soft takes its driver
  // and configuration file from them. The stream is a temporary, so the file is written and closed
  // by the end of its statement.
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

TEST_F(OpenAlTest, APlayingDeviceMakesItsClipsAsTheyAreRegistered) {
  std::unique_ptr<engine::sdl::OpenAlDevice> device = engine::sdl::OpenAlDevice::Open();
  ASSERT_NE(device, nullptr);
  int made = 0, brokenMade = 0;
  ASSERT_TRUE(device->RegisterClip("beep", CountingMaker(made)));
  EXPECT_EQ(made, 1);
  testing::internal::CaptureStderr();
  // Here the maker runs during registration, so an unusable clip shows in the return value, where
  // the silent device returned true.
  EXPECT_FALSE(device->RegisterClip("broken", CountingMaker(brokenMade, false)));
  EXPECT_NE(testing::internal::GetCapturedStderr().find("Sound clip 'broken' is not kept"),
            std::string::npos);
  EXPECT_FALSE(device->HasClip("broken"));
  // Declared after the device, so both sources are destroyed before it.
  engine::AudioSource first("beep", false), second("beep", false);
  first.AttachDevice(device.get());
  second.AttachDevice(device.get());
  EXPECT_EQ(made, 1);
  ALint buffer = 0, size = 0;
  alGetSourcei(second.deviceHandle, AL_BUFFER, &buffer);
  alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
  EXPECT_EQ(size, 8 * 2) << "one second of 16-bit mono at 8 a second";
  EXPECT_FLOAT_EQ(device->ClipSeconds("beep"), 1.0f);
}

TEST_F(OpenAlTest, SourcePlaysWithItsPitchVolumeAndLoop) {
  {
    std::unique_ptr<engine::sdl::OpenAlDevice> device = engine::sdl::OpenAlDevice::Open();
    ASSERT_NE(device, nullptr);
    const std::shared_ptr<const engine::PcmClip> hum = common::GameClip(common::clips::kEngine);
    ASSERT_TRUE(device->RegisterClip("engine", hum->samples, hum->rate, hum->channels));
    engine::AudioSource engineHum("engine", true);
    engineHum.AttachDevice(device.get());
    ASSERT_NE(engineHum.deviceHandle, 0u);
    // A copy of the AL name, needed to ask about the source after it has been detached.
    const ALuint al = engineHum.deviceHandle;

    ALint buffer = 0, size = 0, frequency = 0;
    alGetSourcei(al, AL_BUFFER, &buffer);
    alGetBufferi(static_cast<ALuint>(buffer), AL_SIZE, &size);
    alGetBufferi(static_cast<ALuint>(buffer), AL_FREQUENCY, &frequency);
    EXPECT_EQ(size, 44100 * 2) << "one second of 16-bit mono";
    EXPECT_EQ(frequency, common::kClipSampleRate);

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
  // The block above has ended and destroyed the device, so the file is read only after its writer
  // is gone. If it cannot be opened, the four bytes stay zero and the comparison fails.
  std::ifstream wav(temp.Path() / "out.wav", std::ios::binary);
  char riff[4] = {};
  wav.read(riff, 4);
  EXPECT_EQ(std::string(riff, 4), "RIFF") << "the wave backend wrote its file";
}

TEST_F(OpenAlTest, WithoutAnAudioDeviceTheGameRunsSilent) {
  // Replaces the fixture's "wave" driver, and must come before the session is made for its sound
  // to find no device.
  setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
  WindowSession session(/*sound=*/true);
  EXPECT_FALSE(session.Backend().HasSound());
  ASSERT_TRUE(session.Boot("window_render"));
  // The silent device still keeps time, so a playing clip reads as playing.
  engine::AudioSource click(common::clips::kClick, false);
  click.AttachDevice(&session.Backend().Audio());
  click.Play();
  // Asked right after Play and before the frame runs, as the click lasts only 0.08 seconds.
  EXPECT_TRUE(click.IsPlaying());
  session.Frame();
  click.AttachDevice(nullptr);
}

}  // namespace
}  // namespace windowtest
