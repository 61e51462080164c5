// A kept replay verifier (`tiltrace_replay_verifier --serve`, as a score server's worker keeps
// one) gives each replay the verdict a verifier started for it alone gives, whatever it verified
// before: won races, a race cut short, a refused file. A phone's race verifies as the keys' does.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "race/race_controller.h"
#include "race/replay_format.h"
#include "race_run.h"
#include "support/headless_session.h"

namespace {

// The replay and race time of one race of Italy by the reference driver.
struct KeptRace {
  std::string replay;
  common::Ticks ticks = 0;
};

KeptRace RaceItaly(const refdriver::DriverStyle& style) {
  refdriver::RaceSetup setup;
  setup.scene = "Italy";
  setup.timeLimitTicks = 250'000'000;
  KeptRace kept;
  refdriver::RunRace(setup, style, [&](engine::Platform& platform, const auto&) {
    for (const auto& script : platform.CurrentScene().Scripts()) {
      const auto* controller = dynamic_cast<const race::RaceController*>(script.get());
      if (controller == nullptr || !controller->State().replay.kept || !kept.replay.empty())
        continue;
      kept.replay = controller->State().replay.keptText;
      kept.ticks = common::ToTicks(controller->State().timing.raceTime);
    }
  });
  return kept;
}

// The replay's first `steps` steps only: a race that has not ended by its last step.
std::string CutShort(const std::string& text, std::int64_t steps) {
  std::string problem;
  std::optional<race::RaceReplay> replay = race::ReadReplay(text, problem);
  if (!replay) return problem;
  std::vector<race::ReplayRun> kept;
  for (const race::ReplayRun& run : replay->runs) {
    if (steps <= 0) break;
    kept.push_back({std::min(run.count, steps), run.step});
    steps -= kept.back().count;
  }
  replay->runs = kept;
  return race::ReplayText(*replay);
}

// The verifier's standard output for `args`, with `input` on its standard input.
std::string RunVerifier(const std::string& args, const std::filesystem::path& input) {
  const std::string command =
      std::string(TILTRACE_REPLAY_VERIFIER) + " " + args + " <" + input.string() + " 2>/dev/null";
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  std::array<char, 4096> buffer;
  std::size_t n;
  while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) out.append(buffer.data(), n);
  pclose(pipe);
  return out;
}

TEST(KeptVerifier, EachReplaysVerdictIsTheOneAFreshVerifierGives) {
  const KeptRace keys = RaceItaly(refdriver::DriverStyle::Human());
  const KeptRace phone = RaceItaly(refdriver::DriverStyle::HumanTilting());
  ASSERT_FALSE(keys.replay.empty()) << "the keys' race kept no replay";
  ASSERT_FALSE(phone.replay.empty()) << "the phone's race kept no replay";

  testsupport::TempDir temp;
  struct Replay {
    const char* what;
    std::string text;  // empty: no file at all
    std::string verdict;
  };
  const Replay replays[] = {
      {"keys", keys.replay, "won " + std::to_string(keys.ticks)},
      {"phone", phone.replay, "won " + std::to_string(phone.ticks)},
      {"cut short", CutShort(keys.replay, 300), "not-won the race was not won by its last step"},
      {"not a replay", "tiltrace-replay 1\nnonsense\n", "refused line 2: "},
      {"missing", "", "refused cannot be read"},
  };
  std::vector<std::filesystem::path> files;
  for (const Replay& r : replays) {
    files.push_back(temp.Path() / (std::to_string(files.size()) + ".replay"));
    if (!r.text.empty()) std::ofstream(files.back()) << r.text;
  }
  const std::filesystem::path none = temp.Path() / "none";
  std::ofstream(none).flush();

  // Each alone, in a verifier of its own.
  std::vector<std::string> fresh;
  for (std::size_t i = 0; i < files.size(); ++i) {
    fresh.push_back(RunVerifier(files[i].string(), none));
    EXPECT_TRUE(fresh.back().starts_with(replays[i].verdict))
        << replays[i].what << ": " << fresh.back();
  }
  // All of them twice through one kept verifier, in an order where each won race follows the
  // others, a cut-short race and a refused file.
  const std::size_t order[] = {0, 1, 2, 3, 4, 0, 2, 1, 4, 0, 3, 1};
  const std::filesystem::path lines = temp.Path() / "lines.txt";
  {
    std::ofstream out(lines);
    for (const std::size_t i : order) out << files[i].string() << "\n";
  }
  std::istringstream kept(RunVerifier("--serve", lines));
  for (const std::size_t i : order) {
    std::string verdict;
    ASSERT_TRUE(std::getline(kept, verdict)) << "no verdict for " << replays[i].what;
    EXPECT_EQ(verdict + "\n", fresh[i]) << replays[i].what;
  }
}

}  // namespace
