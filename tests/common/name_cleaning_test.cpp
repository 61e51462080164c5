// Name cleaning: only ASCII letters, digits, space and hyphen survive, in their order.
#include <string>

#include <gtest/gtest.h>

#include "common/name_cleaning.h"

namespace {

TEST(NameCleaning, KeepsLettersDigitsSpaceAndHyphenOnly) {
  struct Case {
    std::string input;
    std::string cleaned;
  };
  const Case cases[] = {
      {"", ""},
      {"Player One", "Player One"},
      {"Mario-Rossi 77", "Mario-Rossi 77"},
      {"abc!def", "abcdef"},
      {"a_b.c,d;e:f/g\\h'i\"j", "abcdefghij"},
      {"<script>x</script>", "scriptxscript"},
      {"tab\there\nline", "tabhereline"},
      {"Jos\xC3\xA9 N\xC3\xBA\xC3\xB1"
       "ez",
       "Jos Nez"},  // every byte of a non-ASCII letter goes
      {"\xE2\x82\xAC"
       "100",
       "100"},
      {std::string("a\0b", 3), "ab"},
      {"!@#$%^&*()", ""},
      {"   ", "   "},
      {"0123456789-ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz",
       "0123456789-ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz"},
      {"[]^`{|}~", ""},  // the ASCII neighbours of the letter ranges
      {"3f2a9c1e-77b0-4d1a-9e0f-5b6c7d8e9f00", "3f2a9c1e-77b0-4d1a-9e0f-5b6c7d8e9f00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    EXPECT_EQ(common::CleanNameText(c.input), c.cleaned);
  }
}

}  // namespace
