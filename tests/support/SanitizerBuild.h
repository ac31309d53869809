// Whether this build runs under AddressSanitizer or ThreadSanitizer: their shadow memory and quarantine
// make a process's size, and limits on it, meaningless, and their checks make work slower.
#pragma once

namespace zf::test {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

// A bound on how long something may take that stands for what the user is promised ("told at once", the
// box within a second) or for the cost of a piece of work, for this build: as written in the plain build,
// three times that in a sanitized one. The sanitizer checks every memory access and that build is not
// optimised, which makes CPU-bound work several times slower (cutting a text of a million bytes: 0.6 s
// plain, 3.6 s sanitized); the plain bounds already leave room for a loaded machine, and three times keeps
// a bound of 1 s below the 5 s wait for a unit's answer that it tells apart.
template <class T>
constexpr T BoundForThisBuild(T plainBound) {
    return kSanitized ? plainBound * 3 : plainBound;
}

} // namespace zf::test
