#pragma once

#include "PropType.h"

// Typed accessors over the stored settings of the foundation.
class UserInfo {
public:
    static bool getMusic();
    static void setMusic(bool on);
    static bool getSound();
    static void setSound(bool on);
    static bool getNotification();
    static void setNotification(bool on);

    static int getClickLevel();
    static void setClickLevel(int level);

    static bool getUnlockProp(PROP_TYPE type);
    static void setUnlockProp(PROP_TYPE type, bool flag);
    // Always true: the prop help is never shown.
    static bool getHasShowPropHelp(PROP_TYPE type);
    static void setHasShowPropHelp(PROP_TYPE type);

    // True unless the last share bonus was taken today (local date).
    static bool canShareBonus();
    // Stores today's local date as the last share bonus.
    static void hasShareBonusToday();

    static void setUnlockLevel(bool on);
    // Unused: kept because the game's interface names it.
    static bool getUnlockLevel();

    // Counters no screen reads; cached, reloaded after any of their setters.
    // Unused: kept because the game's interface names it.
    static int getLife();
    // Unused: kept because the game's interface names it.
    static void setLife(int n);
    // Unused: kept because the game's interface names it.
    static int getGold();
    // Unused: kept because the game's interface names it.
    static void setGold(int n);
    // Unused: kept because the game's interface names it.
    static int getMaxLife();
    // Unused: kept because the game's interface names it.
    static void setMaxLife(int n);
    // Unused: kept because the game's interface names it.
    static int getPropNum(PROP_TYPE type);
    // Unused: kept because the game's interface names it.
    static void setPropNum(PROP_TYPE type, int n);
    static int getPropPrice(PROP_TYPE type);
    static void init();

    static constexpr int kPropSlots = 11;

    static bool hasInit;
    static bool dataDirty;
    static bool unlock_level;
    static int life;
    static int gold;
    static int max_life;
    static int propArray[kPropSlots];
    static const int propPriceArray[kPropSlots];

private:
    static void refreshCache();
};
