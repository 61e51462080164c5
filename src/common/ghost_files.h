// Where the best laps' ghosts are kept: "ghostTAG.txt" beside the store, one per track.
#pragma once

#include <filesystem>
#include <string>

namespace common {

// The ghost file of the track tagged `tag`, in the store's folder.
std::filesystem::path GhostFile(const std::filesystem::path& storeFile, const std::string& tag);
// The half-written copy a save goes through before it is renamed over the ghost file.
std::filesystem::path GhostPartFile(const std::filesystem::path& ghostFile);
// Removes every track's ghost (and half-written copy) beside the store: a career reset forgets
// the best laps, so their ghosts go with them. Other files of the folder are left alone.
void RemoveGhostFiles(const std::filesystem::path& storeFile);

}  // namespace common
