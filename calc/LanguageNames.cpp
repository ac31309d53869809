/*
 * Maps language codes to fixed names and back, trimming and lowering the text before comparing.
 */
#include "calc/LanguageNames.h"

CString GetLanguageName(int language) {
    switch (language) {
    case 0: return L"Cz";
    case 1: return L"En";
    case 2: return L"Cz_nd";
    default: return L"Auto";
    }
}

int ParseLanguageName(const CString& text) {
    CString t = text;
    t.Trim();
    t.MakeLower();
    if (t == L"auto") return -1;
    if (t == L"cz") return 0;
    if (t == L"en") return 1;
    // Exact "cz" is matched first; any text containing "cz_n", such as "cz_nd", gives 2.
    if (t.Find(L"cz_n") >= 0) return 2;
    return -1;
}
