// The main thread: work handed over from other threads runs there, and the calls that
// belong to it (the director's scene calls, the HTTP client's send) refuse other threads
// in a debug build.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/Director.h"
#include "engine/HostBridge.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/network/HttpClient.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

TEST(MainThreadTest, AnswersRunAtOnceOnTheMainThreadAndAtTheNextFrameFromElsewhere) {
    testkit::Harness h;
    Director* d = Director::getInstance();
    EXPECT_TRUE(d->isMainThread());
    std::vector<int> order;
    HostBridge::answerOnMainThread([&] { order.push_back(1); });
    EXPECT_EQ(order, std::vector<int>{1}) << "no wait on the main thread";

    std::atomic<bool> workerIsMain{true};
    std::atomic<std::thread::id> ranOn{};
    std::thread host([&] {
        workerIsMain = d->isMainThread();
        HostBridge::answerOnMainThread([&] {
            ranOn = std::this_thread::get_id();
            order.push_back(2);
        });
    });
    host.join();
    EXPECT_FALSE(workerIsMain.load());
    EXPECT_EQ(order, std::vector<int>{1});
    h.step(1);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    EXPECT_EQ(ranOn.load(), std::this_thread::get_id());
}

#ifndef NDEBUG
// Each runs in a child process; the log goes to the terminal there, where the check says why it stops.
void offMainThread(void (*call)()) {
    setLogSink(nullptr);
    std::thread other(call);
    other.join();
}

TEST(MainThreadDeathTest, SceneCallsFromAnotherThreadStopADebugBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testkit::Harness h;
    EXPECT_DEATH(offMainThread([] { Director::getInstance()->pushScene(Scene::create()); }),
                 "Director::pushScene called off the main thread");
    EXPECT_DEATH(offMainThread([] { Director::getInstance()->popScene(); }),
                 "Director::popScene called off the main thread");
}

TEST(MainThreadDeathTest, SendingFromAnotherThreadStopsADebugBuild) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testkit::Harness h;
    EXPECT_DEATH(offMainThread([] {
                     auto* request = new network::HttpRequest();
                     request->setUrl("http://127.0.0.1:1/");
                     network::HttpClient::getInstance()->send(request);
                 }),
                 "HttpClient::send called off the main thread");
}
#endif

}  // namespace
