// Ranking: track choice, the leaderboard listing, the name rules and the start of an online race.
#include "online/ranking.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <utility>

#include "common/duration_text.h"
#include "common/ghost_files.h"
#include "common/name_cleaning.h"
#include "common/scene_lookup.h"
#include "common/scene_names.h"
#include "common/store_keys.h"
#include "engine/log.h"
#include "engine/object.h"
#include "engine/platform.h"
#include "engine/scene.h"
#include "online/online_tracks.h"
#include "online/score_replies.h"
#include "online/score_requests.h"

namespace online {

// One track of the online mode: its identifier, button picture, target screen and time limit.
struct OnlineTrack {
  const char* id;
  const char* button;
  engine::Widget* Ranking::*picture;
  const char* targetScene;
  std::int64_t timeLimit;  // Ticks for the whole one-lap race
};

namespace {

const std::array<OnlineTrack, 4> kTracks = {{
    {"TrackITA", "ButtonITA", &Ranking::flagItaly, common::scenes::kTargetsItaly,
     OnlineTimeLimit("TrackITA")},
    {"TrackSPA", "ButtonSPA", &Ranking::flagSpain, common::scenes::kTargetsSpain,
     OnlineTimeLimit("TrackSPA")},
    {"TrackFRA", "ButtonFRA", &Ranking::flagFrance, common::scenes::kTargetsFrance,
     OnlineTimeLimit("TrackFRA")},
    {"TrackFIN", "ButtonFIN", &Ranking::flagFinland, common::scenes::kTargetsFinland,
     OnlineTimeLimit("TrackFIN")},
}};
const OnlineTrack& kItaly = kTracks[0];

const OnlineTrack* FindTrack(const std::string& id) {
  for (const OnlineTrack& track : kTracks) {
    if (id == track.id) return &track;
  }
  return nullptr;
}

constexpr engine::Vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr engine::Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr std::size_t kShortestName = 6;
constexpr std::size_t kLongestName = 30;

// The listing: an empty first line, then "mm:ss.fff ---> name" per record in the order sent.
std::string Listing(const std::vector<RankRecord>& records) {
  std::string listing;
  for (const RankRecord& record : records) {
    listing += "\n" + common::LapClockTextOfTicks(record.time) + " ---> " + record.user;
  }
  return listing;
}

void Show(engine::Widget* widget, const std::string& text) {
  if (widget != nullptr) widget->SetText(text);
}

void Paint(engine::Widget* widget, engine::Vec4 color) {
  if (widget != nullptr) widget->SetColor(color);
}

}  // namespace

Ranking::Ranking(LeaderGhostMaker makeLeaderGhost) : makeLeaderGhost_(makeLeaderGhost) {
  Publish("BtnGhost", &Ranking::BtnGhost);
  Publish("BtnITA", &Ranking::BtnITA);
  Publish("BtnSPA", &Ranking::BtnSPA);
  Publish("BtnFRA", &Ranking::BtnFRA);
  Publish("BtnFIN", &Ranking::BtnFIN);
  Publish("CambiaNome", &Ranking::CambiaNome);
  Publish("BtnGo", &Ranking::BtnGo);
  Publish("GoToMenu", &Ranking::GoToMenu);
}

engine::Widget* Ranking::Bind(const char* objectName) {
  engine::Object* object = common::FindShown(CurrentScene(), "Ranking", objectName);
  return object != nullptr ? object->GetWidget() : nullptr;
}

void Ranking::Start() {
  engine::PreferencesStore& prefs = GetPlatform().Prefs();
  deviceId = common::CleanNameText(GetPlatform().GetDevice().UniqueId());
  prefs.SetString(common::keys::kDeviceId, deviceId);

  rankText = Bind("TextRank");
  nameInput = Bind("InputNome");
  nameText = Bind("TextNome");
  for (auto [name, widget] :
       {std::pair{"RankPlaces", &rankPlaces_}, std::pair{"RankYou", &rankYou_},
        std::pair{"RankVerified", &rankVerified_}}) {
    engine::Object* object = CurrentScene().Find(name);  // optional: no log line without it
    *widget = object != nullptr ? object->GetWidget() : nullptr;
  }
  for (const OnlineTrack& track : kTracks) this->*track.picture = Bind(track.button);
  // Hidden until a board holds a verified race.
  ghostButton_ = CurrentScene().FindIncludingHidden("ButtonGhost");
  if (ghostButton_ != nullptr) ghostButton_->SetShown(false);

  selectedTrack = prefs.GetString(common::keys::kOnlineTrack);
  const OnlineTrack* stored = FindTrack(selectedTrack);
  SelectTrack(stored != nullptr ? *stored : kItaly);

  const std::string name = prefs.GetString(common::keys::kPlayerName);
  if (!name.empty()) Show(nameInput, name);
}

void Ranking::ShowBoard(const common::RequestOutcome& outcome) {
  const std::string reply = ErrorCode(OutcomeText(outcome, kRankingNetworkError));
  if (IsError(reply)) {
    ShowRank("Error connecting to server( " + reply + " ).");
  } else if (auto records = ReadLeaderboard(reply)) {
    ShowRank(Listing(*records));
    ShowPlaces(&*records);
    board_ = std::move(*records);
    StartRoutine(GetVerified(GetPlatform().Http(), GetPlatform().GetSettings().serverUrl,
                             selectedTrack,
                             [this, track = selectedTrack](const common::RequestOutcome& verified) {
                               if (track == selectedTrack) ShowVerified(board_, verified);
                             }));
  } else {
    // A reply that is no leaderboard says so instead of leaving "Connecting..." up for good.
    ShowRank("Error connecting to server( " + ErrorCode(kUnreadableReply) + " ).");
  }
}

void Ranking::ShowRank(const std::string& text) {
  Show(rankText, text);
  ShowPlaces(nullptr);
  board_.clear();
  Show(rankVerified_, "");
  leader_.clear();
  if (ghostButton_ != nullptr) ghostButton_->SetShown(false);
}

void Ranking::ShowVerified(const std::vector<RankRecord>& records,
                           const common::RequestOutcome& outcome) {
  if (!outcome.IsReply()) return;  // a server that verifies nothing: no marks
  // "NAME<TAB>TICKS" lines, fastest first.
  std::vector<std::string> verified;
  std::istringstream lines(outcome.body);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.find('\t');
    if (tab != std::string::npos && tab > 0) verified.push_back(line.substr(0, tab));
  }
  std::string marks;
  for (const RankRecord& record : records) {
    const bool mark = std::find(verified.begin(), verified.end(), record.user) != verified.end();
    marks += "\n" + std::string(mark ? "*" : "");
    if (mark && leader_.empty()) leader_ = record.user;
  }
  Show(rankVerified_, marks);
  if (ghostButton_ == nullptr || leader_.empty()) return;
  ghostButton_->SetShown(true);
  Show(ghostButton_->GetWidget(), "LEADER'S GHOST");
}

void Ranking::BtnGhost() {
  if (leader_.empty() || makeLeaderGhost_ == nullptr) return;
  if (ghostButton_ != nullptr) Show(ghostButton_->GetWidget(), "Fetching ghost...");
  StartRoutine(GetReplayOf(GetPlatform().Http(), GetPlatform().GetSettings().serverUrl,
                           selectedTrack, leader_,
                           [this, track = selectedTrack](const common::RequestOutcome& replay) {
                             TakeLeaderReplay(track, replay);
                           }));
}

void Ranking::TakeLeaderReplay(const std::string& track, const common::RequestOutcome& outcome) {
  const OnlineTrack* online = FindTrack(track);
  const std::filesystem::path& store = GetPlatform().Prefs().File();
  std::string problem = !outcome.IsReply()                   ? "the server sent no replay"
                        : online == nullptr || store.empty() ? "no place for a ghost"
                                                             : "";
  const bool made =
      problem.empty() &&
      makeLeaderGhost_(GetPlatform(), outcome.body,
                       common::LeaderGhostFile(store, std::string(online->id).substr(5)), problem);
  if (!made) engine::Log("Ranking: no leader's ghost for " + track + ": " + problem);
  if (ghostButton_ != nullptr) Show(ghostButton_->GetWidget(), made ? "GHOST READY" : "NO GHOST");
}

void Ranking::ShowPlaces(const std::vector<RankRecord>* records) {
  // Line for line with the listing, which starts with an empty line.
  std::string places, you;
  if (records != nullptr) {
    const std::string player = GetPlatform().Prefs().GetString("PlayerNome");
    for (std::size_t i = 0; i < records->size(); ++i) {
      const std::string place = std::to_string(i + 1) + ".";
      const bool mine = !player.empty() && (*records)[i].user == player;
      places += "\n" + (mine ? std::string() : place);
      you += "\n" + (mine ? place : std::string());
    }
    if (records->empty()) places = "\nNo times yet";
  }
  Show(rankPlaces_, places);
  Show(rankYou_, you);
}

void Ranking::BtnITA() {
  SelectTrack(kTracks[0]);
}
void Ranking::BtnSPA() {
  SelectTrack(kTracks[1]);
}
void Ranking::BtnFRA() {
  SelectTrack(kTracks[2]);
}
void Ranking::BtnFIN() {
  SelectTrack(kTracks[3]);
}

void Ranking::SelectTrack(const OnlineTrack& track) {
  engine::PreferencesStore& prefs = GetPlatform().Prefs();
  prefs.SetString(common::keys::kOnlineTrack, track.id);
  selectedTrack = prefs.GetString(common::keys::kOnlineTrack);
  ShowRank("Connecting to server...");
  GetRanking();
  for (const OnlineTrack& other : kTracks) {
    engine::Widget* picture = this->*other.picture;
    if (picture != nullptr) picture->SetTint(&other == &track ? kRed : kWhite);
  }
}

void Ranking::GetRanking() {
  StartRoutine(
      online::GetRanking(GetPlatform().Http(), GetPlatform().GetSettings().serverUrl, selectedTrack,
                         [this](const common::RequestOutcome& outcome) { ShowBoard(outcome); }));
}

void Ranking::CambiaNome() {
  engine::PreferencesStore& prefs = GetPlatform().Prefs();
  const std::string name = common::CleanNameText(nameInput != nullptr ? nameInput->Text() : "");
  const char* refusal = name.size() < kShortestName  ? "Error: min 6 chars!"
                        : name.size() > kLongestName ? "Error: max 30 chars!"
                                                     : nullptr;
  if (refusal != nullptr) {
    Show(nameInput, refusal);
    Paint(nameText, kRed);
    prefs.SetString(common::keys::kPlayerName, "");
    return;
  }
  Paint(nameText, kBlack);
  prefs.SetString(common::keys::kPlayerName, name);
  Show(nameInput, name);
}

void Ranking::BtnGo() {
  engine::PreferencesStore& prefs = GetPlatform().Prefs();
  const std::string name = prefs.GetString(common::keys::kPlayerName);
  if (name.empty() || name.find("Error") != std::string::npos) return;
  selectedTrack = prefs.GetString(common::keys::kOnlineTrack);
  if (selectedTrack.empty()) selectedTrack = kItaly.id;
  prefs.SetInt(common::keys::kOnlineRace, 1);
  const OnlineTrack* track = FindTrack(selectedTrack);
  if (track == nullptr) return;
  prefs.SetInt(common::keys::kTotalLaps, 1);
  prefs.SetString(common::keys::kTimeLimit, std::to_string(track->timeLimit));
  prefs.SetString(common::keys::kBodyKitColour, "white");
  GetPlatform().RequestSceneLoad(track->targetScene);
}

void Ranking::GoToMenu() {
  GetPlatform().RequestSceneLoad(common::scenes::kMainMenu);
}

}  // namespace online
