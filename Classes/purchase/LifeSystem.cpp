/*
 * Runs the lives on a one-second tick and catches up on start over the time the program was away.
 * Lives and their maximum are read from the store at each use, while the timers and the unlimited
 * flag are members that reach the store through storeLifeSystemRelatives. The static store
 * functions do the arithmetic and the instance methods call them with the configured default, so
 * both routes keep the same limits. The date stamp is stored separately from the counters, and the
 * catch-up measures from whichever stamp was stored last.
 */
#include "purchase/LifeSystem.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "engine/Log.h"
#include "engine/Scheduler.h"
#include "purchase/Date.h"
#include "purchase/PurchaseLog.h"
#include "purchase/StageFileUtils.h"

namespace purchase {
namespace {

// The store keys are derived from these names, so changing one makes the value already saved under
// it read as never stored.
const char* const kNames[6] = {
    "PURCHASE_SD_KEY_CURLIVES",
    "PURCHASE_SD_KEY_MAX_LIVES",
    "PURCHASE_SD_KEY_IS_UNLIMITED_TIME",
    "PURCHASE_SD_KEY_COUNTER_FOR_ONE_LIFE",
    "PURCHASE_SD_KEY_COUNTER_FOR_UNLIMITED_TIME",
    "PURCHASE_SD_KEY_CUR_UNLIMITED_TIME",
};
// Indices into kNames, in the same order.
enum { kLives, kMax, kUnlimited, kCounterOne, kCounterUnlimited, kUnlimitedLength };

const char kTick[] = "LifeSystem.tick";

int clampToInt(int64_t v) { return static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, v))); }

int load(int index, int fallback) { return StageFileUtils::getIntegerDataFromSD(kNames[index], fallback); }

void save(int index, int value) { StageFileUtils::saveIntegerDataToSD(kNames[index], value); }

}  // namespace

LifeSystem* LifeSystem::_instance = nullptr;

const char* LifeSystem::getSdKeyByIndex(int index) { return index >= 0 && index < 6 ? kNames[index] : nullptr; }

LifeSystem* LifeSystem::create() { return engine::createObject<LifeSystem>(); }

bool LifeSystem::init() {
    schedule([this](float dt) { update(dt); }, 1.0f, engine::REPEAT_FOREVER, 0.0f, kTick);
    return true;
}

// Clears the pointer only when it still names this object, so a late destruction cannot wipe out a
// successor.
LifeSystem::~LifeSystem() {
    if (_instance == this) _instance = nullptr;
}

LifeSystem* LifeSystem::creatLifeSystem(int defaultMaxLives, int oneLifeTime) {
    if (_instance) {
        // A second system would tick beside the first and count the same seconds twice.
        engine::log("Purchase Life System already running, kept as it is");
        return _instance;
    }
    LifeSystem* life = create();
    if (life == nullptr) return nullptr;
    _instance = life;
    // Keeps the node alive outside any scene; stopLifeSystem or destroyInstance gives this
    // reference back.
    life->retain();
    // Both settings must be in place before the load, which uses them as the fallback for the
    // maximum and as the divisor of the elapsed time.
    life->_defaultMaxLives = defaultMaxLives;
    life->_oneLifeTime = oneLifeTime;
    life->loadLifeSystemRelatives();
    return life;
}

void LifeSystem::stopLifeSystem() {
    if (_instance == nullptr) {
        reportAssert("Purchase Life System, Null Point(_instance)", "Classes/purchase/LifeSystem", "stopLifeSystem",
                     __LINE__);
        return;
    }
    LifeSystem* life = _instance;
    life->storeLifeSystemRelatives();
    // The tick captures this object, so it is removed before the reference is released.
    life->unscheduleAllCallbacks();
    _instance = nullptr;
    life->release();
}

void LifeSystem::destroyInstance() {
    if (_instance) {
        LifeSystem* life = _instance;
        _instance = nullptr;
        life->unscheduleAllCallbacks();
        life->release();
    }
}

int LifeSystem::storedLives(int defaultMaxLives) { return load(kLives, defaultMaxLives); }

int LifeSystem::storedMaxLives(int defaultMaxLives) { return load(kMax, defaultMaxLives); }

bool LifeSystem::storedUnlimited() { return load(kUnlimited, 0) != 0; }

// Adds in 64 bits so that a large n cannot overflow, then limits the result to 0 up to the
// maximum. With 3 lives, a maximum of 5 and n = 5, the sum 8 is stored as 5; with n = -4 it is
// stored as 0.
void LifeSystem::addStoredLives(int defaultMaxLives, int n) {
    const int64_t max = storedMaxLives(defaultMaxLives);
    const int64_t lives = static_cast<int64_t>(storedLives(defaultMaxLives)) + n;
    save(kLives, clampToInt(std::max<int64_t>(0, std::min(lives, max))));
}

// Only ever raises the maximum: an n at or below the stored one changes nothing.
void LifeSystem::addUpStoredMaxLives(int defaultMaxLives, int n) {
    if (storedMaxLives(defaultMaxLives) < n) save(kMax, n);
}

void LifeSystem::startStoredUnlimited(int seconds) {
    if (seconds < 1) return;
    save(kUnlimited, 1);
    // Stored at once, so a period bought just before the program dies is not taken
    // as already spent by the next start's catch-up.
    save(kCounterUnlimited, 0);
    save(kUnlimitedLength, seconds);
}

int LifeSystem::getCurLives() const { return storedLives(_defaultMaxLives); }

int LifeSystem::getCurMaxLivesSpace() const { return storedMaxLives(_defaultMaxLives); }

void LifeSystem::addLives(int n) { addStoredLives(_defaultMaxLives, n); }

void LifeSystem::addUpMaxLiveSpace(int n) { addUpStoredMaxLives(_defaultMaxLives, n); }

// Returns whether play may go on. An unlimited period lets it pass without touching the stored
// lives.
bool LifeSystem::costOneLife() {
    if (_isUnlimited) return true;
    if (getCurLives() < 1) return false;
    addLives(-1);
    return true;
}

// A new period replaces a running one and does not extend it. The members are set along with the
// store, since update counts on them and storeLifeSystemRelatives would otherwise write the old
// values back.
void LifeSystem::startUnlimitedLivesMode(int seconds) {
    if (seconds < 1) return;
    _isUnlimited = 1;
    _counterForUnlimitedTime = 0;
    _curUnlimitedTime = seconds;
    startStoredUnlimited(seconds);
}

// Gives the time left in the unlimited period or until the next life, and 0:00 when the lives are
// full. With a refill time of 600 and a counter of 125, the remaining 475 seconds give 7 minutes
// and 55 seconds.
void LifeSystem::getCurDisplayTime(int& minutes, int& seconds) const {
    int r;
    if (_isUnlimited) {
        r = _curUnlimitedTime - _counterForUnlimitedTime;
    } else if (getCurLives() == getCurMaxLivesSpace()) {
        minutes = 0;
        seconds = 0;
        return;
    } else {
        r = _oneLifeTime - _counterForOneLife;
    }
    minutes = r / 60;
    seconds = r % 60;
}

void LifeSystem::update(float) {
    if (_isUnlimited) {
        ++_counterForUnlimitedTime;
        // Reached or passed: a counter that stepped past its mark must still end the period.
        if (_counterForUnlimitedTime >= _curUnlimitedTime) {
            _isUnlimited = 0;
            save(kUnlimited, 0);
            // The period ends with full lives, whatever was left when it began.
            save(kLives, getCurMaxLivesSpace());
        }
        // The refill counter stands still during an unlimited period and goes on from its old
        // value afterwards.
        return;
    }
    if (getCurLives() >= getCurMaxLivesSpace()) {
        // Held at zero while the lives are full, so the first life lost waits the whole refill
        // time.
        _counterForOneLife = 0;
        return;
    }
    if (_oneLifeTime < 1) return;  // no refill time configured: nothing to count towards
    ++_counterForOneLife;
    if (_counterForOneLife >= _oneLifeTime) {
        _counterForOneLife = 0;
        addLives(1);
    }
}

// Lives and maximum are absent because their changes are stored as they happen.
void LifeSystem::storeLifeSystemRelatives() {
    save(kCounterOne, _counterForOneLife);
    save(kCounterUnlimited, _counterForUnlimitedTime);
    save(kUnlimited, _isUnlimited ? 1 : 0);
    save(kUnlimitedLength, _curUnlimitedTime);
}

void LifeSystem::loadLifeSystemRelatives() {
    _counterForOneLife = load(kCounterOne, 0);
    _counterForUnlimitedTime = load(kCounterUnlimited, 0);
    _isUnlimited = load(kUnlimited, 0) != 0 ? 1 : 0;
    _curUnlimitedTime = load(kUnlimitedLength, 0);

    const struct tm now = Date::get_date_now();
    // Copied, because the pointer leads to a record that the next get_last_login_date call
    // overwrites.
    const struct tm stamp = *Date::get_last_login_date();

    // The seconds formula below knows days but no months, so a later month or year is not
    // measured: the lives are simply filled, or the unlimited counter goes back to zero.
    if (Date::isMonthBehind(stamp, now)) {
        if (_isUnlimited) {
            _counterForUnlimitedTime = 0;
        } else {
            addLives(getCurMaxLivesSpace());
            _counterForOneLife = 0;
        }
        return;
    }
    // A first start normally ends here, since fields never stored read as the current time; it
    // leaves a stamp for later starts.
    if (!Date::isDayOrClockBehind(stamp, now)) {
        Date::storeCurrentDate();
        return;
    }

    // From day 3 at 23:50:00 to day 4 at 00:10:00 this is 86400 - 82800 - 2400 = 1200 seconds; the
    // negative hour and minute parts are made up by the day.
    int64_t elapsed = static_cast<int64_t>(now.tm_mday - stamp.tm_mday) * 86400 +
                      static_cast<int64_t>(now.tm_hour - stamp.tm_hour) * 3600 +
                      static_cast<int64_t>(now.tm_min - stamp.tm_min) * 60 + (now.tm_sec - stamp.tm_sec);
    // A clock set back within the month gives a negative time: count it as none rather
    // than taking lives away or lengthening an unlimited period.
    if (elapsed < 0) elapsed = 0;

    if (_isUnlimited) {
        // Kept in 64 bits for the comparison below; only the member is clamped.
        const int64_t counted = static_cast<int64_t>(_counterForUnlimitedTime) + elapsed;
        _counterForUnlimitedTime = clampToInt(counted);
        if (counted >= _curUnlimitedTime) {
            _isUnlimited = 0;
            save(kUnlimited, 0);
        }
        return;
    }
    // The part of a life counted before the stop is included. With a refill time of 600, a counter
    // of 100 and 1200 seconds away, the total 1300 gives 2 lives and leaves 100 on the counter.
    const int64_t total = elapsed + _counterForOneLife;
    if (_oneLifeTime < 1) return;  // nothing to divide the time by
    addLives(clampToInt(total / _oneLifeTime));
    // Read after the lives were added: once they are full the remainder is dropped, as update
    // does.
    _counterForOneLife = getCurLives() >= getCurMaxLivesSpace() ? 0 : clampToInt(total % _oneLifeTime);
}

}  // namespace purchase
