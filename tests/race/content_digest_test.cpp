// A track's content version read from its file piece by piece is the digest of the whole text,
// whatever the file's length against the pieces it is read in.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "race/replay_format.h"
#include "support/headless_session.h"

namespace {

TEST(ContentDigest, OfAFileIsTheDigestOfItsWholeText) {
  struct Case {
    const char* what;
    std::string text;
  };
  // Bytes that are not all alike, so a piece read twice or left out changes the digest.
  std::string longText;
  for (int i = 0; i < 40000; ++i) longText += static_cast<char>('a' + (i * 7) % 26);
  const Case cases[] = {
      {"an empty file", ""},
      {"a short file", "{\"name\": \"Italy\"}\n"},
      {"exactly one piece", longText.substr(0, 16 * 1024)},
      {"one byte past a piece", longText.substr(0, 16 * 1024 + 1)},
      {"several pieces and a part", longText},
  };
  testsupport::TempDir temp;
  for (const Case& c : cases) {
    const std::filesystem::path file = temp.Path() / "scene.json";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.text;
    EXPECT_EQ(race::FileContentDigest(file), race::ContentDigest(c.text)) << c.what;
  }
  EXPECT_NE(race::ContentDigest(longText), race::ContentDigest(longText.substr(1))) << "a byte";
  EXPECT_EQ(race::FileContentDigest(temp.Path() / "missing.json"), race::ContentDigest(""))
      << "a file that cannot be read digests as no bytes";
}

}  // namespace
