/*
 * Chooses between the success box and the unconfirmed-send warning for an STM32 write, from the
 * confirmation flag and from whether the write moves the unit.
 */
#include "ui/dialogs/WriteReport.h"

#include "ui/controls/MessageBox.h"

void ReportWriteSent(const CString& szIP, int bConfirmed, bool bMovesUnit, const CString& szOkMore) {
    if (bConfirmed || bMovesUnit) {
        AfxMessageBox(CString(L"Sending OK!") + szOkMore, MB_OK | MB_ICONINFORMATION);
        return;
    }
    CString warning;
    warning.Format(L"The configuration was sent to IP %s, but the unit did not confirm it!\n\n"
                   L"A new search (the Find button) shows whether the unit took it.",
                   szIP);
    AfxMessageBox(warning, MB_OK | MB_ICONWARNING);
}
