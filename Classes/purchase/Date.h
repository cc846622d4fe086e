#pragma once

#include <ctime>

namespace purchase {

// The last-login stamp: six fields of the local broken-down time in the encoded store.
// Stamps are never compared as points in time, only field by field (see the tests below).
class Date {
public:
    // The engine's wall clock as local time; logs "Call gettimeofday".
    static struct tm get_date_now();
    // Stored name of field 0 (year) to 5 (second); nullptr for any other index.
    // Unused: kept because the game's interface names it.
    static const char* getSdKeyByIndex(int index);
    // The stored stamp in one process-wide record; a field never stored reads as now's.
    static struct tm* get_last_login_date();
    static void storeCurrentDate();

    // True when any named field of the stamp is smaller than now's, each on its own.
    static bool isDateBehind(const struct tm& stamp, const struct tm& now);        // year, month, day
    static bool isMonthBehind(const struct tm& stamp, const struct tm& now);       // year, month
    static bool isDayOrClockBehind(const struct tm& stamp, const struct tm& now);  // day, h, min, s
    static bool isClockBehind(const struct tm& stamp, const struct tm& now);       // h, min, s
};

}  // namespace purchase
