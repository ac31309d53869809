// Conversions between the system's wide texts and Qt's UTF-16 strings.
#pragma once

#include "platform/winapi/CString.h"

#include <QString>

inline QString ToQString(const wchar_t* text) { return text ? QString::fromWCharArray(text) : QString(); }
inline QString ToQString(const CString& text) {
    return QString::fromWCharArray(text.GetString(), text.GetLength());
}
inline CString FromQString(const QString& text) { return CString(text.toStdWString()); }
