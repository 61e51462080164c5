// The embedded score store: one SQLite file, nothing to set up.
#pragma once

#include <memory>
#include <string>

#include "score_store.h"

namespace scoreserver {

// Opens (creating if needed) the database file and brings its schema up to date; boards are read
// through `readers` connections at once.
std::unique_ptr<ScoreStore> OpenSqliteStore(const std::string& path, int readers,
                                            std::string& error);

}  // namespace scoreserver
