// The mouse cursor of the user interface: the wait cursor while a blocking call runs, the arrow after.
#pragma once

enum class UiCursor { Arrow, Wait };

// Shows the cursor over every window of the program. The arrow removes any wait cursor, however often
// the wait cursor was asked for. Without a running application nothing happens.
void SetUiCursor(UiCursor cursor);
bool IsWaitCursorShown();
