// MenuEngine: the main menu, hub of the career; shows the stage and writes its race.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "career/stage_table.h"
#include "engine/components.h"
#include "engine/object.h"
#include "engine/script.h"

namespace career {

class MenuEngine : public engine::Script {
 public:
  MenuEngine();

  void Start() override;
  void Update() override;

  // Bound by the menu's controls.
  void GotoNextRace();
  void GotoOptions();
  void GotoNetWarsIntro();
  void Quit();

  float RotSpeed = 0.0f;  // not used: the car turns one degree per rendered frame
  engine::Object* CarX = nullptr;
  std::int32_t Game = 0;
  std::int32_t SetupLevel = 0;
  std::int32_t TotLap = 0;
  std::string Location;
  std::int64_t TimeLimit = 0;
  std::string Rwd0, Rwd1, Rwd2, Rwd3, Rwd4;  // the reward pictures the scene assigns
  std::shared_ptr<engine::Material> yellowColour;
  std::shared_ptr<engine::Material> ColGray;
  std::shared_ptr<engine::Material> yellowSkin;
  std::shared_ptr<engine::Material> SkinGray;
  std::shared_ptr<engine::Material> specialSkinBody;
  std::shared_ptr<engine::Material> specialSkinBodyKit;
  std::shared_ptr<engine::Material> specialSkinSpoiler;

 private:
  void WriteStage(const StageRow& row);
  void Paint();
  void ShowTexts(const std::optional<StageRow>& row);
  void FitParts();
  const std::string& RewardPicture(int reward) const;
};

}  // namespace career
