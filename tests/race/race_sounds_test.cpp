// The race's signals: a beep at each number of the start count and a higher one at GO, and the
// finish's jingle, rising for a win and falling for a loss or a disqualification.
#include <gtest/gtest.h>

#include "race/race_state.h"
#include "race_session.h"

namespace racetest {
namespace {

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
    race.SkipFlyIn();
    race.Frames(60);
    race.Touch(kFinishZ);
    race.Frames(90);
    race.Touch(kCheck1Z);
    race.Touch(kCheck2Z);
    race.Frames(126);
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

}  // namespace
}  // namespace racetest
