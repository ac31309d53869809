/*
 * Finds the matching closing brace by a forward scan with a nesting counter.
 */
#include "calc/BraceMatching.h"

int FindMatchingBrace(const CString& text, int position) {
    if (text.GetLength() < 2 || position < 0 || position >= text.GetLength() || text[position] != L'{') return -1;
    int depth = 0;
    for (int c = position + 1; c < text.GetLength(); ++c) {
        const wchar_t ch = text[c];
        if (ch == L'{') {
            ++depth;
        } else if (ch == L'}') {
            // In "{{}}" from 0, the "}" at 2 lowers depth to 0, and the one at 3 is returned.
            if (depth == 0) return c;
            --depth;
        }
    }
    return -1;
}
