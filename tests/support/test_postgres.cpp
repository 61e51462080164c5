// The tests' own PostgreSQL cluster: initdb, pg_ctl and a watchdog that stops it.
#include "test_postgres.h"

#include <fcntl.h>
#include <pwd.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <vector>

namespace testsupport {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUser = "tiltrace";

// The newest installed server's programs ("/usr/lib/postgresql/15/bin"), or empty.
std::string ServerPrograms() {
  std::string newest;
  int newestVersion = -1;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/usr/lib/postgresql", error)) {
    const fs::path bin = entry.path() / "bin";
    const int version = std::atoi(entry.path().filename().c_str());
    if (fs::exists(bin / "initdb") && fs::exists(bin / "pg_ctl") && version > newestVersion) {
      newest = bin.string();
      newestVersion = version;
    }
  }
  return newest;
}

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (const char c : text) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

// Standard output and error of a shell command, and whether it succeeded.
bool Capture(const std::string& command, std::string& output) {
  output.clear();
  std::FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return false;
  std::array<char, 4096> chunk{};
  size_t got = 0;
  while ((got = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0)
    output.append(chunk.data(), got);
  return pclose(pipe) == 0;
}

}  // namespace

TestPostgres& TestPostgres::Shared() {
  static TestPostgres* shared = new TestPostgres();  // lives to the end; the watchdog cleans up
  return *shared;
}

bool TestPostgres::Run(const std::string& command) {
  std::string output;
  if (Capture(command, output)) return true;
  failure_ = "failed: " + command + "\n" + output;
  return false;
}

TestPostgres::TestPostgres() {
  bin_ = ServerPrograms();
  const bool hasPsql = std::system("command -v psql >/dev/null 2>&1") == 0;
  if (bin_.empty() || !hasPsql) {
    missing_ = true;
    failure_ =
        "PostgreSQL is not installed (initdb and pg_ctl in /usr/lib/postgresql/*/bin, and psql): "
        "install the Debian package postgresql (scripts/install-deps.sh)";
    return;
  }
  char folder[] = "/tmp/tiltrace-pg-XXXXXX";  // short: a socket path has at most 107 characters
  if (!mkdtemp(folder)) {
    failure_ = "cannot make a temp folder for PostgreSQL";
    return;
  }
  folder_ = folder;
  if (geteuid() == 0) {
    const passwd* nobody = getpwnam("nobody");
    if (!nobody || chown(folder, nobody->pw_uid, nobody->pw_gid) != 0) {
      failure_ = "running as root, and cannot hand " + folder_ + " to the user nobody";
      return;
    }
    asUser_ = "runuser -u nobody -- ";
  }

  // The watchdog waits for the end of its pipe, which closes when this program ends in any way,
  // then stops the cluster at once and removes its folder.
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) {
    failure_ = "no pipe for the PostgreSQL watchdog";
    return;
  }
  const std::string data = folder_ + "/data";
  const std::string cleanUp = "cat >/dev/null; " + asUser_ + bin_ + "/pg_ctl -D " + data +
                              " -m immediate -w stop >/dev/null 2>&1; rm -rf " + folder_;
  if (fork() == 0) {
    dup2(ends[0], STDIN_FILENO);
    setsid();  // not stopped with the tests' process group before it has cleaned up
    execl("/bin/sh", "sh", "-c", cleanUp.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(ends[0]);
  watchdog_ = ends[1];

  // The data folder is made without syncing (a lost temp folder is just remade), but the server
  // runs with fsync, as a deployed one does, so commit times are real ones.
  if (!Run(asUser_ + bin_ + "/initdb -D " + data + " -A trust -U " + kUser +
           " -E UTF8 --no-sync") ||
      !Run(asUser_ + bin_ + "/pg_ctl -D " + data + " -l " + folder_ + "/server.log -w -o " +
           ShellQuoted("-k " + folder_ + " -c listen_addresses=") + " start")) {
    return;
  }
}

std::string TestPostgres::NewDatabase() {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  if (!Ok()) return {};
  const std::string name = "t" + std::to_string(++databases_);
  std::string address =
      "postgresql:///" + name + "?host=" + folder_ + "&user=" + std::string(kUser);
  const std::string made =
      Query("postgresql:///postgres?host=" + folder_ + "&user=" + kUser, "CREATE DATABASE " + name);
  if (made.rfind("ERROR", 0) == 0) {
    failure_ = "cannot make a database: " + made;
    return {};
  }
  return address;
}

std::string TestPostgres::Query(const std::string& address, const std::string& sql) {
  std::string output;
  const bool ok = Capture(
      "psql -X -A -t -q -v ON_ERROR_STOP=1 -d " + ShellQuoted(address) + " -c " + ShellQuoted(sql),
      output);
  while (!output.empty() && output.back() == '\n') output.pop_back();
  return ok ? output : "ERROR: " + output;
}

}  // namespace testsupport
