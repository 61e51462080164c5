// What a backend gives the platform: events in, sound, drawing out. Headless or window.
#pragma once

#include <string>

#include "engine/audio.h"
#include "engine/input_events.h"
#include "engine/math.h"

namespace engine {

class Clock;
class ContentLibrary;
class Scene;
class UiEvents;

class Backend {
 public:
  virtual ~Backend() = default;

  // Called once by the platform's constructor, before anything else: the game clock (a silent
  // device keeps its sounds' time by it) and the content the pictures are read from.
  virtual void Attach(const Clock& /*clock*/, const ContentLibrary& /*content*/) {}

  virtual AudioDevice& Audio() = 0;
  virtual Vec2 ScreenSize() const = 0;

  // Frame stage 1: the device's events since the last call, translated and queued in the order
  // they came; the platform applies them.
  virtual void PumpEvents(InputQueue& queue) = 0;
  // Frame stage 6: the scene and its widgets, hovered and focused as `ui` holds them.
  virtual void Draw(Scene& scene, const UiEvents& ui) = 0;

  // A scene was built (before its scripts start) / is about to be destroyed.
  virtual void SceneLoaded(Scene& /*scene*/) {}
  // The scene's scripts have started, and have hidden what its start does not show; the scene
  // stays (no script asked for another), and its first frame comes next.
  virtual void SceneStarted(Scene& /*scene*/) {}
  virtual void SceneUnloading(Scene& /*scene*/) {}

  // The device's operations: open an address in the platform's browser or app store; keep the
  // screen from dimming and locking (a race is driven by tilt, without touching it).
  virtual void OpenUrl(const std::string& url) = 0;
  virtual void KeepScreenOn(bool on) = 0;
  // A buzz the settings allowed (an impact, the finish), as it is asked for: a window backend
  // rumbles its gamepad. The phone's own buzz is taken from the device once a frame.
  virtual void Vibrate(int /*milliseconds*/) {}

  // Headless runs wait for HTTP replies at the frame that needs them (reproducible runs), each
  // transfer for a bounded time.
  virtual bool WaitsForHttp() const { return false; }
};

}  // namespace engine
