// Reading the score server's replies: error codes, leaderboards, versions and write replies,
// including the replies a server should never send.
#include "online/score_replies.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "online/score_requests.h"

namespace online {
// Records show as "TIME|USER" in failure messages.
void PrintTo(const RankRecord& r, std::ostream* out) {
  *out << r.time << "|" << r.user;
}
}  // namespace online

namespace {

using online::RankRecord;

std::string Name(const std::string& what) {
  std::string name;
  for (const char c : what) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

struct CodeCase {
  std::string what;
  std::string text;
  std::string code;
};
class ErrorCodeTest : public testing::TestWithParam<CodeCase> {};

TEST_P(ErrorCodeTest, KeepsTheTenCharactersFromTheFirstMarker) {
  EXPECT_EQ(online::ErrorCode(GetParam().text), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ErrorCodeTest,
    testing::Values(
        CodeCase{"client error of the read", online::kRankingNetworkError, "Error9991:"},
        CodeCase{"client error of the version query", online::kVersionNetworkError, "Error99921"},
        CodeCase{"server code inside a page", "<html>Error9994: unknown track</html>",
                 "Error9994:"},
        CodeCase{"first of two markers", "x Error9995 y Error9996: z", "Error9995 "},
        CodeCase{"nine characters after the marker start", "page Error9994", "page Error9994"},
        CodeCase{"exactly ten", "Error9994:", "Error9994:"},
        CodeCase{"no marker", "VersioneAttuale=1.4", "VersioneAttuale=1.4"}),
    [](const auto& info) { return Name(info.param.what); });

struct BoardCase {
  std::string what;
  std::string reply;
  std::optional<std::vector<RankRecord>> records;
};
class LeaderboardTest : public testing::TestWithParam<BoardCase> {};

TEST_P(LeaderboardTest, ReadsTheRecordsOrRefusesTheReply) {
  const auto read = online::ReadLeaderboard(GetParam().reply);
  ASSERT_EQ(read.has_value(), GetParam().records.has_value());
  if (read) {
    EXPECT_EQ(*read, *GetParam().records);
  }
}

const std::string kStart = "<p>InizioDatiTracciato</p>";
const std::string kEnd = "<p>FineDatiTracciato</p>";

INSTANTIATE_TEST_SUITE_P(
    Replies, LeaderboardTest,
    testing::Values(
        BoardCase{"two records in order sent, text around ignored",
                  "<html>" + kStart + "<p>300|Slow One</p><p>100|Fast One</p>" + kEnd + "tail",
                  std::vector<RankRecord>{{"300", "Slow One"}, {"100", "Fast One"}}},
        BoardCase{"last record right before the end marker",
                  kStart + "<p>250000000|Player One</p>" + kEnd,
                  std::vector<RankRecord>{{"250000000", "Player One"}}},
        BoardCase{"further fields ignored", kStart + "<p>5|Name|extra|more</p>" + kEnd,
                  std::vector<RankRecord>{{"5", "Name"}}},
        BoardCase{"end marker before the start is not the end",
                  kEnd + kStart + "<p>7|Seven</p>" + kEnd, std::vector<RankRecord>{{"7", "Seven"}}},
        BoardCase{"empty block is an empty board", kStart + kEnd, std::vector<RankRecord>{}},
        BoardCase{"no start marker", "<p>5|Name</p>" + kEnd, std::nullopt},
        BoardCase{"no end marker", kStart + "<p>5|Name</p>", std::nullopt},
        BoardCase{"three characters between the markers", kStart + "abc" + kEnd, std::nullopt},
        BoardCase{"record without a bar", kStart + "<p>5|Name</p><p>oops</p>" + kEnd, std::nullopt},
        BoardCase{"time that is no number", kStart + "<p>fast|Name</p>" + kEnd, std::nullopt},
        BoardCase{"time with a fraction", kStart + "<p>1.5|Name</p>" + kEnd, std::nullopt},
        BoardCase{"time beyond 64 bits", kStart + "<p>99999999999999999999|Name</p>" + kEnd,
                  std::nullopt},
        BoardCase{"empty time", kStart + "<p>|Name</p>" + kEnd, std::nullopt},
        BoardCase{"error page", "Error9994: unknown track", std::nullopt}),
    [](const auto& info) { return Name(info.param.what); });

TEST(WriteReplyTest, ShowsOneTextPerKindOfReplyAndAnErrorWhole) {
  struct Case {
    const char* what;
    std::string reply;
    std::string shown;
  };
  const Case cases[] = {
      {"saved", "<p>-Scrittura sul file terminata-</p>", "Saved successfully on Sever."},
      {"server error shown whole", "<p>Error9995: bad time</p>",
       "Error saving or connecting to server( <p>Error9995: bad time</p> )."},
      {"error wins over the success marker", "Error9998 -Scrittura sul file terminata-",
       "Error saving or connecting to server( Error9998 -Scrittura sul file terminata- )."},
      {"client error", online::kSaveNetworkError,
       "Error saving or connecting to server( Error9993: error when saving on network )."},
      {"anything else", "<html>maintenance</html>",
       "Unknow error from to server( <html>maintenance</html> )."},
  };
  for (const Case& c : cases) EXPECT_EQ(online::WriteReplyText(c.reply), c.shown) << c.what;
}

TEST(RequestAddressTest, BuildsTheThreeAddressesAndEscapesEveryValue) {
  const std::string base = "https://scores.example/";
  EXPECT_EQ(online::VersionAddress(base), base + "?Stato=Versione");
  EXPECT_EQ(online::RankingAddress(base, "TrackITA"), base + "?Stato=Leggi&Track=TrackITA");
  EXPECT_EQ(
      online::WriteAddress(base, "TrackFIN", "123456789", "Player One", "dev-1"),
      base + "?Stato=Scrivi&OnTrack=TrackFIN&Time=123456789&User=Player%20One&DeviceId=dev-1");
  // Characters outside the cleaned names cannot add or cut parameters.
  EXPECT_EQ(online::WriteAddress(base, "T&Stato=Leggi", "1#2", "a+b?c=d", "x%y"),
            base +
                "?Stato=Scrivi&OnTrack=T%26Stato%3DLeggi&Time=1%232&User=a%2Bb%3Fc%3Dd&"
                "DeviceId=x%25y");
}

TEST(RequestOutcomeTest, EachHttpResultEndsInOneKindAndTheTextItShows) {
  using Kind = common::RequestOutcome::Kind;
  using Http = engine::HttpResult::Outcome;
  struct Case {
    const char* what;
    engine::HttpResult result;
    Kind kind;
    std::string text;  // as the write's screen reads it
  };
  const Case cases[] = {
      {"a body", {Http::Body, 200, "<p>x</p>", ""}, Kind::Reply, "<p>x</p>"},
      {"an empty body", {Http::Body, 200, "", ""}, Kind::UnreadableReply, online::kUnreadableReply},
      {"status 500 with a body",
       {Http::HttpStatus, 500, "boom", ""},
       Kind::HttpStatus,
       online::kSaveNetworkError},
      {"no connection",
       {Http::TransportFailure, 0, "", "refused"},
       Kind::NetworkError,
       online::kSaveNetworkError},
  };
  for (const Case& c : cases) {
    const common::RequestOutcome outcome = online::OutcomeOf(c.result);
    EXPECT_EQ(outcome.kind, c.kind) << c.what;
    EXPECT_EQ(online::OutcomeText(outcome, online::kSaveNetworkError), c.text) << c.what;
  }
}

}  // namespace
