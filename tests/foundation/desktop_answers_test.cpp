// The desktop host's own answers: a purchase and a share come back through the
// phone's callbacks, from the host's thread, and reach the game on the main thread.
#include <gtest/gtest.h>

#include <dirent.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "DesktopHost.h"
#include "MyJniHelper.h"
#include "StageFileUtils.h"
#include "engine/HostBridge.h"
#include "engine/Log.h"
#include "engine/testing/Harness.h"
#include "purchase/purchaseAPI.h"

namespace {

// Sends purchases and shares through MyJniHelper to a DesktopHost and checks what comes back to
// the game. The host answers from a thread of its own, while the effect on coins and stored values
// shows on the main thread once the harness steps. That sets the order in the tests: make the
// call, wait in joinAnswers, step some frames, then compare. The fixture installs the host before
// each test and takes it out afterwards.
struct DesktopAnswersTest : ::testing::Test {
    engine::testkit::Harness harness;
    std::shared_ptr<DesktopHost> host = std::make_shared<DesktopHost>();
    void SetUp() override { engine::HostBridge::setHost(host); }
    void TearDown() override {
        // The pointer is null here when a test has already released the host itself, as the one
        // with many purchases does.
        if (host) host->joinAnswers();
        engine::HostBridge::setHost(nullptr);
    }
    int coins() { return purchaseAPI::getCoinsCounts("coins"); }
};

TEST_F(DesktopAnswersTest, APurchaseIsGrantedThroughTheStoreCallback) {
    int before = coins();
    // Index 3 is the fourth pack, "gold4", worth 600 coins. The call is in the log at once, so
    // that line is checked before the join.
    MyJniHelper::buyCoins(3);
    EXPECT_TRUE(harness.logged("host: buyProp(Ljava/lang/String;)V(\"gold4\")"));
    host->joinAnswers();
    harness.step(3);
    EXPECT_TRUE(harness.logged("responseBuyResult success: add coins 600"));
    EXPECT_EQ(coins(), before + 600);
}

TEST_F(DesktopAnswersTest, AShareWithCoinsIsAnsweredAndOneWithoutIsNot) {
    int before = coins();
    MyJniHelper::gameShare(0);
    host->joinAnswers();
    harness.step(3);
    // -1 is the default passed to the read, so getting it back means that no share day was stored.
    EXPECT_EQ(StageFileUtils::getIntegerDataFromSD("SD_LAST_SHARE_FACEBOOK_DAY", -1), -1);

    MyJniHelper::gameShare(20);
    host->joinAnswers();
    harness.step(3);
    EXPECT_EQ(coins(), before + 20);
    EXPECT_NE(StageFileUtils::getIntegerDataFromSD("SD_LAST_SHARE_FACEBOOK_DAY", -1), -1);
}

// The threads of this process, as the kernel counts them.
int threadsNow() {
    // Each entry of /proc/self/task is one thread; the test on the first character leaves out "."
    // and "..". The result stays 0 if the folder cannot be opened.
    int n = 0;
    if (DIR* dir = ::opendir("/proc/self/task")) {
        while (dirent* e = ::readdir(dir)) n += e->d_name[0] != '.';
        ::closedir(dir);
    }
    return n;
}

TEST_F(DesktopAnswersTest, ManyPurchasesAreAnsweredInOrderByOneThread) {
    const char* const packs[] = {"gold1", "gold2", "gold3", "gold4", "gold5"};
    const int kCoins[] = {25, 100, 300, 600, 1500};
    const int kPurchases = 200;

    // A first answer, so that helper threads of the runtime (ThreadSanitizer's) are there before counting.
    MyJniHelper::buyCoins(0);
    host->joinAnswers();
    harness.step(3);

    // The first answer waits until every purchase was made, so all of them are on their way at once.
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::set<std::thread::id> answerThreads;
    // Runs on the answering thread. The wait gives up the mutex while it sleeps, so the test can
    // take it below to set the flag.
    host->setAnswerObserver([&] {
        std::unique_lock<std::mutex> lock(mutex);
        answerThreads.insert(std::this_thread::get_id());
        opened.wait(lock, [&] { return open; });
    });
    // Counted after the warm-up answer and before the first of the many purchases, so the one
    // extra thread allowed below is the answering one.
    const int before = threadsNow();
    const int coinsBefore = coins();
    int expected = 0;
    for (int i = 0; i < kPurchases; ++i) {
        // The index cycles through the five packs: 200 purchases make 40 rounds of 2525 coins,
        // 101000 in all.
        MyJniHelper::buyCoins(i % 5);
        expected += kCoins[i % 5];
    }
    EXPECT_LE(threadsNow(), before + 1) << "one thread answers, however many purchases wait";
    {
        // The flag changes under the mutex the waiting thread checks it with. Without it the
        // wake-up could fall between that check and the sleep, and joinAnswers would wait for
        // ever.
        std::lock_guard<std::mutex> lock(mutex);
        open = true;
    }
    opened.notify_all();
    host->joinAnswers();
    EXPECT_EQ(threadsNow(), before) << "the answer thread ends with the answers";
    EXPECT_EQ(answerThreads.size(), 1u);

    // Drops the lines logged so far, so that the list below holds just the answers to these 200
    // purchases.
    harness.clearLogs();
    harness.step(3);
    std::vector<std::string> order;
    for (const std::string& line : harness.logs()) {
        const std::string prefix = "responseBuyResult success, coins name:";
        if (line.rfind(prefix, 0) == 0) order.push_back(line.substr(prefix.size()));
    }
    // Stops the test on a wrong count, because the loop below indexes the list up to kPurchases.
    ASSERT_EQ(order.size(), static_cast<size_t>(kPurchases));
    for (int i = 0; i < kPurchases; ++i) ASSERT_EQ(order[i], packs[i % 5]) << "answer " << i;
    EXPECT_EQ(coins(), coinsBefore + expected);

    // A purchase after the join is answered by a new thread, and the host's end joins it.
    host->setAnswerObserver(nullptr);
    MyJniHelper::buyCoins(0);
    host.reset();
    engine::HostBridge::setHost(nullptr);
    EXPECT_EQ(threadsNow(), before);
    harness.step(3);
    // The last 25 coins still arrive although the host was released before these frames ran.
    EXPECT_EQ(coins(), coinsBefore + expected + 25);
}

TEST_F(DesktopAnswersTest, TheHostsCallsAreTraceForTheLogFile) {
    std::vector<std::pair<engine::LogLevel, std::string>> lines;
    // The observer writes into a local list, so it is taken out again before the list is read and
    // goes out of scope.
    engine::setLogObserver([&](engine::LogLevel level, const std::string& line) { lines.emplace_back(level, line); });
    MyJniHelper::buyCoins(0);
    host->joinAnswers();
    harness.step(3);
    engine::setLogObserver(nullptr);
    size_t seen = 0;
    for (const auto& l : lines) {
        if (l.second.rfind("host: ", 0) != 0 && l.second.rfind("store: ", 0) != 0 &&
            l.second.rfind("responseBuyResult", 0) != 0)
            continue;
        ++seen;
        EXPECT_EQ(l.first, engine::LogLevel::TRACE) << l.second;
    }
    // Without this count the loop would also pass if no line had matched the three prefixes.
    EXPECT_EQ(seen, 4u) << "the call, the store's answer and the game's two lines on it";
}

TEST_F(DesktopAnswersTest, EveryCallIsLoggedAndUnknownMethodsAreMissing) {
    MyJniHelper::gamePropUse("SHOVEL", 1, 15);
    EXPECT_TRUE(harness.logged("host: gamePropUse(Ljava/lang/String;II)V(\"SHOVEL\", 1, 15)"));
    MyJniHelper::gameClose();
    EXPECT_TRUE(harness.logged("host: gameClose()V()"));
    // The name alone is not enough for a match: the first query differs in the signature, the
    // second in the class.
    EXPECT_FALSE(host->hasStaticMethod(MyJniHelper::kHostClass, "gameStart", "(I)V"));
    EXPECT_FALSE(host->hasStaticMethod("other/Activity", "gameStart", "()V"));
}

}  // namespace
