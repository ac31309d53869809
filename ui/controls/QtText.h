// Conversions between the system's wide texts and Qt's UTF-16 strings.
#pragma once

#include "platform/winapi/CString.h"

#include <QString>

#include <cwchar>

// A wide text (UTF-32 here) as UTF-16. Characters of the basic plane are copied over one by one, many times
// faster than Qt's general conversion (a search's list lines all go through here); a text with any other
// code point (beyond the basic plane, a surrogate, or no character at all) is left to Qt's conversion.
inline QString ToQString(const wchar_t* text, qsizetype length) {
    QString result(length, Qt::Uninitialized);
    char16_t* out = reinterpret_cast<char16_t*>(result.data());
    for (qsizetype i = 0; i < length; ++i) {
        const auto c = static_cast<char32_t>(text[i]);
        if (c > 0xFFFF || (c >= 0xD800 && c < 0xE000)) return QString::fromWCharArray(text, length);
        out[i] = static_cast<char16_t>(c);
    }
    return result;
}
inline QString ToQString(const wchar_t* text) { return text ? ToQString(text, static_cast<qsizetype>(std::wcslen(text))) : QString(); }
inline QString ToQString(const CString& text) { return ToQString(text.GetString(), text.GetLength()); }
inline CString FromQString(const QString& text) { return CString(text.toStdWString()); }
