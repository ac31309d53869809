// What the user hears after a write to an STM32 unit went out. The write counts as done once sent, but
// "Sending OK!" promises that the unit took it, so it is said only when the unit's confirmation arrived.
#pragma once

#include "platform/winapi/CString.h"

// "Sending OK!" followed by szOkMore (information icon) when the unit confirmed the write, or when the
// write moves the unit to another address: a unit may confirm from its new address, where no confirmation
// is looked for, so its silence proves nothing. Otherwise a warning that the configuration went out to
// szIP unconfirmed and that a new search shows whether the unit took it.
void ReportWriteSent(const CString& szIP, int bConfirmed, bool bMovesUnit, const CString& szOkMore = CString());
