#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "engine/Director.h"
#include "engine/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/testing/Harness.h"
#include "engine/testing/HttpTestServer.h"

namespace nettest {

using engine::network::HttpClient;
using engine::network::HttpRequest;
using engine::network::HttpResponse;

// What one request's completion saw.
struct Seen {
    int calls = 0;
    bool succeed = false;
    long code = -1;
    std::string error;
    std::string body;
    std::string tag;
    std::string url;
    HttpClient* client = nullptr;
    std::thread::id thread;
};

struct NetTest : ::testing::Test {
    engine::testkit::Harness h;
    engine::testkit::HttpTestServer server;
    HttpClient* client = nullptr;

    void SetUp() override {
        ASSERT_TRUE(server.start());
        client = HttpClient::getInstance();
    }
    // Before the server and the harness go, so no answer outlives the test.
    void TearDown() override { HttpClient::destroyInstance(); }

    HttpRequest* makeRequest(const std::string& url, const std::string& tag, Seen* seen) {
        auto* request = new HttpRequest();
        request->setRequestType(HttpRequest::Type::GET);
        request->setUrl(url);
        request->setTag(tag);
        request->setResponseCallback([seen](HttpClient* c, HttpResponse* response) {
            ++seen->calls;
            seen->succeed = response->isSucceed();
            seen->code = response->getResponseCode();
            seen->error = response->getErrorBuffer();
            const std::vector<char>* data = response->getResponseData();
            seen->body.assign(data->begin(), data->end());
            seen->tag = response->getHttpRequest()->getTag();
            seen->url = response->getHttpRequest()->getUrl();
            seen->client = c;
            seen->thread = std::this_thread::get_id();
        });
        return request;
    }

    // Sends and drops the local reference, the way the game does.
    void get(const std::string& url, const std::string& tag, Seen* seen,
             const std::function<void(HttpRequest*)>& adjust = {}) {
        HttpRequest* request = makeRequest(url, tag, seen);
        if (adjust) adjust(request);
        client->send(request);
        request->release();
    }

    // Steps frames until `done`; real network time passes between frames, so
    // the bound is a generous number of frames, not a time.
    bool pumpUntil(const std::function<bool()>& done, int maxFrames = 20000) {
        for (int i = 0; i < maxFrames; ++i) {
            h.step(1);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    }

    bool pumpUntilCalled(const Seen& seen) {
        return pumpUntil([&seen] { return seen.calls > 0; });
    }

    // Waits, without running a frame, for `pred` (e.g. the network thread posting).
    static bool waitWithoutFrames(const std::function<bool()>& pred, int maxPolls = 20000) {
        for (int i = 0; i < maxPolls; ++i) {
            if (pred()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return pred();
    }

    static size_t postedTasks() {
        return engine::Director::getInstance()->getScheduler()->getFunctionsToBePerformedCount();
    }
};

}  // namespace nettest
