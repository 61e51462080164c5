// Taking an uploaded replay (checked, never run here) and reading the verified races.
#include "replay_requests.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/content.h"
#include "online/online_tracks.h"
#include "race/replay_format.h"

namespace scoreserver {
namespace {

const std::string* Param(const QueryParams& params, const std::string& key) {
  const auto it = params.find(key);
  return it == params.end() ? nullptr : &it->second;
}

// A plain text answer.
Answered Plain(std::string body, int status = 200) {
  Answered answered;
  answered.body = std::move(body);
  answered.refused = true;
  answered.status = status;
  return answered;
}

Answered Refused(int status, const std::string& code, const std::string& why) {
  Answered answered = Plain("ReplayRefused=" + code, status);
  answered.note = "replay refused (" + code + "): " + why;
  return answered;
}

std::optional<std::int64_t> StoredInt(const race::RaceReplay& replay, const std::string& key) {
  for (const auto& entry : replay.store) {
    if (entry.key != key) continue;
    if (const auto* number = std::get_if<std::int32_t>(&entry.value)) return *number;
    return std::nullopt;
  }
  return std::nullopt;
}

// What keeps a replay from proving an online race of `track`, or empty.
std::string NotAnOnlineRace(const race::RaceReplay& replay, const std::string& track) {
  if (replay.track != online::OnlineTrackScene(track)) {
    return "a race on \"" + replay.track + "\", not on " + track;
  }
  if (StoredInt(replay, "NetWar") != 1) return "not an online race";
  if (StoredInt(replay, "TotLap") != 1) return "not a race of one lap";
  if (replay.TimeLimitTicks() != online::OnlineTimeLimit(track)) {
    return "a time limit other than the track's online one";
  }
  return {};
}

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

Answered AnswerReplayUpload(const QueryParams& params, const std::string& body, ScoreStore& store,
                            const ServerRules& rules) {
  const std::string* operation = Param(params, "Stato");
  if (operation == nullptr || *operation != "Replay") {
    return Plain("Error9990: bad request", 400);
  }
  if (!rules.replays.taken) return Refused(429, "busy", "this server takes no replays");
  const std::optional<ScoreWrite> write = WriteOfQuery(params);
  if (!write) return Refused(400, "malformed", "the query names no valid write");
  if (body.size() > race::kMostReplayBytes) {
    return Refused(413, "too-large", std::to_string(body.size()) + " bytes");
  }
  std::string problem;
  race::ReplayFault fault = race::ReplayFault::Malformed;
  const std::optional<race::RaceReplay> replay = race::ReadReplay(body, problem, &fault);
  if (!replay) {
    switch (fault) {
      case race::ReplayFault::TooLarge:
        return Refused(413, "too-large", problem);
      case race::ReplayFault::OverBudget:
        return Refused(422, "over-budget", problem);
      case race::ReplayFault::Malformed:
        break;
    }
    return Refused(400, "malformed", problem);
  }
  const std::string notOnline = NotAnOnlineRace(*replay, write->track);
  if (!notOnline.empty()) return Refused(400, "malformed", notOnline);
  const auto held = rules.replays.digests.find(replay->track);
  if (held == rules.replays.digests.end() || held->second != replay->contentVersion) {
    return Refused(422, "unknown-content",
                   "content version " + replay->contentVersion + " of \"" + replay->track + "\"");
  }
  std::string storeError;
  Answered answered;
  switch (store.QueueReplay(*write, body, rules.replays.mostWaiting, storeError)) {
    case QueueOutcome::Queued:
      answered = Plain("ReplayQueued");
      break;
    case QueueOutcome::NoWrite:
      answered = Refused(404, "no-write", "no such write on record");
      break;
    case QueueOutcome::Busy:
      answered = Refused(429, "busy", "the queue is full");
      break;
    case QueueOutcome::Failed:
      answered = Plain("Error9998: database failure", 500);
      break;
  }
  answered.storeError = std::move(storeError);
  return answered;
}

Answered VerifiedBoard(const QueryParams& params, ScoreStore& store, std::string& storeError) {
  const std::string* track = Param(params, "Track");
  if (track == nullptr || !IsOnlineTrack(*track)) return Plain("Error9994: unknown track", 400);
  std::vector<ScoreRecord> records;
  if (!ReadBoard(store, *track, true, records, storeError)) {
    return Plain("Error9998: database failure", 500);
  }
  std::string lines;
  for (const ScoreRecord& record : records) {
    lines += record.user + "\t" + std::to_string(record.time) + "\n";
  }
  return Plain(lines);
}

Answered ReplayOf(const QueryParams& params, ScoreStore& store, std::string& storeError) {
  const std::string* track = Param(params, "Track");
  const std::string* user = Param(params, "User");
  if (track == nullptr || !IsOnlineTrack(*track)) return Plain("Error9994: unknown track", 400);
  if (user == nullptr) return Plain("NoReplay", 404);
  std::optional<std::string> replay;
  if (!store.VerifiedReplay(*track, *user, replay, storeError)) {
    return Plain("Error9998: database failure", 500);
  }
  if (!replay) return Plain("NoReplay", 404);
  return Plain(std::move(*replay));
}

std::map<std::string, std::string> OnlineTrackDigests(const std::vector<std::string>& contentDirs,
                                                      std::vector<std::string>& missing) {
  const engine::ContentLibrary content({contentDirs.begin(), contentDirs.end()});
  std::map<std::string, std::string> digests;
  for (const online::OnlineTrackLimit& track : online::kOnlineTrackLimits) {
    const std::string scene(track.scene);
    const std::optional<std::filesystem::path> file = content.SceneFile(scene);
    if (!file) {
      missing.push_back(scene);
      continue;
    }
    digests[scene] = race::ContentDigest(ReadAll(*file));
  }
  return digests;
}

}  // namespace scoreserver
