// Finding the "}" that closes a "{" in a text; braces nest, no other character matters.
#pragma once

#include "platform/winapi/CString.h"

// The index of the "}" that closes the "{" at position; -1 when the text has fewer than two
// characters, the position is outside it or holds no "{", or the brace is never closed.
int FindMatchingBrace(const CString& text, int position);
