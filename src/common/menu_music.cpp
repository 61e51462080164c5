// The menus' music on the platform's lasting source, so a new screen does not restart it.
#include "common/menu_music.h"

#include "common/game_sounds.h"
#include "common/store_keys.h"

namespace common {

bool MenuMusicOn(const engine::PreferencesStore& prefs) {
  return prefs.GetInt(keys::kMenuMusicOff) != 1;
}

void PlayMenuMusic(engine::Platform& platform) {
  engine::AudioSource& music = platform.LastingSource(clips::kMenuMusic);
  if (!MenuMusicOn(platform.Prefs())) {
    music.Stop();
  } else if (!music.IsPlaying()) {
    music.Play();
  }
}

void StopMenuMusic(engine::Platform& platform) {
  platform.LastingSource(clips::kMenuMusic).Stop();
}

}  // namespace common
