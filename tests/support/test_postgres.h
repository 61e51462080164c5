// A PostgreSQL server of the tests' own: a fresh cluster in a temp folder, Unix socket only.
#pragma once

#include <string>

namespace testsupport {

// One cluster per test program run, made with initdb and started with pg_ctl the first time a
// test asks for it, as the user "nobody" when the tests run as root (PostgreSQL refuses to run as
// root). It listens on a Unix socket in its folder and on no TCP port. It is stopped and its
// folder removed when the program ends, however it ends: a watchdog process does both once the
// program's end of a pipe closes.
//
//   TestPostgres& postgres = TestPostgres::Shared();
//   if (postgres.Missing()) GTEST_SKIP() << postgres.Failure();
//   ASSERT_TRUE(postgres.Ok()) << postgres.Failure();
//   const std::string address = postgres.NewDatabase();  // "postgresql:///t3?host=...&user=..."
class TestPostgres {
 public:
  static TestPostgres& Shared();

  bool Ok() const { return failure_.empty(); }
  // True when PostgreSQL's programs are not installed (as opposed to failing to start).
  bool Missing() const { return missing_; }
  const std::string& Failure() const { return failure_; }

  // A new empty database and its address; empty (and a Failure()) when it could not be made.
  std::string NewDatabase();
  // Runs `sql` through psql on the database at `address`: the unaligned rows it printed, or
  // "ERROR: ..." when psql failed.
  std::string Query(const std::string& address, const std::string& sql);

  // Where the cluster keeps its socket (the host part of every address).
  const std::string& SocketFolder() const { return folder_; }

 private:
  TestPostgres();
  bool Run(const std::string& command);

  std::string folder_;
  std::string bin_;
  std::string asUser_;  // "runuser -u nobody -- " when run as root
  std::string failure_;
  bool missing_ = false;
  int databases_ = 0;
  int watchdog_ = -1;  // write end of the watchdog's pipe: closing it stops the cluster
};

}  // namespace testsupport
