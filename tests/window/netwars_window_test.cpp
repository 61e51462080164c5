// "NetWars" in a real window: frames run on while a leaderboard read is in flight, and the reply
// is listed once it arrives.
#include <gtest/gtest.h>

#include "support/test_http_server.h"
#include "window_session.h"

namespace windowtest {
namespace {

TEST(NetWarsWindow, NoFrameWaitsForTheServer) {
  testsupport::TestHttpServer server;
  const std::string read = "/?Stato=Leggi&Track=TrackITA";
  server.Reply(read, {200,
                      "<p>InizioDatiTracciato</p><p>250000000|Player One</p>"
                      "<p>FineDatiTracciato</p>",
                      std::chrono::milliseconds(0), true});
  WindowSession session(false, server.BaseUrl());
  ASSERT_TRUE(session.Boot("NetWars")) << session.GetPlatform().Failure();
  // The server holds its answer: the frames go on, the screen keeps saying it is connecting
  // (a frame that waited for the reply would have ended at the time-out with an error text).
  for (int frame = 0; frame < 30; ++frame) session.Frame();
  EXPECT_EQ(server.Requests(read), 1);
  EXPECT_EQ(session.WidgetOf("TextRank").Text(), "Connecting to server...");
  EXPECT_EQ(session.GetPlatform().FrameNumber(), 30);

  server.Release(read);
  for (int frame = 0;
       frame < 5000 && session.WidgetOf("TextRank").Text() == "Connecting to server..."; ++frame) {
    session.Frame();
  }
  EXPECT_EQ(session.WidgetOf("TextRank").Text(), "\n00:25.000 ---> Player One");
}

}  // namespace
}  // namespace windowtest
