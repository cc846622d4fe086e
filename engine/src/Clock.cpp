/*
 * Wall-clock time comes from a replaceable source, or from the system clock when none is set;
 * random01 does not depend on it and can return both 0 and 1.
 */
#include "engine/Clock.h"

#include <cstdlib>
#include <mutex>

namespace engine {
namespace {

std::mutex& clockMutex() {
    static std::mutex m;
    return m;
}
std::function<time_t()>& clockSource() {
    static std::function<time_t()> source;
    return source;
}

}  // namespace

time_t wallTimeSeconds() {
    std::function<time_t()> source;
    {
        std::lock_guard<std::mutex> lock(clockMutex());
        // Copied under the lock but called after its release, so a source may itself call
        // setWallClock without deadlock.
        source = clockSource();
    }
    return source ? source() : std::time(nullptr);
}

struct tm localTimeNow() {
    time_t now = wallTimeSeconds();
    struct tm out {};
    localtime_r(&now, &out);
    return out;
}

void setWallClock(std::function<time_t()> source) {
    std::lock_guard<std::mutex> lock(clockMutex());
    clockSource() = std::move(source);
}

float random01() { return static_cast<float>(static_cast<double>(lrand48()) / 2147483647.0); }

}  // namespace engine
