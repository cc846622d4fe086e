#include "purchase/Date.h"

#include "engine/Clock.h"
#include "engine/Log.h"
#include "purchase/StageFileUtils.h"

namespace purchase {
namespace {

const char* const kStampNames[6] = {
    "PURCHASE_SD_KEY_LATEST_LOGIN_YEAR", "PURCHASE_SD_KEY_LATEST_LOGIN_MONTH", "PURCHASE_SD_KEY_LATEST_LOGIN_DAY",
    "PURCHASE_SD_KEY_LATEST_LOGIN_HOUR", "PURCHASE_SD_KEY_LATEST_LOGIN_MIN",   "PURCHASE_SD_KEY_LATEST_LOGIN_SEC",
};

// The cases must stay in the order of kStampNames; a swap would load one field's stored value into
// another.
int* fieldOf(struct tm& t, int index) {
    switch (index) {
        case 0: return &t.tm_year;
        case 1: return &t.tm_mon;
        case 2: return &t.tm_mday;
        case 3: return &t.tm_hour;
        case 4: return &t.tm_min;
        case 5: return &t.tm_sec;
        default: return nullptr;
    }
}

struct tm g_lastLogin;

}  // namespace

struct tm Date::get_date_now() {
    engine::trace("Call gettimeofday");
    return engine::localTimeNow();
}

const char* Date::getSdKeyByIndex(int index) { return index >= 0 && index < 6 ? kStampNames[index] : nullptr; }

// The record is overwritten by each call, so a caller that keeps the stamp must copy it.
struct tm* Date::get_last_login_date() {
    struct tm now = get_date_now();
    g_lastLogin = now;
    for (int i = 0; i < 6; ++i)
        *fieldOf(g_lastLogin, i) = StageFileUtils::getIntegerDataFromSD(kStampNames[i], *fieldOf(now, i));
    return &g_lastLogin;
}

void Date::storeCurrentDate() {
    struct tm now = get_date_now();
    for (int i = 0; i < 6; ++i) StageFileUtils::saveIntegerDataToSD(kStampNames[i], *fieldOf(now, i));
}

bool Date::isDateBehind(const struct tm& s, const struct tm& n) {
    return s.tm_year < n.tm_year || s.tm_mon < n.tm_mon || s.tm_mday < n.tm_mday;
}

bool Date::isMonthBehind(const struct tm& s, const struct tm& n) {
    return s.tm_year < n.tm_year || s.tm_mon < n.tm_mon;
}

// Year and month are ignored here, so loadLifeSystemRelatives asks isMonthBehind first.
bool Date::isDayOrClockBehind(const struct tm& s, const struct tm& n) {
    return s.tm_mday < n.tm_mday || isClockBehind(s, n);
}

bool Date::isClockBehind(const struct tm& s, const struct tm& n) {
    return s.tm_hour < n.tm_hour || s.tm_min < n.tm_min || s.tm_sec < n.tm_sec;
}

}  // namespace purchase
