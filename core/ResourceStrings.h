// The program's string table (texts by id) and its readers with their fallbacks.
#pragma once

#include "platform/winapi/CString.h"

inline constexpr unsigned kIdsAboutBox = 101;

struct ResourceString {
    unsigned id;
    const wchar_t* text;
};

// The table's text for the id, or null when it has none.
const wchar_t* FindResourceString(unsigned id);
// Texts that the readers find before the table's, for tests of the readers with texts the program itself
// has no use for; null (count 0) removes them. The caller keeps the array alive while it is set.
void SetExtraResourceStrings(const ResourceString* strings, int count);

CString LoadResString(unsigned id);                                   // "ID=%i n/a!" when missing
CString LoadResStringWithSuffix(unsigned id, CString szSuffix);        // missing: "ID=%i n/a!" without the suffix
CString LoadResStringWithPrefix(CString szPrefix, unsigned id);        // missing: "ID=%i n/a!" without the prefix
CString LoadNotifString(unsigned id);                                 // "Notif. ID=%i not found!" when missing
CString LoadResStringUpperFirst(unsigned id);                         // first character A-Z/a-z changed only
CString LoadResStringLowerFirst(unsigned id);
// The part of the text after its last "\" and before its first "_"; "" when missing or that part is empty.
CString LoadResStringStem(int id);
