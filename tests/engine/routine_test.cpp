// Routines awaiting HTTP replies: eager start, resumption inside Poll, death with their owner.
#include "engine/routine.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/http.h"
#include "support/test_http_server.h"

namespace {

using engine::HttpClient;
using engine::HttpResult;
using engine::Routine;
using testsupport::TestHttpServer;
using namespace std::chrono_literals;

constexpr auto kWait = 20s;

// Records the steps a routine reached, and whether its frame was destroyed.
struct Trace {
  std::vector<std::string> steps;
  bool frameGone = false;
};

// A routine parameter that lives in the coroutine frame: parameters outlive the body and go only
// when the frame is destroyed, so its destructor shows when that happened.
class TraceRef {
 public:
  TraceRef(Trace& trace) : trace_(&trace) {}  // NOLINT: implicit, so call sites read naturally
  TraceRef(TraceRef&& other) noexcept : trace_(std::exchange(other.trace_, nullptr)) {}
  ~TraceRef() {
    if (trace_) trace_->frameGone = true;
  }
  Trace* operator->() const { return trace_; }

 private:
  Trace* trace_;
};

Routine FetchInto(HttpClient& http, std::string url, TraceRef trace) {
  trace->steps.push_back("started");
  HttpResult result = co_await http.Get(std::move(url));
  trace->steps.push_back(result.Ok() ? "body " + result.body : "failed " + result.error);
}

Routine FetchTwice(HttpClient& http, std::string first, std::string second, TraceRef trace) {
  HttpResult a = co_await http.Get(std::move(first));
  trace->steps.push_back(a.body);
  HttpResult b = co_await http.Get(std::move(second));
  trace->steps.push_back(b.body);
}

Routine FailAfterReply(HttpClient& http, std::string url) {
  HttpResult result = co_await http.Get(std::move(url));
  throw std::runtime_error("no board in " + result.body);
}

TEST(RoutineTest, RunsAtOnceToItsAwaitAndResumesInsidePoll) {
  TestHttpServer server;
  server.Reply("/?Stato=Versione", {200, "VersioneAttuale=1.0"});
  HttpClient http;
  Trace trace;

  Routine routine = FetchInto(http, server.BaseUrl() + "?Stato=Versione", trace);
  EXPECT_EQ(trace.steps, std::vector<std::string>{"started"});
  EXPECT_FALSE(routine.Done());
  EXPECT_EQ(http.InFlight(), 1u);

  http.Poll(kWait);
  EXPECT_EQ(trace.steps, (std::vector<std::string>{"started", "body VersioneAttuale=1.0"}));
  EXPECT_TRUE(routine.Done());
  EXPECT_FALSE(trace.frameGone) << "a finished routine keeps its frame until it is dropped";
  routine = Routine();
  EXPECT_TRUE(trace.frameGone);
}

TEST(RoutineTest, ResumesWithATransportFailure) {
  HttpClient http;
  Trace trace;
  const std::string closed = "http://127.0.0.1:" + std::to_string(TestHttpServer::ClosedPort());
  Routine routine = FetchInto(http, closed + "/", trace);
  http.Poll(kWait);
  ASSERT_EQ(trace.steps.size(), 2u);
  EXPECT_EQ(trace.steps[1].rfind("failed ", 0), 0u) << trace.steps[1];
  EXPECT_TRUE(routine.Done());
}

TEST(RoutineTest, SuccessiveAwaitsGetTheirOwnReplies) {
  TestHttpServer server;
  server.Reply("/one", {200, "first"});
  server.Reply("/two", {200, "second"});
  HttpClient http;
  Trace trace;
  Routine routine = FetchTwice(http, server.BaseUrl() + "one", server.BaseUrl() + "two", trace);
  http.Poll(kWait);  // the second request starts inside this Poll and is waited for too
  EXPECT_EQ(trace.steps, (std::vector<std::string>{"first", "second"}));
  EXPECT_TRUE(routine.Done());
}

// A routine whose owner (and scene) is gone before the reply must never run again: its frame is
// destroyed and its transfer cancelled. Under the address sanitizer a resumption of the destroyed
// frame would also be reported as a use after free.
TEST(RoutineTest, DestroyedWhileWaitingIsNeverResumed) {
  TestHttpServer server;
  server.Reply("/?Stato=Leggi&Track=TrackITA", {200, "board", 0ms, true});
  HttpClient http;
  Trace trace;
  std::optional<Routine> routine =
      FetchInto(http, server.BaseUrl() + "?Stato=Leggi&Track=TrackITA", trace);
  for (int round = 0; round < 2000 && server.TotalRequests() == 0; ++round) http.Poll(10ms);
  ASSERT_EQ(server.TotalRequests(), 1);

  routine.reset();
  EXPECT_TRUE(trace.frameGone);
  EXPECT_EQ(http.InFlight(), 0u);

  server.Release("/?Stato=Leggi&Track=TrackITA");
  http.Poll(kWait);
  EXPECT_EQ(trace.steps, std::vector<std::string>{"started"});
}

TEST(RoutineTest, AssigningOverAWaitingRoutineDestroysIt) {
  TestHttpServer server;
  server.Reply("/old", {200, "old", 0ms, true});
  server.Reply("/new", {200, "new"});
  HttpClient http;
  Trace oldTrace;
  Trace newTrace;
  Routine routine = FetchInto(http, server.BaseUrl() + "old", oldTrace);

  routine = FetchInto(http, server.BaseUrl() + "new", newTrace);
  EXPECT_TRUE(oldTrace.frameGone);
  EXPECT_EQ(http.InFlight(), 1u);

  server.Release("/old");
  http.Poll(kWait);
  EXPECT_EQ(oldTrace.steps, std::vector<std::string>{"started"});
  EXPECT_EQ(newTrace.steps, (std::vector<std::string>{"started", "body new"}));

  Routine moved = std::move(routine);
  // NOLINTNEXTLINE(bugprone-use-after-move): the moved-from state is what is checked here
  EXPECT_TRUE(routine.Done()) << "a moved-from routine holds nothing";
  EXPECT_FALSE(newTrace.frameGone);
}

TEST(RoutineTest, AnExceptionIsLoggedAndEndsTheRoutine) {
  TestHttpServer server;
  server.Reply("/board", {200, "garbage"});
  HttpClient http;
  testing::internal::CaptureStderr();
  Routine routine = FailAfterReply(http, server.BaseUrl() + "board");
  http.Poll(kWait);
  const std::string log = testing::internal::GetCapturedStderr();

  EXPECT_NE(log.find("routine failed: no board in garbage"), std::string::npos) << log;
  EXPECT_TRUE(routine.Done());
}

}  // namespace
