// The car of a career stage as the main menu shows it: the stage's paint, the level's parts.
#pragma once

#include <memory>
#include <string>

#include "engine/components.h"
#include "engine/scene.h"

namespace career {

// The materials a screen's script parameters name for the car's liveries.
struct StagePaints {
  std::shared_ptr<engine::Material> yellowColour;
  std::shared_ptr<engine::Material> yellowSkin;
  std::shared_ptr<engine::Material> specialSkinBody;
  std::shared_ptr<engine::Material> specialSkinBodyKit;
  std::shared_ptr<engine::Material> specialSkinSpoiler;
};

// Stage 0 is yellow, stages from 9 on wear the final livery; the others keep the scene's paint.
// `who` names the script in log lines.
void PaintStageCar(const engine::Scene& scene, const std::string& who, int stage,
                   const StagePaints& paints);

// The parts of setup levels 0 to 4 (any other level keeps the scene's parts).
void FitStageParts(const engine::Scene& scene, const std::string& who, int setupLevel);

}  // namespace career
