// The online screens in a test: "NetWars" (and the race it starts) on the headless backend, the
// reference score server over HTTPS with a certificate authority made for the test, and the
// stand-in target screen that starts the race.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "engine/script.h"
#include "support/headless_session.h"
#include "support/test_http_server.h"

namespace onlinetest {

inline const std::string kConnecting = "Connecting to server...";

// Whether the store holds `key` at all (an absent key and a stored 0 read alike).
inline bool Stored(const engine::PreferencesStore& prefs, const std::string& key) {
  for (const auto& entry : prefs.All()) {
    if (entry.key == key) return true;
  }
  return false;
}

// No write interval nor budget per address (every test client is 127.0.0.1), and floors low
// enough for any small time a board test writes, whatever the tracks' lap estimates say.
inline std::vector<std::string> BoardTestRules() {
  return {"--write-interval", "0",          "--address-writes", "0",
          "--floor",          "TrackITA=1", "--floor",          "TrackSPA=1",
          "--floor",          "TrackFRA=1", "--floor",          "TrackFIN=1"};
}

// The reference score server over HTTPS, trusted through the test's own authority; it records
// every request target it receives.
class ReferenceServer {
 public:
  explicit ReferenceServer(std::vector<std::string> extraArgs = BoardTestRules(),
                           const std::string& subjectAltName = "IP:127.0.0.1")
      : certificates_(testsupport::MakeTestCertificates(temp_.Path(), subjectAltName)) {
    if (!certificates_.Ok()) return;
    extraArgs.insert(extraArgs.end(), {"--record", RecordFile().string()});
    server_.emplace(temp_.Path() / "scores.sqlite",
                    testsupport::ScoreServerSetup{"1.0", &certificates_, extraArgs});
  }
  // Why the server is not there, or empty.
  std::string Failure() const {
    if (!certificates_.Ok()) return certificates_.failure;
    return server_->Started() ? "" : server_->Failure();
  }
  std::string BaseUrl() const { return server_->BaseUrl(); }
  const std::filesystem::path& CaFile() const { return certificates_.caFile; }
  // Every request target received so far, in order.
  std::vector<std::string> Received() const {
    std::vector<std::string> lines;
    std::ifstream in(RecordFile());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }

 private:
  std::filesystem::path RecordFile() const { return temp_.Path() / "requests.txt"; }

  testsupport::TempDir temp_;
  testsupport::TestCertificates certificates_;
  std::optional<testsupport::ScoreServerProcess> server_;
};

// "NetWars" (or another first scene) on the headless backend with a seeded store.
class NetWarsSession {
 public:
  NetWarsSession(std::string serverUrl, std::filesystem::path caFile = {}, std::string input = "",
                 std::string scene = "NetWars")
      : session_(
            Options(std::move(serverUrl), std::move(caFile), std::move(input), std::move(scene))) {}

  engine::PreferencesStore& Prefs() { return session_.Prefs(); }
  testsupport::HeadlessSession& Session() { return session_; }
  bool Boot() { return session_.Boot(); }
  void Frames(int count) { session_.RunFrames(count); }
  std::string SceneName() { return session_.CurrentScene().Name(); }

  engine::Widget& Widget(const std::string& name) {
    engine::Object* object = session_.CurrentScene().FindIncludingHidden(name);
    if (object == nullptr || object->GetWidget() == nullptr) {
      ADD_FAILURE() << "no widget " << name << " in " << SceneName();
      static engine::Widget none(engine::WidgetKind::Label);
      return none;
    }
    return *object->GetWidget();
  }
  std::string Text(const std::string& name) { return Widget(name).Text(); }
  // Runs frames until the listing shows something other than "Connecting to server..."
  // (a bounded number; every headless frame waits for the replies in flight).
  std::string Listing(int frames = 8) {
    for (int i = 0; i < frames && Text("TextRank") == kConnecting; ++i) Frames(1);
    return Text("TextRank");
  }

 private:
  static testsupport::SessionOptions Options(std::string serverUrl, std::filesystem::path caFile,
                                             std::string input, std::string scene) {
    testsupport::SessionOptions options;
    options.scene = std::move(scene);
    options.serverUrl = std::move(serverUrl);
    options.caFile = std::move(caFile);
    options.input = std::move(input);
    return options;
  }

  testsupport::HeadlessSession session_;
};

}  // namespace onlinetest
