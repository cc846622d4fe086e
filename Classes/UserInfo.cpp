/*
 * Keeps the player's settings and counters as integers in the StageFileUtils store, with each bool
 * written as 1 or 0. Switches, click level, prop flags and the share date are read from the store
 * on every call. Life, gold, maximum life, the level unlock and the prop counts are mirrored in
 * static members, which refreshCache loads through init on the first read and again after a setter
 * has marked them dirty. The setters change the store and the dirty flag but not the mirror, so
 * code that reads the public statics directly can see old values; the getters reload first.
 */
#include "UserInfo.h"

#include <cstdio>
#include <ctime>

#include "StageFileUtils.h"
#include "engine/Clock.h"
#include "engine/Log.h"

bool UserInfo::hasInit = false;
bool UserInfo::dataDirty = false;
bool UserInfo::unlock_level = false;
int UserInfo::life = 0;
int UserInfo::gold = 0;
int UserInfo::max_life = 0;
int UserInfo::propArray[UserInfo::kPropSlots] = {};
// Indexed by the PROP_TYPE value, like propArray: type 2 costs 20. If kPropSlots grows and no
// price is added here, the new slots cost 0.
const int UserInfo::propPriceArray[UserInfo::kPropSlots] = {0, 15, 20, 15, 15, 20, 20, 25, 25, 25, 25};

namespace {

const char kMusic[] = "SD_MUSIC";
const char kSound[] = "SD_SOUND";
const char kNotification[] = "SD_NOTIFICATION";
const char kClickLevel[] = "SD_CLICK_LEVEL";
const char kShareDay[] = "SD_LAST_SHARE_FACEBOOK_DAY";
const char kShareMonth[] = "SD_LAST_SHARE_FACEBOOK_MONTH";
const char kShareYear[] = "SD_LAST_SHARE_FACEBOOK_YEAR";
// The keys keep their odd names ("_40", "_1.0"): players' stored settings are under them.
const char kUnlockLevel[] = "SD_UNLOCK_LEVEL_40";
const char kLife[] = "SD_LIFE_1.0";
const char kGold[] = "SD_GOLD_1.0";
const char kMaxLife[] = "SD_MAX_LIFE_1.0";

bool inSlots(int index) { return index >= 0 && index < UserInfo::kPropSlots; }

// The pattern must hold exactly one %d: "SD_PROP_TYPE_%d" with 3 gives "SD_PROP_TYPE_3". A key
// longer than 63 characters would be cut.
std::string propKey(const char* pattern, int index) {
    char key[64];
    std::snprintf(key, sizeof key, pattern, index);
    return key;
}

// Starting count for a slot with nothing stored: 3 for slots 1 to 6, 0 for slot 0 and slots 7 to
// 10.
int defaultPropNum(int index) { return index >= 1 && index <= 6 ? 3 : 0; }

void saveFlag(const char* key, bool on) { StageFileUtils::saveIntegerDataToSD(key, on ? 1 : 0); }

// A stored value the cache mirrors: the next read reloads it.
void saveCached(const char* key, int n) {
    StageFileUtils::saveIntegerDataToSD(key, n);
    UserInfo::dataDirty = true;
}

}  // namespace

bool UserInfo::getMusic() { return StageFileUtils::getIntegerDataFromSD(kMusic, 1) != 0; }
void UserInfo::setMusic(bool on) { saveFlag(kMusic, on); }
bool UserInfo::getSound() { return StageFileUtils::getIntegerDataFromSD(kSound, 1) != 0; }
void UserInfo::setSound(bool on) { saveFlag(kSound, on); }
bool UserInfo::getNotification() { return StageFileUtils::getIntegerDataFromSD(kNotification, 1) != 0; }
void UserInfo::setNotification(bool on) { saveFlag(kNotification, on); }

int UserInfo::getClickLevel() { return StageFileUtils::getIntegerDataFromSD(kClickLevel, 1); }
void UserInfo::setClickLevel(int level) { StageFileUtils::saveIntegerDataToSD(kClickLevel, level); }

// No slot check is needed here, since the type only becomes part of the key and indexes no array.
bool UserInfo::getUnlockProp(PROP_TYPE type) {
    return StageFileUtils::getIntegerDataFromSD(propKey("SD_SHOW_PROP%d_UNLOCK_EFFECT", type).c_str(), 0) != 0;
}

void UserInfo::setUnlockProp(PROP_TYPE type, bool flag) {
    saveFlag(propKey("SD_SHOW_PROP%d_UNLOCK_EFFECT", type).c_str(), flag);
}

bool UserInfo::getHasShowPropHelp(PROP_TYPE type) { return true; }

void UserInfo::setHasShowPropHelp(PROP_TYPE type) {
    StageFileUtils::saveIntegerDataToSD(propKey("SD_HAS_SHOW_PROP_HELP_%d", type).c_str(), 1);
}

// One share bonus per calendar day: any part of the stored date that differs from
// today's makes a new day. (A test of each part on its own would refuse the bonus on
// every later day that shares a day-of-month, a month or a year with the last share.)
bool UserInfo::canShareBonus() {
    struct tm now = engine::localTimeNow();
    // The default 0 is never a day of the month, so a player with no stored date gets the bonus.
    // With 5, 2, 124 stored and 5, 3, 124 today, the month differs and the result is true.
    int day = StageFileUtils::getIntegerDataFromSD(kShareDay, 0);
    int month = StageFileUtils::getIntegerDataFromSD(kShareMonth, 0);
    int year = StageFileUtils::getIntegerDataFromSD(kShareYear, 0);
    return day != now.tm_mday || month != now.tm_mon || year != now.tm_year;
}

void UserInfo::hasShareBonusToday() {
    struct tm now = engine::localTimeNow();
    StageFileUtils::saveIntegerDataToSD(kShareDay, now.tm_mday);
    // Month and year are stored as struct tm counts them, from 0 and from 1900. canShareBonus
    // compares the same raw numbers, so a conversion would have to go into both.
    StageFileUtils::saveIntegerDataToSD(kShareMonth, now.tm_mon);
    StageFileUtils::saveIntegerDataToSD(kShareYear, now.tm_year);
}

// Sets neither hasInit nor dataDirty, so after a direct call the first cached getter still loads
// everything once more.
void UserInfo::init() {
    for (int i = 0; i < kPropSlots; ++i)
        propArray[i] = StageFileUtils::getIntegerDataFromSD(propKey("SD_PROP_TYPE_%d", i).c_str(), defaultPropNum(i));
    life = StageFileUtils::getIntegerDataFromSD(kLife, 5);
    gold = StageFileUtils::getIntegerDataFromSD(kGold, 20);
    unlock_level = StageFileUtils::getIntegerDataFromSD(kUnlockLevel, 0) != 0;
    max_life = StageFileUtils::getIntegerDataFromSD(kMaxLife, 5);
}

void UserInfo::refreshCache() {
    // One flag covers the whole mirror: setGold followed by getLife reads all 15 entries again,
    // while further reads cost no store access.
    if (!hasInit || dataDirty) {
        init();
        hasInit = true;
        dataDirty = false;
    }
}

void UserInfo::setUnlockLevel(bool on) { saveCached(kUnlockLevel, on ? 1 : 0); }

bool UserInfo::getUnlockLevel() {
    refreshCache();
    return unlock_level;
}

int UserInfo::getLife() {
    refreshCache();
    return life;
}

void UserInfo::setLife(int n) { saveCached(kLife, n); }

int UserInfo::getGold() {
    refreshCache();
    return gold;
}

void UserInfo::setGold(int n) { saveCached(kGold, n); }

int UserInfo::getMaxLife() {
    refreshCache();
    return max_life;
}

void UserInfo::setMaxLife(int n) { saveCached(kMaxLife, n); }

int UserInfo::getPropNum(PROP_TYPE type) {
    // The type is used as an array index below, so values outside 0 to 10 are logged and answered
    // with 0 before the cache is touched.
    if (!inSlots(type)) {
        engine::log("UserInfo::getPropNum: no prop slot %d", static_cast<int>(type));
        return 0;
    }
    refreshCache();
    return propArray[type];
}

void UserInfo::setPropNum(PROP_TYPE type, int n) {
    if (!inSlots(type)) {
        engine::log("UserInfo::setPropNum: no prop slot %d", static_cast<int>(type));
        return;
    }
    saveCached(propKey("SD_PROP_TYPE_%d", type).c_str(), n);
}

int UserInfo::getPropPrice(PROP_TYPE type) {
    if (!inSlots(type)) {
        engine::log("UserInfo::getPropPrice: no prop slot %d", static_cast<int>(type));
        return 0;
    }
    return propPriceArray[type];
}
