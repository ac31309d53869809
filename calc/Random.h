// Pseudo-random numbers: each thread has its own generator of values 0..32767 (the C runtime's
// classic linear congruential one), seeded with 1 until SeedRandomFromTicks is called on that thread.
#pragma once

// Seeds the calling thread's generator with the 32-bit millisecond tick count.
void SeedRandomFromTicks();
// The calling thread's generator seeded with a fixed value (tests and reproducible runs).
void SeedRandom(unsigned seed);
// The next raw draw of the calling thread's generator, 0..32767.
int NextRandom15();
// A value from 0 to n, drawn without the modulo bias of small ranges. A negative n (and INT_MAX) gives
// 0..32766; n of 32767 or more gives 0..32767, the generator's whole range.
int RandomUpTo(int n);
