// The value texts of edit fields and key = value files and their readers.
//
//   "?"          an undetermined value (-1); written for every negative value
//   "-"          none, or beyond the allowed maximum
//   "mask"/"msk" the mask value (255 or the given maximum); read without regard to case
//   ""           no input: 0 for the level, percent and hex readers, -1 for the integer and float readers
//
// Integer texts are read as the desktop runtime's _wtoi does (saturating, see platform/winapi/Crt.h) unless a
// reader names a scanned format ("%i" also takes 0x hexadecimal and leading-zero octal). Nothing here
// depends on the process locale: floats are written and read with "." whatever LC_NUMERIC says.
// Readers never fail; notNumber (1 for a special text or no number, 0 for a number) and valid (1 for a
// number) are optional outputs (null pointers are skipped).
#pragma once

#include "platform/winapi/CString.h"

#include <cstdint>

// ---- writers ----
CString FormatLevelText(int value, int max);                  // max < 0 means 255
CString FormatValueBelowText(int value, int limit);           // limit < 0 means 256
CString FormatLevel254Text(int value);
CString FormatByteWithMaskText(int value, int maskValue);
CString FormatMaskedLevelText(int value, int max, CString maskText);   // empty maskText means "mask"
CString FormatLevelOrMaskText(int value, int limit, CString maskText);
CString FormatIntOrMark(int value, BOOL dashForNegative);
CString FormatPrefixedIntOrMark(CString prefix, int value, BOOL dashForNegative);
CString FormatPercentText(int percent, int* notNumber, BOOL withSign);
CString FormatPercentTextWithMask(int percent, int* notNumber, BOOL withSign, int maskValue);
CString FormatPercentTextF(float percent, int* notNumber, BOOL withSign);   // NaN gives "?"
CString FormatHexByteText(int value);
CString FormatHexByteBelow255Text(int value);
wchar_t ByteToPrintableChar(int value);
CString FormatFloatText(float value, int decimals, BOOL trim);
CString FormatDoubleText(double value, int decimals, BOOL trim);
CString FormatFloat1DecText(float value, BOOL valid);

// ---- readers ----
int ParsePercentText(CString text, int* notNumber);
float ParsePercentTextF(CString text, int* notNumber);
int ParseHexByteText(CString text, int* notNumber);
int ParseLevelTextEx(CString text, int max, BOOL zeroForQuestionMark);
int ParseLevelText(CString text, int max);
int ParseLevelOrMaskText(CString text, int max);
int ParseIntInRange(CString text, int min, int max);
int ParseIntText(CString text, int* valid);
int ParseInt64Text(CString text, int64_t* value, int* valid);   // returns the low 32 bits
float ParseFloatText(CString text, int* valid);

// A window's text read as a level: default for a null window or a negative reading. Any window class
// with GetWindowText(CString&) serves (the dialog layer's CWnd).
template <class Window>
int ReadLevelFromWindow(Window* window, int defaultValue, int max) {
    if (!window) return defaultValue;
    CString text;
    window->GetWindowText(text);
    const int v = ParseLevelTextEx(text, max, FALSE);
    return v < 0 ? defaultValue : v;
}
