// Request path to file inside the web folder, refusing every way out of it.
#include "web_files.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <system_error>

namespace scoreserver {

namespace {

// `file`, links resolved, when it is a regular file inside `realRoot` (itself resolved).
std::optional<std::filesystem::path> InsideRoot(const std::filesystem::path& realRoot,
                                                const std::filesystem::path& file) {
  std::error_code error;
  const std::filesystem::path realFile = std::filesystem::canonical(file, error);
  if (error || !std::filesystem::is_regular_file(realFile, error)) return std::nullopt;
  const auto [rootEnd, fileAt] =
      std::mismatch(realRoot.begin(), realRoot.end(), realFile.begin(), realFile.end());
  if (rootEnd != realRoot.end()) return std::nullopt;
  return realFile;
}

// "gzip" among the encodings a request accepts (a q of 0 refuses it).
bool AcceptsGzip(std::string_view acceptEncoding) {
  std::size_t at = 0;
  while (at < acceptEncoding.size()) {
    std::size_t end = acceptEncoding.find(',', at);
    if (end == std::string_view::npos) end = acceptEncoding.size();
    std::string_view item = acceptEncoding.substr(at, end - at);
    at = end + 1;
    while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
    const std::size_t semicolon = item.find(';');
    std::string_view name = item.substr(0, semicolon);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    if (name != "gzip") continue;
    if (semicolon == std::string_view::npos) return true;
    std::string_view q = item.substr(semicolon + 1);
    while (!q.empty() && q.front() == ' ') q.remove_prefix(1);
    return !(q == "q=0" || q == "q=0.0" || q == "q=0.00" || q == "q=0.000");
  }
  return false;
}

std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in.is_open()) return std::nullopt;
  std::string body((std::istreambuf_iterator<char>(in)), {});
  if (in.bad()) return std::nullopt;
  return body;
}

}  // namespace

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
  return InsideRoot(realRoot, file);
}

WebReply ServeWebFile(const std::filesystem::path& root, std::string_view requestPath,
                      std::string_view acceptEncoding) {
  WebReply reply;
  const std::optional<std::filesystem::path> file = WebFile(root, requestPath);
  std::error_code error;
  const std::filesystem::path realRoot = std::filesystem::canonical(root, error);
  if (!file || error) {
    reply.body = "not found";
    reply.contentType = "text/plain; charset=utf-8";
    return reply;
  }
  reply.contentType = WebContentType(*file);
  // The large files (the program, its JavaScript, the packed content, the page's script) come as
  // the build's gzip'd copies: compressing them for every request would hold the reply back
  // (the HTTP library's brotli takes 0.4 s over the program's JavaScript).
  std::optional<std::string> body;
  if (AcceptsGzip(acceptEncoding)) {
    if (const auto packed = InsideRoot(realRoot, file->string() + ".gz")) {
      body = ReadWhole(*packed);
      if (body) reply.contentEncoding = "gzip";
    }
  }
  if (!body) body = ReadWhole(*file);
  if (!body) {
    reply.contentEncoding.clear();
    reply.body = "not found";
    reply.contentType = "text/plain; charset=utf-8";
    return reply;
  }
  reply.status = 200;
  reply.body = std::move(*body);
  return reply;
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
