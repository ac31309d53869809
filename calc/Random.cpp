#include "calc/Random.h"

#include "platform/posix/ThreadHelpers.h"

#include <cstdint>

namespace {

thread_local uint32_t t_state = 1;

constexpr int kRandMax = 32767;

} // namespace

void SeedRandom(unsigned seed) { t_state = seed; }

void SeedRandomFromTicks() { SeedRandom(static_cast<unsigned>(GetTickCount())); }

int NextRandom15() {
    t_state = t_state * 214013u + 2531011u;
    return static_cast<int>((t_state >> 16) & 0x7FFFu);
}

int RandomUpTo(int n) {
    // n + 1 in 64 bits: the largest int must not overflow into a negative range.
    const int64_t wide = static_cast<int64_t>(n) + 1;
    const int a = wide <= 0 || wide > INT32_MAX ? kRandMax : static_cast<int>(wide);
    // Draws above limit would favour the low results; C++ '%' keeps the sign of its left operand.
    // In 64 bits: for a far above the draws' range the limit lies just above a, past the largest int
    // when a is that int.
    const int64_t limit = (kRandMax - 1) - ((int64_t{kRandMax} - 2 - a) % a);
    int r = NextRandom15();
    while (r > limit) r = NextRandom15();
    return r % a;
}
