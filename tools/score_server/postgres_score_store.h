// The shared score store: a PostgreSQL database that any number of server processes use at once.
#pragma once

#include <memory>
#include <string>

#include "score_store.h"

namespace scoreserver {

// Connects to the database at `address` (a libpq connection URI), brings its schema up to date
// and keeps up to `connections` connections for the server's threads.
std::unique_ptr<ScoreStore> OpenPostgresStore(const std::string& address, int connections,
                                              std::string& error);

}  // namespace scoreserver
