/*
 * Takes the game's calls to its host, traces them and, for coin purchases and rewarded shares,
 * queues a native callback that runs later on a separate thread. callStaticVoidMethod builds the
 * callback, answer queues it and starts the thread if none runs, and answerLoop runs the callbacks
 * in order until joinAnswers asks it to stop. The queue, the thread handle and both flags are
 * touched only under _mutex, which is released while a callback runs.
 */
#include "DesktopHost.h"

#include <utility>

#include "MyJniHelper.h"
#include "engine/Log.h"

namespace {

struct Method {
    const char* name;
    const char* signature;
};

// What the phone's activity offers.
const Method kMethods[] = {
    {"gameStart", "()V"},
    {"gameMore", "()V"},
    {"gameRate", "()V"},
    {"gameOpenFacebook", "()V"},
    {"gameLevelStart", "(I)V"},
    {"gameLevelEnd", "(II)V"},
    {"gameClose", "()V"},
    {"gamePropUse", "(Ljava/lang/String;II)V"},
    {"gamePropBuy", "(Ljava/lang/String;II)V"},
    {"gameBonusCoins", "(I)V"},
    {"buyProp", "(Ljava/lang/String;)V"},
    {"showAd", "()V"},
    {"hideAd", "()V"},
    {"showInterstitial", "()V"},
    {"loadInterstitialJni", "()V"},
    {"rank", "(I)V"},
    {"updateScore", "(II)V"},
    {"showGameRateReq", "()V"},
    {"shareScoreToFaceBook", "(II)V"},
    {"shareGameToFaceBook", "(I)V"},
    {"sendEvent", "(Ljava/lang/String;)V"},
    {"sendEvent", "(Ljava/lang/String;I)V"},
    {"sendEvent", "(Ljava/lang/String;Ljava/lang/String;)V"},
    {"sendEvent", "(Ljava/lang/String;Ljava/lang/String;I)V"},
    {"sendEvent", "(Ljava/lang/String;II)V"},
    {"jumpToUrl", "(Ljava/lang/String;)V"},
};

// An int 3 after a string "a" gives "a", 3 with the quotes kept.
std::string describe(const std::vector<engine::HostValue>& args) {
    std::string text;
    for (const engine::HostValue& a : args) {
        if (!text.empty()) text += ", ";
        text += a.type == engine::HostValue::Type::INT ? std::to_string(a.i) : "\"" + a.s + "\"";
    }
    return text;
}

}  // namespace

bool DesktopHost::parseStoreAnswer(const std::string& text, StoreAnswer& out) {
    if (text == "buy") out = StoreAnswer::BUY;
    else if (text == "decline") out = StoreAnswer::DECLINE;
    else if (text == "cancel") out = StoreAnswer::CANCEL;
    else return false;
    return true;
}

DesktopHost::~DesktopHost() { joinAnswers(); }

// Name and signature must both match exactly, since sendEvent is listed with five signatures:
// sendEvent with "(I)V" is refused although the name is known.
bool DesktopHost::hasStaticMethod(const std::string& className, const std::string& methodName,
                                  const std::string& signature) {
    if (className != MyJniHelper::kHostClass) return false;
    for (const Method& m : kMethods) {
        if (methodName == m.name && signature == m.signature) return true;
    }
    return false;
}

void DesktopHost::callStaticVoidMethod(const engine::HostMethodInfo& method,
                                       const std::vector<engine::HostValue>& args) {
    engine::trace("host: %s%s(%s)", method.methodName.c_str(), method.signature.c_str(), describe(args).c_str());
    if (method.methodName == "buyProp" && !args.empty()) {
        std::string product = args[0].s;
        const bool ok = _storeAnswer == StoreAnswer::BUY;
        engine::trace("store: %s %s", product.c_str(),
                      ok                                     ? "bought"
                      : _storeAnswer == StoreAnswer::DECLINE ? "declined"
                                                             : "cancelled by the player");
        // Product and result are captured by value because the callback can outlive this call's
        // arguments, and a store answer set later does not change one already queued. Declined and
        // cancelled both reach the game as 0.
        answer([product, ok]() {
            JNIEnv env;
            jstring id = env.NewStringUTF(product.c_str());
            Java_com_velko_BillingControl_reponseBuyResult(&env, nullptr, id, ok ? 1 : 0);
            env.DeleteLocalRef(id);
        });
    } else if (method.methodName == "shareGameToFaceBook" && !args.empty() && args[0].i > 0) {
        int coins = args[0].i;
        answer([coins]() {
            JNIEnv env;
            Java_com_velko_FacebookControl_shareBonus(&env, nullptr, coins);
        });
    }
}

void DesktopHost::answer(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(_mutex);
    _queue.push_back(std::move(work));
    if (!_running) {
        // A thread left by an earlier join has finished its loop: joining it is immediate.
        if (_thread.joinable()) _thread.join();
        _running = true;
        _thread = std::thread([this] { answerLoop(); });
    }
    _wake.notify_one();
}

void DesktopHost::answerLoop() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        _wake.wait(lock, [this] { return !_queue.empty() || _stopping; });
        // Waking with an empty queue means stopping; a stop that finds two callbacks queued still
        // runs both first.
        if (_queue.empty()) break;
        std::function<void()> work = std::move(_queue.front());
        _queue.pop_front();
        // Unlocked so that the callback can itself call answer without deadlock.
        lock.unlock();
        if (_observer) _observer();
        work();
        lock.lock();
    }
    // Cleared while the lock is held, so answer finds either a loop that will still take its item
    // or none, and then starts a new thread.
    _running = false;
}

void DesktopHost::joinAnswers() {
    for (;;) {
        std::thread thread;
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (!_thread.joinable()) {
                _stopping = false;
                return;
            }
            _stopping = true;
            thread = std::move(_thread);
        }
        _wake.notify_all();
        // Joined outside the lock, which the loop needs in order to finish. The next pass joins a
        // thread started meanwhile, or clears _stopping when there is none.
        thread.join();
    }
}
