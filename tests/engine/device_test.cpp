// The device identifier kept in the data folder; addresses and the screen through the backend;
// the buzzes asked for.
#include "engine/device.h"

#include <fstream>
#include <regex>

#include <gtest/gtest.h>

#include "engine/fixture_scripts.h"
#include "engine/headless/headless_backend.h"
#include "engine/platform.h"
#include "support/headless_session.h"

namespace {

namespace fs = std::filesystem;

// The whole string must match, 32 lowercase hex digits, so capitals or anything after the last
// digit fail.
bool LooksLikeOurId(const std::string& id) {
  return std::regex_match(id, std::regex("[0-9a-f]{32}"));
}

TEST(DeviceId, IsMadeOnceAndKeptForLaterRuns) {
  testsupport::TempDir temp;
  // Neither folder exists yet, so the device has to create both before it can keep the identifier.
  const fs::path dataDir = temp.Path() / "new" / "data";
  // This Device is gone at the end of the statement; the later one gets the same identifier
  // through the data folder.
  std::string first = engine::Device(dataDir).UniqueId();
  EXPECT_TRUE(LooksLikeOurId(first)) << first;
  engine::Device later(dataDir);
  EXPECT_EQ(later.UniqueId(), first);
  EXPECT_EQ(later.UniqueId(), first);

  // A second folder gives another identifier, so it is not a constant or derived from the machine.
  testsupport::TempDir other;
  EXPECT_NE(engine::Device(other.Path()).UniqueId(), first);
}

TEST(DeviceId, DamagedFileIsReplacedByANewKeptId) {
  // The last two are near misses: 32 hex digits in capitals, and 32 valid digits with more text
  // behind them.
  for (const std::string& damaged :
       std::vector<std::string>{"", "not-an-id", "ABCDEF0123456789ABCDEF0123456789",
                                std::string(32, 'a') + "trailing"}) {
    testsupport::TempDir temp;
    std::ofstream(temp.Path() / "device-id") << damaged;
    std::string id = engine::Device(temp.Path()).UniqueId();
    EXPECT_TRUE(LooksLikeOurId(id)) << damaged;
    // A new Device has to read the replacement back, which shows that it was written over the
    // damaged file.
    EXPECT_EQ(engine::Device(temp.Path()).UniqueId(), id) << damaged;
  }
}

TEST(DeviceId, UnwritableFolderKeepsOneIdForTheProcess) {
  testsupport::TempDir temp;
  std::ofstream(temp.Path() / "plain-file") << "x";
  // A folder cannot be made below a plain file, whoever runs the test. Taking away write
  // permission would not stop a privileged user.
  const fs::path dataDir = temp.Path() / "plain-file" / "data";
  engine::Device device(dataDir);
  std::string id = device.UniqueId();
  EXPECT_TRUE(LooksLikeOurId(id)) << id;
  EXPECT_EQ(device.UniqueId(), id);
  EXPECT_NE(engine::Device(dataDir).UniqueId(), id) << "nothing was kept on disk";
}

TEST(Device, OpensAddressesAndKeepsTheScreenOnThroughTheBackend) {
  testsupport::SessionOptions options;
  options.scene = "engine_third";
  options.registerExtra = enginetest::RegisterFixtureScripts;
  testsupport::HeadlessSession session(options);
  ASSERT_TRUE(session.Boot()) << session.Failure();
  engine::Device& device = session.GetPlatform().GetDevice();
  // The cast to a reference throws std::bad_cast if the session runs on another backend, so the
  // test cannot go on with a wrong one.
  auto& backend = dynamic_cast<engine::HeadlessBackend&>(session.GetPlatform().GetBackend());

  device.OpenUrl("market://details?id=x");
  EXPECT_EQ(backend.LastOpenedUrl(), "market://details?id=x");
  EXPECT_EQ(device.LastOpenedUrl(), "market://details?id=x");
  // On comes before off, so that the second round sees a real change back and not just the
  // starting state.
  for (bool on : {true, false}) {
    device.KeepScreenOn(on);
    EXPECT_EQ(backend.ScreenKeptOn(), on);
    EXPECT_EQ(device.KeepScreenOnRequested(), on);
  }
}

// A scene keeps the screen on only for itself: the next one (a menu) lets it sleep again.
TEST(Device, TheScreenKeptOnIsLetGoWhenTheSceneChanges) {
  testsupport::SessionOptions options;
  options.scene = "engine_third";
  options.registerExtra = enginetest::RegisterFixtureScripts;
  testsupport::HeadlessSession session(options);
  ASSERT_TRUE(session.Boot()) << session.Failure();
  engine::Platform& platform = session.GetPlatform();
  auto& backend = dynamic_cast<engine::HeadlessBackend&>(platform.GetBackend());
  platform.GetDevice().KeepScreenOn(true);
  platform.RequestSceneLoad("engine_order");
  // The scene asked for is taken up within this one frame, and the request to keep the screen on
  // must be dropped with the change, both in the device and in the backend.
  session.RunFrames(1);
  EXPECT_EQ(platform.CurrentScene().Name(), "engine_order");
  EXPECT_FALSE(platform.GetDevice().KeepScreenOnRequested());
  EXPECT_FALSE(backend.ScreenKeptOn());
}

// Buzzes asked for in one frame come out as the longest of them, once; turned off, none at all.
TEST(Device, HandsOutTheLongestBuzzAskedForOnceAndNoneWhenTurnedOff) {
  testsupport::TempDir temp;
  struct Case {
    const char* what;
    bool allowed;
    std::vector<int> asked;
    int handedOut;
  } cases[] = {
      {"none asked for", true, {}, 0},
      {"an impact and the finish", true, {40, 200, 40}, 200},
      {"a zero length is no buzz", true, {0}, 0},
      {"turned off", false, {40, 200}, 0},
  };
  for (const Case& c : cases) {
    // A new Device for each case, so that no buzz or setting is left over from the one before.
    engine::Device device(temp.Path());
    device.AllowVibration(c.allowed);
    // With 40, 200, 40 the longest stands in the middle: keeping the first or the last would give
    // 40, and adding them up 280.
    for (int ms : c.asked) device.Vibrate(ms);
    EXPECT_EQ(device.TakeVibration(), c.handedOut) << c.what;
    EXPECT_EQ(device.TakeVibration(), 0) << c.what << ": handed out only once";
  }
}

}  // namespace
