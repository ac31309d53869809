// Puts the process into a fixed time zone (TZ) for one test and restores the previous one afterwards.
#pragma once

#include "support/ScopedEnv.h"

#include <ctime>

namespace zf::test {

// Central European time with its daylight-saving rule, written out so no zone database is needed.
inline constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* tz) : m_tz("TZ", tz) { ::tzset(); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
    ~ScopedTimeZone() {
        m_tz.Restore();  // before tzset, which reads it
        ::tzset();
    }

private:
    ScopedEnv m_tz;
};

} // namespace zf::test
