#pragma once

#include <string>

#include "engine/HostBridge.h"

// Static calls into the host activity, and the host's two answers.
// Calls run on the main thread; a method the host lacks is logged and skipped.
class MyJniHelper {
public:
    // The host activity class that holds every static method below.
    static const char* const kHostClass;
    static constexpr int kCoinPacks = 5;
    static const char* const coins_name[kCoinPacks];
    static const int coins_num[kCoinPacks];

    // Unused: kept because the game's interface names it.
    static void gameStart();
    static void gameMore();
    static void gameRate();
    static void gameOpenFacebookFansPage();
    static void gameLevelStart(int level);
    static void gameLevelEnd(int level, bool win);
    static void gameClose();
    static void gamePropUse(std::string prop, int a, int b);
    static void gamePropBuy(std::string prop, int a, int b);
    static void gameBonusCoins(int coins);
    // `pack` is an index into coins_name; any other number asks the host for nothing.
    static void buyCoins(int pack);
    static void showAd();
    static void hideAd();
    static void showFullAd();
    static void loadFullAd();
    static void gameRank(int level);
    static void uploadGameScore(int level, int score);
    static void showGameRate();
    static void gameShareScore(int score, int level);
    static void gameShare(int coins);
    static void sendEvent(std::string event);
    static void sendEvent(std::string event, int n);
    static void sendEvent(std::string event, std::string value);
    // Unused: kept because the game's interface names it.
    static void sendEvent(std::string event, std::string value, int n);
    // Unused: kept because the game's interface names it.
    static void sendEvent(std::string event, int a, int b);
    static void jumpToUrl(std::string url);

    // The host's answers, run on the main thread (the native callbacks hand them over).
    static void responseBuyResult(std::string productId, bool ok);
    static void bonusCoins(int coins);
};

extern "C" {
// Called by the host on its own thread.
// "reponse" is the host's spelling: it calls the callback by this exported name.
void Java_com_velko_BillingControl_reponseBuyResult(JNIEnv* env, jobject thiz, jstring productId, jboolean ok);
void Java_com_velko_FacebookControl_shareBonus(JNIEnv* env, jobject thiz, jint coins);
}
