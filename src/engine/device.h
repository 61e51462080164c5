// The device and application: version text, a unique identifier, screen and browser.
#pragma once

#include <filesystem>
#include <string>

namespace engine {

class Backend;

class Device {
 public:
  // Without a backend (tests of the identifier), the screen and address wishes are only kept.
  explicit Device(std::filesystem::path dataDir, Backend* backend = nullptr);

  // The application's version text, from the build ("1.0").
  std::string VersionText() const;
  // A random identifier made once and kept in the data folder (never a hardware serial).
  std::string UniqueId();
  // Keeps the screen from dimming and locking, through the backend.
  void KeepScreenOn(bool on);
  bool KeepScreenOnRequested() const { return keepScreenOn_; }
  // A short buzz of the phone (an impact, the finish), where the device can and the settings
  // allow. The window backend takes pending buzzes once a frame (TakeVibration).
  void Vibrate(int milliseconds);
  void AllowVibration(bool allowed) { vibrationAllowed_ = allowed; }
  int VibrationsRequested() const { return vibrations_; }
  // The longest buzz asked for since the last call, in ms; 0 when none.
  int TakeVibration();
  // Opens an address in the browser or app store, through the backend.
  void OpenUrl(const std::string& url);
  const std::string& LastOpenedUrl() const { return lastOpenedUrl_; }

 private:
  std::filesystem::path dataDir_;
  Backend* backend_;
  std::string uniqueId_;
  bool keepScreenOn_ = false;
  std::string lastOpenedUrl_;
  bool vibrationAllowed_ = true;
  int vibrations_ = 0;
  int pendingVibrationMs_ = 0;
};

}  // namespace engine
