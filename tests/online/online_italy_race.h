// An online race of Italy in a test: its store values, and the ghost car the next one shows.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/preferences.h"
#include "online/online_tracks.h"
#include "race/lap_ghost.h"
#include "race/track_race.h"
#include "support/headless_session.h"

namespace onlinetest {

// The store values of an online race of Italy by `user` on `device`.
inline void SeedOnlineItaly(engine::PreferencesStore& prefs, const std::string& user,
                            const std::string& device = "dev-1") {
  prefs.SetInt("NetWar", 1);
  prefs.SetInt("TotLap", 1);
  prefs.SetInt("SetupLevel", 3);
  prefs.SetString("TimeLimit", std::to_string(online::OnlineTimeLimit("TrackITA")));
  prefs.SetString("Track", "TrackITA");
  prefs.SetString("PlayerNome", user);
  prefs.SetString("DeviceId", device);
}

// The next online race of Italy on `prefsFile`'s store, by another player under the throttle: 400
// frames in, its ghost car drives `poses` on the race's clock.
inline void ExpectGhostInNextRace(const std::filesystem::path& prefsFile,
                                  const std::vector<race::GhostPose>& poses) {
  testsupport::SessionOptions options;
  options.scene = "Italy";
  options.prefsFile = prefsFile;
  options.input = "1 key up down\n";
  testsupport::HeadlessSession race(options);
  SeedOnlineItaly(race.Prefs(), "Slow Follower", "dev-2");
  ASSERT_TRUE(race.Boot());
  race.RunFrames(400);
  const race::TrackRace* controller = race.FindScript<race::TrackRace>("Camera");
  ASSERT_NE(controller, nullptr);
  ASSERT_TRUE(controller->State().timing.raceClock.IsRunning());
  const engine::Object* ghost = race.CurrentScene().FindIncludingHidden("Ghost");
  ASSERT_NE(ghost, nullptr);
  EXPECT_TRUE(ghost->Shown());
  const float seconds =
      std::chrono::duration<float>(controller->State().timing.raceClock.Elapsed()).count();
  const engine::Vec3 expected = race::GhostPoseAt(poses, seconds).position;
  EXPECT_NEAR(ghost->WorldPosition().x, expected.x, 1e-3f);
  EXPECT_NEAR(ghost->WorldPosition().z, expected.z, 1e-3f);
}

}  // namespace onlinetest
