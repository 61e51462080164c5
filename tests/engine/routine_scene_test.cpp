// Routines belong to their script's scene: resumed between frames, dropped with the scene.
#include <gtest/gtest.h>

#include "engine/fixture_scripts.h"
#include "engine/platform.h"
#include "support/headless_session.h"
#include "support/test_http_server.h"

namespace {

using namespace std::chrono_literals;

int resumed = 0;
std::string lastBody;
engine::HttpResult::Outcome lastOutcome = engine::HttpResult::Outcome::Body;

// Asks the server for "/reply" when its scene starts; param "leave" names a scene to load at once.
class Fetcher : public engine::Script {
 public:
  void Start() override {
    StartRoutine(Fetch(GetPlatform().GetSettings().serverUrl + "reply"));
    if (!Param("leave").empty()) GetPlatform().RequestSceneLoad(Param("leave"));
  }

 private:
  engine::Routine Fetch(std::string url) {
    engine::HttpResult result = co_await GetPlatform().Http().Get(url);
    ++resumed;
    lastBody = result.body;
    lastOutcome = result.outcome;
    fetchedAtFrame = GetPlatform().FrameNumber();
  }

 public:
  std::int64_t fetchedAtFrame = -1;
};

// Waits for a reply that never comes while its scene lives. The routine's farewell, run when the
// routine is destroyed, writes into its own script and into its partner's (the other object's).
class Partner : public engine::Script {
 public:
  ~Partner() override { alive = false; }
  void Start() override {
    for (engine::Script* script : CurrentScene().Find(Param("partner"))->Scripts()) {
      partner = dynamic_cast<Partner*>(script);
    }
    StartRoutine(Wait(GetPlatform().GetSettings().serverUrl + "never"));
  }

  bool alive = true;
  // Long enough to live on the heap, so writing to it after the script is gone is caught.
  std::string farewells = "farewells written by the routines of this scene:";
  Partner* partner = nullptr;

 private:
  struct Farewell {
    Partner& self;
    ~Farewell() {
      for (Partner* script : {&self, self.partner}) {
        scriptsAliveAtFarewell.push_back(script->alive);
        script->farewells += " " + self.Self().Name();
      }
    }
  };
  engine::Routine Wait(std::string url) {
    Farewell farewell{*this};
    co_await GetPlatform().Http().Get(url);
  }

 public:
  static inline std::vector<bool> scriptsAliveAtFarewell;
};

void RegisterFetcher(engine::ScriptRegistry& registry) {
  registry.Add<Fetcher>("Fetcher");
  registry.Add<Partner>("Partner");
  enginetest::RegisterFixtureScripts(registry);
}

testsupport::SessionOptions Options(const std::string& scene,
                                    const testsupport::TestHttpServer& server) {
  testsupport::SessionOptions options;
  options.scene = scene;
  options.serverUrl = server.BaseUrl();
  options.registerExtra = RegisterFetcher;
  return options;
}

TEST(RoutinesInScenes, AReplyIsHandledBetweenFramesAtAReproducibleFrame) {
  testsupport::TestHttpServer server;
  server.Reply("/reply", {200, "hello", 300ms});
  resumed = 0;
  testsupport::HeadlessSession session(Options("engine_fetch", server));
  ASSERT_TRUE(session.Boot()) << session.Failure();
  EXPECT_EQ(resumed, 0);  // started in Start(), waiting for its reply
  session.RunFrames(2);
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(lastBody, "hello");
  // Headless frames wait for replies in flight, so the reply lands in frame 1 every run.
  EXPECT_EQ(session.FindScript<Fetcher>("Fetch")->fetchedAtFrame, 1);
}

TEST(RoutinesInScenes, AStalledReplyEndsAsATransportFailureAtTheFrameThatWaitedForIt) {
  testsupport::TestHttpServer server;
  server.Reply("/reply", {.status = 200, .body = "never sent", .held = true});
  resumed = 0;
  testsupport::HeadlessSession session(Options("engine_fetch", server));
  ASSERT_TRUE(session.Boot()) << session.Failure();
  session.RunFrames(1);  // waits out the transfer's one deadline
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(lastOutcome, engine::HttpResult::Outcome::TransportFailure);
  EXPECT_EQ(session.FindScript<Fetcher>("Fetch")->fetchedAtFrame, 1);
  // Nothing is left in flight, so no later frame waits for the hung server again.
  EXPECT_EQ(session.GetPlatform().Http().InFlight(), 0u);
  session.RunFrames(3);
  EXPECT_EQ(resumed, 1);
  EXPECT_EQ(server.Requests("/reply"), 1);
}

TEST(RoutinesInScenes, ARoutineWhoseSceneIsLeftBeforeItsReplyIsNeverResumed) {
  testsupport::TestHttpServer server;
  server.Reply("/reply", {200, "too late", 300ms});
  resumed = 0;
  testsupport::HeadlessSession session(Options("engine_fetch_and_leave", server));
  ASSERT_TRUE(session.Boot()) << session.Failure();
  EXPECT_EQ(session.CurrentScene().Name(), "engine_third");
  session.RunFrames(30);
  EXPECT_EQ(session.GetPlatform().Http().InFlight(), 0u);  // its transfer went with it
  server.Stop();
  EXPECT_EQ(resumed, 0);
}

TEST(RoutinesInScenes, EveryRoutineOfASceneIsDestroyedBeforeAnyOfItsScripts) {
  Partner::scriptsAliveAtFarewell.clear();
  {
    testsupport::SessionOptions options;
    options.scene = "engine_partners";
    options.registerExtra = RegisterFetcher;
    testsupport::HeadlessSession session(options);
    ASSERT_TRUE(session.Boot()) << session.Failure();
    // Both routines wait for their replies (no frame runs to deliver them) when the scene goes.
    ASSERT_EQ(session.GetPlatform().Http().InFlight(), 2u);
  }
  EXPECT_EQ(Partner::scriptsAliveAtFarewell, std::vector<bool>(4, true));
}

}  // namespace
