// Dollar-hex escapes of 8-bit texts and byte arrays written as texts.
//
// In a dollar-hex text "$$" stands for "$" and "$" followed by two hex digits (either case, a blank
// counting as "0") for the byte with that value. Bytes 0-31 and 128-255 are written as escapes, bytes
// 32-127 as themselves (a "$" too, unescaped).
#pragma once

#include "platform/winapi/CString.h"

// Decodes the UTF-8 form of the text into the caller's buffer *out, followed by a 0; *length (may be
// null) = the number of decoded bytes. The buffer must hold the text's UTF-8 length plus one byte; with
// capacity (its size in bytes) given, at most capacity - 1 bytes are decoded. A "$" without two bytes
// after it stays as it is. Nothing happens for a null out or *out.
void DecodeDollarHex(const CString& text, char** out, int* length, int capacity = -1);
// "$%02X" for bytes 0-31 and 128-255, the character itself for 32-127; "" for a null array.
CString EncodeDollarHex(const char* bytes, int length);
// "%02X " for each byte (the blank also after the last); "" for a null array.
CString BytesToSpacedHexText(const char* bytes, int length);
// Bytes 32-127 as themselves, other bytes as "{$%02X}" or, with symbolForControl, as U+25D9; then every
// "%" doubled. "" for a null array.
CString BytesToEscapedText(const char* bytes, int length, BOOL symbolForControl);
