// Where the ghosts are kept: the best laps' "ghostTAG.txt" beside the store, one per track, and
// the online leaders' "leaderTAG.txt".
#pragma once

#include <filesystem>
#include <string>

namespace common {

// The ghost file of the track tagged `tag`, in the store's folder.
std::filesystem::path GhostFile(const std::filesystem::path& storeFile, const std::string& tag);
// The ghost of an online track's fastest verified race, fetched from the score server:
// "leaderTAG.txt" beside the store, in the ghost lap's format; the next online race on that
// track shows it in place of the best lap's ghost.
std::filesystem::path LeaderGhostFile(const std::filesystem::path& storeFile,
                                      const std::string& tag);
// The half-written copy a save goes through before it is renamed over the ghost file.
std::filesystem::path GhostPartFile(const std::filesystem::path& ghostFile);
// Removes every track's ghost (and half-written copy) beside the store: a career reset forgets
// the best laps, so their ghosts go with them. Other files of the folder are left alone.
void RemoveGhostFiles(const std::filesystem::path& storeFile);

}  // namespace common
