// The web build's files, served under /play/ by the score server: one origin for the page and
// the game's requests.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace scoreserver {

// The address prefix of the web build's files; "/" itself stays the game's query.
inline constexpr std::string_view kWebPrefix = "/play/";

// The file a request path (already percent-decoded, starting with kWebPrefix) names inside
// `root`: a folder gives its index.html. Nullopt for anything that is not a regular file inside
// the root: "..", ".", backslashes, NUL, a symbolic link that leads out, a missing file.
std::optional<std::filesystem::path> WebFile(const std::filesystem::path& root,
                                             std::string_view requestPath);

// The Content-Type of a served file, by its extension.
std::string WebContentType(const std::filesystem::path& file);

struct WebReply {
  int status = 404;
  std::string body;
  std::string contentType;
  std::string contentEncoding;  // "gzip" when the body is the file's NAME.gz beside it
};

// The reply to a GET of `requestPath`: the file, or its gzip'd copy NAME.gz (the web build makes
// them for its large files) when `acceptEncoding` allows gzip and the copy is there inside the
// root; 404 for whatever WebFile refuses.
WebReply ServeWebFile(const std::filesystem::path& root, std::string_view requestPath,
                      std::string_view acceptEncoding);

}  // namespace scoreserver
