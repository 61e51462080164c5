// The preference store's keys, under the names the code knows them by.
#pragma once

namespace common::keys {

// The career: which stage comes next, the car's setup level and colour, the next race.
inline constexpr char kCareerStage[] = "Game";
inline constexpr char kSetupLevel[] = "SetupLevel";
inline constexpr char kBodyKitColour[] = "ColorBodykit";
inline constexpr char kRaceCountry[] = "Location";  // "ita", "spa", "fra" or "fin"
inline constexpr char kTotalLaps[] = "TotLap";
inline constexpr char kTimeLimit[] = "TimeLimit";  // a Ticks text
// A track's best lap is this followed by the track's tag (see race::BestLapKey).
inline constexpr char kBestLap[] = "BestLap";
// 1 when the last career race was lost (over its limit or disqualified), 0 after a win: the reward
// screens a lost race leads back to tell the player so instead of congratulating them again.
inline constexpr char kLastRaceLost[] = "LastRaceLost";

// The options: camera roll and tilt steering sensitivity, as their sliders set them.
inline constexpr char kCameraRoll[] = "SliderCam";
inline constexpr char kTiltCorrection[] = "SliderTilt";
// The player's hold on the phone: 1 when tilting right steers left, and the sideways tilt at
// which the phone rests in their hands, in thousandths of g (-1000 to 1000).
inline constexpr char kTiltInvert[] = "TiltInvert";
inline constexpr char kTiltCentre[] = "TiltCentre";
// 1 when the player turned the menus' music off; absent (0) plays it.
inline constexpr char kMenuMusicOff[] = "MenuMusicOff";

// The online mode: whether the race is one, the chosen track, who races and on what device.
inline constexpr char kOnlineRace[] = "NetWar";
inline constexpr char kOnlineTrack[] = "Track";
inline constexpr char kPlayerName[] = "PlayerNome";
inline constexpr char kDeviceId[] = "DeviceId";

// The intro's lap time on this device, in milliseconds.
inline constexpr char kIntroDeviceTime[] = "TimeAccelIniz";
// How many times the demo's pedal was pressed in earlier runs.
inline constexpr char kDemoPresses[] = "DemoPresses";

}  // namespace common::keys
