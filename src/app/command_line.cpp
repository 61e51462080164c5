// The program's command line.
#include "app/command_line.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace app {

namespace {

// A score server address: http:// or https:// and a host.
bool IsServerAddress(std::string_view url) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (url.starts_with(scheme)) {
      const std::string_view rest = url.substr(scheme.size());
      return !rest.empty() && rest.front() != '/' && rest.find(' ') == std::string_view::npos;
    }
  }
  return false;
}

}  // namespace

const char* Usage() {
  return "usage: tiltrace [--scene NAME] [--fullscreen] [--frames N --screenshot PATH] [--dt S]\n"
         "       tiltrace --headless --scene NAME --frames N [--dt S] [--input FILE] [--dump]\n"
         "       tiltrace --headless --replay FILE [--dump]   (a race's replay played back)\n"
         "       tiltrace --list-scenes\n"
         "common: [--prefs PATH] [--server URL] [--ca-file FILE] [--settings FILE] [--content "
         "DIR]\n"
         "        [--input FILE]\n"
         "        [--set-int KEY=N] [--set-text KEY=TEXT]   (store values written before the "
         "start)\n"
         "window: [--uncapped] (no vsync, no limiter) [--stats] (frame figures at exit)\n"
         "       tiltrace --help | --version\n";
}

// Works in two passes: the loop reads and checks options one at a time, then the checks after it
// judge combinations, so the order of options on the line does not matter to them. The first
// mistake ends the parse and drops the half-filled cl. A repeated --scene or --frames keeps its
// last value, while repeated --set-int and --set-text add up in prefSeeds.
std::optional<CommandLine> ParseCommandLine(int argc, char** argv, std::string& error) {
  CommandLine cl;
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the next argument as the option's value and moves i onto it, so the loop's own ++i
    // steps past it. The value is taken even when it looks like an option: --scene --dump names a
    // scene called --dump.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = std::string(arg) + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string text;
    if (arg == "--headless")
      cl.headless = true;
    else if (arg == "--list-scenes")
      cl.listScenes = true;
    else if (arg == "--dump")
      cl.dump = true;
    else if (arg == "--fullscreen")
      cl.fullscreen = true;
    else if (arg == "--uncapped")
      cl.uncapped = true;
    else if (arg == "--stats")
      cl.stats = true;
    else if (arg == "--help" || arg == "-h")
      cl.help = true;
    else if (arg == "--version")
      cl.version = true;
    else if (arg == "--scene") {
      if (!value(cl.scene)) return std::nullopt;
    } else if (arg == "--input") {
      if (!value(cl.inputFile)) return std::nullopt;
    } else if (arg == "--replay") {
      if (!value(cl.replayFile)) return std::nullopt;
    } else if (arg == "--prefs") {
      if (!value(cl.prefsFile)) return std::nullopt;
    } else if (arg == "--server") {
      if (!value(cl.serverUrl)) return std::nullopt;
      if (!IsServerAddress(cl.serverUrl)) {
        error =
            "--server takes an address such as http://127.0.0.1:8765/, not '" + cl.serverUrl + "'";
        return std::nullopt;
      }
    } else if (arg == "--ca-file") {
      if (!value(cl.caFile)) return std::nullopt;
    } else if (arg == "--settings") {
      if (!value(cl.settingsFile)) return std::nullopt;
    } else if (arg == "--content") {
      if (!value(cl.contentDir)) return std::nullopt;
    } else if (arg == "--screenshot") {
      if (!value(cl.screenshot)) return std::nullopt;
    } else if (arg == "--frames") {
      if (!value(text)) return std::nullopt;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), cl.frames);
      // from_chars stops at the first character it cannot use, so p must reach the end: 12x parses
      // as 12 but is refused. A number too large for long sets ec. Negatives are refused because
      // -1 in cl.frames means that no count was given.
      if (ec != std::errc() || p != text.data() + text.size() || cl.frames < 0) {
        error = "--frames takes a whole number of frames, 0 or more";
        return std::nullopt;
      }
    } else if (arg == "--dt") {
      if (!value(text)) return std::nullopt;
      auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), cl.dt);
      // Written as !(dt > 0) so that NaN is refused along with zero and negatives; from_chars also
      // accepts inf, which isfinite turns away.
      if (ec != std::errc() || p != text.data() + text.size() || !(cl.dt > 0.0f) ||
          !std::isfinite(cl.dt)) {
        error = "--dt takes a positive number of seconds";
        return std::nullopt;
      }
      // The default dt is a valid step, so only this flag tells a given --dt from none.
      cl.dtGiven = true;
    } else if (arg == "--set-int" || arg == "--set-text") {
      if (!value(text)) return std::nullopt;
      const auto equals = text.find('=');
      // The first = splits the text, so a=b=c gives key a and value b=c. An empty key is refused;
      // an empty value passes for --set-text.
      if (equals == std::string::npos || equals == 0) {
        error = std::string(arg) + " takes KEY=VALUE";
        return std::nullopt;
      }
      PrefSeed seed{text.substr(0, equals), text.substr(equals + 1)};
      if (arg == "--set-int") {
        const std::string number = text.substr(equals + 1);
        std::int32_t parsed = 0;
        auto [p, ec] = std::from_chars(number.data(), number.data() + number.size(), parsed);
        if (ec != std::errc() || p != number.data() + number.size()) {
          error = "--set-int " + seed.key + " takes a whole number (32-bit)";
          return std::nullopt;
        }
        // Replaces the text with a 32-bit integer; SeedPrefs picks SetInt or SetString by the type
        // held here.
        seed.value = parsed;
      }
      cl.prefSeeds.push_back(std::move(seed));
    } else {
      error = "unknown option '" + std::string(arg) + "'";
      return std::nullopt;
    }
  }
  // Comes after the loop, so a malformed or unknown option still fails, but the combination checks
  // below are skipped: --headless --help needs no --frames.
  if (cl.help || cl.version) return cl;  // answered whatever else the line asks for
  if (!cl.replayFile.empty()) {
    if (!cl.headless) {
      error = "--replay needs --headless";
      return std::nullopt;
    }
    // The replay names its track, its steps, its input and the store values it raced on.
    if (!cl.scene.empty() || cl.frames >= 0 || !cl.inputFile.empty() || !cl.prefsFile.empty() ||
        !cl.prefSeeds.empty() || cl.dtGiven) {
      error =
          "--replay names its own track, steps and store: drop --scene, --frames, --dt, --input, "
          "--prefs, --set-int and --set-text";
      return std::nullopt;
    }
    return cl;
  }
  if (cl.headless && cl.frames < 0) {
    error = "--headless needs --frames N";
    return std::nullopt;
  }
  if (cl.headless && cl.scene.empty()) {
    error = "--headless needs --scene NAME (one of tiltrace --list-scenes)";
    return std::nullopt;
  }
  if (cl.headless && !cl.screenshot.empty()) {
    error =
        "--screenshot needs a window; a headless run draws nothing (without a display, run "
        "the window under xvfb-run)";
    return std::nullopt;
  }
  // Covers both --frames 0 and a missing --frames, which is still -1 here.
  if (!cl.screenshot.empty() && cl.frames < 1) {
    error = "--screenshot needs --frames N (1 or more)";
    return std::nullopt;
  }
  return cl;
}

}  // namespace app

namespace app {

void SeedPrefs(const CommandLine& cl, engine::PreferencesStore& prefs) {
  for (const PrefSeed& seed : cl.prefSeeds) {
    // Expects an integer or a string, as ParseCommandLine leaves it; std::get would throw for
    // another type.
    if (const auto* number = std::get_if<std::int32_t>(&seed.value)) {
      prefs.SetInt(seed.key, *number);
    } else {
      prefs.SetString(seed.key, std::get<std::string>(seed.value));
    }
  }
}

}  // namespace app
