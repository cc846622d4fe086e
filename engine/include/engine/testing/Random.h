#pragma once
#include <stdlib.h>

#include <cstdint>

namespace engine {
namespace testkit {

// Sets lrand48's state so that its next number is `value` (0 .. 2^31 - 1): the rare draws
// (2^31 - 1 makes random01() exactly 1) can be tested without searching for a seed.
inline void setNextLrand48(long value) {
    // lrand48: x' = (a x + c) mod 2^48, the number is x' >> 17; run one step backwards
    const uint64_t mask = (uint64_t(1) << 48) - 1, a = 0x5DEECE66Dull, c = 0xB;
    uint64_t inverse = a;  // of a modulo 2^64 (Newton's iteration, each step doubles the bits)
    for (int i = 0; i < 6; ++i) inverse *= 2 - a * inverse;
    const uint64_t next = static_cast<uint64_t>(value) << 17;
    const uint64_t state = ((next - c) * inverse) & mask;
    unsigned short words[3] = {static_cast<unsigned short>(state & 0xffff),
                               static_cast<unsigned short>((state >> 16) & 0xffff),
                               static_cast<unsigned short>((state >> 32) & 0xffff)};
    seed48(words);
}

}  // namespace testkit
}  // namespace engine
