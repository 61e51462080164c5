// The device identifier kept in the data folder; addresses and the screen through the backend.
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

bool LooksLikeOurId(const std::string& id) {
  return std::regex_match(id, std::regex("[0-9a-f]{32}"));
}

TEST(DeviceId, IsMadeOnceAndKeptForLaterRuns) {
  testsupport::TempDir temp;
  const fs::path dataDir = temp.Path() / "new" / "data";
  std::string first = engine::Device(dataDir).UniqueId();
  EXPECT_TRUE(LooksLikeOurId(first)) << first;
  engine::Device later(dataDir);
  EXPECT_EQ(later.UniqueId(), first);
  EXPECT_EQ(later.UniqueId(), first);

  testsupport::TempDir other;
  EXPECT_NE(engine::Device(other.Path()).UniqueId(), first);
}

TEST(DeviceId, DamagedFileIsReplacedByANewKeptId) {
  for (const std::string& damaged :
       std::vector<std::string>{"", "not-an-id", "ABCDEF0123456789ABCDEF0123456789",
                                std::string(32, 'a') + "trailing"}) {
    testsupport::TempDir temp;
    std::ofstream(temp.Path() / "device-id") << damaged;
    std::string id = engine::Device(temp.Path()).UniqueId();
    EXPECT_TRUE(LooksLikeOurId(id)) << damaged;
    EXPECT_EQ(engine::Device(temp.Path()).UniqueId(), id) << damaged;
  }
}

TEST(DeviceId, UnwritableFolderKeepsOneIdForTheProcess) {
  testsupport::TempDir temp;
  std::ofstream(temp.Path() / "plain-file") << "x";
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
  auto& backend = dynamic_cast<engine::HeadlessBackend&>(session.GetPlatform().GetBackend());

  device.OpenUrl("market://details?id=x");
  EXPECT_EQ(backend.LastOpenedUrl(), "market://details?id=x");
  EXPECT_EQ(device.LastOpenedUrl(), "market://details?id=x");
  for (bool on : {true, false}) {
    device.KeepScreenOn(on);
    EXPECT_EQ(backend.ScreenKeptOn(), on);
    EXPECT_EQ(device.KeepScreenOnRequested(), on);
  }
}

}  // namespace
