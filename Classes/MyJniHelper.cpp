/*
 * Carries calls from the game to static void methods of one host activity class, and two answers
 * back. The outgoing wrappers hand callHost a method name, a JNI signature and matching arguments;
 * callHost looks the method up and returns without calling when it is absent. Answers enter
 * through two exported C functions, which take what they need out of the JNI types and queue a
 * lambda, so that responseBuyResult and bonusCoins run on the main thread. A purchase begins in
 * buyCoins with a name from coins_name and ends in responseBuyResult, which matches the returned
 * id against the same names to find the amount.
 */
#include "MyJniHelper.h"

#include <vector>

#include "UserInfo.h"
#include "engine/Director.h"
#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "purchase/purchaseAPI.h"

const char* const MyJniHelper::kHostClass = "com/velko/quillonde/AppActivity";
// Runs parallel to coins_num, so both arrays must keep the same order: pack 2 is "gold3" and
// credits 300 coins. The host gets these names and its product id is compared with them.
const char* const MyJniHelper::coins_name[MyJniHelper::kCoinPacks] = {"gold1", "gold2", "gold3", "gold4", "gold5"};
const int MyJniHelper::coins_num[MyJniHelper::kCoinPacks] = {25, 100, 300, 600, 1500};

namespace {

// "Not found" as the host's developers log it (GBK bytes), and its short form.
#define NOT_FOUND "\xce\xb4\xd5\xd2\xb5\xbd"
// A macro rather than a constant, so that the literal after it joins it at compile time. Keeping
// the bytes in a literal of their own also stops the last hex escape from swallowing a following
// letter such as b.
#define NOT_FOUND_SHORT "\xce\xb4\xd5\xd2"

// `logFirst` before the lookup and `missing` when the host lacks the method; null for none.
void callHost(const char* logFirst, const char* method, const char* signature, const char* missing,
              const std::vector<engine::HostValue>& args = {}) {
    if (logFirst) engine::trace("%s", logFirst);
    engine::HostMethodInfo info;
    // Name and signature together select the method. Nothing here compares the signature with
    // `args`, so each wrapper must keep them in step: "(II)V" needs exactly two ints.
    if (!engine::HostBridge::getStaticMethodInfo(info, MyJniHelper::kHostClass, method, signature)) {
        if (missing) engine::trace("%s", missing);
        return;
    }
    engine::HostBridge::callStaticVoidMethod(info, args);
}

// The task runs after the caller has returned, so it must own its data; the callbacks below
// capture copies.
void postToMainThread(std::function<void()> task) {
    engine::Director::getInstance()->getScheduler()->performFunctionInMainThread(std::move(task));
}

}  // namespace

void MyJniHelper::gameStart() { callHost("start", "gameStart", "()V", NOT_FOUND "gameStart"); }

void MyJniHelper::gameMore() { callHost("more", "gameMore", "()V", NOT_FOUND "gameMore"); }

void MyJniHelper::gameRate() { callHost("rate", "gameRate", "()V", NOT_FOUND "gameRate"); }

void MyJniHelper::gameOpenFacebookFansPage() {
    // The lookup needs the host's own method name, which can differ from the wrapper's, as here
    // and in gameRank, which calls "rank".
    callHost("gameOpenFacebookFansPage", "gameOpenFacebook", "()V", "gameOpenFacebookFansPage");
}

void MyJniHelper::gameLevelStart(int level) {
    callHost("clickG+", "gameLevelStart", "(I)V", NOT_FOUND "gameLevelStart", {level});
}

void MyJniHelper::gameLevelEnd(int level, bool win) {
    // The signature takes the result as an int, not a boolean: winning level 7 sends (7, 1).
    callHost("over", "gameLevelEnd", "(II)V", NOT_FOUND "gameOver", {level, win ? 1 : 0});
}

void MyJniHelper::gameClose() { callHost(nullptr, "gameClose", "()V", nullptr); }

void MyJniHelper::gamePropUse(std::string prop, int a, int b) {
    callHost("click gamePropUse", "gamePropUse", "(Ljava/lang/String;II)V", NOT_FOUND_SHORT "gamePropUse",
             {prop, a, b});
}

void MyJniHelper::gamePropBuy(std::string prop, int a, int b) {
    callHost("click gamePropBuy", "gamePropBuy", "(Ljava/lang/String;II)V", NOT_FOUND_SHORT "gamePropBuy",
             {prop, a, b});
}

void MyJniHelper::gameBonusCoins(int coins) { callHost(nullptr, "gameBonusCoins", "(I)V", nullptr, {coins}); }

void MyJniHelper::buyCoins(int pack) {
    if (pack < 0 || pack >= kCoinPacks) {
        engine::log("buyCoins: no coin pack %d", pack);
        return;
    }
    // This only asks for the sale. Coins are credited later, if the host reports success with this
    // same name.
    callHost(nullptr, "buyProp", "(Ljava/lang/String;)V", NOT_FOUND "buyProp", {coins_name[pack]});
}

void MyJniHelper::showAd() { callHost(nullptr, "showAd", "()V", "showAd failed"); }

void MyJniHelper::hideAd() { callHost(nullptr, "hideAd", "()V", nullptr); }

void MyJniHelper::showFullAd() { callHost(nullptr, "showInterstitial", "()V", "showInterstitial failed"); }

void MyJniHelper::loadFullAd() { callHost(nullptr, "loadInterstitialJni", "()V", "loadInterstitial failed"); }

void MyJniHelper::gameRank(int level) { callHost("click gameRank", "rank", "(I)V", nullptr, {level}); }

void MyJniHelper::uploadGameScore(int level, int score) {
    callHost("click uploadGameScore", "updateScore", "(II)V", NOT_FOUND_SHORT "uploadGameScore", {level, score});
}

void MyJniHelper::showGameRate() {
    callHost("click showGameRate", "showGameRateReq", "()V", NOT_FOUND_SHORT "showGameRate");
}

void MyJniHelper::gameShareScore(int score, int level) {
    // Score comes first here but level comes first in uploadGameScore. Both are ints, so a swapped
    // pair would still compile.
    callHost("gameShareScore", "shareScoreToFaceBook", "(II)V", NOT_FOUND_SHORT "gameShareScore", {score, level});
}

void MyJniHelper::gameShare(int coins) {
    callHost("gameShare", "shareGameToFaceBook", "(I)V", NOT_FOUND_SHORT "gameShare", {coins});
}

void MyJniHelper::sendEvent(std::string event) {
    // The five overloads share one host method name and differ in signature alone, so a wrong
    // signature picks another overload or finds none.
    callHost("sendEvent", "sendEvent", "(Ljava/lang/String;)V", "failed handle:sendEvent", {event});
}

void MyJniHelper::sendEvent(std::string event, int n) {
    callHost("sendEvent", "sendEvent", "(Ljava/lang/String;I)V", "failed handle:sendEvent", {event, n});
}

void MyJniHelper::sendEvent(std::string event, std::string value) {
    callHost("sendEvent", "sendEvent", "(Ljava/lang/String;Ljava/lang/String;)V", "failed handle:sendEvent",
             {event, value});
}

void MyJniHelper::sendEvent(std::string event, std::string value, int n) {
    callHost("sendEvent", "sendEvent", "(Ljava/lang/String;Ljava/lang/String;I)V", "failed handle:sendEvent",
             {event, value, n});
}

void MyJniHelper::sendEvent(std::string event, int a, int b) {
    callHost("sendEvent", "sendEvent", "(Ljava/lang/String;II)V", "failed handle:sendEvent", {event, a, b});
}

void MyJniHelper::jumpToUrl(std::string url) {
    callHost("jumpToUrl", "jumpToUrl", "(Ljava/lang/String;)V", NOT_FOUND "jumpToUrl", {url});
}

void MyJniHelper::responseBuyResult(std::string productId, bool ok) {
    if (!ok) {
        engine::trace("responseBuyResult failed: coins name:%s", productId.c_str());
        return;
    }
    engine::trace("responseBuyResult success, coins name:%s", productId.c_str());
    // The names differ, so at most one pack is credited: "gold3" matches at i = 2 and adds 300. An
    // id outside the table adds nothing.
    for (int i = 0; i < kCoinPacks; ++i) {
        if (productId == coins_name[i]) {
            purchaseAPI::rewardCoins("coins", coins_num[i]);
            engine::trace("responseBuyResult success: add coins %d", coins_num[i]);
        }
    }
}

void MyJniHelper::bonusCoins(int coins) {
    // A share never costs coins: a negative answer from the host credits nothing.
    if (coins < 0) engine::log("bonusCoins: ignoring a negative share bonus of %d", coins);
    else purchaseAPI::rewardCoins("coins", coins);
    UserInfo::hasShareBonusToday();
}

// Both answers arrive on the host's thread; the economy and the stored settings are
// main-thread only, so the work is queued for the director's next frame.
extern "C" void Java_com_velko_BillingControl_reponseBuyResult(JNIEnv* env, jobject thiz, jstring productId,
                                                               jboolean ok) {
    // A null environment, a null id and a failed conversion all leave `chars` null, so one test
    // below covers the three.
    const char* chars = env && productId ? env->GetStringUTFChars(productId, nullptr) : nullptr;
    if (!chars) {
        engine::log("responseBuyResult: the host sent no product id");
        return;
    }
    // Copied before the release, because `chars` is invalid afterwards and the queued lambda runs
    // later still.
    std::string id(chars);
    env->ReleaseStringUTFChars(productId, chars);
    bool success = ok != 0;
    postToMainThread([id, success]() { MyJniHelper::responseBuyResult(id, success); });
}

extern "C" void Java_com_velko_FacebookControl_shareBonus(JNIEnv* env, jobject thiz, jint coins) {
    int bonus = coins;
    postToMainThread([bonus]() { MyJniHelper::bonusCoins(bonus); });
}
