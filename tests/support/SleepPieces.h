// Records the pieces SleepInterruptible sleeps instead of sleeping them (zf::ticks::SetSleepFunction), and
// can set the caller's stop flag during a chosen piece, so that the slicing of a pause is seen exactly. One
// at a time: the sleep function is process-wide.
#pragma once

#include "core/Ticks.h"

#include <cstddef>
#include <vector>

namespace zf::test {

class SleepPieces {
public:
    SleepPieces() {
        s_pieces.clear();
        s_flag = 0;
        s_stopDuringPiece = 0;
        m_previous = zf::ticks::SetSleepFunction(&Record);
    }
    ~SleepPieces() { zf::ticks::SetSleepFunction(m_previous); }
    SleepPieces(const SleepPieces&) = delete;
    SleepPieces& operator=(const SleepPieces&) = delete;

    inline static std::vector<DWORD> s_pieces;
    inline static int s_flag = 0;                  // a stop flag to hand to the sleeper
    inline static std::size_t s_stopDuringPiece = 0;   // 1-based; 0 never

private:
    static void Record(DWORD ms) {
        s_pieces.push_back(ms);
        if (s_pieces.size() == s_stopDuringPiece) SetStopFlag(&s_flag, 1);
    }
    zf::ticks::SleepFunction m_previous;
};

} // namespace zf::test
