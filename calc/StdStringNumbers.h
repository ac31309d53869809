// Number conversions of 8-bit std::string texts through the standard string streams: decimal and
// hexadecimal reading and writing (zero-padded, with a 16-bit two's-complement variant), a float reader,
// a bit test, a safe substring, a first-character reader, and a dump of an int array to the log.
//
// Reading follows stream extraction: leading white space skipped, a sign allowed, reading stops at the
// first character that does not belong to the number, and a text with no number reads as 0. Hexadecimal
// output is lower case without a prefix; a negative value shows its 32-bit two's complement. Every
// stream uses the classic locale, so results never depend on the process locale.
#pragma once

#include <string>

int StdStringToInt(std::string text);
// Whether bit `bit` of the value's whole part is set. The mask is 1 shifted left `bit` times, so a
// negative bit shifts nowhere and tests bit 0; bits 32 and above never are set, nor is bit 31 (it would
// make the masked value negative).
bool IsBitSetInValue(float value, int bit);
// The text read as a decimal int, written in hexadecimal with "0" in front up to width characters.
std::string IntStdStringToHex(std::string text, int width);
// The value's whole part (truncated toward zero) in hexadecimal, padded likewise.
std::string FloatToHexStdString(float value, int width);
// As the two above with 0x10000 added to a negative number first (16-bit two's complement).
std::string IntStdStringToHex16(std::string text, int width);
std::string FloatToHexStdString16(float value, int width);
// The text read as a hexadecimal int; 0 when there is none or it does not fit an int.
int HexStdStringToInt(std::string text);
// As HexStdStringToInt, then values above 0x7FFF become value - 0x10000.
int HexStdStringToInt16(std::string text);
float StdStringToFloat(std::string text);
// At most count characters from position; the empty text for a negative position or count, an empty
// text or a position at or past its end.
std::string StdStringMid(std::string text, int position, int count);
// The first character as a signed 8-bit value; 0 for the empty text.
int StdStringFirstChar(std::string text);
// Logs "a_pArr[%i]=%i" for each of the count values; returns count (0 for a null array).
int DumpIntArrayToLog(const int* a_pArr, int count);
// Runs the conversions over fixed cases and keeps the results for a debugger; checks nothing.
void TestStdStringConversions();
