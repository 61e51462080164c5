// Choosing the store by its address, and the rule both stores share.
#include "score_store.h"

#include <algorithm>

#include "postgres_score_store.h"
#include "sqlite_score_store.h"

namespace scoreserver {

namespace {
constexpr std::int64_t kTicksPerMicrosecond = 10;
}  // namespace

bool IsPostgresAddress(const std::string& address) {
  return address.rfind("postgresql://", 0) == 0 || address.rfind("postgres://", 0) == 0;
}

std::unique_ptr<ScoreStore> OpenScoreStore(const std::string& address, int connections,
                                           std::string& error) {
  if (IsPostgresAddress(address)) return OpenPostgresStore(address, connections, error);
  return OpenSqliteStore(address, connections, error);
}

bool CloserThanRace(std::int64_t sinceUs, std::int64_t previousTime, std::int64_t time) {
  // A clock that went back counts as no time at all; a year is far longer than any race.
  const std::int64_t since = std::clamp<std::int64_t>(sinceUs, 0, 365LL * 24 * 3600 * 1'000'000);
  return since * kTicksPerMicrosecond < std::min(previousTime, time);
}

}  // namespace scoreserver
