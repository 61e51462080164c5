// The device and application: version text, a unique identifier, screen and browser.
#pragma once

#include <filesystem>
#include <functional>
#include <string>

namespace engine {

class Device {
 public:
  explicit Device(std::filesystem::path dataDir);

  // The application's version text, from the build ("1.0").
  std::string VersionText() const;
  // A random identifier made once and kept in the data folder (never a hardware serial).
  std::string UniqueId();
  void KeepScreenOn(bool on) { keepScreenOn_ = on; }
  bool KeepScreenOnRequested() const { return keepScreenOn_; }
  // Opens an address in the browser or store. The window backend installs the opener;
  // headless, the address is only remembered.
  void OpenUrl(const std::string& url);
  const std::string& LastOpenedUrl() const { return lastOpenedUrl_; }
  std::function<void(const std::string&)> urlOpener;

 private:
  std::filesystem::path dataDir_;
  std::string uniqueId_;
  bool keepScreenOn_ = false;
  std::string lastOpenedUrl_;
};

}  // namespace engine
