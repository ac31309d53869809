// Message boxes for the user: one layer that every dialog goes through, so that tests can answer them.
//
// AfxMessageBox shows a modal box with the application's title as its caption ("ZevlinFinder"), the
// buttons and icon of `type` (MB_OK, MB_OKCANCEL, MB_YESNO, ... with MB_ICON...), and returns the button
// pressed (IDOK, IDCANCEL, IDYES, IDNO). Called from another thread, the box is shown by the
// user-interface thread and the caller waits for the answer.
#pragma once

#include "platform/winapi/CString.h"
#include "ui/controls/DialogDefs.h"

#include <functional>

class QMessageBox;

inline constexpr const wchar_t* kAppTitle = L"ZevlinFinder";

using MessageBoxHandler = std::function<int(const CString& text, const CString& caption, unsigned type)>;

int AfxMessageBox(const wchar_t* text, unsigned type = MB_OK);
inline int AfxMessageBox(const CString& text, unsigned type = MB_OK) { return AfxMessageBox(text.GetString(), type); }
int MessageBoxWithCaption(const CString& text, const CString& caption, unsigned type);

// Gives a box the text, caption, icon, buttons and size of one that AfxMessageBox shows.
void PrepareMessageBox(QMessageBox& box, const CString& text, const CString& caption, unsigned type);

// Replaces the way boxes are shown (an empty handler restores the real boxes); returns the previous one.
MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler);
