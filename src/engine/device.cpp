// The device: the build's version text, a random identifier kept in the data folder, and the
// screen and browser wishes handed to the backend.
#include "engine/device.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <random>
#include <system_error>
#include <utility>

#include "engine/backend.h"
#include "engine/log.h"

namespace engine {

namespace {

constexpr std::size_t kIdLength = 32;

bool IsOurId(const std::string& id) {
  return id.size() == kIdLength && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// 128 random bits as 32 lowercase hex digits. Random, not derived from hardware, so it
// identifies an installation without revealing anything about the phone.
std::string NewId() {
  std::random_device source;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  id.reserve(kIdLength);
  while (id.size() < kIdLength) {
    std::uint32_t bits = source();
    for (int nibble = 0; nibble < 8 && id.size() < kIdLength; ++nibble, bits >>= 4) {
      id += kHex[bits & 0xf];
    }
  }
  return id;
}

std::string ReadId(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::string id;
  if (in) std::getline(in, id);
  while (!id.empty() && (id.back() == '\r' || id.back() == ' ')) id.pop_back();
  return id;
}

// Written to a temporary name and renamed, so a crash never leaves half an identifier.
bool WriteId(const std::filesystem::path& file, const std::string& id) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path temporary = file;
  temporary += ".tmp-" + std::to_string(::getpid());
  {
    std::ofstream out(temporary, std::ios::trunc);
    if (!(out << id << '\n').flush()) {
      std::filesystem::remove(temporary, ec);
      return false;
    }
  }
  std::filesystem::rename(temporary, file, ec);
  if (ec) std::filesystem::remove(temporary, ec);
  return !ec;
}

}  // namespace

Device::Device(std::filesystem::path dataDir, Backend* backend)
    : dataDir_(std::move(dataDir)), backend_(backend) {}

std::string Device::VersionText() const {
  return TILTRACE_VERSION_TEXT;
}

std::string Device::UniqueId() {
  if (!uniqueId_.empty()) return uniqueId_;
  const std::filesystem::path file = dataDir_ / "device-id";
  std::string id = ReadId(file);
  if (IsOurId(id)) return uniqueId_ = id;

  std::error_code ec;
  bool damaged = std::filesystem::exists(file, ec);
  id = NewId();
  if (!WriteId(file, id)) {
    Log("Device identifier cannot be saved in " + file.string() +
        "; a new one is used for this run only");
  } else if (damaged) {
    Log("Device identifier in " + file.string() + " was not readable; replaced it with a new one");
  }
  return uniqueId_ = id;
}

void Device::KeepScreenOn(bool on) {
  keepScreenOn_ = on;
  if (backend_ != nullptr) backend_->KeepScreenOn(on);
}

void Device::Vibrate(int milliseconds) {
  if (!vibrationAllowed_ || milliseconds <= 0) return;
  ++vibrations_;
  pendingVibrationMs_ = std::max(pendingVibrationMs_, milliseconds);
  if (backend_ != nullptr) backend_->Vibrate(milliseconds);
}

int Device::TakeVibration() {
  return std::exchange(pendingVibrationMs_, 0);
}

void Device::OpenUrl(const std::string& url) {
  lastOpenedUrl_ = url;
  if (backend_ != nullptr) backend_->OpenUrl(url);
}

}  // namespace engine
