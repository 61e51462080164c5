// The player's sound settings in the data folder: kept across runs, defaults for a bad file.
#include "engine/sound_settings.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/headless_session.h"

namespace {

TEST(SoundSettings, AreKeptInTheDataFolderAndABadFileGivesFullVolume) {
  testsupport::TempDir dir;
  const auto data = dir.Path() / "data";
  // The data folder has only been named so far, so a missing file must load as full volume.
  EXPECT_EQ(engine::LoadSoundSettings(data).Gain(), 1.0f) << "nothing kept yet";
  // The save has to create the folder as well, because the streams in the loop below cannot make
  // one.
  ASSERT_TRUE(engine::SaveSoundSettings(data, {.volume = 0.3f, .muted = true}));
  engine::SoundSettings read = engine::LoadSoundSettings(data);
  EXPECT_FLOAT_EQ(read.volume, 0.3f);
  EXPECT_TRUE(read.muted);
  // Muting brings the gain to 0 while the volume of 0.3 stays stored for unmuting.
  EXPECT_EQ(read.Gain(), 0.0f);
  EXPECT_FALSE(std::filesystem::exists(data / "sound.json.part"));

  // A wrong type rejects the whole file, so volume 0.5 with muted 1 gives 1.0, while an
  // out-of-range number is clamped.
  struct Case {
    const char* what;
    const char* text;
    float gain;
  } cases[] = {
      {"not JSON", "{volume", 1.0f},
      {"volume missing", R"({"muted": false})", 1.0f},
      {"volume not a number", R"({"volume": "loud", "muted": false})", 1.0f},
      {"muted not a truth value", R"({"volume": 0.5, "muted": 1})", 1.0f},
      {"volume above the range", R"({"volume": 7, "muted": false})", 1.0f},
      {"volume below the range", R"({"volume": -2, "muted": false})", 0.0f},
      {"a good file", R"({"volume": 0.5, "muted": false})", 0.5f},
  };
  for (const Case& c : cases) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(data / "sound.json") << c.text;
    EXPECT_FLOAT_EQ(engine::LoadSoundSettings(data).Gain(), c.gain) << c.what;
  }
}

}  // namespace
