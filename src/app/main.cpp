// tiltrace: reads the command line, picks the window or the headless backend, runs the game.
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <optional>

#include "app/command_line.h"
#include "app/demo_script.h"
#include "app/game_scripts.h"
#include "app/replay_run.h"
#include "app/run_window.h"
#include "cli/program_flags.h"
#include "common/scene_names.h"
#include "engine/dump.h"
#include "engine/headless/headless_backend.h"
#include "engine/platform.h"

namespace {

// The game opens on its intro scene; while a content set lacks it, the first track or the
// engine's demo stands in.
std::string FirstScene(const engine::ContentLibrary& content) {
  for (const char* name : {common::scenes::kIntro, common::scenes::kItaly, common::scenes::kDemo}) {
    if (content.SceneFile(name)) return name;
  }
  return common::scenes::kIntro;
}

// The settings of the run; a settings file or content folder named on the command line that
// cannot be used is a bad command line, as a missing --input file is.
std::optional<engine::Settings> ResolveSettings(const app::CommandLine& cl, std::string& error) {
  std::error_code ec;
  if (!cl.contentDir.empty() && !std::filesystem::is_directory(cl.contentDir, ec)) {
    error = "--content " + cl.contentDir + ": no such folder";
    return std::nullopt;
  }
  engine::Settings settings = engine::LoadSettings(cl.settingsFile,
                                                   {.serverUrl = cl.serverUrl,
                                                    .caFile = cl.caFile,
                                                    .prefsFile = cl.prefsFile,
                                                    .contentDir = cl.contentDir},
                                                   &error);
  if (!error.empty()) return std::nullopt;
  return settings;
}

engine::ScriptRegistry AllScripts() {
  engine::ScriptRegistry registry;
  app::RegisterGameScripts(registry);
  app::RegisterDemoScripts(registry);
  return registry;
}

int RunHeadless(const app::CommandLine& cl, engine::Settings settings,
                engine::ScriptedInput input) {
  engine::Platform platform(std::move(settings), AllScripts(),
                            std::make_unique<engine::HeadlessBackend>());
  platform.UseScriptedInput(std::move(input));
  app::SeedPrefs(cl, platform.Prefs());
  if (!platform.Boot(cl.scene)) return 2;  // the platform logged why
  for (long frame = 0; frame < cl.frames && !platform.QuitRequested() && !platform.Failed();
       ++frame) {
    platform.RunFrame(cl.dt);
  }
  if (cl.dump) std::cout << engine::DumpState(platform);
  return platform.Failed() ? 2 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const cli::Program program{"tiltrace", app::Usage()};
  std::string error;
  const auto cl = app::ParseCommandLine(argc, argv, error);
  if (!cl) return cli::BadCommandLine(program, error);
  if (cl->help || cl->version) {
    cli::AnswerHelpOrVersion(program, cl->help ? "--help" : "--version");
    return 0;
  }
  std::optional<engine::Settings> settings = ResolveSettings(*cl, error);
  if (!settings) return cli::BadCommandLine(program, error);
  if (cl->listScenes) {
    for (const std::string& name : engine::ContentLibrary(settings->contentDirs).SceneNames()) {
      std::cout << name << '\n';
    }
    return 0;
  }
  engine::ScriptedInput input;
  if (!cl->inputFile.empty() && !input.Load(cl->inputFile, error)) {
    std::cerr << "tiltrace: " << error << '\n';
    return 2;
  }
  if (!cl->replayFile.empty()) return app::RunReplay(*cl, std::move(*settings), AllScripts());
  if (cl->headless) return RunHeadless(*cl, std::move(*settings), std::move(input));
  const std::string scene =
      cl->scene.empty() ? FirstScene(engine::ContentLibrary(settings->contentDirs)) : cl->scene;
  return app::RunWindow(*cl, std::move(*settings), AllScripts(), scene, std::move(input));
}
