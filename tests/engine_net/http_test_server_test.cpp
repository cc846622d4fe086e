/*
 * Drives the scripted HTTP server with requests from the client and checks what both sides saw. A
 * test scripts an answer, sends a get whose outcome lands in a Seen, and pumps until the callback
 * has run before it reads the result. Failed transfers take the same route, with succeed false.
 */
#include <string>

#include "NetFixture.h"

using namespace nettest;
using engine::testkit::HttpAnswer;

namespace {

using HttpTestServerTest = NetTest;

TEST_F(HttpTestServerTest, RecordsEachRequestBeforeAnswering) {
    server.setAnswer("/config/app.json", HttpAnswer::text(200, "{}"));
    Seen seen;
    get(server.url("/config/app.json?t=1"), "cf", &seen);
    ASSERT_TRUE(pumpUntilCalled(seen));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/config/app.json?t=1");
    // The path drops the query, so the answer set for "/config/app.json" also serves
    // "/config/app.json?t=1", and requests are counted under that shorter key.
    EXPECT_EQ(requests[0].path, "/config/app.json");
    EXPECT_EQ(requests[0].header("host"), "127.0.0.1:" + std::to_string(server.port()));
    EXPECT_EQ(requests[0].header("X-Absent"), "");
    EXPECT_EQ(server.requestCount("/config/app.json"), 1u);
    EXPECT_EQ(seen.body, "{}");
}

TEST_F(HttpTestServerTest, FallbackAnswersUnscriptedPaths) {
    server.setFallback(HttpAnswer::text(503, "busy"));
    Seen seen;
    get(server.url("/anything"), "t", &seen);
    ASSERT_TRUE(pumpUntilCalled(seen));
    EXPECT_EQ(seen.code, 503);
    EXPECT_EQ(seen.body, "busy");
}

TEST_F(HttpTestServerTest, CloseWithoutAnswerIsAFailedTransfer) {
    HttpAnswer hangUp;
    hangUp.closeWithoutAnswer = true;
    server.setAnswer("/gone", hangUp);
    Seen seen;
    get(server.url("/gone"), "t", &seen);
    ASSERT_TRUE(pumpUntilCalled(seen));
    EXPECT_FALSE(seen.succeed);
    EXPECT_FALSE(seen.error.empty());
    EXPECT_EQ(server.requestCount("/gone"), 1u);
}

TEST_F(HttpTestServerTest, StopEndsAStalledAnswer) {
    HttpAnswer stall;
    stall.stall = true;
    server.setAnswer("/stall", stall);
    Seen seen;
    get(server.url("/stall"), "t", &seen, [](HttpRequest* r) { r->setTimeouts(5, 60); });
    // The request must have arrived before the server stops, or the test would see a refused
    // connection and not a stalled answer.
    ASSERT_TRUE(waitWithoutFrames([this] { return server.requestCount("/stall") == 1; }));
    server.stop();  // returns although the answer never came
    ASSERT_TRUE(pumpUntilCalled(seen));
    EXPECT_FALSE(seen.succeed);
}

}  // namespace
