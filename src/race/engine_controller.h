// Engine: the race controller of a track scene, hung on the scene's camera.
#pragma once

#include "engine/script.h"
#include "engine/widget.h"
#include "race/binding_report.h"
#include "race/race_context.h"
#include "race/race_state.h"
#include "race/score_submission.h"

namespace race {

class Engine : public engine::Script, public BindingReport {
 public:
  // `makeSubmission` gives the online mode its score write; null: online wins send nothing.
  explicit Engine(ScoreSubmissionFactory makeSubmission = nullptr);

  void Start() override;
  void Update() override;

  // Bound by scene controls.
  void GotoMenu();
  void Exit();

  // The pedal buttons count as held from pointer enter to pointer exit.
  void AddRightButtonEvents();
  void AddLeftButtonEvents();
  void OnRightButtonEnter(const engine::PointerEvent& data);
  void OnRightButtonExit(const engine::PointerEvent& data);
  void OnLeftButtonEnter(const engine::PointerEvent& data);
  void OnLeftButtonExit(const engine::PointerEvent& data);

  const RaceState& State() const { return state_; }

 private:
  RaceContext Context();

  RaceState state_;
  std::unique_ptr<ScoreSubmission> submission_;
};

}  // namespace race
