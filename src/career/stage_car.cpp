// The car of a career stage: paint by stage, parts by setup level, as the main menu dresses it.
#include "career/stage_car.h"

#include "career/scene_moves.h"
#include "common/scene_lookup.h"

namespace career {

namespace {
void Paint(const engine::Scene& scene, const std::string& who, const std::string& name,
           const std::shared_ptr<engine::Material>& material) {
  engine::Object* object = common::FindShown(scene, who, name);
  if (object != nullptr && material != nullptr) object->SetMaterial(material);
}
}  // namespace

void PaintStageCar(const engine::Scene& scene, const std::string& who, int stage,
                   const StagePaints& paints) {
  if (stage == 0) {
    Paint(scene, who, "bodyKit", paints.yellowColour);
    Paint(scene, who, "spoiler", paints.yellowColour);
    Paint(scene, who, "panda", paints.yellowSkin);
  } else if (stage >= 9) {
    // The final livery, also for a stage beyond the table.
    Paint(scene, who, "bodyKit", paints.specialSkinBodyKit);
    Paint(scene, who, "spoiler", paints.specialSkinSpoiler);
    Paint(scene, who, "panda", paints.specialSkinBody);
  }
}

void FitStageParts(const engine::Scene& scene, const std::string& who, int setupLevel) {
  struct Parts {
    bool lifted, bodyKit, spoiler, standardWheels, largeWheels, exhaust;
  };
  static constexpr Parts kByLevel[] = {
      {true, false, false, true, false, false}, {true, false, false, false, true, false},
      {false, true, false, false, true, false}, {false, true, true, false, true, false},
      {false, true, true, false, true, true},
  };
  // Any other level (5 at the final) keeps the parts as the scene has them.
  if (setupLevel < 0 || setupLevel > 4) return;
  const Parts& parts = kByLevel[setupLevel];
  if (parts.lifted) {
    if (engine::Object* chassis = common::FindShown(scene, who, "Telaio")) {
      chassis->Translate({0.0f, 0.07f, 0.0f});
    }
  }
  SetShown(scene, who, "bodyKit", parts.bodyKit);
  SetShown(scene, who, "spoiler", parts.spoiler);
  SetShown(scene, who, "RuoteStd", parts.standardWheels);
  SetShown(scene, who, "ruoteGrosse", parts.largeWheels);
  SetShown(scene, who, "scarico", parts.exhaust);
}

}  // namespace career
