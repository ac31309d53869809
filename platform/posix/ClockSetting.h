// Setting the machine's wall clock.
#pragma once

#include <cstdint>

namespace zf::sys {

// Sets the real-time clock to utcSeconds since 1970-01-01 00:00:00 UTC (no fraction). 1 on success; 0
// when the kernel refuses, for example because the process may not set the clock (CAP_SYS_TIME) or the
// value is negative.
int SetWallClockSeconds(int64_t utcSeconds);

} // namespace zf::sys
