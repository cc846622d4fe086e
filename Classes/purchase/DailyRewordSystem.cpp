/*
 * Picks the reward of the current login day and credits it. init compares the clock with the last
 * login date and the stored day count, then copies the chosen day into the static daily fields,
 * which pullDownDailyRewordStuffs pays out through extraReword. The day count and the taken mark
 * are kept in storage between runs. The day entries belong to the configuration, which must
 * outlive their use here.
 */
#include "purchase/DailyRewordSystem.h"

#include "engine/Log.h"
#include "purchase/Date.h"
#include "purchase/PropSystem.h"
#include "purchase/StageFileUtils.h"
#include "purchase/VirtualCoinSystem.h"

namespace purchase {
namespace {

const char kLoginDays[] = "PURCHASE_SD_KEY_DATES_ALREADY_LOGINED";
const char kTaken[] = "PURCHASE_SD_KEY_HAS_ALREADY_GET_DAILY_REWARDS";

// Index into the cycle of 0-based step `step`; never outside it, whatever the store says.
int cycleIndex(long long step, int cycle) {
    // The remainder keeps the sign of `step`: with a cycle of 7, step 9 gives 2, while -1 gives -1
    // and is moved to 6, the last day.
    const long long r = step % cycle;
    return static_cast<int>(r < 0 ? r + cycle : r);
}

}  // namespace

std::vector<DailyRewordData*> DailyRewordSystem::_rewordDateArray;
int DailyRewordSystem::reward_cycle = 0;
int DailyRewordSystem::day_index = 0;
std::string DailyRewordSystem::daily_type;
std::string DailyRewordSystem::daily_kind;
int DailyRewordSystem::daily_count = 0;
bool DailyRewordSystem::_hasAlreadyGetDailyReword = false;

// Clears memory only; the stored day count and taken mark remain for the next init.
void DailyRewordSystem::reset() {
    _rewordDateArray.clear();
    reward_cycle = 0;
    day_index = 0;
    daily_type.clear();
    daily_kind.clear();
    daily_count = 0;
    _hasAlreadyGetDailyReword = false;
}

bool DailyRewordSystem::init(const std::vector<DailyRewordData*>& days, int cycle) {
    _rewordDateArray = days;
    // A cycle of 0 would divide by zero below.
    if (static_cast<long long>(days.size()) != cycle || cycle < 1) {
        engine::log("PURCHASE SYSTEM :: DailyRewordSystem init err, rewordDataArray size wrong");
        return false;
    }
    reward_cycle = cycle;

    const struct tm now = Date::get_date_now();
    const struct tm stamp = *Date::get_last_login_date();
    const int b = StageFileUtils::getIntegerDataFromSD(kLoginDays, 0);

    DailyRewordData* today;
    // A count of 0 means no day was ever counted, so it starts day 1 whatever the dates say.
    if (Date::isDateBehind(stamp, now) || b == 0) {
        today = _rewordDateArray[cycleIndex(b, cycle)];
        // The count runs on past the cycle while the index wraps: with 7 days stored and a cycle
        // of 7, this is day 8 with the first reward again.
        day_index = b + 1;
        StageFileUtils::saveIntegerDataToSD(kLoginDays, b + 1);
        StageFileUtils::saveIntegerDataToSD(kTaken, 0);
    } else if (Date::isClockBehind(stamp, now)) {
        // The clock stands before the last login, so no day is added. The current day stays, a
        // count of 3 meaning index 2, and the stored mark tells whether its reward was taken.
        day_index = b;
        today = _rewordDateArray[cycleIndex(static_cast<long long>(b) - 1, cycle)];
        _hasAlreadyGetDailyReword = StageFileUtils::getIntegerDataFromSD(kTaken, 0) != 0;
    } else {
        day_index = b;
        today = _rewordDateArray[cycleIndex(static_cast<long long>(b) - 1, cycle)];
        // This writes into the entry shared with the configuration, so getDailyRewordStuffs also
        // reports 0 for this day.
        today->count = 0;
        _hasAlreadyGetDailyReword = true;
    }
    daily_type = today->type;
    daily_kind = today->kind;
    daily_count = today->count;
    return true;
}

void DailyRewordSystem::getDailyRewordStuffs(int day, std::string& type, std::string& kind, int& count) {
    // Covers calls before a successful init, where the wrap would divide by zero. Otherwise `day`
    // counts from 1 and wraps: in a cycle of 7, day 8 reads as day 1.
    if (reward_cycle < 1 || _rewordDateArray.size() != static_cast<size_t>(reward_cycle)) {
        type.clear();
        kind.clear();
        count = 0;
        return;
    }
    const DailyRewordData* d = _rewordDateArray[cycleIndex(static_cast<long long>(day) - 1, reward_cycle)];
    type = d->type;
    kind = d->kind;
    count = d->count;
}

void DailyRewordSystem::pullDownDailyRewordStuffs() {
    // Credited before it is marked, so a stop in between leaves the reward open rather than lost.
    extraReword(daily_type, daily_kind, daily_count);
    _hasAlreadyGetDailyReword = true;
    StageFileUtils::saveIntegerDataToSD(kTaken, 1);
}

// Any type other than "coins" and "props" credits nothing and logs nothing.
void DailyRewordSystem::extraReword(const std::string& type, const std::string& kind, int count) {
    if (type == "coins") {
        VirtualCoinSystem::addCoins(kind, count);
    } else if (type == "props") {
        if (PropSystem* props = PropSystem::getInstance()) props->addProps(kind, count);
        else engine::log("Purchase System >> no prop system, %d %s not credited", count, kind.c_str());
    }
}

void DailyRewordSystem::rewardCoins(const std::string& kind, int n) { extraReword("coins", kind, n); }

void DailyRewordSystem::rewardProps(const std::string& name, int n) { extraReword("props", name, n); }

}  // namespace purchase
