// The embedded score store: one SQLite file, nothing to set up.
#pragma once

#include <memory>
#include <string>

#include "score_store.h"

namespace scoreserver {

// Opens (creating if needed) the database file and brings its schema up to date.
std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path, std::string& error);

}  // namespace scoreserver
