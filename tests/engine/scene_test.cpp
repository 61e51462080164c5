// Scenes: loading and its errors, find-by-name, script calls, deferred scene loads.
#include <gtest/gtest.h>

#include "engine/fixture_scripts.h"
#include "support/headless_session.h"

namespace {

using enginetest::CallLog;
using testsupport::HeadlessSession;

// Registers the fixture scripts with every session, as the test scenes name script classes that
// the loader must find in the registry.
testsupport::SessionOptions Options(const std::string& scene) {
  testsupport::SessionOptions options;
  options.scene = scene;
  options.registerExtra = enginetest::RegisterFixtureScripts;
  return options;
}

// Every case expects Boot to return false and leave a message, not to throw or stop the process.
TEST(SceneLoad, ProblemsStopWithAMessageNamingTheFile) {
  struct Case {
    std::string scene;
    // All of these parts must be in the message, in whatever order.
    std::vector<std::string> messageHas;
  };
  // An unknown scene is answered with a list of those that exist. The last case spells a path that
  // leads to a real scene, yet is refused: a scene is chosen by its name, not by a path.
  const Case cases[] = {
      {"NoSuchScene", {"unknown scene 'NoSuchScene'", "known scenes:", "engine_order", "Demo"}},
      {"broken_json", {"broken_json.json", "not valid JSON", "line 1"}},
      {"broken_class", {"broken_class.json", "object 'A'", "unknown script class 'NoSuchScript'"}},
      {"broken_binding",
       {"broken_binding.json", "object 'Go'", "publishes no operation 'Missing'"}},
      {"broken_material", {"broken_material.json", "unknown material 'Nowhere'"}},
      {"../scenes/engine_order", {"unknown scene"}},
  };
  for (const Case& c : cases) {
    HeadlessSession session(Options(c.scene));
    EXPECT_FALSE(session.Boot()) << c.scene;
    for (const std::string& part : c.messageHas) {
      EXPECT_NE(session.Failure().find(part), std::string::npos)
          << c.scene << ": '" << part << "' not in: " << session.Failure();
    }
    session.RunFrames(3);  // a failed platform runs nothing and does not crash
    // Three frames were asked for, and the counter still stands at 0.
    EXPECT_EQ(session.GetPlatform().FrameNumber(), 0);
  }
}

// The scene holds three objects called "Twin", told apart by their world x: 1 under the hidden
// parent, then 2 and 3.
TEST(SceneGraph, FindSkipsHiddenObjectsAndReturnsTheFirstInSceneOrder) {
  HeadlessSession session(Options("engine_order"));
  ASSERT_TRUE(session.Boot()) << session.Failure();
  engine::Scene& scene = session.CurrentScene();

  // The first "Twin" sits under a hidden parent: it is skipped, the next one is found.
  engine::Object* twin = scene.Find("Twin");
  ASSERT_NE(twin, nullptr);
  EXPECT_FLOAT_EQ(twin->WorldPosition().x, 2.0f);
  // Hiding the second twin leaves the third as the first one shown.
  twin->SetShown(false);
  EXPECT_FLOAT_EQ(scene.Find("Twin")->WorldPosition().x, 3.0f);

  // Find would pass over the parent while it is hidden, so it has to be fetched this way before it
  // can be shown.
  engine::Object* parent = scene.FindIncludingHidden("Parent");
  parent->SetShown(true);
  // Showing the parent is enough to bring back the twin below it, which comes first in scene
  // order.
  EXPECT_FLOAT_EQ(scene.Find("Twin")->WorldPosition().x, 1.0f);
  EXPECT_EQ(scene.Find("Parent"), parent);
  EXPECT_EQ(scene.Find("Nobody"), nullptr);
}

TEST(SceneScripts, StartOnceThenUpdateEveryFrameInSceneOrder) {
  // The log is shared by the tests of this file. It is cleared before the session boots because
  // Start calls are already logged during the boot.
  CallLog().clear();
  HeadlessSession session(Options("engine_order"));
  ASSERT_TRUE(session.Boot()) << session.Failure();
  session.RunFrames(1);
  // All scripts start before the first one updates; the number is the frame.
  const std::vector<std::string> expected = {"Start First", "Start Second", "Update First 1",
                                             "Update Second 1"};
  EXPECT_EQ(CallLog(), expected);
}

// Both scripts ask for another scene in frame 2, and only the later request is carried out.
TEST(SceneScripts, ALoadRequestedInAFrameTakesEffectAtItsEndAndTheLastRequestWins) {
  CallLog().clear();
  HeadlessSession session(Options("engine_order"));
  ASSERT_TRUE(session.Boot()) << session.Failure();
  session.RunFrames(2);
  // Both scripts ran their frame-2 Update in the old scene; the second request won.
  EXPECT_EQ(session.CurrentScene().Name(), "engine_third");
  // The new scene starts at the end of frame 2 but does not update in it: nothing follows its
  // Start in the log.
  EXPECT_EQ(CallLog().back(), "Start Last");
  EXPECT_EQ(std::count(CallLog().begin(), CallLog().end(), "Update Second 2"), 1);
  // "Start Relay" is what engine_second logs when it starts, so its absence shows that the
  // overridden request never loaded that scene.
  EXPECT_EQ(std::find(CallLog().begin(), CallLog().end(), "Start Relay"), CallLog().end());
  session.RunFrames(1);
  EXPECT_EQ(CallLog().back(), "Update Last 3");  // frame numbers keep counting
}

// The switch is complete when Boot returns: Relay starts but never updates, and frame 1 belongs to
// engine_third.
TEST(SceneScripts, ALoadRequestedWhileASceneStartsHappensBeforeItsFirstFrame) {
  CallLog().clear();
  HeadlessSession session(Options("engine_second"));
  ASSERT_TRUE(session.Boot()) << session.Failure();
  EXPECT_EQ(session.CurrentScene().Name(), "engine_third");
  session.RunFrames(1);
  const std::vector<std::string> expected = {"Start Relay", "Start Last", "Update Last 1"};
  EXPECT_EQ(CallLog(), expected);
}

TEST(SceneScripts, ControlsCallTheOperationTheirSceneBindsThemTo) {
  testsupport::SessionOptions options = Options("engine_order");
  // Only frame 1 is run, so the click happens and the call planned for frame 2 does not: the label
  // reads "poked 1".
  options.input = "1 click Poker\n2 call Recorder.Poke\n";
  HeadlessSession session(options);
  ASSERT_TRUE(session.Boot()) << session.Failure();
  session.RunFrames(1);
  EXPECT_EQ(session.CurrentScene().Find("Status")->GetWidget()->Text(), "poked 1");
  EXPECT_NE(session.Dump().find("label Status: poked 1\n"), std::string::npos);
  EXPECT_EQ(session.Dump().find("never dumped"), std::string::npos);
}

}  // namespace
