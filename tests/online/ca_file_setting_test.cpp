// The score server's certificate file setting: from the settings file (relative to the file's
// folder) and from the environment, which wins.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

#include "engine/settings.h"
#include "support/headless_session.h"

namespace {

// TILTRACE_CA_FILE for one case; the old value comes back afterwards.
class CaFileEnv {
 public:
  explicit CaFileEnv(const std::optional<std::string>& value) {
    if (const char* old = std::getenv(kName)) saved_ = old;
    if (value) {
      setenv(kName, value->c_str(), 1);
    } else {
      unsetenv(kName);
    }
  }
  ~CaFileEnv() {
    if (saved_) {
      setenv(kName, saved_->c_str(), 1);
    } else {
      unsetenv(kName);
    }
  }

 private:
  static constexpr const char* kName = "TILTRACE_CA_FILE";
  std::optional<std::string> saved_;
};

TEST(CaFileSetting, ComesFromTheSettingsFileOrTheEnvironment) {
  testsupport::TempDir temp;
  struct Case {
    const char* what;
    std::optional<std::string> json;  // the settings file; none: no file
    std::optional<std::string> env;
    std::string caFile;  // "@" stands for the temp folder
  };
  const Case cases[] = {
      {"neither", std::nullopt, std::nullopt, ""},
      {"file, relative to its folder", R"({"caFile": "certs/ca.pem"})", std::nullopt,
       "@/certs/ca.pem"},
      {"environment", std::nullopt, "/etc/tiltrace/ca.pem", "/etc/tiltrace/ca.pem"},
      {"environment over file", R"({"caFile": "certs/ca.pem"})", "/env/ca.pem", "/env/ca.pem"},
  };
  for (const Case& c : cases) {
    CaFileEnv env(c.env);
    const auto file = temp.Path() / "settings.json";
    std::filesystem::remove(file);
    if (c.json) std::ofstream(file) << *c.json;
    const engine::Settings settings =
        engine::LoadSettings(c.json ? file : temp.Path() / "absent" / "settings.json");
    std::string expected = c.caFile;
    if (expected.rfind('@', 0) == 0) expected = temp.Path().string() + expected.substr(1);
    EXPECT_EQ(settings.caFile.string(), expected) << c.what;
  }
}

}  // namespace
