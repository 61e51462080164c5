// Ranking: the online mode's screen "NetWars": pick a track, list its leaderboard, take the
// player's name and start an online race.
#pragma once

#include <string>
#include <vector>

#include "common/request_outcome.h"
#include "engine/script.h"
#include "engine/widget.h"

namespace online {

struct OnlineTrack;
struct RankRecord;

class Ranking : public engine::Script {
 public:
  Ranking();

  void Start() override;

  // Bound by the scene's controls.
  void BtnITA();
  void BtnSPA();
  void BtnFRA();
  void BtnFIN();
  void CambiaNome();
  void BtnGo();
  void GoToMenu();

  // Starts a leaderboard read for `Track` (a routine of this screen).
  void GetRanking();

  std::string Track;
  engine::Widget* TextRank = nullptr;
  engine::Widget* ImgITA = nullptr;
  engine::Widget* ImgSPA = nullptr;
  engine::Widget* ImgFRA = nullptr;
  engine::Widget* ImgFIN = nullptr;
  std::string DeviceId;
  engine::Widget* InputNome = nullptr;
  engine::Widget* TextNome = nullptr;

 private:
  void SelectTrack(const OnlineTrack& track);
  engine::Widget* Bind(const char* objectName);
  // A leaderboard read's outcome: the listing, or the error it ended in.
  void ShowBoard(const common::RequestOutcome& outcome);
  void ShowRank(const std::string& text);
  void ShowPlaces(const std::vector<RankRecord>* records);

  // Beside the listing, which keeps its own text: each entry's place, the player's own place in
  // its own colour, "No times yet" on an empty board. Optional in a scene.
  engine::Widget* RankPlaces = nullptr;
  engine::Widget* RankYou = nullptr;
};

}  // namespace online
