/*
 * Looks up texts by numeric id, first in an optional extra array set at run time and then in the
 * built-in table, and wraps the lookup in readers that build a placeholder text when an id is
 * missing. The extra array is shared state that holds only the caller's pointer and count, so it
 * must stay alive while it is set. The other readers add a prefix or suffix, change the case of
 * the first character, or cut a stem out of the found text.
 */
#include "core/ResourceStrings.h"

#include "core/TextConversion.h"

#include <iterator>

namespace {

constexpr ResourceString kStringTable[] = {
    {kIdsAboutBox, L"&About Zevlin Finder..."},
};

// When set, searched before the table, so an entry here hides a table entry with the same id.
const ResourceString* g_pExtra = nullptr;
int g_nExtra = 0;

// Linear search; with duplicate ids the first entry wins. A null array with a count of 0 finds
// nothing.
const wchar_t* FindIn(const ResourceString* strings, int count, unsigned id) {
    for (int i = 0; i < count; ++i) {
        if (strings[i].id == id) return strings[i].text;
    }
    return nullptr;
}

CString Missing(unsigned id) {
    CString s;
    s.Format(L"ID=%i n/a!", static_cast<int>(id));
    return s;
}

CString WithFirstChar(CString text, wchar_t (*convert)(wchar_t)) {
    if (!text.IsEmpty()) text.SetAt(0, convert(text[0]));
    return text;
}

// Only ASCII A-Z is changed; every other character is returned as it is.
wchar_t LowerCaseLetter(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

} // namespace

const wchar_t* FindResourceString(unsigned id) {
    if (const wchar_t* extra = FindIn(g_pExtra, g_nExtra, id)) return extra;
    return FindIn(kStringTable, static_cast<int>(std::size(kStringTable)), id);
}

void SetExtraResourceStrings(const ResourceString* strings, int count) {
    g_pExtra = strings;
    g_nExtra = strings ? count : 0;
}

CString LoadResString(unsigned id) {
    const wchar_t* text = FindResourceString(id);
    return text ? CString(text) : Missing(id);
}

CString LoadResStringWithSuffix(unsigned id, CString szSuffix) {
    const wchar_t* text = FindResourceString(id);
    return text ? CString(text) + szSuffix : Missing(id);
}

CString LoadResStringWithPrefix(CString szPrefix, unsigned id) {
    const wchar_t* text = FindResourceString(id);
    return text ? szPrefix + text : Missing(id);
}

CString LoadNotifString(unsigned id) {
    if (const wchar_t* text = FindResourceString(id)) return text;
    CString s;
    s.Format(L"Notif. ID=%i not found!", static_cast<int>(id));
    return s;
}

CString LoadResStringUpperFirst(unsigned id) { return WithFirstChar(LoadResString(id), UpperCaseLetter); }
CString LoadResStringLowerFirst(unsigned id) { return WithFirstChar(LoadResString(id), LowerCaseLetter); }

CString LoadResStringStem(int id) {
    // A negative id returns "" without being cast to a large unsigned id.
    const wchar_t* found = id < 0 ? nullptr : FindResourceString(static_cast<unsigned>(id));
    if (!found) return L"";
    const CString text = found;
    const int slash = text.ReverseFind(L'\\');
    const int start = slash + 1;
    // This is the first "_" anywhere in the text, so one before the last "\" gives end < start and
    // an empty result.
    const int underscore = text.Find(L'_');
    // Example: "a\\bc_d" gives slash 1, start 2, underscore 4, end 3, so Mid(2, 2) = "bc". With no
    // "_", the stem runs to the end of the text.
    const int end = underscore < 0 ? text.GetLength() - 1 : underscore - 1;
    return end < start ? CString() : text.Mid(start, end - start + 1);
}
