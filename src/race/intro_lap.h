// IntroLap: the intro's script, a demo lap by the car alone and the version check.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/time.h"
#include "race/race_controller.h"
#include "race/version_check.h"

namespace race {

// The application's first scene. The car drives one lap by itself under the track guidance while
// the camera watches `target`; meanwhile the score server is asked for the current version. 2.1 s
// after the lap end or an update notice, whichever comes first, the scene goes on to "Updates"
// (a newer version), "Welcome" (no career begun) or "MainMenu"; from 9001 ms it goes to
// "MainMenu" in any case, and `Skip` goes there at once. The pedals do nothing here.
class IntroLap : public RaceController {
 public:
  // `askVersion` is the version query; null: the intro asks nothing.
  explicit IntroLap(VersionRequest askVersion = nullptr);

  void Start() override;
  void Update() override;

  // Loads "MainMenu" at once.
  void Skip();
  // The menu control of a race scene does nothing in the intro.
  void GotoMenu() {}

  // How the version query ended; nothing while it is out (or when none was asked).
  const std::optional<common::RequestOutcome::Kind>& VersionOutcome() const {
    return versionOutcome_;
  }
  bool UpdateAnnounced() const { return updateAnnounced_; }

 private:
  // The query's outcome: a reply announcing a newer version shows the notice and starts the way
  // out; a failed request changes nothing.
  void CompareVersion(const common::RequestOutcome& outcome);
  // After the lap end or the notice, past the pause: true when it went to "Updates" and the
  // frame ends here.
  bool RouteAfterIntro(RaceContext& context);

  VersionRequest askVersion_;
  std::optional<common::RequestOutcome::Kind> versionOutcome_;
  const engine::Object* target_ = nullptr;
  bool updateAnnounced_ = false;
  engine::Stopwatch introClock_;
  // The running time and its panel: hidden once the device time shows, the one time left.
  std::vector<engine::Object*> runningTime_;
};

}  // namespace race
