// The scenes the game moves between, under the names the code knows them by.
#pragma once

namespace common::scenes {

// The start: the intro drive, and the demo that stands in for it.
inline constexpr char kIntro[] = "Intro";
inline constexpr char kDemo[] = "Demo";
inline constexpr char kUpdateNotice[] = "Updates";

// The career's screens.
inline constexpr char kWelcome[] = "Welcome";
inline constexpr char kMainMenu[] = "MainMenu";
inline constexpr char kNewCar[] = "NewCar";
inline constexpr char kCarUpgrade[] = "Evo";
inline constexpr char kOptions[] = "Options";
inline constexpr char kCredits[] = "Credits";
inline constexpr char kTargetsItaly[] = "TargetsITA";
inline constexpr char kTargetsSpain[] = "TargetsSPA";
inline constexpr char kTargetsFrance[] = "TargetsFRA";
inline constexpr char kTargetsFinland[] = "TargetsFIN";

// The races.
inline constexpr char kItaly[] = "Italy";
inline constexpr char kSpain[] = "Spain";
inline constexpr char kFrance[] = "France";
inline constexpr char kFinland[] = "Finland";
inline constexpr char kSpecialTrack[] = "SpecialTrack";

// The online mode: its introduction and its track and leaderboard screen.
inline constexpr char kOnlineIntro[] = "NetWarsIntro";
inline constexpr char kOnlineTracks[] = "NetWars";

}  // namespace common::scenes
