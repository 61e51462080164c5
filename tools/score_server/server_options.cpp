// Reading the score server's flags, with a message for every fault.
#include "server_options.h"

#include <cstdlib>
#include <filesystem>

namespace scoreserver {

namespace {

// Digits only, within [low, high].
bool ParseCount(const std::string& text, long long low, long long high, long long& out) {
  // Eighteen digits always fit a long long, whose maximum has nineteen, so std::stoll below cannot
  // throw for range; the digit check rules out its other exception. Leading zeros count towards
  // the eighteen, and a sign is refused like any other non-digit.
  if (text.empty() || text.size() > 18) return false;
  for (const char c : text) {
    if (c < '0' || c > '9') return false;
  }
  // Written even when the range test then fails, so callers parse into a local and use it only on
  // true.
  out = std::stoll(text);
  return out >= low && out <= high;
}

// Splits at the first "=": "Alpha=600000000" adds the pair ("Alpha", 600000000), a floor of 60
// seconds. The name is only required not to be empty; whether such a track exists is not checked
// here. Nothing is added on failure.
bool ParseFloor(const std::string& text, Options& options) {
  const auto equals = text.find('=');
  long long ticks = 0;
  if (equals == std::string::npos || equals == 0 ||
      !ParseCount(text.substr(equals + 1), 1, 1'000'000'000'000'000LL, ticks)) {
    return false;
  }
  options.floors.emplace_back(text.substr(0, equals), ticks);
  return true;
}

// A flag that takes a whole number within [low, high].
struct CountFlag {
  // Used only in the error message; SetValue has already matched the flag by the time this is
  // filled in.
  const char* name;
  long long low;
  long long high;
  // Follows the range in the message, so it may be a remark instead of a unit: "--port takes 0 to
  // 65535 (0 picks a free one): 70000".
  const char* unit;
};

// A template so that each option can keep its own integer type. The cast is not checked, so a
// flag's `high` must fit the type of the field it sets. On failure `out` keeps its earlier value,
// which is the default unless the flag was given before.
template <typename T>
bool SetCount(const CountFlag& flag, const std::string& value, T& out) {
  long long parsed = 0;
  if (!ParseCount(value, flag.low, flag.high, parsed)) {
    std::fprintf(stderr, "tiltrace_score_server: %s takes %lld to %lld %s: %s\n", flag.name,
                 flag.low, flag.high, flag.unit, value.c_str());
    return false;
  }
  out = static_cast<T>(parsed);
  return true;
}

// Handles the flags that take a value: counts first, then --floor, then plain text. Each way of
// returning false has printed its own message, so the caller adds none. A new count flag needs a
// branch here, a new text flag a line in the chain below, and both a line in PrintUsage.
bool SetValue(const std::string& flag, const std::string& value, Options& options) {
  if (flag == "--port")
    return SetCount({"--port", 0, 65535, "(0 picks a free one)"}, value, options.port);
  if (flag == "--write-interval")
    return SetCount({"--write-interval", 0, 86400, "seconds"}, value, options.writeIntervalSeconds);
  if (flag == "--address-writes")
    return SetCount({"--address-writes", 0, 100000, "writes a minute"}, value,
                    options.addressWritesPerMinute);
  if (flag == "--threads")
    return SetCount({"--threads", 1, 256, "threads"}, value, options.threads);
  if (flag == "--max-connections")
    return SetCount({"--max-connections", 1, 100000, "connections"}, value, options.maxConnections);
  if (flag == "--connections-per-address")
    return SetCount({"--connections-per-address", 1, 100000, "connections"}, value,
                    options.connectionsPerAddress);
  if (flag == "--request-deadline")
    return SetCount({"--request-deadline", 10, 600000, "milliseconds"}, value,
                    options.requestDeadlineMs);
  if (flag == "--verify-workers")
    return SetCount({"--verify-workers", 0, 256, "workers"}, value, options.verifyWorkers);
  if (flag == "--verify-lease")
    return SetCount({"--verify-lease", 1, 86400, "seconds"}, value, options.verifyLeaseSeconds);
  if (flag == "--floor") {
    // Each --floor appends to the list, so repeated ones are all kept in the order given; for the
    // other flags the last value wins.
    if (ParseFloor(value, options)) return true;
    std::fprintf(stderr, "tiltrace_score_server: --floor takes TRACK=TICKS: %s\n", value.c_str());
    return false;
  }
  // Picks the field that a text flag fills. Text is stored as given, without a check of its
  // content, so a bad path or address shows only when it is used.
  std::string* text = flag == "--db"             ? &options.database
                      : flag == "--game-version" ? &options.gameVersion
                      : flag == "--host"         ? &options.host
                      : flag == "--cert"         ? &options.certificate
                      : flag == "--key"          ? &options.key
                      : flag == "--tracks"       ? &options.tracks
                      : flag == "--record"       ? &options.record
                      : flag == "--web-root"     ? &options.webRoot
                      : flag == "--verifier"     ? &options.verifier
                      : flag == "--content"      ? &options.content
                                                 : nullptr;
  if (!text) {
    std::fprintf(stderr, "tiltrace_score_server: unknown flag: %s (--help lists them)\n",
                 flag.c_str());
    return false;
  }
  *text = value;
  return true;
}

}  // namespace

// Reads the arguments from left to right and stops at the first one that settles the outcome:
// --help wins over a fault that comes after it, but not over one before it. `options` may be
// partly filled unless Serve is returned.
Command ParseOptions(int argc, char** argv, Options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string flag = argv[i];
    if (flag == "--help" || flag == "-h") return Command::Help;
    if (flag == "--version") return Command::Version;
    // Flags without a value have to be matched before the value step below, which would otherwise
    // take the next argument as theirs.
    bool* toggle = flag == "--check"           ? &options.check
                   : flag == "--take-replays"  ? &options.takeReplays
                   : flag == "--verified-only" ? &options.verifiedOnly
                                               : nullptr;
    if (toggle != nullptr) {
      *toggle = true;
      continue;
    }
    // Catches stray words and single-dash flags before the value check, so a lone "scores.sqlite"
    // is reported as unexpected and not as a flag missing its value.
    if (flag.rfind("--", 0) != 0) {
      std::fprintf(stderr,
                   "tiltrace_score_server: unexpected argument: %s (--help lists the flags)\n",
                   flag.c_str());
      return Command::Bad;
    }
    // Without this, a flag in last place would read argv[argc], which is a null pointer and cannot
    // be made into a string.
    if (i + 1 >= argc) {
      std::fprintf(stderr, "tiltrace_score_server: missing value after %s\n", flag.c_str());
      return Command::Bad;
    }
    // The increment consumes the value, so the loop goes on at the next flag. The value is not
    // examined for dashes: whatever follows such a flag belongs to it.
    if (!SetValue(flag, argv[++i], options)) return Command::Bad;
  }
  // Checked after the loop so that the two may come in either order. Both empty is fine as well.
  if (options.certificate.empty() != options.key.empty()) {
    std::fprintf(stderr, "tiltrace_score_server: --cert and --key go together\n");
    return Command::Bad;
  }
  return Command::Serve;
}

// An XDG_DATA_HOME or HOME that is set but empty counts as unset. With neither, the result is an
// empty string, which the caller has to tell apart from a path. Only the path is built here; no
// folder is made.
std::string DefaultDatabase() {
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path folder;
  if (dataHome && *dataHome) {
    folder = dataHome;
  } else if (home && *home) {
    folder = std::filesystem::path(home) / ".local" / "share";
  } else {
    return {};
  }
  return (folder / "tiltrace" / "scores.sqlite").string();
}

// Looks for the tracks from the program's own location, so an installed tree can be moved as a
// whole: /opt/game/bin/PROGRAM finds /opt/game/share/tiltrace/tracks. Next comes the source
// folder, for a program run from its build folder, and last the path fixed at compile time, which
// is returned without a test that it exists.
std::string DefaultTracks() {
  std::error_code error;
  // The error_code overloads report failure instead of throwing, so a system without /proc simply
  // falls through to the compiled-in path.
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (!error) {
    const std::filesystem::path installed =
        program.parent_path().parent_path() / "share" / "tiltrace" / "tracks";
    if (std::filesystem::is_directory(installed, error)) return installed.string();
    if (program.parent_path() == TILTRACE_BUILD_FOLDER) return TILTRACE_SOURCE_TRACKS;
  }
  return TILTRACE_INSTALLED_TRACKS;
}

// Prefers a verifier in the program's own folder, then assumes a build tree with a folder for each
// program: /build/score_server/PROGRAM gives /build/replay_verifier/tiltrace_replay_verifier. That
// last path is returned untested, so a missing verifier shows only when it is started.
std::string DefaultVerifier() {
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  // With the program's location unknown, only the bare name is left, without any folder.
  if (error) return "tiltrace_replay_verifier";
  const std::filesystem::path beside = program.parent_path() / "tiltrace_replay_verifier";
  if (std::filesystem::exists(beside, error)) return beside.string();
  return (program.parent_path().parent_path() / "replay_verifier" / "tiltrace_replay_verifier")
      .string();
}

// The whole text is one printf format: a literal percent sign must be written "%%", and the two
// "%s", for the game version and the tracks folder, are filled in that order by the arguments at
// the end. The tracks default is worked out on the spot, so the help shows the folder this very
// program would use. The other defaults are typed into the text and have to be kept in step with
// Options by hand.
void PrintUsage(std::FILE* to) {
  std::fprintf(
      to,
      "usage: tiltrace_score_server [FLAG VALUE]... [--check]\n"
      "Serves the game's version query, leaderboard reads and score writes.\n"
      "\n"
      "  --db ADDRESS          the score store: the path of an SQLite file (created when\n"
      "                        missing), or a PostgreSQL address "
      "postgresql://[USER@]HOST[:PORT]/DB\n"
      "                        (passwords belong in ~/.pgpass or PGPASSFILE, not here);\n"
      "                        default $XDG_DATA_HOME/tiltrace/scores.sqlite (else\n"
      "                        ~/.local/share/tiltrace/scores.sqlite; the folder is made).\n"
      "                        Its schema is created or migrated at start\n"
      "  --host ADDRESS        the address to listen on; default 127.0.0.1\n"
      "  --port N              the port to listen on, 0 picks a free one; default 8765. The\n"
      "                        chosen port is printed as \"listening on PORT\"; a port in use\n"
      "                        is an error\n"
      "  --cert PEM --key PEM  serve HTTPS with this certificate (chain) and its private key\n"
      "  --game-version TEXT   the game version announced to the version query; default %s\n"
      "  --tracks DIR          the track descriptions whose lap estimates give each track's\n"
      "                        floor (60 %% of the best car's estimated lap); every online\n"
      "                        track needs one, or the server does not start; default\n"
      "                        %s\n"
      "  --floor TRACK=TICKS   sets one track's floor (100 ns units); may repeat\n"
      "  --write-interval S    one write per device in S seconds, across every process on the\n"
      "                        same database; 0 lifts it; default 10\n"
      "  --address-writes N    writes one client address may send in a minute (counted by\n"
      "                        each process); 0 lifts it; default 20\n"
      "  --threads N           requests served at once (and the most database connections\n"
      "                        kept); default 16\n"
      "  --max-connections N   connections open at once; more are closed at once; default 1024\n"
      "  --connections-per-address N\n"
      "                        connections open at once from one client address; default 32\n"
      "  --request-deadline MS time from a connection's accept to its reply sent; a request\n"
      "                        not in by then is closed unanswered; default 5000\n"
      "  --record FILE         appends every request target to FILE, one a line\n"
      "  --web-root DIR        also serves the files of DIR (the web build) under /play/\n"
      "  --verify-workers N    drives N uploaded replays again at once (tiltrace_replay_verifier\n"
      "                        processes) and marks the times they prove verified; 0 (the\n"
      "                        default) verifies nothing here\n"
      "  --take-replays        takes uploaded replays even with no workers here, for verifier\n"
      "                        processes elsewhere on the same PostgreSQL database\n"
      "  --verified-only       the leaderboard lists verified times only\n"
      "  --verifier PROGRAM    the verifier; default tiltrace_replay_verifier beside this program\n"
      "  --content DIR         content searched before the game's own, for the replays' tracks\n"
      "  --verify-lease S      a job a verifier took and did not finish in S seconds goes to\n"
      "                        another; default 60\n"
      "  --check               opens the store (creating or migrating its schema) and loads the\n"
      "                        floors, then exits: 0 when both are usable, 1 when not\n"
      "  --help                shows this text\n"
      "  --version             shows the program's version\n"
      "\n"
      "Logs one line per request to standard error (method, target, status, milliseconds).\n"
      "SIGTERM or SIGINT stops it: the requests being served are answered in full (connections\n"
      "not yet read are closed unanswered), then the store is closed.\n",
      TILTRACE_VERSION, DefaultTracks().c_str());
}

}  // namespace scoreserver
