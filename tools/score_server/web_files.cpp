// Request path to file inside the web folder, refusing every way out of it.
#include "web_files.h"

#include <algorithm>
#include <system_error>

namespace scoreserver {

std::optional<std::filesystem::path> WebFile(const std::filesystem::path& root,
                                             std::string_view requestPath) {
  if (requestPath.substr(0, kWebPrefix.size()) != kWebPrefix) return std::nullopt;
  std::string_view rest = requestPath.substr(kWebPrefix.size());
  std::filesystem::path file = root;
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (segment.empty()) continue;
    if (segment == "." || segment == ".." || segment.find('\\') != std::string_view::npos ||
        segment.find('\0') != std::string_view::npos) {
      return std::nullopt;
    }
    file /= std::string(segment);
  }
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) file /= "index.html";
  // A link inside the folder may point anywhere: what counts is where the file really is.
  const std::filesystem::path realRoot = std::filesystem::canonical(root, error);
  if (error) return std::nullopt;
  const std::filesystem::path realFile = std::filesystem::canonical(file, error);
  if (error || !std::filesystem::is_regular_file(realFile, error)) return std::nullopt;
  const auto [rootEnd, fileAt] =
      std::mismatch(realRoot.begin(), realRoot.end(), realFile.begin(), realFile.end());
  if (rootEnd != realRoot.end()) return std::nullopt;
  return realFile;
}

std::string WebContentType(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  if (extension == ".html") return "text/html; charset=utf-8";
  if (extension == ".js" || extension == ".mjs") return "text/javascript; charset=utf-8";
  if (extension == ".wasm") return "application/wasm";
  if (extension == ".webmanifest") return "application/manifest+json";
  if (extension == ".json") return "application/json";
  if (extension == ".css") return "text/css; charset=utf-8";
  if (extension == ".png") return "image/png";
  if (extension == ".svg") return "image/svg+xml";
  if (extension == ".input" || extension == ".txt") return "text/plain; charset=utf-8";
  return "application/octet-stream";
}

}  // namespace scoreserver
