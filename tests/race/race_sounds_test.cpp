// The race's signals: a beep at each number of the start count and a higher one at GO, and the
// finish's jingle, rising for a win and falling for a loss or a disqualification.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "fixture_copy.h"
#include "race/race_pause.h"
#include "race/race_state.h"
#include "race_session.h"

namespace racetest {
namespace {

// The run-up's crossing and one lap through both checkpoints, up to the crossing that ends a
// one-lap race.
void DriveUpToTheLastCrossing(RaceSession& race) {
  race.SkipFlyIn();
  race.Frames(60);
  race.Touch(kFinishZ);
  race.Frames(90);
  race.Touch(kCheck1Z);
  race.Touch(kCheck2Z);
  race.Frames(126);
}

TEST(StartBeeps, OneAtEachNumberAndAHigherOneAtGo) {
  RaceSession race(RaceSeed().Level(3));
  ASSERT_TRUE(race.Booted()) << race.Session().Failure();
  const race::SignalSounds& signals = race.State().sounds.signals;
  // The fly-in is 100 steps: "3" from its first, "2" from 34, "1" from 67, GO at 100. A count
  // beep lasts 0.18 s (11 steps), GO 0.5 s (30 steps).
  struct Moment {
    int frame;
    bool count, go;
  } moments[] = {
      {1, true, false},   {10, true, false},   {20, false, false}, {35, true, false},
      {50, false, false}, {68, true, false},   {90, false, false}, {101, false, true},
      {125, false, true}, {140, false, false},
  };
  int ran = 0;
  for (const Moment& m : moments) {
    race.Frames(m.frame - ran);
    ran = m.frame;
    EXPECT_EQ(signals.count->IsPlaying(), m.count) << "frame " << m.frame;
    EXPECT_EQ(signals.go->IsPlaying(), m.go) << "frame " << m.frame;
  }
  EXPECT_EQ(signals.count->ClipName(), "count");
  EXPECT_EQ(signals.go->ClipName(), "go");
}

TEST(FinishJingle, RisesForAWinAndFallsForALoss) {
  struct Case {
    const char* what;
    const char* limit;
    bool won;
  } cases[] = {
      {"within the limit", "600000000", true},
      {"over the limit", "10000000", false},
  };
  for (const Case& c : cases) {
    RaceSession race(RaceSeed().Limit(c.limit));
    ASSERT_TRUE(race.Booted());
    DriveUpToTheLastCrossing(race);
    const race::SignalSounds& signals = race.State().sounds.signals;
    EXPECT_FALSE(signals.win->IsPlaying() || signals.loss->IsPlaying()) << c.what;
    race.Touch(kFinishZ);
    race.Frames(1);
    ASSERT_TRUE(race.State().timing.ended) << c.what;
    EXPECT_EQ(signals.win->IsPlaying(), c.won) << c.what;
    EXPECT_EQ(signals.loss->IsPlaying(), !c.won) << c.what;
    race.Frames(120);
    EXPECT_FALSE(signals.win->IsPlaying() || signals.loss->IsPlaying()) << c.what << ": once";
  }
}

TEST(FinishJingle, ADisqualificationSoundsALoss) {
  RaceSession race{RaceSeed()};
  ASSERT_TRUE(race.Booted());
  race.SkipFlyIn();
  race.Touch(kFaultBoxZ);
  race.Frames(1);
  ASSERT_TRUE(race.State().timing.disqualified);
  const race::SignalSounds& signals = race.State().sounds.signals;
  EXPECT_TRUE(signals.loss->IsPlaying());
  EXPECT_FALSE(signals.win->IsPlaying());
}

// The straight track with the race's pause beside its controller, as every track scene has it.
StraightTrackCopy StraightTrackWithPause() {
  return StraightTrackCopy([](nlohmann::json& scene) {
    TopObject(scene, "Camera")->at("scripts").push_back({{"class", "RacePause"}});
  });
}

// What the player would hear now: every playing signal, and every scene sound playing above
// silence; empty when nothing is heard.
std::string Heard(RaceSession& race) {
  std::string heard;
  const race::SignalSounds& signals = race.State().sounds.signals;
  for (const auto* signal : {&signals.count, &signals.go, &signals.win, &signals.loss}) {
    if ((*signal)->IsPlaying()) heard += (*signal)->ClipName() + " ";
  }
  for (engine::Object* object : race.Scene().Objects()) {
    const engine::AudioSource* sound = object->Audio();
    if (sound != nullptr && sound->IsPlaying() && sound->Volume() > 0.0f)
      heard += sound->ClipName() + " on " + object->Name() + " ";
  }
  return heard;
}

TEST(PausedRace, NothingPlaysOverThePauseMenuAndACutSignalStaysCut) {
  const StraightTrackCopy track = StraightTrackWithPause();
  struct Case {
    const char* what;
    std::function<void(RaceSession&)> toTheSignal;
    const char* clip;
  } cases[] = {
      {"a beep of the count", [](RaceSession& r) { r.Frames(1); }, "count"},
      {"GO", [](RaceSession& r) { r.Frames(kFlyInFrames + 1); }, "go"},
      {"the win's jingle",
       [](RaceSession& r) {
         DriveUpToTheLastCrossing(r);
         r.Touch(kFinishZ);
       },
       "win"},
  };
  for (const Case& c : cases) {
    RaceSession race(RaceSeed(), "", "race_straight", 1.0f / 60.0f, track.Dir());
    ASSERT_TRUE(race.Booted()) << race.Session().Failure();
    auto* pause = race.Session().FindScript<race::RacePause>("Camera");
    ASSERT_NE(pause, nullptr);
    c.toTheSignal(race);
    ASSERT_NE(Heard(race).find(c.clip), std::string::npos) << c.what << " sounds before the pause";
    pause->Pause();
    EXPECT_EQ(Heard(race), "") << c.what << ", at the pause";
    race.Frames(30);
    EXPECT_EQ(Heard(race), "") << c.what << ", while paused";
    pause->Resume();
    race.Frames(1);
    EXPECT_EQ(Heard(race).find(c.clip), std::string::npos) << c.what << " is not heard again";
  }
}

TEST(PausedRace, TheCountBeepsOnAfterAResume) {
  const StraightTrackCopy track = StraightTrackWithPause();
  RaceSession race(RaceSeed(), "", "race_straight", 1.0f / 60.0f, track.Dir());
  ASSERT_TRUE(race.Booted()) << race.Session().Failure();
  auto* pause = race.Session().FindScript<race::RacePause>("Camera");
  race.Frames(1);  // "3"
  pause->Pause();
  race.Frames(60);
  pause->Resume();
  race.Frames(34);  // "2" from the fly-in's 34th step on: the pause took none of them
  EXPECT_TRUE(race.State().sounds.signals.count->IsPlaying());
}

}  // namespace
}  // namespace racetest
