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

  engine::Object* carObject = nullptr;
  std::int32_t careerStage = 0;
  std::int32_t setupLevel = 0;
  std::int32_t totalLaps = 0;
  std::string trackScene;
  std::int64_t timeLimit = 0;
  std::string rewardPicture0, rewardPicture1, rewardPicture2, rewardPicture3,
      rewardPicture4;  // the reward pictures the scene assigns
  std::shared_ptr<engine::Material> yellowColour;
  std::shared_ptr<engine::Material> grayColour;
  std::shared_ptr<engine::Material> yellowSkin;
  std::shared_ptr<engine::Material> graySkin;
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
