// Names of the user-interface languages: 0 Czech "Cz", 1 English "En", 2 Czech without diacritics
// "Cz_nd"; any other code (-1 in particular) means automatic choice, "Auto".
#pragma once

#include "platform/winapi/CString.h"

CString GetLanguageName(int language);
// Trimmed and compared without case: "auto" -1, "cz" 0, "en" 1, any text containing "cz_n" 2, else -1.
int ParseLanguageName(const CString& text);
