// The score server's command line: its settings, their defaults and the usage text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace scoreserver {

struct Options {
  std::string host = "127.0.0.1";
  int port = 8765;
  std::string database;  // a file path or a postgresql:// address; empty: the data folder's file
  std::string gameVersion = TILTRACE_VERSION;
  std::string certificate;  // with `key`: HTTPS
  std::string key;
  std::string tracks;  // lap estimates give the floors; empty: the installed descriptions
  std::vector<std::pair<std::string, std::int64_t>> floors;  // --floor TRACK=TICKS
  long writeIntervalSeconds = 10;
  int addressWritesPerMinute = 20;
  std::string record;   // every request target is appended here, one a line
  std::string webRoot;  // the web build's files, served under /play/
  int threads = 16;     // requests served at once, and the most database connections kept
  int maxConnections = 1024;
  int connectionsPerAddress = 32;
  long requestDeadlineMs = 5000;
  bool check = false;  // open the store (creating or migrating it), load the floors, and exit
  // Replays: taken when this process verifies (verifyWorkers > 0) or another process on the same
  // database does (takeReplays); the board lists verified times only with verifiedOnly.
  int verifyWorkers = 0;
  bool takeReplays = false;
  bool verifiedOnly = false;
  std::string verifier;  // the verifier program; empty: the one beside this program
  std::string content;   // a content folder searched before the game's own
  long verifyLeaseSeconds = 60;
};

enum class Command { Serve, Help, Version, Bad };

// Reads the flags into `options`. Bad: one message naming the fault went to standard error.
Command ParseOptions(int argc, char** argv, Options& options);

void PrintUsage(std::FILE* to);

// The SQLite file used when --db is not given: tiltrace/scores.sqlite in $XDG_DATA_HOME, else in
// ~/.local/share. Empty when neither is set.
std::string DefaultDatabase();

// The replay verifier used when --verifier is not given: tiltrace_replay_verifier beside this
// program (installed), else in the build folder's tools/replay_verifier.
std::string DefaultVerifier();

// The track descriptions used when --tracks is not given: share/tiltrace/tracks beside the
// program's bin folder (where the install puts them), else the source tree's when the program
// runs from its build folder.
std::string DefaultTracks();

}  // namespace scoreserver
