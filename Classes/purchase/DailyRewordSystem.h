#pragma once

#include <string>
#include <vector>

#include "purchase/ConfigSystem.h"

namespace purchase {

// One reward per day on which the game is started, walking a configured cycle.
// Also the payout path of every coin and prop credit of the facade.
// The spelling is kept: the game's interface names it so.
class DailyRewordSystem {
public:
    // false (and a log line) when the list does not match the cycle or the cycle is below 1.
    static bool init(const std::vector<DailyRewordData*>& days, int cycle);
    static int getRewordDay() { return day_index; }
    static int getRewordDaysCycle() { return reward_cycle; }
    // The reward of login day `day` (1-based, wrapped by the cycle); empty before init.
    static void getDailyRewordStuffs(int day, std::string& type, std::string& kind, int& count);
    static bool hasAlreadyGetDailyRewards() { return _hasAlreadyGetDailyReword; }
    static void pullDownDailyRewordStuffs();
    static void extraReword(const std::string& type, const std::string& kind, int count);
    static void rewardCoins(const std::string& kind, int n);
    static void rewardProps(const std::string& name, int n);

    // Back to the values at program load (tests).
    static void reset();

    static std::vector<DailyRewordData*> _rewordDateArray;
    static int reward_cycle;
    static int day_index;
    static std::string daily_type;
    static std::string daily_kind;
    static int daily_count;
    static bool _hasAlreadyGetDailyReword;
};

}  // namespace purchase
