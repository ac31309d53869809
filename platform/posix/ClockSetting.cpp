/*
 * Sets the system real-time clock to whole UTC seconds, returning 1 or 0.
 */
#include "platform/posix/ClockSetting.h"

#include <time.h>

namespace zf::sys {

int SetWallClockSeconds(int64_t utcSeconds) {
    if (utcSeconds < 0) return 0;
    timespec ts{};
    ts.tv_sec = static_cast<time_t>(utcSeconds);
    return ::clock_settime(CLOCK_REALTIME, &ts) == 0 ? 1 : 0;
}

} // namespace zf::sys
