// The wait cursor for the lifetime of the object, then the arrow: around every call that blocks the
// user-interface thread while a worker does the job.
#pragma once

#include "core/SystemHelpers.h"

class WaitCursorScope {
public:
    WaitCursorScope() { SetStdCursorAndShow(IDC_WAIT); }
    ~WaitCursorScope() { SetStdCursorAndShow(IDC_ARROW); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;
};
