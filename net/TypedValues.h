// Values a user types as text into a dialog's fields, read without any user-interface library: dotted
// addresses, the fields of an address control, MAC addresses, lists of byte values, and a name cut to the
// room a record gives it. The dialog controls read their texts through these, so that what they accept
// can be tested (and fuzzed) on its own.
//
// Stateless and thread-safe; nothing here logs or throws. Readers never fail: an unreadable text gives a
// fixed fallback and a false result. Numbers read the same in every process locale.
#pragma once

#include "platform/winapi/CString.h"

#include <array>
#include <climits>
#include <cstdint>

// "%d.%d.%d.%d": four decimal numbers of 0 to 255 separated by dots, each optionally preceded by white
// space and a sign; text after the fourth is not examined. True with the four bytes; otherwise false and
// 0.0.0.0. `bytes` may be null.
bool ReadDottedIPv4Bytes(const CString& text, uint8_t* bytes);

// One field of an address control as typed: -1 when it is blank, its decimal value (also above 255,
// saturating at kNotAnAddressField) when it holds digits only, kNotAnAddressField for anything else.
inline constexpr int kNotAnAddressField = INT_MAX;
int ReadAddressField(const CString& text);

// What four typed fields (ReadAddressField) make: an address, one with a blank field, or one with a
// number above 255 (checked in this order).
enum class TypedAddress { Complete, Incomplete, OutOfRange };
TypedAddress CheckTypedAddress(const std::array<int, 4>& fields);

// A MAC text as ParseMacText reads it; true with its six bytes, otherwise false and six 0xFF bytes.
// `mac` may be null.
bool ReadMacBytesOrNone(const CString& text, uint8_t* mac);

// `count` comma-separated decimal numbers; empty, "-" and "?" items and items missing at the end give 0,
// and each value's low byte is kept. Returns count; -1 (nothing written) for no buffer or a count of 0
// or less.
int ReadByteList(const CString& text, uint8_t* bytes, int count);

// The longest start of `text` made of whole characters whose UTF-8 form and a terminator fit in
// `fieldSize` bytes. Costs the text's length once.
CString CutToUtf8Field(const CString& text, int fieldSize);
