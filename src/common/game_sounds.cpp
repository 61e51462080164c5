// The game's clips, each synthesized at its level the first time it is asked for.
#include "common/game_sounds.h"

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "common/clip_synthesis.h"

namespace common {

namespace {

struct ClipRecipe {
  std::function<std::vector<double>()> synthesize;
  double peak;  // of full scale
  int channels;
};

// The levels leave room for the mix: the engine hum under everything, the impact loud (the
// loudest one-shot) with the engine and skid still under full scale, the menu music quiet enough
// for a button's click over it.
const std::map<std::string, ClipRecipe>& Recipes() {
  static const std::map<std::string, ClipRecipe> recipes = {
      {clips::kEngine, {synthesis::EngineHum, 0.30, 1}},
      {clips::kSkid, {synthesis::SkidNoise, 0.80, 1}},
      {clips::kImpact, {synthesis::ImpactThump, 0.55, 1}},
      {clips::kClick, {synthesis::Click, 0.5, 1}},
      {clips::kCount, {synthesis::CountBeep, 0.5, 1}},
      {clips::kGo, {synthesis::GoBeep, 0.55, 1}},
      {clips::kWin, {synthesis::WinJingle, 0.5, 1}},
      {clips::kLoss, {synthesis::LossJingle, 0.5, 1}},
      {clips::kMenuMusic, {synthesis::MenuMusic, 0.3, 2}},
  };
  return recipes;
}

}  // namespace

std::shared_ptr<const engine::PcmClip> GameClip(const char* name) {
  static std::mutex guard;
  static std::map<std::string, std::shared_ptr<const engine::PcmClip>> made;
  const std::lock_guard<std::mutex> lock(guard);
  std::shared_ptr<const engine::PcmClip>& clip = made[name];
  if (clip == nullptr) {
    auto recipe = Recipes().find(name);
    if (recipe == Recipes().end()) return nullptr;
    const ClipRecipe& r = recipe->second;
    clip = std::make_shared<const engine::PcmClip>(
        engine::PcmClip{synthesis::ToPcm(r.synthesize(), r.peak), kClipSampleRate, r.channels});
  }
  return clip;
}

void AddGameSounds(engine::ScriptRegistry& registry) {
  for (const auto& [name, recipe] : Recipes()) {
    registry.AddClip(name, [clip = name] { return GameClip(clip.c_str()); });
  }
  registry.SetButtonPressClip(clips::kClick);
}

}  // namespace common
