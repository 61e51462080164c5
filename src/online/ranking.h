// Ranking: the online mode's screen "NetWars": pick a track, list its leaderboard, take the
// player's name and start an online race.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/request_outcome.h"
#include "engine/platform.h"
#include "engine/script.h"
#include "engine/widget.h"
#include "online/ghost_preparation.h"
#include "online/score_replies.h"

namespace online {

struct OnlineTrack;

class Ranking : public engine::Script {
 public:
  // A verified race the player can take as the ghost: the name and its verified time (Ticks).
  struct GhostChoice {
    std::string user;
    std::string time;
  };
  // Race steps a frame of this screen drives of a ghost being prepared: a lap of a few thousand
  // steps is ready within a second or two of frames, and no frame carries more than this share.
  static constexpr int kGhostStepsPerFrame = 90;

  explicit Ranking(GhostPreparer prepareGhost = nullptr);

  void Start() override;
  // Drives the ghost being prepared, its share of steps a frame.
  void Update() override;

  // Bound by the scene's controls.
  void BtnITA();
  void BtnSPA();
  void BtnFRA();
  void BtnFIN();
  void CambiaNome();
  void BtnGo();
  void GoToMenu();
  // Fetches the replay of the chosen verified race (at first the fastest) and prepares it as the
  // ghost of the next online race on the track.
  void BtnGhost();
  // Chooses the next verified race on the board as the ghost, after the last the first again.
  void BtnGhostNext();

  // Starts a leaderboard read for `selectedTrack` (a routine of this screen).
  void GetRanking();

  std::string selectedTrack;
  engine::Widget* rankText = nullptr;
  engine::Widget* flagItaly = nullptr;
  engine::Widget* flagSpain = nullptr;
  engine::Widget* flagFrance = nullptr;
  engine::Widget* flagFinland = nullptr;
  std::string deviceId;
  engine::Widget* nameInput = nullptr;
  engine::Widget* nameText = nullptr;

 private:
  void SelectTrack(const OnlineTrack& track);
  engine::Widget* Bind(const char* objectName);
  // A leaderboard read's outcome: the listing, or the error it ended in.
  void ShowBoard(const common::RequestOutcome& outcome);
  // Beside the listing: a mark on each verified entry, and the ghost's choice and buttons.
  void ShowVerified(const std::vector<RankRecord>& records, const common::RequestOutcome& outcome);
  void TakeReplay(const std::string& track, const common::RequestOutcome& outcome);
  // Forgets the ghost's choices and drops a fetch or preparation under way (nothing is stored).
  void ClearGhost();
  // "ButtonGhost" and "TextGhost" for the chosen entry; `state` leads the label ("GHOST", ...).
  void ShowGhost(const std::string& button, const std::string& state);
  // Makes `choice` the chosen ghost, unless one is being fetched or prepared (its choice stays).
  void ChooseGhost(std::size_t choice);
  // A tap on line `line` of the listing: its entry's race becomes the ghost's choice when it is
  // verified; any other line (the blank first one, an entry not verified) changes nothing.
  void TapListing(std::size_t line);
  void GhostEnded(bool made, const std::string& shortProblem, const std::string& problem);
  void ShowRank(const std::string& text);
  void ShowPlaces(const std::vector<RankRecord>* records);

  // Beside the listing, which keeps its own text: each entry's place, the player's own place in
  // its own colour, "No times yet" on an empty board. Optional in a scene.
  engine::Widget* rankPlaces_ = nullptr;
  engine::Widget* rankYou_ = nullptr;

  // The verified races, marked in "RankVerified"; "ButtonGhost" and the choice in "TextGhost" are
  // shown while the board has one, "ButtonGhostNext" while it has two. All optional in a scene.
  GhostPreparer prepareGhost_;
  engine::Widget* rankVerified_ = nullptr;
  engine::Object* ghostButton_ = nullptr;
  engine::Object* ghostNextButton_ = nullptr;
  engine::Object* ghostLabel_ = nullptr;
  std::vector<RankRecord> board_;          // the records listed
  std::vector<GhostChoice> ghostChoices_;  // the verified ones, in the board's order
  std::size_t chosenGhost_ = 0;
  // A fetch of the chosen replay in flight (its number, so that an answer to a dropped one is
  // ignored), then its preparation.
  int ghostFetch_ = 0;
  bool fetchingGhost_ = false;
  std::unique_ptr<GhostPreparation> preparation_;
};

}  // namespace online
