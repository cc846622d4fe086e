/*
 * Runs the HTTP client against a scripted local server and checks what the completion of a request
 * reports. The fixture sends a request and records its outcome in a Seen. Transfers go on without
 * the main thread, but completions are only queued and run when a frame is stepped, so tests pump
 * frames until the record changes, or wait without frames to catch the state in between. An answer
 * that arrived whole counts as a success whatever its status, while time-outs, limits and refused
 * schemes give an error text and an empty body.
 */
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <unistd.h>

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "NetFixture.h"

using namespace nettest;
using engine::testkit::HttpAnswer;

namespace {

using HttpClientTest = NetTest;

TEST_F(HttpClientTest, AnswerArrivesWithBodyCodeTagAndUrl) {
    // The length is passed because the text contains a zero byte; without it the string would end
    // after "png". The body must come back whole, zero and high bytes included.
    const std::string body("png\0\x01\xff bytes", 12);
    server.setAnswer("/pic", HttpAnswer::text(200, body));
    Seen seen;
    const std::string url = server.url("/pic?v=3");
    get(url, "ad_icon_7.png", &seen);

    ASSERT_TRUE(pumpUntilCalled(seen));
    EXPECT_TRUE(seen.succeed);
    EXPECT_EQ(seen.code, 200);
    EXPECT_EQ(seen.error, "");
    EXPECT_EQ(seen.body, body);
    EXPECT_EQ(seen.tag, "ad_icon_7.png");
    EXPECT_EQ(seen.url, url);
    EXPECT_EQ(seen.client, client);

    // More frames after the completion, to catch a second call for the same request.
    h.step(5);
    EXPECT_EQ(seen.calls, 1);
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The answer is scripted for /pic alone, yet the query reaches the server as part of the
    // target.
    EXPECT_EQ(requests[0].target, "/pic?v=3");
}

TEST_F(HttpClientTest, ErrorStatusesAreCompletedTransfers) {
    // The caller decides what a 404 means; the transfer itself worked.
    for (int status : {404, 500, 503, 204}) {
        SCOPED_TRACE(status);
        std::string path = "/status" + std::to_string(status);
        // HTTP allows no body with a 204, so that case expects an empty one.
        std::string body = status == 204 ? "" : "says " + std::to_string(status);
        server.setAnswer(path, HttpAnswer::text(status, body));
        Seen seen;
        get(server.url(path), "t", &seen);
        ASSERT_TRUE(pumpUntilCalled(seen));
        EXPECT_TRUE(seen.succeed);
        EXPECT_EQ(seen.code, status);
        EXPECT_EQ(seen.body, body);
        EXPECT_EQ(seen.error, "");
    }
}

TEST_F(HttpClientTest, UnscriptedPathGetsTheFallback) {
    Seen seen;
    get(server.url("/nothing/here"), "t", &seen);
    ASSERT_TRUE(pumpUntilCalled(seen));
    EXPECT_TRUE(seen.succeed);
    EXPECT_EQ(seen.code, 404);
}

TEST_F(HttpClientTest, SlowAnswerWithinTheTimeoutsArrivesWhole) {
    HttpAnswer slow = HttpAnswer::text(200, std::string(96, 'z') + "end");
    // 99 bytes in pieces of 8 make 13 pieces, 15 ms apart. With the initial delay this takes about
    // a third of a second, far inside the limits set below.
    slow.delayMs = 150;
    slow.trickleBytes = 8;
    slow.trickleEveryMs = 15;
    server.setAnswer("/slow", slow);
    Seen seen;
    get(server.url("/slow"), "slow", &seen, [](HttpRequest* r) { r->setTimeouts(2, 10); });
    ASSERT_TRUE(pumpUntilCalled(seen));
    EXPECT_TRUE(seen.succeed) << seen.error;
    EXPECT_EQ(seen.body, std::string(96, 'z') + "end");
}

TEST_F(HttpClientTest, StallsRunIntoTheOverallTimeout) {
    HttpAnswer stall;
    stall.stall = true;
    server.setAnswer("/stall", stall);
    HttpAnswer midBody = HttpAnswer::text(200, "first part|and the rest never comes in time");
    // The first 11 bytes, up to and including the bar, go out at once and the next would follow a
    // minute later. The status is therefore known when time runs out, which is why this case
    // expects 200 and not 0.
    midBody.trickleBytes = 11;
    midBody.trickleEveryMs = 60000;
    server.setAnswer("/midbody", midBody);

    struct Case {
        const char* path;
        bool ownTimeout;  // else the client's default
        long code;        // what had arrived
    } cases[] = {
        {"/stall", true, 0},
        {"/stall", false, 0},
        {"/midbody", true, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.ownTimeout ? " own" : " default"));
        // For the cases with their own time-out the client's is set to 60 seconds, so that only
        // the request's one second can end the transfer. In the other case the request sets none
        // and the client's one second must apply.
        client->setTimeoutForRead(c.ownTimeout ? 60 : 1);
        Seen seen;
        get(server.url(c.path), "t", &seen, [&](HttpRequest* r) {
            if (c.ownTimeout) r->setTimeouts(5, 1);
        });
        ASSERT_TRUE(pumpUntilCalled(seen));
        EXPECT_FALSE(seen.succeed);
        EXPECT_NE(seen.error.find("timed out"), std::string::npos) << seen.error;
        EXPECT_EQ(seen.code, c.code);
        // Holds for the interrupted body too: the piece that did arrive is not handed over as if
        // it were an answer.
        EXPECT_EQ(seen.body, "");
    }
}

TEST_F(HttpClientTest, RefusedConnectionFails) {
    // A port that was just free: nothing listens there.
    engine::testkit::LoopbackSocket bound = engine::testkit::bindLoopback();
    ASSERT_GE(bound.fd, 0);
    int port = bound.port();
    ::close(bound.fd);

    Seen seen;
    get("http://127.0.0.1:" + std::to_string(port) + "/x", "t", &seen);
    ASSERT_TRUE(pumpUntilCalled(seen));
    EXPECT_FALSE(seen.succeed);
    EXPECT_FALSE(seen.error.empty());
    EXPECT_EQ(seen.code, 0);
}

TEST_F(HttpClientTest, ConnectTimeoutAppliesWhileNobodyAccepts) {
    // A listener that never accepts, its queue already full: the handshake gets no answer.
    engine::testkit::LoopbackSocket listener = engine::testkit::bindLoopback(0);
    ASSERT_GE(listener.fd, 0);
    std::vector<int> fillers;
    for (int i = 0; i < 4; ++i) {
        // Non-blocking, so the connect below returns at once; a blocking one would hang the test
        // itself as soon as the queue is full.
        int f = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(f, reinterpret_cast<sockaddr*>(&listener.address), sizeof listener.address);
        // The sockets stay open until the end of the test, because they are what keeps the queue
        // full.
        fillers.push_back(f);
    }

    Seen seen;
    get("http://127.0.0.1:" + std::to_string(listener.port()) + "/x", "t", &seen,
        [](HttpRequest* r) { r->setTimeouts(1, 60); });
    ASSERT_TRUE(pumpUntilCalled(seen));
    EXPECT_FALSE(seen.succeed);
    // Leaves out the first letter so that both spellings, with and without a capital, match. The
    // request allows 60 seconds overall, so a failure about connecting points to the one-second
    // connect limit.
    EXPECT_NE(seen.error.find("onnect"), std::string::npos) << seen.error;

    for (int f : fillers) ::close(f);
    ::close(listener.fd);
}

TEST_F(HttpClientTest, BodySizeCapStopsOversizedAnswers) {
    struct Case {
        const char* name;
        size_t bodySize;
        bool announced;  // Content-Length sent
        // A request cap of 0 leaves the decision to the client's own limit; a client cap of 0
        // means that this test does not set one.
        size_t requestCap;
        size_t clientCap;
        bool succeed;
    } cases[] = {
        {"announced over", 5000, true, 1000, 0, false},  {"streamed over", 5000, false, 1000, 0, false},
        {"exactly the cap", 1000, true, 1000, 0, true},  {"streamed exactly the cap", 1000, false, 1000, 0, true},
        {"client default", 5000, false, 0, 4096, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpAnswer big = HttpAnswer::text(200, std::string(c.bodySize, 'b'));
        // Without an announced length the client can only find out by counting what arrives. Both
        // ways must stop at the same limit, and a body of exactly that size must pass.
        big.sendContentLength = c.announced;
        server.setAnswer("/big", big);
        // This setting stays on the client for the cases that follow, so the row using it comes
        // last.
        if (c.clientCap) client->setMaxResponseSize(c.clientCap);
        Seen seen;
        get(server.url("/big"), "big", &seen, [&](HttpRequest* r) { r->setMaxResponseSize(c.requestCap); });
        ASSERT_TRUE(pumpUntilCalled(seen));
        EXPECT_EQ(seen.succeed, c.succeed) << seen.error;
        if (c.succeed) {
            EXPECT_EQ(seen.body.size(), c.bodySize);
        } else {
            size_t cap = c.requestCap ? c.requestCap : c.clientCap;
            // The message names the limit that applied: "1000 bytes" where the request set one,
            // "4096 bytes" for the client's.
            EXPECT_NE(seen.error.find(std::to_string(cap) + " bytes"), std::string::npos) << seen.error;
            EXPECT_EQ(seen.body, "");
        }
    }
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAreFetched) {
    // The bad URLs with a port point at the running server, so a client that ignored the scheme
    // would leave a trace in the request list checked at the end.
    const std::string port = std::to_string(server.port());
    struct Case {
        std::string url;
        HttpRequest::Type type;
        const char* errorFragment;
    } cases[] = {
        {"file:///etc/hostname", HttpRequest::Type::GET, "scheme"},
        {"ftp://127.0.0.1:" + port + "/x", HttpRequest::Type::GET, "scheme"},
        {"gopher://127.0.0.1:" + port + "/x", HttpRequest::Type::GET, "scheme"},
        {"127.0.0.1:" + port + "/x", HttpRequest::Type::GET, "scheme"},
        {"", HttpRequest::Type::GET, "scheme"},
        {server.url("/x"), HttpRequest::Type::UNKNOWN, "request type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        Seen seen;
        get(c.url, "bad", &seen, [&](HttpRequest* r) { r->setRequestType(c.type); });
        EXPECT_EQ(seen.calls, 0) << "completions wait for a frame";
        // One frame is enough, because these are turned down without any network traffic. Even so,
        // the refusal is not reported from inside the send.
        h.step(1);
        ASSERT_EQ(seen.calls, 1);
        EXPECT_FALSE(seen.succeed);
        EXPECT_NE(seen.error.find(c.errorFragment), std::string::npos) << seen.error;
        EXPECT_EQ(seen.tag, "bad");
        EXPECT_EQ(seen.thread, std::this_thread::get_id());
    }
    EXPECT_TRUE(server.requests().empty());
}

TEST_F(HttpClientTest, SchemeIsCaseInsensitive) {
    server.setAnswer("/ok", HttpAnswer::text(200, "fine"));
    Seen seen;
    get("HTTP://127.0.0.1:" + std::to_string(server.port()) + "/ok", "t", &seen);
    ASSERT_TRUE(pumpUntilCalled(seen));
    EXPECT_TRUE(seen.succeed) << seen.error;
    EXPECT_EQ(seen.body, "fine");
}

// /hop1 -> /hop2 -> ... -> /hopN -> /end
void scriptChain(engine::testkit::HttpTestServer& server, int redirects) {
    for (int i = 1; i <= redirects; ++i) {
        std::string next = i == redirects ? "/end" : "/hop" + std::to_string(i + 1);
        // Odd hops answer 302 and even ones 301, so a chain covers both. With 3 redirects, /hop1
        // leads to /hop2, /hop2 to /hop3 and /hop3 to /end.
        server.setAnswer("/hop" + std::to_string(i), HttpAnswer::redirect(next, i % 2 ? 302 : 301));
    }
    server.setAnswer("/end", HttpAnswer::text(200, "arrived"));
}

TEST_F(HttpClientTest, RedirectsAreFollowedUpToTheLimit) {
    scriptChain(server, HttpClient::kMaxRedirects);
    Seen seen;
    get(server.url("/hop1"), "chain", &seen);
    ASSERT_TRUE(pumpUntilCalled(seen));
    EXPECT_TRUE(seen.succeed) << seen.error;
    EXPECT_EQ(seen.code, 200);
    EXPECT_EQ(seen.body, "arrived");
    // The request keeps the URL it was sent with, not the one the chain ended at.
    EXPECT_EQ(seen.url, server.url("/hop1"));
    EXPECT_EQ(server.requestCount("/end"), 1u);
}

TEST_F(HttpClientTest, OneRedirectTooManyFails) {
    // One hop past the limit. The last redirect must not be followed, so /end sees no request at
    // all.
    scriptChain(server, HttpClient::kMaxRedirects + 1);
    Seen seen;
    get(server.url("/hop1"), "chain", &seen);
    ASSERT_TRUE(pumpUntilCalled(seen));
    EXPECT_FALSE(seen.succeed);
    EXPECT_NE(seen.error.find("edirect"), std::string::npos) << seen.error;
    EXPECT_EQ(server.requestCount("/end"), 0u);
}

TEST_F(HttpClientTest, RedirectToAnotherSchemeIsRefused) {
    struct Case {
        const char* target;
        const char* scheme;
    } cases[] = {{"file:///etc/hostname", "file"}, {"ftp://127.0.0.1/x", "ftp"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.target);
        server.setAnswer("/away", HttpAnswer::redirect(c.target));
        Seen seen;
        get(server.url("/away"), "t", &seen);
        ASSERT_TRUE(pumpUntilCalled(seen));
        EXPECT_FALSE(seen.succeed);
        // Refused for its scheme, not merely unreachable.
        EXPECT_NE(seen.error.find(c.scheme), std::string::npos) << seen.error;
        EXPECT_EQ(seen.body, "");
    }
}

TEST_F(HttpClientTest, CompletionWaitsForAFrameAndRunsOnTheMainThread) {
    server.setAnswer("/ok", HttpAnswer::text(200, "ok"));
    Seen seen;
    get(server.url("/ok"), "t", &seen);
    // The transfer finishes on its own; its completion only queues.
    ASSERT_TRUE(waitWithoutFrames([] { return postedTasks() >= 1; }));
    // The result is already queued, but no frame has run, so the callback must not have been
    // called from the network thread.
    EXPECT_EQ(seen.calls, 0);
    h.step(1);
    EXPECT_EQ(seen.calls, 1);
    EXPECT_EQ(seen.thread, std::this_thread::get_id());
}

TEST_F(HttpClientTest, AStalledTransferHoldsUpNoOther) {
    HttpAnswer stall;
    stall.stall = true;
    server.setAnswer("/stall", stall);
    server.setAnswer("/ok", HttpAnswer::text(200, "ok"));
    Seen stalled, quick;
    get(server.url("/stall"), "stall", &stalled, [](HttpRequest* r) { r->setTimeouts(5, 60); });
    // Makes sure the stalled transfer is really under way before the second request is sent;
    // otherwise the quick one might simply have gone first.
    ASSERT_TRUE(waitWithoutFrames([this] { return server.requestCount("/stall") == 1; }));
    get(server.url("/ok"), "ok", &quick);
    ASSERT_TRUE(pumpUntilCalled(quick));
    EXPECT_TRUE(quick.succeed);
    // The stalled request is still open when the test ends. Its callback points at a local, which
    // is fine only because TearDown destroys the client without running another frame.
    EXPECT_EQ(stalled.calls, 0);
}

TEST_F(HttpClientTest, ManyRequestsEachCompleteOnceWithTheirOwnAnswer) {
    // Three times what the client transfers at once, so requests have to wait for a free place and
    // places have to be used again.
    const int n = 3 * HttpClient::kParallelTransfers;
    // Given its full size up front: each callback keeps a pointer to its element, and growing the
    // vector would leave those dangling.
    std::vector<Seen> seen(n);
    for (int i = 0; i < n; ++i) {
        HttpAnswer answer = HttpAnswer::text(200, "body" + std::to_string(i));
        // Delays of 0, 20 and 40 ms in turn let answers overtake each other, so an answer matched
        // to requests by order of arrival would be caught.
        answer.delayMs = 20 * (i % 3);
        server.setAnswer("/r" + std::to_string(i), answer);
    }
    for (int i = 0; i < n; ++i) get(server.url("/r" + std::to_string(i)), "tag" + std::to_string(i), &seen[i]);
    ASSERT_TRUE(pumpUntil([&] {
        for (const Seen& s : seen) {
            if (s.calls == 0) return false;
        }
        return true;
    }));
    h.step(3);
    for (int i = 0; i < n; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].calls, 1);
        EXPECT_TRUE(seen[i].succeed);
        EXPECT_EQ(seen[i].tag, "tag" + std::to_string(i));
        EXPECT_EQ(seen[i].body, "body" + std::to_string(i));
    }
}

TEST_F(HttpClientTest, ACompletionMaySendTheNextRequest) {
    server.setAnswer("/config", HttpAnswer::text(200, "/picture"));
    server.setAnswer("/picture", HttpAnswer::text(200, "pixels"));
    Seen picture;
    bool configDone = false;
    HttpRequest* request = new HttpRequest();
    request->setUrl(server.url("/config"));
    request->setTag("cf_");
    // Runs inside a frame on the main thread and sends from there, so the client must accept a new
    // request while it is still delivering a completion.
    request->setResponseCallback([&](HttpClient* c, HttpResponse* response) {
        configDone = true;
        std::string next(response->getResponseData()->begin(), response->getResponseData()->end());
        get(server.url(next), "ad_", &picture);
    });
    client->send(request);
    // The client took its own reference when sending, so giving up this one does not destroy the
    // request.
    request->release();
    ASSERT_TRUE(pumpUntilCalled(picture));
    EXPECT_TRUE(configDone);
    EXPECT_EQ(picture.body, "pixels");
}

TEST_F(HttpClientTest, TheClientHoldsTheRequestUntilItsCompletionRan) {
    server.setAnswer("/ok", HttpAnswer::text(200, "ok"));
    Seen seen;
    HttpRequest* request = makeRequest(server.url("/ok"), "t", &seen);
    client->send(request);
    // One reference belongs to this test and one to the client. The client's has to last until the
    // callback has run, because the callback reads tag and URL from the request.
    EXPECT_EQ(request->getReferenceCount(), 2u);
    ASSERT_TRUE(pumpUntilCalled(seen));
    h.step(1);
    EXPECT_EQ(request->getReferenceCount(), 1u);
    request->release();
}

TEST_F(HttpClientTest, DestroyingTheClientAbandonsWhatIsInFlightOrPosted) {
    HttpAnswer stall;
    stall.stall = true;
    server.setAnswer("/stall", stall);
    server.setAnswer("/ok", HttpAnswer::text(200, "ok"));
    Seen stalled, posted;
    HttpRequest* inFlight = makeRequest(server.url("/stall"), "stall", &stalled);
    // An overall limit of 60 seconds keeps the request from ending on its own while the test still
    // needs it in flight.
    inFlight->setTimeouts(5, 60);
    HttpRequest* done = makeRequest(server.url("/ok"), "ok", &posted);
    client->send(inFlight);
    client->send(done);
    // Waits until both states exist at once: one transfer stuck at the server and one finished,
    // with its completion queued but not run.
    ASSERT_TRUE(waitWithoutFrames([this] { return server.requestCount("/stall") == 1 && postedTasks() >= 1; }));

    HttpClient::destroyInstance();  // must not wait for the stalled answer
    // Both references are already back before any frame is stepped, so giving them up does not
    // depend on the queued completion running.
    EXPECT_EQ(inFlight->getReferenceCount(), 1u);
    EXPECT_EQ(done->getReferenceCount(), 1u);
    h.step(5);
    EXPECT_EQ(stalled.calls, 0);
    EXPECT_EQ(posted.calls, 0);
    // The fixture's client pointer has been stale since the instance was destroyed, so it is
    // fetched again before the next request is sent.
    inFlight->release();
    done->release();

    // A fresh client works as before.
    client = HttpClient::getInstance();
    Seen again;
    get(server.url("/ok"), "again", &again);
    ASSERT_TRUE(pumpUntilCalled(again));
    EXPECT_TRUE(again.succeed);
}

TEST_F(HttpClientTest, DirectorResetDropsPostedCompletionsAndTheirRequests) {
    server.setAnswer("/ok", HttpAnswer::text(200, "ok"));
    Seen seen;
    HttpRequest* request = makeRequest(server.url("/ok"), "t", &seen);
    client->send(request);
    ASSERT_TRUE(waitWithoutFrames([] { return postedTasks() >= 1; }));
    engine::Director::getInstance()->reset();
    // The queued completion held the client's reference, and dropping the queue must give it back.
    // The client itself stays in place here, unlike in the test before.
    EXPECT_EQ(request->getReferenceCount(), 1u);
    h.step(3);
    EXPECT_EQ(seen.calls, 0);
    request->release();
}

}  // namespace

// A server that trickles a byte at a time is cut off by the low-speed limit long before the
// overall time-out, so it cannot hold a transfer slot for the whole of it.
TEST_F(HttpClientTest, ATrickleBelowTheLowSpeedLimitFails) {
    EXPECT_GT(client->getLowSpeedBytes(), 1) << "a byte a second must count as too slow";
    EXPECT_GT(client->getLowSpeedSeconds(), 0);
    HttpAnswer trickle = HttpAnswer::text(200, std::string(2000, 't'));
    // One byte every 250 ms is 4 bytes a second, far below the 64 set here. The whole body would
    // take 500 seconds.
    trickle.trickleBytes = 1;
    trickle.trickleEveryMs = 250;
    server.setAnswer("/trickle", trickle);
    client->setLowSpeedLimit(64, 1);
    Seen seen;
    auto started = std::chrono::steady_clock::now();
    get(server.url("/trickle"), "t", &seen, [](HttpRequest* r) { r->setTimeouts(5, 60); });
    ASSERT_TRUE(pumpUntilCalled(seen));
    EXPECT_FALSE(seen.succeed);
    EXPECT_NE(seen.error.find("too slow"), std::string::npos) << seen.error;
    // Well under the 60 seconds the request allows overall, so it was the speed limit that ended
    // the transfer.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
}

// A request may keep a redirect as its answer instead of following it.
TEST_F(HttpClientTest, ARequestMayRefuseToFollowRedirects) {
    server.setAnswer("/away", HttpAnswer::redirect("/end", 302));
    server.setAnswer("/end", HttpAnswer::text(200, "arrived"));
    Seen seen;
    get(server.url("/away"), "t", &seen, [](HttpRequest* r) { r->setFollowRedirects(false); });
    ASSERT_TRUE(pumpUntilCalled(seen));
    EXPECT_TRUE(seen.succeed) << seen.error;
    // The redirect itself is the finished answer, so it counts as a success with its own status,
    // and its target is not requested.
    EXPECT_EQ(seen.code, 302);
    EXPECT_EQ(server.requestCount("/end"), 0u);
}

// A request's own low-speed limit replaces the client's, both ways.
TEST_F(HttpClientTest, ARequestsOwnLowSpeedLimitReplacesTheClients) {
    HttpAnswer trickle = HttpAnswer::text(200, std::string(40, 't'));
    trickle.trickleBytes = 4;
    trickle.trickleEveryMs = 200;  // 20 bytes a second for two seconds
    server.setAnswer("/trickle", trickle);
    struct Case {
        const char* what;
        long clientBytes, clientSeconds;
        // Zero seconds switches the check off for the request instead of falling back to the
        // client: that case arrives although 20 bytes a second is far below the client's 100000.
        // The strict case fails under a client limit it would have met.
        long ownBytes, ownSeconds;
        bool arrives;
    } cases[] = {
        {"lenient own limit", 100000, 1, 1, 1, true},
        {"no own limit", 100000, 1, 1, 0, true},
        {"strict own limit", 1, 60, 1000, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        client->setLowSpeedLimit(c.clientBytes, c.clientSeconds);
        Seen seen;
        get(server.url("/trickle"), "t", &seen, [&c](HttpRequest* r) {
            r->setTimeouts(5, 30);
            r->setLowSpeedLimit(c.ownBytes, c.ownSeconds);
        });
        ASSERT_TRUE(pumpUntilCalled(seen));
        EXPECT_EQ(seen.succeed, c.arrives) << seen.error;
        EXPECT_EQ(seen.body, c.arrives ? std::string(40, 't') : "");
        if (!c.arrives) {
            EXPECT_NE(seen.error.find("too slow"), std::string::npos) << seen.error;
        }
    }
}

// Progress reaches the caller on the network thread, growing up to the whole body; the total
// is the announced length, 0 when none is announced.
TEST_F(HttpClientTest, ProgressIsReportedWhileTheBodyArrives) {
    struct Case {
        bool announced;
    } cases[] = {{true}, {false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.announced ? "with a length" : "without a length");
        HttpAnswer pieces = HttpAnswer::text(200, std::string(3000, 'p'));
        // Three pieces 50 ms apart, so that reports of an unfinished body can be seen before the
        // one at 3000.
        pieces.trickleBytes = 1000;
        pieces.trickleEveryMs = 50;
        pieces.sendContentLength = c.announced;
        server.setAnswer("/pieces", pieces);
        struct Report {
            int64_t received, total;
            std::thread::id thread;
        };
        // Shared ownership, since the callback runs on the network thread and keeps its own
        // copies. The mutex and the list stay valid for as long as the request holds the callback,
        // even past the end of this round.
        auto mutex = std::make_shared<std::mutex>();
        auto reports = std::make_shared<std::vector<Report>>();
        Seen seen;
        get(server.url("/pieces"), "t", &seen, [&](HttpRequest* r) {
            r->setProgressCallback([mutex, reports](int64_t received, int64_t total) {
                std::lock_guard<std::mutex> lock(*mutex);
                reports->push_back({received, total, std::this_thread::get_id()});
            });
        });
        ASSERT_TRUE(pumpUntilCalled(seen));
        ASSERT_TRUE(seen.succeed) << seen.error;
        std::lock_guard<std::mutex> lock(*mutex);
        ASSERT_FALSE(reports->empty());
        int64_t last = 0;
        bool sawPart = false;
        for (const Report& r : *reports) {
            // Equal values are accepted: the count may be reported again without progress, but it
            // must not go back.
            EXPECT_GE(r.received, last);
            last = r.received;
            sawPart = sawPart || (r.received > 0 && r.received < 3000);
            // With an announced length the total is only checked once bytes have arrived; a report
            // at 0 received may come before the length is known.
            if (!c.announced) {
                EXPECT_EQ(r.total, 0);
            } else if (r.received > 0) {
                EXPECT_EQ(r.total, 3000);
            }
            EXPECT_NE(r.thread, std::this_thread::get_id());
        }
        EXPECT_EQ(last, 3000);
        EXPECT_TRUE(sawPart) << "only the end was reported";
    }
}
