// The replay text: written and read line by line, every value checked before the race runs.
#include "race/replay_format.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <optional>
#include <system_error>

#include "common/store_keys.h"
#include "common/ticks.h"
#include "race/general_digits.h"

namespace race {

namespace {

constexpr std::string_view kHeader = "tiltrace-replay 1";
constexpr std::size_t kMostStoreValues = 16;
constexpr std::size_t kLongestName = 32;
constexpr std::size_t kLongestText = 64;
constexpr std::int64_t kStepsPerSecond = 60;
constexpr std::int64_t kTicksPerSecond = 10'000'000;
// The longest opening of any race controller (the fly-in's 100 steps), with room to spare.
constexpr std::int64_t kOpeningSteps = 120;
constexpr std::int64_t kRunUpSteps = 60 * kStepsPerSecond;
// Past an hour a limit means "no limit"; it still bounds nothing beyond kMostReplayBytes.
constexpr std::int64_t kLongestLimitTicks = 3600 * kTicksPerSecond;
// A phone's accelerometer reads a few g at most; anything far beyond is no reading.
constexpr float kMostTilt = 100.0f;

// The shortest decimal that reads back as the same float (nine digits always do), as printf's
// "%.*g" writes it with the fewest digits that read back; read back as strtof reads it in the C
// locale the game runs in. The search starts at the shortest form's digit count, so a race's end
// writes its replay without trying every shorter one.
// A value on the thousandths' grid below 100 (a phone's tilt, most steering) as that decimal,
// when it reads back: printf's text too. Its last digit is no zero, and the grid's points lie so
// far apart beside a float's precision that no shorter decimal reads back and no other one of its
// length lies nearer; printf writes it in plain digits unless a whole number ends in zeros ("20"
// is "2e+01"), which is left to the search, as is anything off the grid.
std::optional<std::string> GridText(float value) {
  if (value == 0.0f) return std::signbit(value) ? "-0" : "0";
  const double thousandths = std::nearbyint(static_cast<double>(value) * 1000.0);
  if (thousandths == 0.0 || !(std::abs(thousandths) < 100'000.0)) return std::nullopt;
  const auto whole = static_cast<std::int64_t>(std::abs(thousandths)) / 1000;
  auto fraction = static_cast<std::int64_t>(std::abs(thousandths)) % 1000;
  if (fraction == 0 && whole % 10 == 0) return std::nullopt;
  std::string text = value < 0.0f ? "-" : "";
  text += std::to_string(whole);
  if (fraction != 0) {
    int places = 3;
    while (fraction % 10 == 0) {
      fraction /= 10;
      --places;
    }
    const std::string digits = std::to_string(fraction);
    text += '.' + std::string(static_cast<std::size_t>(places) - digits.size(), '0') + digits;
  }
  bool read = false;
  if (ReadDecimal(text.data(), text.data() + text.size(), read) != value) return std::nullopt;
  return text;
}

std::string FloatText(float value) {
  if (std::optional<std::string> grid = GridText(value)) return std::move(*grid);
  char buffer[32];
  char* end = buffer;
  for (int digits = FewestDigitsOf(value); digits <= 9; ++digits) {
    end = GeneralDigits(buffer, buffer + sizeof buffer - 1, static_cast<double>(value), digits);
    bool whole = false;
    if (ReadDecimal(buffer, end, whole) == value) break;
  }
  return std::string(buffer, end);
}

// A plain decimal (digits, one point, an exponent): no spaces, hex, "inf" or "nan".
bool ParseFloat(std::string_view text, float& out) {
  if (text.empty() || text.size() > 24 || !std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
      })) {
    return false;
  }
  bool whole = false;
  out = ReadDecimal(text.data(), text.data() + text.size(), whole);
  return whole && std::isfinite(out);  // beyond a float's range: infinite, refused
}

bool IsName(std::string_view text) {
  return !text.empty() && text.size() <= kLongestName &&
         std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '_' || c == '.' || c == '-';
         });
}

// Printable, no spaces: what the race's stored texts (times, names of stages) are.
bool IsStoredText(std::string_view text) {
  return text.size() <= kLongestText &&
         std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 127; });
}

template <typename Number>
bool ParseNumber(std::string_view text, Number& out) {
  if (text.empty()) return false;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && end == text.data() + text.size();
}

// Reads the text one line at a time; every line, the last included, ends in a line break.
class Lines {
 public:
  explicit Lines(std::string_view text) : text_(text) {}
  bool Done() const { return text_.empty(); }
  std::optional<std::string_view> Next() {
    const std::size_t end = text_.find('\n');
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view line = text_.substr(0, end);
    text_.remove_prefix(end + 1);
    ++number_;
    return line;
  }
  int Number() const { return number_; }

 private:
  std::string_view text_;
  int number_ = 0;
};

// "WORD VALUE": the value after the word, or nothing.
std::optional<std::string_view> After(std::string_view line, std::string_view word) {
  if (line.size() <= word.size() || !line.starts_with(word) || line[word.size()] != ' ')
    return std::nullopt;
  return line.substr(word.size() + 1);
}

// Up to `count` fields split on single spaces; false when there are more or fewer.
bool Split(std::string_view line, std::string_view* fields, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t space = line.find(' ');
    if (i + 1 == count) {
      if (space != std::string_view::npos) return false;
      fields[i] = line;
    } else {
      if (space == std::string_view::npos) return false;
      fields[i] = line.substr(0, space);
      line.remove_prefix(space + 1);
    }
  }
  return true;
}

std::optional<ReplayRun> ReadRun(std::string_view line) {
  std::string_view fields[4];
  if (!Split(line, fields, 4)) return std::nullopt;
  ReplayRun run;
  unsigned pedals = 0;
  if (!ParseNumber(fields[0], run.count) || run.count < 1) return std::nullopt;
  if (fields[1].size() != 1) return std::nullopt;
  const auto [end, ec] = std::from_chars(fields[1].data(), fields[1].data() + 1, pedals, 16);
  if (ec != std::errc() || end != fields[1].data() + 1) return std::nullopt;
  run.step.pedals = static_cast<std::uint8_t>(pedals);
  if (!ParseFloat(fields[2], run.step.steering) || !ParseFloat(fields[3], run.step.tilt))
    return std::nullopt;
  if (!(std::abs(run.step.steering) <= 1.0f) || !(std::abs(run.step.tilt) <= kMostTilt))
    return std::nullopt;
  return run;
}

// An "int KEY N" or "text KEY VALUE" line.
std::optional<engine::PreferencesStore::Entry> ReadStoreValue(std::string_view line) {
  const bool isInt = line.starts_with("int ");
  const std::optional<std::string_view> rest = After(line, isInt ? "int" : "text");
  if (!rest) return std::nullopt;
  const std::size_t space = rest->find(' ');
  if (space == std::string_view::npos) return std::nullopt;
  const std::string_view key = rest->substr(0, space);
  const std::string_view value = rest->substr(space + 1);
  if (!IsName(key)) return std::nullopt;
  if (isInt) {
    std::int32_t number = 0;
    if (!ParseNumber(value, number)) return std::nullopt;
    return engine::PreferencesStore::Entry{std::string(key), number};
  }
  if (!IsStoredText(value)) return std::nullopt;
  return engine::PreferencesStore::Entry{std::string(key), std::string(value)};
}

bool IsDigest(std::string_view text) {
  return text.size() == 16 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

}  // namespace

std::int64_t RaceReplay::Steps() const {
  std::int64_t steps = 0;
  for (const ReplayRun& run : runs) steps += run.count;
  return steps;
}

std::int64_t RaceReplay::TimeLimitTicks() const {
  for (const auto& entry : store) {
    if (entry.key != common::keys::kTimeLimit) continue;
    const auto* text = std::get_if<std::string>(&entry.value);
    if (text == nullptr) return 0;
    return common::ParseTicks(*text).value_or(0);
  }
  return 0;
}

void AppendStep(std::vector<ReplayRun>& runs, const ReplayStep& step) {
  if (!runs.empty() && runs.back().step == step) {
    ++runs.back().count;
  } else {
    runs.push_back({1, step});
  }
}

std::int64_t StepBudget(std::int64_t timeLimitTicks) {
  const std::int64_t limit = std::clamp<std::int64_t>(timeLimitTicks, 0, kLongestLimitTicks);
  const std::int64_t limitSteps = (limit * kStepsPerSecond + kTicksPerSecond - 1) / kTicksPerSecond;
  return kOpeningSteps + kRunUpSteps + limitSteps;
}

std::string ReplayText(const RaceReplay& replay) {
  std::string text;
  text += std::string(kHeader) + "\n";
  text += "game " + replay.gameVersion + "\n";
  text += "content " + replay.contentVersion + "\n";
  text += "track " + replay.track + "\n";
  for (const auto& entry : replay.store) {
    if (const auto* number = std::get_if<std::int32_t>(&entry.value)) {
      text += "int " + entry.key + " " + std::to_string(*number) + "\n";
    } else {
      text += "text " + entry.key + " " + std::get<std::string>(entry.value) + "\n";
    }
  }
  text += "steps " + std::to_string(replay.Steps()) + "\n";
  for (const ReplayRun& run : replay.runs) {
    const char pedals = "0123456789abcdef"[run.step.pedals & 15];
    text += std::to_string(run.count) + " " + pedals + " " + FloatText(run.step.steering) + " " +
            FloatText(run.step.tilt) + "\n";
  }
  return text;
}

std::optional<RaceReplay> ReadReplay(std::string_view text, std::string& problem,
                                     ReplayFault* fault) {
  ReplayFault ignored = ReplayFault::Malformed;
  ReplayFault& why = fault != nullptr ? *fault : ignored;
  why = ReplayFault::Malformed;
  if (text.size() > kMostReplayBytes) {
    why = ReplayFault::TooLarge;
    problem = "it is " + std::to_string(text.size()) + " bytes, more than a replay holds (" +
              std::to_string(kMostReplayBytes) + ")";
    return std::nullopt;
  }
  Lines lines(text);
  auto bad = [&](const std::string& what) {
    problem = "line " + std::to_string(lines.Number()) + ": " + what;
    return std::nullopt;
  };
  RaceReplay replay;
  std::optional<std::string_view> line = lines.Next();
  if (line != kHeader) return bad("not a replay (the first line is not \"tiltrace-replay 1\")");
  line = lines.Next();
  const auto game = line ? After(*line, "game") : std::nullopt;
  if (!game || !IsName(*game)) return bad("expected \"game VERSION\"");
  replay.gameVersion = *game;
  line = lines.Next();
  const auto content = line ? After(*line, "content") : std::nullopt;
  if (!content || !IsDigest(*content)) return bad("expected \"content\" and 16 hex digits");
  replay.contentVersion = *content;
  line = lines.Next();
  const auto track = line ? After(*line, "track") : std::nullopt;
  if (!track || !IsName(*track)) return bad("expected \"track NAME\"");
  replay.track = *track;

  for (line = lines.Next(); line && (line->starts_with("int ") || line->starts_with("text "));
       line = lines.Next()) {
    std::optional<engine::PreferencesStore::Entry> entry = ReadStoreValue(*line);
    if (!entry) return bad("expected \"int KEY NUMBER\" or \"text KEY TEXT\"");
    for (const auto& seen : replay.store) {
      if (seen.key == entry->key) return bad("the store value " + entry->key + " comes twice");
    }
    if (replay.store.size() == kMostStoreValues) return bad("too many store values");
    replay.store.push_back(std::move(*entry));
  }
  const auto stepsText = line ? After(*line, "steps") : std::nullopt;
  std::int64_t steps = 0;
  if (!stepsText || !ParseNumber(*stepsText, steps) || steps < 1)
    return bad("expected \"steps N\" (1 or more)");
  const std::int64_t budget = StepBudget(replay.TimeLimitTicks());
  if (steps > budget) {
    why = ReplayFault::OverBudget;
    return bad(std::to_string(steps) + " steps, more than its time limit allows (" +
               std::to_string(budget) + ")");
  }
  std::int64_t counted = 0;
  while (!lines.Done()) {
    line = lines.Next();
    if (!line) return bad("the last line has no line break");
    std::optional<ReplayRun> run = ReadRun(*line);
    if (!run) return bad("expected \"COUNT PEDALS STEERING TILT\"");
    if (run->count > steps - counted) return bad("more steps than the \"steps\" line says");
    counted += run->count;
    replay.runs.push_back(*run);
  }
  if (counted != steps) {
    problem = "the steps end after " + std::to_string(counted) + " of " + std::to_string(steps);
    return std::nullopt;
  }
  return replay;
}

namespace {

constexpr std::uint64_t kFnvStart = 14695981039346656037ull;

std::uint64_t Fnv1a(std::uint64_t hash, std::string_view bytes) {
  for (const char c : bytes) {
    hash ^= static_cast<unsigned char>(c);
    hash *= 1099511628211ull;
  }
  return hash;
}

std::string HexDigest(std::uint64_t hash) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string digest(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) digest[static_cast<std::size_t>(i)] = kHex[hash & 15];
  return digest;
}

}  // namespace

std::string ContentDigest(std::string_view sceneFileText) {
  return HexDigest(Fnv1a(kFnvStart, sceneFileText));
}

std::string FileContentDigest(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::array<char, 16 * 1024> piece;
  std::uint64_t hash = kFnvStart;
  while (in) {
    in.read(piece.data(), piece.size());
    hash = Fnv1a(hash, std::string_view(piece.data(), static_cast<std::size_t>(in.gcount())));
  }
  return HexDigest(hash);
}

}  // namespace race
