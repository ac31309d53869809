// libFuzzer target for the readers of list texts of the utility library (integer lists, the sparse
// "bank,offset:values;..." form, point lists, tokens, the "//" line-break code, text rows): the input, read
// as UTF-8, is the text; its first byte also picks the sizes beside it. Every reader stays inside the array
// it is given (the arrays are exactly as long as asked, so the sanitizer sees any step beyond), a token
// walk ends, and what a reader accepts comes back the same through the matching writer.
#include "core/TextHelpers.h"

#include "FuzzText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

using zf::fuzz::Check;

namespace {

void CheckTokens(const CString& text, const CString& separator) {
    int position = 0;
    for (int n = 0; position >= 0; ++n) {
        const int before = position;
        GetNextToken(text, &position, separator);
        // Each step moves on, so the walk ends within the text's length.
        Check(position < 0 || position > before);
        Check(n <= text.GetLength() + 1);
    }
    CString left = L"x", right = L"x";
    SplitAtSeparator(text, &left, &right, separator);
    Check(CountListItems(text, separator) >= 0);
}

void CheckIntLists(const CString& text, int count) {
    std::vector<int> values(static_cast<size_t>(count), -5);
    const int n = ParseIntList(text, count, values.data(), count, L",", TRUE);
    Check(n >= 0 && n <= count);

    std::vector<int> range(static_cast<size_t>(count), -5);
    (void)ParseIntListIntoRange(text, range.data(), count, -1, 0, count, TRUE, L',');
    // Written out and read again, the same values.
    CString written;
    FormatIntList(range.data(), count, &written, 0, count, L',');
    std::vector<int> again(static_cast<size_t>(count), -5);
    (void)ParseIntListIntoRange(written, again.data(), count, -1, 0, count, TRUE, L',');
    for (int i = 0; i < count; ++i) Check(again[static_cast<size_t>(i)] == range[static_cast<size_t>(i)] || range[static_cast<size_t>(i)] < 0);

    std::vector<int> sparse(static_cast<size_t>(count), -1);
    if (ParseSparseArrayText(text, sparse.data(), count, -1)) {
        CString out;
        if (FormatSparseArrayText(sparse.data(), count, &out)) {
            std::vector<int> back(static_cast<size_t>(count), -1);
            Check(ParseSparseArrayText(out, back.data(), count, -1) == TRUE);
            for (int i = 0; i < count; ++i) {
                const int a = sparse[static_cast<size_t>(i)], b = back[static_cast<size_t>(i)];
                Check(a == b || (a < 0 && b < 0));
            }
        }
    }
}

void CheckPoints(const CString& text, int count) {
    std::vector<CPoint> points(static_cast<size_t>(count));
    const int n = ParsePointList(text, points.data(), count);
    Check(n >= 0 && n <= count);
    (void)FormatPointList(points.data(), count);
    (void)TextToSize(text);
    (void)TextToPoint(text);
}

void CheckSmallTexts(const CString& text) {
    int hadBreaks = -1;
    const CString decoded = DecodeLineBreaks(text, &hadBreaks, FALSE, FALSE);
    Check(hadBreaks == 0 || hadBreaks == 1);
    int encodedBreaks = -1;
    (void)EncodeLineBreaks(decoded, &encodedBreaks);
    (void)TrimTrailingLineBreaks(text);
    const CString shown = ShowControlChars(text);
    for (int i = 0; i < shown.GetLength(); ++i) {
        const wchar_t c = shown[i];
        Check(c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0) && c != 0x2028 && c != 0x2029);
    }
    CString rows = L"x";
    Check(GetTextRows(text, 0, 3, &rows) == 1);
    (void)ShortenTextInMiddle(text, 12);
    (void)FitTextToWidth(text, 10, TRUE, TRUE);
    (void)TextToInitials(text);
    (void)GetFileTitleFromPath(text, TRUE);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int count = 1 + data[0] % 32;
    static const wchar_t* const kSeparators[] = {L",", L";", L"", L", ", L"::"};
    const CString separator = kSeparators[data[0] % 5];
    const CString text = zf::fuzz::Utf8Text(data + 1, size - 1);
    CheckTokens(text, separator);
    CheckIntLists(text, count);
    CheckPoints(text, count);
    CheckSmallTexts(text);
    return 0;
}
