// Checks a parsed configuration before any of it is taken: a file that the economy
// could not run on (missing member, wrong type, a 0 that it would divide by) is refused whole.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <string>

#include "purchase/ConfigSystem.h"

namespace purchase {
namespace {

using rapidjson::Value;

// The screens truncate prices to int: keep them well inside its range.
constexpr float kMaxPrice = 1e9f;
// With this cap, up to 2147 odds add up to at most 2,147,000,000, which still fits a 32-bit int.
constexpr int kMaxOdds = 1000000;

// Walks the parsed tree and stops at the first fault of a section. Each check that returns false
// or null has already written the place and the reason into why, so callers just pass the failure
// on with && or || and add no message. Success leaves why untouched, so it means something only
// after a failure.
struct Checker {
    std::string& why;

    // Returns false so that a check can report and leave in one statement. With the empty path
    // used for the top level, a message reads "/cfg_purchase: missing".
    bool fail(const std::string& path, const char* what) {
        why = path + ": " + what;
        return false;
    }

    // The value passed in must already be known to be an object, because FindMember requires one.
    // That is why the section checks go through object() or test IsObject() first.
    const Value* member(const Value& object, const char* name, const std::string& path) {
        auto it = object.FindMember(name);
        if (it == object.MemberEnd()) {
            fail(path + "/" + name, "missing");
            return nullptr;
        }
        return &it->value;
    }

    const Value* object(const Value& parent, const char* name, const std::string& path) {
        const Value* v = member(parent, name, path);
        if (v && !v->IsObject()) {
            fail(path + "/" + name, "not an object");
            return nullptr;
        }
        return v;
    }

    // With out given, the value is stored only when the check passes, so the caller's default
    // survives a failure.
    bool boolean(const Value& parent, const char* name, const std::string& path, bool* out = nullptr) {
        const Value* v = member(parent, name, path);
        if (!v) return false;
        if (!v->IsBool()) return fail(path + "/" + name, "not a boolean");
        if (out) *out = v->GetBool();
        return true;
    }

    bool integer(const Value& parent, const char* name, const std::string& path, int low, int* out = nullptr) {
        const Value* v = member(parent, name, path);
        if (!v) return false;
        // IsInt refuses fractions, numbers written as 3.0 and values beyond 32 bits such as
        // 3000000000, so GetInt below cannot cut anything off.
        if (!v->IsInt()) return fail(path + "/" + name, "not a 32-bit integer");
        // The wording knows just the limits 0 and 1. A caller that passes INT_MIN accepts any
        // integer, since nothing lies below it; another limit would need its own message.
        if (v->GetInt() < low) return fail(path + "/" + name, low == 0 ? "below 0" : "below 1");
        if (out) *out = v->GetInt();
        return true;
    }

    bool text(const Value& parent, const char* name, const std::string& path) {
        const Value* v = member(parent, name, path);
        if (!v) return false;
        if (!v->IsString()) return fail(path + "/" + name, "not a string");
        return true;
    }

    // The members are required even when "active" is false, unlike the wheel's odds. Times and
    // maximums that must not be 0 use the limit 1; initLives and unLimitedTime may be 0.
    bool lives(const Value& cfg) {
        const std::string path = "cfg_purchase/LifeSystem";
        const Value* s = object(cfg, "LifeSystem", "cfg_purchase");
        return s && boolean(*s, "active", path) && integer(*s, "initLives", path, 0) &&
               integer(*s, "defaultMaxLives", path, 1) && integer(*s, "oneLifeTime", path, 1) &&
               integer(*s, "purchaseMaxLives", path, 1) && integer(*s, "unLimitedTime", path, 0);
    }

    bool daily(const Value& cfg) {
        const std::string path = "cfg_purchase/DailyRewordSystem";
        const Value* s = object(cfg, "DailyRewordSystem", "cfg_purchase");
        bool active = false;
        int cycle = 0;
        if (!s || !boolean(*s, "active", path, &active) || !integer(*s, "cycle", path, 0, &cycle)) return false;
        // An inactive section may have a cycle of 0, and then the loop below checks no days. An
        // inactive one with a cycle of 7 must still describe all seven.
        if (active && cycle < 1) return fail(path + "/cycle", "below 1 while the daily reward is active");
        // Tested before dayMembers, which allocates one entry per day, so a huge cycle in the file
        // cannot ask for a huge vector.
        if (cycle > ConfigSystem::kMaxDailyCycle) return fail(path + "/cycle", "above 366 days (a year at most)");
        const DayMembers days = ConfigSystem::dayMembers(*s, cycle);
        for (int d = 1; d <= cycle; ++d) {
            const std::string dayPath = path + "/" + std::to_string(d);
            // Days count from 1 and the vector from 0: day 1 is days[0], and day 7 of a cycle of 7
            // is days[6].
            const Value* day = days[d - 1];
            if (!day) return fail(dayPath, "missing");
            if (!day->IsObject()) return fail(dayPath, "not an object");
            // a day's count is only handed out: any whole number does
            if (!text(*day, "type", dayPath) || !text(*day, "kind", dayPath) ||
                !integer(*day, "count", dayPath, INT_MIN))
                return false;
        }
        return true;
    }

    bool props(const Value& cfg) {
        const std::string path = "cfg_purchase/PropSystem";
        const Value* s = object(cfg, "PropSystem", "cfg_purchase");
        if (!s || !boolean(*s, "active", path)) return false;
        const Value* all = object(*s, "AllProps", path);
        if (!all) return false;
        // The names of the props are free, so each member is checked whatever it is called. An
        // empty AllProps passes.
        for (auto it = all->MemberBegin(); it != all->MemberEnd(); ++it) {
            const std::string p = path + "/AllProps/" + it->name.GetString();
            if (!it->value.IsObject()) return fail(p, "not an object");
            const Value& prop = it->value;
            if (!integer(prop, "initCount", p, 0) || !integer(prop, "purchaseCount", p, 0) ||
                !text(prop, "purchaseWay", p) || !text(prop, "price", p) || !boolean(prop, "realTime", p) ||
                !boolean(prop, "isPurchaseLives", p) || !boolean(prop, "isPurchaseMaxLivesSpace", p) ||
                !boolean(prop, "isPurchaseUnlimitedLives", p))
                return false;
            // The price is stored as text, so it is converted here before the range test: "0.99"
            // passes, while "-1" and "2000000000" are refused. text() above has made sure that it
            // is a string, which GetString requires.
            const float price = ConfigSystem::textToFloat(prop["price"].GetString());
            if (price < 0 || price > kMaxPrice) return fail(p + "/price", "out of range");
        }
        return true;
    }

    bool coins(const Value& cfg) {
        const std::string path = "cfg_purchase/VirtualCoinSystem";
        const Value* s = object(cfg, "VirtualCoinSystem", "cfg_purchase");
        if (!s || !boolean(*s, "active", path)) return false;
        const Value* shops = object(*s, "AllShops", path);
        if (!shops) return false;
        // As with the props, each member is a shop under a free name, and only its starting
        // balance is checked.
        for (auto it = shops->MemberBegin(); it != shops->MemberEnd(); ++it) {
            const std::string p = path + "/AllShops/" + it->name.GetString();
            if (!it->value.IsObject()) return fail(p, "not an object");
            if (!integer(it->value, "initCount", p, 0)) return false;
        }
        return true;
    }

    bool wheel(const Value& cfg) {
        const std::string path = "cfg_purchase/SpinWheel";
        const Value* s = object(cfg, "SpinWheel", "cfg_purchase");
        bool active = false;
        if (!s || !boolean(*s, "active", path, &active)) return false;
        // An inactive wheel may leave "probability" out altogether; an active one needs it as an
        // object, though it may be empty.
        if (!active) return true;  // the odds are read only when the wheel is active
        const Value* odds = object(*s, "probability", path);
        if (!odds) return false;
        for (auto it = odds->MemberBegin(); it != odds->MemberEnd(); ++it) {
            const std::string p = path + "/probability/" + it->name.GetString();
            if (!it->value.IsInt()) return fail(p, "not a 32-bit integer");
            // The draw adds the odds up: a negative one or a sum beyond int would break it;
            // odds above 100 only leave the sectors after them unreachable.
            if (it->value.GetInt() < 0 || it->value.GetInt() > kMaxOdds) return fail(p, "out of range");
        }
        return true;
    }
};

}  // namespace

// dayMembers skips names longer than three characters, so with a longer cycle the days from 1000
// on would always be reported as missing.
static_assert(ConfigSystem::kMaxDailyCycle <= 999, "day names are read up to three digits");

// Gives one entry per day of the cycle, null where the section has no such day; a cycle of 0 or
// less gives an empty vector. The pointers lead into the section itself, so they hold only while
// the document is alive and unchanged.
DayMembers ConfigSystem::dayMembers(const rapidjson::Value& section, int cycle) {
    DayMembers days(cycle > 0 ? static_cast<size_t>(cycle) : 0, nullptr);
    if (days.empty() || !section.IsObject()) return days;
    // One pass over the section: a name lookup per day would cost the section's size every time.
    // Only a plain decimal name ("7", never "07") is a day; the first of a repeated name counts.
    for (auto it = section.MemberBegin(); it != section.MemberEnd(); ++it) {
        const char* name = it->name.GetString();
        const rapidjson::SizeType length = it->name.GetStringLength();
        // Skipping a leading 0 drops both "0" and "07", so no day can be named in two ways. The
        // length limit keeps the number at 999 or less, so the sum below cannot overflow.
        if (length == 0 || length > 3 || name[0] == '0') continue;
        int day = 0;
        // Builds the number digit by digit and turns to -1 at the first other character, which
        // ends the loop: "12" goes 1, 12, while "1a" goes 1, -1. Members such as "active" and
        // "cycle" are passed over here or by the length test.
        for (rapidjson::SizeType k = 0; k < length && day >= 0; ++k)
            day = name[k] >= '0' && name[k] <= '9' ? day * 10 + (name[k] - '0') : -1;
        // Days beyond the cycle are ignored: with a cycle of 7, a member "8" has no entry to go
        // to. The null test keeps the first of repeated names.
        if (day >= 1 && day <= cycle && !days[day - 1]) days[day - 1] = &it->value;
    }
    return days;
}

// Reads the number at the start of the text and ignores what follows it. Null, empty or
// non-numeric text gives 0, and so do infinity and NaN, so callers can compare the result without
// a special case.
float ConfigSystem::textToFloat(const char* text) {
    const float v = std::strtof(text ? text : "", nullptr);
    return std::isfinite(v) ? v : 0.0f;
}

// All or nothing: the && chain stops at the first fault, so why names just that one and later
// sections are not looked at.
bool ConfigSystem::checkConfiguration(const rapidjson::Value& root, std::string& why) {
    Checker c{why};
    if (!root.IsObject()) return c.fail("(top)", "not an object");
    const Value* cfg = c.object(root, "cfg_purchase", "");
    return cfg && c.lives(*cfg) && c.daily(*cfg) && c.props(*cfg) && c.coins(*cfg) && c.wheel(*cfg) &&
           c.text(root, "PlistURL", "") && c.text(root, "Version", "") && c.text(root, "DirectlyShopStr", "");
}

// Checks each part on its own, so one faulty section does not hide the others. The result has a
// bit set for each good part, and faults gets one line for each bad one. If the lives and the
// wheel are broken, the other four bits are set and two lines are added. Without a usable
// "cfg_purchase" nothing is good, not even the top-level texts.
unsigned ConfigSystem::checkSystems(const rapidjson::Value& root, std::vector<std::string>& faults) {
    std::string why;
    Checker c{why};
    if (!root.IsObject()) {
        faults.push_back("(top): not an object");
        return 0;
    }
    const Value* cfg = c.object(root, "cfg_purchase", "");
    if (!cfg) {
        faults.push_back(why);
        return 0;
    }
    unsigned good = 0;
    // The check runs while the argument is evaluated, so why already holds its message when take
    // copies it. The copy must be made before the next check, which may overwrite why.
    auto take = [&](bool ok, unsigned bit) {
        if (ok) good |= bit;
        else faults.push_back(why);
    };
    take(c.lives(*cfg), kLivesPart);
    take(c.daily(*cfg), kDailyPart);
    take(c.props(*cfg), kPropsPart);
    take(c.coins(*cfg), kCoinsPart);
    take(c.wheel(*cfg), kWheelPart);
    // The three top-level texts share one bit: a single bad one clears it, and only the first
    // fault among them is listed.
    take(c.text(root, "PlistURL", "") && c.text(root, "Version", "") && c.text(root, "DirectlyShopStr", ""), kTopPart);
    return good;
}

}  // namespace purchase
