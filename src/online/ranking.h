// Ranking: the online mode's screen "NetWars": pick a track, list its leaderboard, take the
// player's name and start an online race.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "common/request_outcome.h"
#include "engine/platform.h"
#include "engine/script.h"
#include "engine/widget.h"
#include "online/score_replies.h"

namespace online {

struct OnlineTrack;

// Drives a verified race's replay again and writes its car's poses to `ghostFile` as a ghost
// lap; false, with `problem` set, when it cannot. The application plugs it in.
using LeaderGhostMaker = bool (*)(engine::Platform& platform, const std::string& replayText,
                                  const std::filesystem::path& ghostFile, std::string& problem);

class Ranking : public engine::Script {
 public:
  explicit Ranking(LeaderGhostMaker makeLeaderGhost = nullptr);

  void Start() override;

  // Bound by the scene's controls.
  void BtnITA();
  void BtnSPA();
  void BtnFRA();
  void BtnFIN();
  void CambiaNome();
  void BtnGo();
  void GoToMenu();
  // Fetches the replay of the board's fastest verified race and makes it the ghost of the next
  // online race on the track.
  void BtnGhost();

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
  // Beside the listing: a mark on each verified entry, and the leader's ghost button.
  void ShowVerified(const std::vector<RankRecord>& records, const common::RequestOutcome& outcome);
  void TakeLeaderReplay(const std::string& track, const common::RequestOutcome& outcome);
  void ShowRank(const std::string& text);
  void ShowPlaces(const std::vector<RankRecord>* records);

  // Beside the listing, which keeps its own text: each entry's place, the player's own place in
  // its own colour, "No times yet" on an empty board. Optional in a scene.
  engine::Widget* rankPlaces_ = nullptr;
  engine::Widget* rankYou_ = nullptr;

  // The verified races, marked in "RankVerified"; "ButtonGhost" is shown while the board has one.
  // Both optional in a scene.
  LeaderGhostMaker makeLeaderGhost_;
  engine::Widget* rankVerified_ = nullptr;
  engine::Object* ghostButton_ = nullptr;
  std::vector<RankRecord> board_;  // the records listed
  std::string leader_;             // the fastest verified name on the board; empty: none
};

}  // namespace online
