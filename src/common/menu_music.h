// The menus' music: one loop that carries on from screen to screen, off when the player says so.
#pragma once

#include "engine/platform.h"

namespace common {

// A menu screen opened: the loop plays on (or starts) unless the options turned it off, in which
// case it stops.
void PlayMenuMusic(engine::Platform& platform);
// A race opened: the menus' music stops.
void StopMenuMusic(engine::Platform& platform);
// Whether the menus play their music ("MenuMusicOff" is not 1).
bool MenuMusicOn(const engine::PreferencesStore& prefs);

}  // namespace common
