// The score server's /play/ files (the web build): served from the web folder (or their gzip'd
// copies, to a browser that takes them), with no request path reaching anything outside it, and
// the game's own queries at "/" untouched.
#include <gtest/gtest.h>
#include <httplib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/headless_session.h"
#include "support/test_http_server.h"

namespace {

void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

struct FileCase {
  const char* name;
  const char* target;          // sent as it stands: no client-side clean-up of "..", "%2e" or "\"
  const char* acceptEncoding;  // the request's Accept-Encoding; empty: none sent
  int status;
  const char* body;             // the reply's body for a 200
  const char* contentType;      // its Content-Type for a 200
  const char* contentEncoding;  // its Content-Encoding for a 200 ("" when none)
};

const FileCase kCases[] = {
    {"FolderGivesItsIndex", "/play/", "", 200, "<p>page</p>", "text/html; charset=utf-8", ""},
    {"FileInASubfolder", "/play/sub/game.js", "", 200, "let x;", "text/javascript; charset=utf-8",
     ""},
    {"WasmForStreamingCompile", "/play/game.wasm", "", 200, "wasm bytes", "application/wasm", ""},
    {"GzipCopyWhenAccepted", "/play/game.wasm", "deflate, gzip", 200, "gzip'd wasm",
     "application/wasm", "gzip"},
    // Sent as the build made it, not compressed a second time for a browser that takes brotli.
    {"GzipCopyOfAScriptAsItIs", "/play/sub/game.js", "gzip, deflate, br", 200, "gzip'd script",
     "text/javascript; charset=utf-8", "gzip"},
    {"NoGzipCopyWhenRefused", "/play/game.wasm", "gzip;q=0, br", 200, "wasm bytes",
     "application/wasm", ""},
    {"GzipCopyLeadingOutIsNotUsed", "/play/sub/content.data", "gzip", 200, "packed",
     "application/octet-stream", ""},
    {"MissingFile", "/play/missing.js", "", 404, "", "", ""},
    {"DotDotOutOfTheFolder", "/play/../secret.txt", "", 404, "", "", ""},
    {"EncodedDotDot", "/play/%2e%2e/secret.txt", "", 404, "", "", ""},
    {"EncodedSlashInsideDotDot", "/play/..%2fsecret.txt", "", 404, "", "", ""},
    {"DotDotFromASubfolder", "/play/sub/../../secret.txt", "", 404, "", "", ""},
    {"DotDotBackInsideStillRefused", "/play/sub/../index.html", "", 404, "", "", ""},
    {"Backslashes", "/play/sub\\..\\..\\secret.txt", "", 404, "", "", ""},
    {"AbsolutePathAfterThePrefix", "/play//etc/passwd", "", 404, "", "", ""},
    {"LinkLeadingOut", "/play/outside/secret.txt", "", 404, "", "", ""},
    {"NulByte", "/play/index.html%00.png", "", 404, "", "", ""},
};

class ScoreServerWebFiles : public testing::TestWithParam<FileCase> {};

TEST_P(ScoreServerWebFiles, ServesOnlyTheWebFolder) {
  const FileCase& c = GetParam();
  testsupport::TempDir temp;
  const std::filesystem::path site = temp.Path() / "site";
  WriteFile(site / "index.html", "<p>page</p>");
  WriteFile(site / "sub" / "game.js", "let x;");
  WriteFile(site / "sub" / "game.js.gz", "gzip'd script");
  WriteFile(site / "game.wasm", "wasm bytes");
  WriteFile(site / "game.wasm.gz", "gzip'd wasm");
  WriteFile(temp.Path() / "secret.txt", "secret");
  std::filesystem::create_directory_symlink(temp.Path(), site / "outside");
  WriteFile(site / "sub" / "content.data", "packed");
  std::filesystem::create_symlink(temp.Path() / "secret.txt", site / "sub" / "content.data.gz");

  testsupport::ScoreServerProcess server(temp.Path() / "scores.sqlite",
                                         {"1.0", nullptr, {"--web-root", site.string()}});
  ASSERT_TRUE(server.Started()) << server.Failure();
  httplib::Client client("127.0.0.1", server.Port());
  client.set_decompress(false);  // the gzip'd body as it was sent
  httplib::Headers headers;
  if (*c.acceptEncoding != '\0') headers.emplace("Accept-Encoding", c.acceptEncoding);
  const httplib::Result reply = client.Get(c.target, headers);
  ASSERT_TRUE(reply) << c.target;
  EXPECT_EQ(reply->status, c.status) << c.target;
  EXPECT_EQ(reply->body.find("secret"), std::string::npos) << c.target;
  if (c.status == 200) {
    EXPECT_EQ(reply->body, c.body) << c.target;
    EXPECT_EQ(reply->get_header_value("Content-Type"), c.contentType) << c.target;
    EXPECT_EQ(reply->get_header_value("Content-Encoding"), c.contentEncoding) << c.target;
  }
  // The game's version query still answers at "/".
  const httplib::Result version = client.Get("/?Stato=Versione");
  ASSERT_TRUE(version);
  EXPECT_NE(version->body.find("VersioneAttuale=1.0"), std::string::npos) << version->body;
}

INSTANTIATE_TEST_SUITE_P(Paths, ScoreServerWebFiles, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<FileCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
