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

int randomSlot(float draw, int n) {
    if (n < 1) return 0;
    // the product in float, as the callers always computed it, so every other draw lands where it did
    int slot = static_cast<int>(draw * static_cast<float>(n));
    return slot < 0 ? 0 : slot >= n ? n - 1 : slot;
}

}  // namespace engine
