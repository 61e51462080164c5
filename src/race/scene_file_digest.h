// The content version of a track's scene file, read and hashed once per version of the file.
#pragma once

#include <filesystem>
#include <string>

namespace race {

// ContentDigest of the file's bytes; the digest of no bytes when it cannot be read. A kept
// process (the replay verifier) races the same tracks again and again: the file is hashed again
// only when its size or modification time has changed.
std::string SceneFileDigest(const std::filesystem::path& file);

}  // namespace race
