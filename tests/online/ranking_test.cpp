// The "NetWars" screen: the track choice and its leaderboard read, the listing, the name rules,
// the start of an online race, and every way a read can fail.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/name_cleaning.h"
#include "netwars_session.h"
#include "online/score_requests.h"

namespace onlinetest {
namespace {

using ::testing::HasSubstr;
using testsupport::CannedReply;
using testsupport::TestHttpServer;
using namespace std::chrono_literals;

// Red marks both the selected track's button and a refused name; white is the tint of the other
// buttons, black the colour of an accepted name.
constexpr engine::Vec4 kRed{1, 0, 0, 1};
constexpr engine::Vec4 kWhite{1, 1, 1, 1};
constexpr engine::Vec4 kBlack{0, 0, 0, 1};

// The order matters: the redButton index of the opening test points into this array, 0 for Italy
// and 3 for Finland.
const char* kButtons[] = {"ButtonITA", "ButtonSPA", "ButtonFRA", "ButtonFIN"};

// An address on a port nobody listens on, so a read fails at once and the screen's own rules can
// be tested without a server.
std::string Refused() {
  return "http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort()) + "/";
}

// --- Against the reference server over HTTPS ---------------------------------------------------

class ReferenceServerTest : public testing::Test {
 protected:
  // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to use a server
  // that did not start.
  void SetUp() override { ASSERT_EQ(server_.Failure(), "") << "no reference server"; }
  // One score write through the game's own routine, as a won online race sends it.
  std::string Write(const std::string& track, const std::string& time, const std::string& user,
                    const std::string& device) {
    engine::HttpClient http(engine::HttpOptions{.caFile = server_.CaFile().string()});
    std::string reply;
    // The routine's callback writes into `reply`, which is declared first and therefore outlives
    // it. The single poll below has to carry the request through to its end, which the Done check
    // confirms.
    engine::Routine routine =
        online::SetRanking(http, server_.BaseUrl(), track, time, user, device,
                           [&](const common::RequestOutcome& outcome) { reply = outcome.body; });
    http.Poll(20s);
    EXPECT_TRUE(routine.Done());
    return reply;
  }
  // gtest builds a new fixture for each test, so every test starts with its own server process,
  // database and request record.
  ReferenceServer server_;
};

// Sends a version request and a write directly, then lets the screen do its reads, and compares
// the server's whole record. Since the vectors must be equal, an extra, missing or reordered
// request fails the test as surely as a misspelt one.
TEST_F(ReferenceServerTest, TheThreeRequestsGoOutExactlyAsBuilt) {
  engine::HttpClient http(engine::HttpOptions{.caFile = server_.CaFile().string()});
  std::string version;
  engine::Routine routine =
      online::GetVersion(http, server_.BaseUrl(),
                         [&](const common::RequestOutcome& outcome) { version = outcome.body; });
  http.Poll(20s);
  EXPECT_EQ(version, "<html><body>\nVersioneAttuale=1.0\n</body></html>\n");
  EXPECT_THAT(Write("TrackITA", "123456789", "Player One", "abc-123"),
              HasSubstr("-Scrittura sul file terminata-"));

  // No track is stored, so the screen first reads Italy's board; the click in frame 3 adds
  // Finland's. The fourth frame leaves room for the reads that follow the click.
  NetWarsSession screen(server_.BaseUrl(), server_.CaFile(), "3 click ButtonFIN\n");
  ASSERT_TRUE(screen.Boot()) << screen.Session().Failure();
  screen.Frames(4);
  EXPECT_EQ(server_.Received(),
            (std::vector<std::string>{
                "/?Stato=Versione",
                "/?Stato=Scrivi&OnTrack=TrackITA&Time=123456789&User=Player%20One&DeviceId=abc-123",
                // Each board read is followed by the read of the board's verified races.
                "/?Stato=Leggi&Track=TrackITA", "/?Stato=Verified&Track=TrackITA",
                "/?Stato=Leggi&Track=TrackFIN", "/?Stato=Verified&Track=TrackFIN"}));
}

TEST_F(ReferenceServerTest, ListingHasAnEmptyFirstLineThenTimeArrowNameFastestFirst) {
  struct Case {
    const char* what;
    // Times are in ticks of 100 ns, 10,000,000 to the second: 250000000 is listed as 00:25.000 and
    // 123450000 as 00:12.345.
    std::vector<std::vector<std::string>> writes;  // time, user, device
    std::string listing;
  };
  // The last case writes the slower time first, so a listing in order of arrival would not pass.
  const Case cases[] = {
      {"empty board", {}, ""},
      {"one record", {{"250000000", "Player One", "d1"}}, "\n00:25.000 ---> Player One"},
      {"fastest first, no rank numbers",
       {{"250000000", "Player One", "d1"}, {"123450000", "Fast-Driver 2", "d2"}},
       "\n00:12.345 ---> Fast-Driver 2\n00:25.000 ---> Player One"},
  };
  for (const Case& c : cases) {
    // Each case needs an empty board, and the fixture's server would carry the records of one case
    // into the next.
    ReferenceServer fresh;
    ASSERT_EQ(fresh.Failure(), "");
    for (const auto& w : c.writes) {
      engine::HttpClient http(engine::HttpOptions{.caFile = fresh.CaFile().string()});
      std::string reply;
      engine::Routine routine =
          online::SetRanking(http, fresh.BaseUrl(), "TrackSPA", w[0], w[1], w[2],
                             [&](const common::RequestOutcome& outcome) { reply = outcome.body; });
      http.Poll(20s);
      ASSERT_THAT(reply, HasSubstr("terminata")) << c.what;
    }
    NetWarsSession screen(fresh.BaseUrl(), fresh.CaFile());
    // Stored before Boot, because the screen picks its track when it opens; otherwise it would
    // show Italy's board instead of the one written to.
    screen.Prefs().SetString("Track", "TrackSPA");
    ASSERT_TRUE(screen.Boot());
    // The empty board works with Listing too: it stops as soon as the text is no longer the
    // connecting message, even if nothing replaces it.
    EXPECT_EQ(screen.Listing(), c.listing) << c.what;
  }
}

TEST_F(ReferenceServerTest, FiftyRecordsFillTheListingOneLineEach) {
  // Times grow with i, so driver 1 is the fastest: 100000000 + 1 * 1000000 is 10.1 s, and driver
  // 50 ends at 150000000, or 15 s. The replies are not checked here; a refused write would show up
  // as a missing line below.
  for (int i = 1; i <= 50; ++i) {
    Write("TrackFRA", std::to_string(100000000 + i * 1000000), "Driver Number " + std::to_string(i),
          "dev" + std::to_string(i));
  }
  NetWarsSession screen(server_.BaseUrl(), server_.CaFile());
  screen.Prefs().SetString("Track", "TrackFRA");
  ASSERT_TRUE(screen.Boot());
  const std::string listing = screen.Listing();
  // Each entry starts with its own line break, so the breaks count the entries and there is none
  // after the last.
  EXPECT_EQ(std::count(listing.begin(), listing.end(), '\n'), 50);
  EXPECT_THAT(listing, ::testing::StartsWith("\n00:10.100 ---> Driver Number 1\n"));
  EXPECT_THAT(listing, ::testing::EndsWith("\n00:15.000 ---> Driver Number 50"));
}

// --- The screen's own rules (no server: every read fails at once) ------------------------------

TEST(RankingScreen, OpensOnTheStoredTrackOrItalyAndTintsItsButtonRed) {
  struct Case {
    const char* what;
    // nullopt leaves the key out of the store altogether, which is a different start from storing
    // a name the game does not know.
    std::optional<std::string> stored;
    std::string selected;
    int redButton;
  };
  const Case cases[] = {{"nothing stored", std::nullopt, "TrackITA", 0},
                        {"unknown track", "TrackMOON", "TrackITA", 0},
                        {"stored Finland", "TrackFIN", "TrackFIN", 3}};
  for (const Case& c : cases) {
    NetWarsSession screen(Refused());
    if (c.stored) screen.Prefs().SetString("Track", *c.stored);
    ASSERT_TRUE(screen.Boot());
    // Boot has already written the choice back: TrackMOON is replaced by TrackITA in the store,
    // not just on the screen.
    EXPECT_EQ(screen.Prefs().GetString("Track"), c.selected) << c.what;
    // No frame has run since Boot, so even a read that fails at once has not yet replaced the
    // connecting text.
    EXPECT_EQ(screen.Text("TextRank"), kConnecting) << c.what;
    // All four buttons are checked, so a second red one or a missing reset to white is caught as
    // well.
    for (int b = 0; b < 4; ++b) {
      EXPECT_EQ(screen.Widget(kButtons[b]).Tint(), b == c.redButton ? kRed : kWhite)
          << c.what << " " << kButtons[b];
    }
    EXPECT_EQ(screen.Listing(), "Error connecting to server( Error9991: ).") << c.what;
  }
}

// Beside the listing (which keeps its text): each entry's place, the player's own place in its
// own label, a word for an empty board, and nothing beside an error.
TEST(RankingScreen, NumbersThePlacesMarksThePlayersOwnAndSaysWhenTheBoardIsEmpty) {
  // The reply format of a board: one time|name paragraph per entry between the start and end
  // markers. The times are 10, 20 and 30 s.
  const std::string board =
      "<p>InizioDatiTracciato</p><p>100000000|Fast One</p><p>200000000|Stored Driver</p>"
      "<p>300000000|Third Driver</p><p>FineDatiTracciato</p>";
  struct Case {
    const char* what;
    CannedReply reply;
    // Both labels keep the listing's line layout, with a blank first line and a blank wherever the
    // other label has the number. Read together, "\n1.\n\n3." and "\n\n2.\n" give 1., 2. and 3. on
    // the lines of the three entries.
    std::string places, yours;
  } cases[] = {
      {"three times, the second the player's", {200, board}, "\n1.\n\n3.", "\n\n2.\n"},
      {"an empty board",
       {200, "<p>InizioDatiTracciato</p><p>FineDatiTracciato</p>"},
       "\nNo times yet",
       ""},
      {"a server error", {500, "down"}, "", ""},
  };
  for (const Case& c : cases) {
    TestHttpServer server;
    server.Reply("/?Stato=Leggi&Track=TrackITA", c.reply);
    NetWarsSession screen(server.BaseUrl());
    // The player's own entry is found by this stored name, which equals the second name on the
    // board.
    screen.Prefs().SetString("PlayerNome", "Stored Driver");
    ASSERT_TRUE(screen.Boot()) << c.what;
    screen.Frames(3);
    EXPECT_NE(screen.Text("TextRank"), kConnecting) << c.what;
    EXPECT_EQ(screen.Text("RankPlaces"), c.places) << c.what;
    EXPECT_EQ(screen.Text("RankYou"), c.yours) << c.what;
  }
}

TEST(RankingScreen, StoresTheCleanedDeviceIdentifierAndShowsTheStoredName) {
  NetWarsSession screen(Refused());
  screen.Prefs().SetString("PlayerNome", "Stored Driver");
  ASSERT_TRUE(screen.Boot());
  const std::string device = screen.Prefs().GetString("DeviceId");
  EXPECT_FALSE(device.empty());
  // The identifier goes through the same cleaning as player names, so the expected value is built
  // from the platform's raw one.
  EXPECT_EQ(device, common::CleanNameText(screen.Session().GetPlatform().GetDevice().UniqueId()));
  EXPECT_EQ(screen.Text("InputNome"), "Stored Driver");
}

// One name typed into the entry and what must follow. `what` also becomes the test's name, so it
// may hold only letters, digits and underscores.
struct NameCase {
  std::string what;
  std::string typed;
  std::string entryShows;
  std::string stored;
  bool refused;
};
class NameRulesTest : public testing::TestWithParam<NameCase> {};

TEST_P(NameRulesTest, CleansCountsAndStoresOrRefuses) {
  const NameCase& c = GetParam();
  // Typing and submitting both happen in frame 1, so a single frame is enough to see the outcome.
  NetWarsSession screen(Refused(), {}, "1 type InputNome " + c.typed + "\n1 submit InputNome\n");
  // An earlier valid name is in the store, which shows that a refusal does not simply leave the
  // old name in place.
  screen.Prefs().SetString("PlayerNome", "Old Name Kept");
  ASSERT_TRUE(screen.Boot());
  screen.Frames(1);
  EXPECT_EQ(screen.Text("InputNome"), c.entryShows);
  EXPECT_EQ(screen.Prefs().GetString("PlayerNome"), c.stored);
  EXPECT_EQ(screen.Widget("TextNome").Color(), c.refused ? kRed : kBlack);
}

// Lengths of 6 to 30 are accepted, and they are counted after cleaning. "Ab!c-d!" has 7 characters
// as typed but cleans to "Abc-d", 5, and is refused; "Ab!cd?ef!" cleans to exactly 6 and passes.
// Spaces and hyphens stay and count. The accented letter is two bytes in UTF-8 and both go,
// leaving "Jos Maria".
INSTANTIATE_TEST_SUITE_P(
    Names, NameRulesTest,
    testing::Values(
        NameCase{"Five", "Abcde", "Error: min 6 chars!", "", true},
        NameCase{"Six", "Abcdef", "Abcdef", "Abcdef", false},
        NameCase{"Thirty", std::string(30, 'x'), std::string(30, 'x'), std::string(30, 'x'), false},
        NameCase{"ThirtyOne", std::string(31, 'x'), "Error: max 30 chars!", "", true},
        NameCase{"SixLettersWithMarks", "Ab!cd?ef!", "Abcdef", "Abcdef", false},
        NameCase{"MarksLeaveTooFew", "Ab!c-d!", "Error: min 6 chars!", "", true},
        NameCase{"SpacesAndHyphensCount", "Al Bo-1", "Al Bo-1", "Al Bo-1", false},
        NameCase{"NonAsciiRemoved", "Jos\xc3\xa9 Maria", "Jos Maria", "Jos Maria", false}),
    [](const auto& info) { return info.param.what; });

TEST(RankingScreen, GoWithoutAValidNameDoesNothing) {
  struct Case {
    const char* what;
    std::string input;  // before frame 3, when BtnGo is clicked
  };
  // In the last case the second submit confirms the message "Error: min 6 chars!" itself, which is
  // long enough to pass the length rule. A length check alone would therefore let the race start.
  const Case cases[] = {
      {"no name ever", ""},
      {"name refused", "1 type InputNome abc\n1 submit InputNome\n"},
      // Confirming the error text leaves a name with "Error" in it: stored, but no race.
      {"error text confirmed", "1 type InputNome abc\n1 submit InputNome\n2 submit InputNome\n"},
  };
  for (const Case& c : cases) {
    NetWarsSession screen(Refused(), {}, c.input + "3 click BtnGo\n");
    ASSERT_TRUE(screen.Boot());
    screen.Frames(4);
    EXPECT_EQ(screen.SceneName(), "NetWars") << c.what;
    // Tests for the key itself, since a read would give 0 both for a missing value and for a
    // stored 0.
    EXPECT_FALSE(Stored(screen.Prefs(), "NetWar")) << c.what;
    EXPECT_FALSE(Stored(screen.Prefs(), "TotLap")) << c.what;
  }
}

TEST(RankingScreen, GoStartsAOneLapOnlineRaceOnTheTargetScreenOfTheTrack) {
  struct Case {
    const char* button;
    const char* target;
    // The time to beat, in ticks: 25, 60, 80 and 70 s, stored as text under TimeLimit.
    const char* limit;
  };
  const Case cases[] = {{"ButtonITA", "TargetsITA", "250000000"},
                        {"ButtonSPA", "TargetsSPA", "600000000"},
                        {"ButtonFRA", "TargetsFRA", "800000000"},
                        {"ButtonFIN", "TargetsFIN", "700000000"}};
  for (const Case& c : cases) {
    // The name comes in frame 1, the track in frame 2 and the start in frame 3: the start depends
    // on both earlier steps. The new scene is current by the end of that third frame.
    NetWarsSession screen(Refused(), {},
                          "1 type InputNome Racer One\n1 submit InputNome\n2 click " +
                              std::string(c.button) + "\n3 click BtnGo\n");
    // A value other than the online tests' usual 3, so that the check at the end would notice the
    // start of an online race overwriting it.
    screen.Prefs().SetInt("SetupLevel", 4);
    ASSERT_TRUE(screen.Boot());
    screen.Frames(3);
    EXPECT_EQ(screen.SceneName(), c.target);
    EXPECT_EQ(screen.Prefs().GetInt("NetWar"), 1);
    EXPECT_EQ(screen.Prefs().GetInt("TotLap"), 1);
    EXPECT_EQ(screen.Prefs().GetString("TimeLimit"), c.limit);
    EXPECT_EQ(screen.Prefs().GetString("ColorBodykit"), "white");
    EXPECT_EQ(screen.Prefs().GetInt("SetupLevel"), 4);  // the career's car
  }
}

TEST(RankingScreen, GoWritesTheOnlineFlagEvenForAnUnknownTrackButStartsNothing) {
  // Calls the script's method directly in frame 2 instead of clicking the button.
  NetWarsSession screen(Refused(), {}, "2 call Ranking.BtnGo\n");
  screen.Prefs().SetString("PlayerNome", "Racer One");
  ASSERT_TRUE(screen.Boot());
  screen.Frames(1);
  // It has to change after Boot, because opening the screen replaces an unknown track with Italy.
  // Frame 1 is over and the call comes in frame 2, so the start is the first to meet the new
  // value.
  screen.Prefs().SetString("Track", "TrackMOON");  // changed behind the screen's back
  screen.Frames(2);
  // The two keys show the order inside the start: NetWar is written before the track is looked up,
  // TotLap only once the track is known.
  EXPECT_EQ(screen.Prefs().GetInt("NetWar"), 1);
  EXPECT_FALSE(Stored(screen.Prefs(), "TotLap"));
  EXPECT_EQ(screen.SceneName(), "NetWars");
}

TEST(RankingScreen, GoWithTheTrackGoneUsesItalyWithoutStoringIt) {
  NetWarsSession screen(Refused(), {}, "2 call Ranking.BtnGo\n");
  screen.Prefs().SetString("PlayerNome", "Racer One");
  ASSERT_TRUE(screen.Boot());
  screen.Frames(1);
  // A cleared track is treated differently from the unknown name in the test above: the race
  // starts with Italy's target screen and its 25 s limit, while the stored value stays as it was
  // set here.
  screen.Prefs().SetString("Track", "");
  screen.Frames(2);
  EXPECT_EQ(screen.SceneName(), "TargetsITA");
  EXPECT_EQ(screen.Prefs().GetString("Track"), "");
  EXPECT_EQ(screen.Prefs().GetString("TimeLimit"), "250000000");
}

// --- Reads that fail, stall or answer nonsense --------------------------------------------------

struct FailureCase {
  // Serves as the test's name and as the key by which ServerFor picks the server, so a new case
  // needs a branch there as well.
  std::string what;
  std::string listing;
};
class ReadFailureTest : public testing::TestWithParam<FailureCase> {
 protected:
  // The server each case talks to; kept alive for the test.
  std::string ServerFor(const std::string& what) {
    // A complete, valid board. Sent with status 500 or cut short, it shows that a readable entry
    // does not reach the listing when the transfer itself failed.
    const std::string body =
        "<p>InizioDatiTracciato</p><p>5|Never Shown</p><p>FineDatiTracciato</p>";
    if (what == "Refused") return Refused();
    if (what == "Status500" || what == "ServerCode" || what == "Garbage" ||
        what == "TenMegabytes") {
      http_.emplace();
      const std::string target = "/?Stato=Leggi&Track=TrackITA";
      if (what == "Status500") http_->Reply(target, {500, body});
      // The status is 200 and the failure is only in the text; the listing then carries the
      // server's own code, 9994.
      if (what == "ServerCode") http_->Reply(target, {200, "<p>Error9994: unknown track</p>"});
      // Arrives as a proper reply but has no board markers, so it counts as unreadable (9992)
      // rather than as a network error.
      if (what == "Garbage") http_->Reply(target, {200, "\x01\xff<p>|||</p>nonsense"});
      if (what == "TenMegabytes") {
        // NOLINTNEXTLINE(bugprone-string-constructor): a reply far over the limit, on purpose
        http_->Reply(target, {200, std::string(10'000'000, 'x')});
      }
      return http_->BaseUrl();
    }
    if (what == "NotHttp") raw_.emplace("SSH-2.0-OpenSSH\r\n\r\nnot a web server at all");
    if (what == "Truncated") {
      // Announces 1000 bytes, sends 40 and ends: the client must report a failure instead of
      // passing on the part it has.
      raw_.emplace("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n" + body.substr(0, 40));
    }
    if (what == "OverMebibyteUnannounced") {
      // 1100000 bytes against the limit of 1048576, with no Content-Length to give the size away
      // beforehand.
      raw_.emplace("HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + std::string(1100000, 'y'));
    }
    if (raw_) return raw_->BaseUrl();
    if (what == "CertificateForAnotherHost") {
      // The client is given this server's own authority, so the certificate chain holds and the
      // host name alone is wrong. It expects an error although the server is running normally.
      reference_.emplace(std::vector<std::string>{}, "DNS:other.example");
      caFile_ = reference_->CaFile();
      return reference_->BaseUrl();
    }
    // Reached only by a name without a branch above. The failure is recorded here, and the refused
    // address merely gives the caller something to return.
    ADD_FAILURE() << "no server for " << what;
    return Refused();
  }
  // At most one of these is filled per case. They are members because the server must go on
  // running after ServerFor returns, for as long as the screen talks to it.
  std::optional<TestHttpServer> http_;
  std::optional<testsupport::RawReplyServer> raw_;
  std::optional<ReferenceServer> reference_;
  std::filesystem::path caFile_;
};

TEST_P(ReadFailureTest, ShowsTheErrorTextAndTheScreenCarriesOn) {
  // This call has to come before the session is built, since it also fills caFile_ in the
  // certificate case.
  const std::string url = ServerFor(GetParam().what);
  NetWarsSession screen(url, caFile_);
  ASSERT_TRUE(screen.Boot());
  EXPECT_EQ(screen.Listing(), GetParam().listing);
  // A failed read is a matter for the listing only: the platform itself reports no failure, and no
  // request is left open.
  EXPECT_FALSE(screen.Session().GetPlatform().Failed());
  EXPECT_EQ(screen.Session().GetPlatform().Http().InFlight(), 0u);
}

// Seven of the nine cases give 9991: whatever goes wrong in the connection, the transfer or the
// HTTP status looks the same to the player. Only a complete reply with status 200 can lead to
// another code.
INSTANTIATE_TEST_SUITE_P(
    Reads, ReadFailureTest,
    testing::Values(
        FailureCase{"Refused", "Error connecting to server( Error9991: )."},
        FailureCase{"Status500", "Error connecting to server( Error9991: )."},
        FailureCase{"ServerCode", "Error connecting to server( Error9994: )."},
        FailureCase{"Garbage", "Error connecting to server( Error9992: )."},
        FailureCase{"NotHttp", "Error connecting to server( Error9991: )."},
        FailureCase{"TenMegabytes", "Error connecting to server( Error9991: )."},
        FailureCase{"OverMebibyteUnannounced", "Error connecting to server( Error9991: )."},
        FailureCase{"Truncated", "Error connecting to server( Error9991: )."},
        FailureCase{"CertificateForAnotherHost", "Error connecting to server( Error9991: )."}),
    [](const auto& info) { return info.param.what; });

TEST(ReadStallTest, AStalledServerEndsAsANetworkErrorAfterTheTimeOut) {
  TestHttpServer server;
  // Every request is held and none is released, so the reads can end only through the client's
  // time-out. That takes several frames of waiting, hence 12 frames below instead of Listing's
  // usual 8.
  server.Fallback({200, "never sent", 0ms, true});
  NetWarsSession screen(server.BaseUrl());
  ASSERT_TRUE(screen.Boot());
  // Each headless frame waits a few seconds for the reply; the overall time-out (20 s) ends it.
  EXPECT_EQ(screen.Listing(12), "Error connecting to server( Error9991: ).");
}

TEST(ReadOrderTest, AfterTwoQuickTrackChangesTheReplyThatArrivedLastIsShown) {
  TestHttpServer server;
  // The 800 ms delay makes Italy's reply the later one, although its read starts first, when the
  // screen opens. Spain's read follows with the click in frame 1.
  server.Reply(
      "/?Stato=Leggi&Track=TrackITA",
      {200, "<p>InizioDatiTracciato</p><p>100000000|Slow Italy</p><p>FineDatiTracciato</p>",
       800ms});
  server.Reply(
      "/?Stato=Leggi&Track=TrackSPA",
      {200, "<p>InizioDatiTracciato</p><p>200000000|Quick Spain</p><p>FineDatiTracciato</p>"});
  NetWarsSession screen(server.BaseUrl(), {}, "1 click ButtonSPA\n");
  ASSERT_TRUE(screen.Boot());
  screen.Frames(3);
  // Spain answered first and Italy last: the listing is Italy's while Spain stays selected.
  EXPECT_EQ(screen.Text("TextRank"), "\n00:10.000 ---> Slow Italy");
  // The listing is not matched against the selection: a reply is shown when it arrives, whichever
  // track is chosen by then. The tint and the stored track follow the clicks alone.
  EXPECT_EQ(screen.Widget("ButtonSPA").Tint(), kRed);
  EXPECT_EQ(screen.Prefs().GetString("Track"), "TrackSPA");
}

TEST(ReadOrderTest, AReplyArrivingAfterTheScreenWasLeftChangesNothing) {
  TestHttpServer server;
  // Holds every reply, so the board read is certain to be still open when the start in frame 1
  // leaves the screen.
  server.Fallback(
      {200, "<p>InizioDatiTracciato</p><p>1|Late</p><p>FineDatiTracciato</p>", 0ms, true});
  NetWarsSession screen(server.BaseUrl(), {}, "1 call Ranking.BtnGo\n");
  screen.Prefs().SetString("PlayerNome", "Racer One");
  ASSERT_TRUE(screen.Boot());
  screen.Frames(1);
  ASSERT_EQ(screen.SceneName(), "TargetsITA");
  EXPECT_EQ(screen.Session().GetPlatform().Http().InFlight(), 0u);  // dropped with its scene
  // Taken after the scene change and before the release, so that any difference later on must come
  // from the late reply or from the three frames.
  const std::string before = screen.Session().Dump();
  server.Release("/?Stato=Leggi&Track=TrackITA");
  screen.Frames(3);
  // The abandoned read is not repeated after the scene change.
  EXPECT_EQ(server.Requests("/?Stato=Leggi&Track=TrackITA"), 1);
  // Only the frame number moves on.
  std::string after = screen.Session().Dump();
  // Both dumps are compared from the end of their "frame:" line onwards, which leaves out the
  // number that is bound to differ.
  EXPECT_EQ(after.substr(after.find('\n', after.find("frame:"))),
            before.substr(before.find('\n', before.find("frame:"))));
}

}  // namespace
}  // namespace onlinetest
