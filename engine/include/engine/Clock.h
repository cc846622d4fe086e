#pragma once
#include <ctime>
#include <functional>

namespace engine {

// Wall clock in seconds since the epoch; injectable so tests can fix the date.
time_t wallTimeSeconds();
// Local broken-down time of wallTimeSeconds() in the process's zone (localtime_r).
struct tm localTimeNow();
// nullptr restores the system clock.
void setWallClock(std::function<time_t()> source);

// A number in [0, 1] from the C library's lrand48 (lrand48() / (2^31 - 1)),
// so srand48(seed) makes a run repeatable. It can be exactly 1.
float random01();

// The slot of `n` (0 .. n-1) that a random01() draw picks, int(draw * n), a draw of
// exactly 1 taking the last; 0 when n < 1. Index and count with this, never by hand.
int randomSlot(float draw, int n);

}  // namespace engine
