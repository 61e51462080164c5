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
  // A pointer to a member of Ranking, so this one table can serve the screen object; Start fills
  // the member and SelectTrack tints it, both through this->*.
  engine::Widget* Ranking::*picture;
  const char* targetScene;
  std::int64_t timeLimit;  // Ticks for the whole one-lap race
};

namespace {

// The order matters: BtnITA, BtnSPA, BtnFRA and BtnFIN pick their entries by index. Each id must
// also be in kOnlineTrackLimits, or its time limit becomes 0.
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

// The result points into kTracks itself, which SelectTrack relies on when it compares addresses.
const OnlineTrack* FindTrack(const std::string& id) {
  for (const OnlineTrack& track : kTracks) {
    if (id == track.id) return &track;
  }
  return nullptr;
}

constexpr engine::Vec4 kRed{1.0f, 0.0f, 0.0f, 1.0f};
constexpr engine::Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr engine::Vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};
// Both bounds are allowed lengths, counted in bytes of the cleaned name.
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

// Bind gives null for an object the scene lacks, so a missing widget is skipped here and in Paint
// rather than tested by every caller.
void Show(engine::Widget* widget, const std::string& text) {
  if (widget != nullptr) widget->SetText(text);
}

void Paint(engine::Widget* widget, engine::Vec4 color) {
  if (widget != nullptr) widget->SetColor(color);
}

}  // namespace

// prepareGhost may be null; BtnGhost then returns before fetching anything.
Ranking::Ranking(GhostPreparer prepareGhost) : prepareGhost_(prepareGhost) {
  Publish("BtnGhost", &Ranking::BtnGhost);
  Publish("BtnGhostNext", &Ranking::BtnGhostNext);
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

// The widgets are bound before SelectTrack is called, because it writes the status text, hides the
// ghost controls and tints the flags through these members.
void Ranking::Start() {
  engine::PreferencesStore& prefs = GetPlatform().Prefs();
  deviceId = common::CleanNameText(GetPlatform().GetDevice().UniqueId());
  prefs.SetString(common::keys::kDeviceId, deviceId);

  rankText = Bind("TextRank");
  if (rankText != nullptr) rankText->AddLineTap([this](std::size_t line) { TapListing(line); });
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
  ghostNextButton_ = CurrentScene().FindIncludingHidden("ButtonGhostNext");
  ghostLabel_ = CurrentScene().FindIncludingHidden("TextGhost");

  selectedTrack = prefs.GetString(common::keys::kOnlineTrack);
  const OnlineTrack* stored = FindTrack(selectedTrack);
  // An empty or unknown stored track falls back to Italy, and SelectTrack stores that choice over
  // the old one.
  SelectTrack(stored != nullptr ? *stored : kItaly);

  const std::string name = prefs.GetString(common::keys::kPlayerName);
  if (!name.empty()) Show(nameInput, name);
}

// Runs when the leaderboard request ends. A readable board is shown first, and a second request
// then asks for its verified races, so the times do not wait for the marks.
void Ranking::ShowBoard(const common::RequestOutcome& outcome) {
  const std::string reply = ErrorCode(OutcomeText(outcome, kRankingNetworkError));
  if (IsError(reply)) {
    ShowRank("Error connecting to server( " + reply + " ).");
  } else if (auto records = ReadLeaderboard(reply)) {
    // ShowRank comes first because it wipes the places and board_, which the next lines fill.
    // ShowPlaces must read the records before they are moved into board_.
    ShowRank(Listing(*records));
    ShowPlaces(&*records);
    board_ = std::move(*records);
    StartRoutine(GetVerified(GetPlatform().Http(), GetPlatform().GetSettings().serverUrl,
                             selectedTrack,
                             [this, track = selectedTrack](const common::RequestOutcome& verified) {
                               // The track is captured at the request, so an answer that arrives
                               // after the player has chosen another track is not applied to the
                               // new board.
                               if (track == selectedTrack) ShowVerified(board_, verified);
                             }));
  } else {
    // A reply that is no leaderboard says so instead of leaving "Connecting..." up for good.
    ShowRank("Error connecting to server( " + ErrorCode(kUnreadableReply) + " ).");
  }
}

// Any new text in the listing invalidates what belonged to the old one, so places, marks, board_
// and ghost state go with it. With board_ empty, taps on a status message choose nothing.
void Ranking::ShowRank(const std::string& text) {
  Show(rankText, text);
  ShowPlaces(nullptr);
  board_.clear();
  Show(rankVerified_, "");
  ClearGhost();
}

// Drops the choices and whatever fetch or preparation is under way, so no ghost of the old board
// can finish on the new one.
void Ranking::ClearGhost() {
  ghostChoices_.clear();
  chosenGhost_ = 0;
  // Each fetch remembers this number. If a fetch began at 3 and the board is cleared, the count is
  // 4 and the late reply is ignored.
  ++ghostFetch_;
  // An ignored reply does not reach TakeReplay, which otherwise resets this flag, so without this
  // line the ghost button would stay blocked.
  fetchingGhost_ = false;
  preparation_.reset();
  for (engine::Object* object : {ghostButton_, ghostNextButton_, ghostLabel_}) {
    if (object != nullptr) object->SetShown(false);
  }
}

// Matches the verified names against the board and builds both the marks and the ghost choices.
// `records` is board_ itself when called from ShowBoard, so this may call ClearGhost but not
// ShowRank, which would empty the list being read.
void Ranking::ShowVerified(const std::vector<RankRecord>& records,
                           const common::RequestOutcome& outcome) {
  if (!outcome.IsReply()) return;  // a server that verifies nothing: no marks
  // "NAME<TAB>TICKS" lines, fastest first.
  std::vector<GhostChoice> verified;
  std::istringstream lines(outcome.body);
  for (std::string line; std::getline(lines, line);) {
    const std::size_t tab = line.find('\t');
    // Lines without a tab or with an empty name are skipped.
    if (tab != std::string::npos && tab > 0) {
      verified.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
  }
  ClearGhost();
  std::string marks;
  for (const RankRecord& record : records) {
    const auto found = std::find_if(verified.begin(), verified.end(),
                                    [&](const GhostChoice& v) { return v.user == record.user; });
    // Each record adds a line, marked or not, to stay level with the listing. If the first and
    // third of three are verified, the marks are "\n*\n\n*" and the choices are those two, in
    // board order.
    marks += "\n" + std::string(found != verified.end() ? "*" : "");
    if (found != verified.end()) ghostChoices_.push_back(*found);
  }
  Show(rankVerified_, marks);
  if (ghostChoices_.empty()) return;
  for (engine::Object* object : {ghostButton_, ghostLabel_}) {
    if (object != nullptr) object->SetShown(true);
  }
  // Stepping on makes sense with two or more choices, so a single one leaves this button hidden.
  if (ghostNextButton_ != nullptr) ghostNextButton_->SetShown(ghostChoices_.size() > 1);
  ShowGhost(chosenGhost_ == 0 ? "LEADER'S GHOST" : "GET GHOST", "GHOST");
}

// `button` is the button's caption and `state` opens the label, followed by the chosen user and
// time. Both may be missing from the scene.
void Ranking::ShowGhost(const std::string& button, const std::string& state) {
  if (ghostChoices_.empty()) return;
  const GhostChoice& chosen = ghostChoices_[chosenGhost_];
  if (ghostButton_ != nullptr) Show(ghostButton_->GetWidget(), button);
  if (ghostLabel_ != nullptr) {
    Show(ghostLabel_->GetWidget(),
         state + ": " + chosen.user + " " + common::LapClockTextOfTicks(chosen.time));
  }
}

// GhostEnded names the choice at chosenGhost_, so changing it midway would put the result under
// another player's name.
void Ranking::ChooseGhost(std::size_t choice) {
  // A ghost being fetched or prepared keeps its choice until it is ready.
  if (choice >= ghostChoices_.size() || fetchingGhost_ || preparation_ != nullptr) return;
  chosenGhost_ = choice;
  ShowGhost(chosenGhost_ == 0 ? "LEADER'S GHOST" : "GET GHOST", "GHOST");
}

void Ranking::BtnGhostNext() {
  if (ghostChoices_.size() < 2) return;
  // Wraps round: with three choices, 2 is followed by 0.
  ChooseGhost((chosenGhost_ + 1) % ghostChoices_.size());
}

void Ranking::TapListing(std::size_t line) {
  // The listing's first line is blank; entry N is on line N.
  if (line == 0 || line > board_.size()) return;
  const std::string& user = board_[line - 1].user;
  const auto chosen = std::find_if(ghostChoices_.begin(), ghostChoices_.end(),
                                   [&](const GhostChoice& choice) { return choice.user == user; });
  // A record without a verified race has no choice, so a tap on it changes nothing.
  if (chosen != ghostChoices_.end()) {
    ChooseGhost(static_cast<std::size_t>(chosen - ghostChoices_.begin()));
  }
}

// First step of three: this asks for the replay, TakeReplay starts the preparation and Update
// drives it to its end. The two busy tests keep a second press from starting another ghost
// alongside.
void Ranking::BtnGhost() {
  if (ghostChoices_.empty() || prepareGhost_ == nullptr || fetchingGhost_ ||
      preparation_ != nullptr) {
    return;
  }
  fetchingGhost_ = true;
  ShowGhost("Fetching ghost...", "FETCHING GHOST");
  StartRoutine(GetReplayOf(
      GetPlatform().Http(), GetPlatform().GetSettings().serverUrl, selectedTrack,
      ghostChoices_[chosenGhost_].user,
      [this, track = selectedTrack, fetch = ghostFetch_](const common::RequestOutcome& replay) {
        // The fetch number is checked as well as the track being passed on, since the same track
        // may have been selected again, which clears the choices this reply belongs to.
        if (fetch == ghostFetch_) TakeReplay(track, replay);
      }));
}

void Ranking::TakeReplay(const std::string& track, const common::RequestOutcome& outcome) {
  fetchingGhost_ = false;
  const OnlineTrack* online = FindTrack(track);
  const std::filesystem::path& store = GetPlatform().Prefs().File();
  if (!outcome.IsReply()) {
    // An HTTP status means the server did answer, so the log gets its code and body; other
    // failures are logged as no answer.
    const bool answered = outcome.kind == common::RequestOutcome::Kind::HttpStatus;
    GhostEnded(false, "the server sent no replay",
               answered ? "HTTP " + std::to_string(outcome.status) + " " + outcome.body
                        : "no answer from the server");
  } else if (online == nullptr || store.empty()) {
    GhostEnded(false, "no place for a ghost", "the store has no folder");
  } else {
    // Driven again over the next frames (Update); nothing is stored until its race has ended.
    preparation_ = prepareGhost_(GetPlatform(), outcome.body,
                                 common::LeaderGhostFile(store, std::string(online->id).substr(5)));
    ShowGhost("Preparing ghost...", "PREPARING GHOST 0%");
  }
}

void Ranking::Update() {
  if (preparation_ == nullptr) return;
  // Each frame drives at most kGhostStepsPerFrame steps, and the label shows the progress until
  // Advance reports the end.
  if (!preparation_->Advance(kGhostStepsPerFrame)) {
    ShowGhost("Preparing ghost...",
              "PREPARING GHOST " + std::to_string(preparation_->Percent()) + "%");
    return;
  }
  // Moved out first, so preparation_ is null again and the buttons work once more. The local owner
  // keeps the object alive while GhostEnded reads its problem texts by reference.
  const std::unique_ptr<GhostPreparation> ended = std::move(preparation_);
  GhostEnded(ended->Made(), ended->ShortProblem(), ended->Problem());
}

// The choices are still those of the fetch, as clearing them also discards the fetch and the
// preparation; indexing with chosenGhost_ is therefore valid. After a failure they stay, so
// another press tries again.
void Ranking::GhostEnded(bool made, const std::string& shortProblem, const std::string& problem) {
  if (made) {
    ShowGhost("GHOST READY", "GHOST READY");
    return;
  }
  engine::Log("Ranking: no ghost of " + ghostChoices_[chosenGhost_].user + " on " + selectedTrack +
              ": " + problem);
  if (ghostButton_ != nullptr) Show(ghostButton_->GetWidget(), "NO GHOST");
  if (ghostLabel_ != nullptr) Show(ghostLabel_->GetWidget(), "NO GHOST: " + shortProblem);
}

// Splits the places between two widgets, so the player's own can look different. For the second of
// three, places is "\n1.\n\n3." and you is "\n\n2.\n". A null `records` blanks both, while an
// empty board says there are no times.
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

// The choice is stored and selectedTrack set before GetRanking, which sends selectedTrack to the
// server. ShowRank clears the old board first, so its times are not shown under the new track.
void Ranking::SelectTrack(const OnlineTrack& track) {
  engine::PreferencesStore& prefs = GetPlatform().Prefs();
  prefs.SetString(common::keys::kOnlineTrack, track.id);
  selectedTrack = prefs.GetString(common::keys::kOnlineTrack);
  ShowRank("Connecting to server...");
  GetRanking();
  for (const OnlineTrack& other : kTracks) {
    engine::Widget* picture = this->*other.picture;
    // Compares addresses, so `track` must be an element of kTracks and not a copy; a copy would
    // leave every flag white.
    if (picture != nullptr) picture->SetTint(&other == &track ? kRed : kWhite);
  }
}

void Ranking::GetRanking() {
  StartRoutine(
      online::GetRanking(GetPlatform().Http(), GetPlatform().GetSettings().serverUrl, selectedTrack,
                         [this](const common::RequestOutcome& outcome) { ShowBoard(outcome); }));
}

// The length is checked after cleaning, so characters that cleaning removes do not count towards
// the minimum.
void Ranking::CambiaNome() {
  engine::PreferencesStore& prefs = GetPlatform().Prefs();
  const std::string name = common::CleanNameText(nameInput != nullptr ? nameInput->Text() : "");
  const char* refusal = name.size() < kShortestName  ? "Error: min 6 chars!"
                        : name.size() > kLongestName ? "Error: max 30 chars!"
                                                     : nullptr;
  if (refusal != nullptr) {
    Show(nameInput, refusal);
    Paint(nameText, kRed);
    // A refused name also erases the stored one, so BtnGo starts no race until a valid name is
    // entered.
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
  // A refusal is written into the name input, so its text could itself be submitted as a name. The
  // search for "Error" stops such a name here, and also a real one containing that word.
  if (name.empty() || name.find("Error") != std::string::npos) return;
  selectedTrack = prefs.GetString(common::keys::kOnlineTrack);
  if (selectedTrack.empty()) selectedTrack = kItaly.id;
  prefs.SetInt(common::keys::kOnlineRace, 1);
  const OnlineTrack* track = FindTrack(selectedTrack);
  if (track == nullptr) return;
  prefs.SetInt(common::keys::kTotalLaps, 1);
  // The limit is stored as text in ticks of 100 ns: "250000000" for TrackITA, which is 25 s.
  prefs.SetString(common::keys::kTimeLimit, std::to_string(track->timeLimit));
  prefs.SetString(common::keys::kBodyKitColour, "white");
  GetPlatform().RequestSceneLoad(track->targetScene);
}

void Ranking::GoToMenu() {
  GetPlatform().RequestSceneLoad(common::scenes::kMainMenu);
}

}  // namespace online
