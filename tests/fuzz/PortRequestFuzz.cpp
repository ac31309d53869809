// libFuzzer target for the port listener's handling of a request: the bytes arrive in pieces into the
// listener's 2,048-byte buffer and its overflow buffer, then the request becomes the text of its log line.
// That text must be bounded whatever the request, hold no control character (no request can start a log
// line of its own), equal the whole request's text for a request of up to 4,096 bytes and end with the
// request's length for a longer one.
//
// Input: a repeat count (so that requests beyond the shown 4,096 bytes are reached), then the request's
// bytes, repeated that often.
#include "net/AnswerBuffer.h"
#include "net/WhoOccupiesMe.h"

#include "FuzzText.h"
#include "core/TextConversion.h"
#include "core/TextHelpers.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

bool IsControl(wchar_t c) { return (c >= 0 && c < 0x20) || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zf::fuzz::Check;
    if (size == 0) return 0;
    std::string request;
    for (int n = 1 + data[0] % 8; n > 0; --n) request.append(reinterpret_cast<const char*>(data + 1), size - 1);

    // Received as the listener receives it: in pieces of the sizes the bytes themselves suggest.
    char first[2048];
    CAnswerBuffer answer(first, sizeof first, -1, nullptr);
    size_t at = 0;
    while (at < request.size() && answer.State() == CAnswerBuffer::EState::kOpen) {
        const size_t piece = 1 + static_cast<unsigned char>(request[at]) * 7;
        const size_t n = std::min({piece, request.size() - at, static_cast<size_t>(answer.RoomSize())});
        std::memcpy(answer.Room(), request.data() + at, n);
        at += n;
        answer.Took(static_cast<int>(n));
    }
    Check(answer.State() == CAnswerBuffer::EState::kOpen);  // no terminator, far below the bound
    Check(answer.Count() == static_cast<int>(request.size()));
    Check(std::memcmp(answer.Data(), request.data(), request.size()) == 0);

    const CString logged = CWhoOccupiesMe::RequestLogText(answer.Data(), answer.Count());
    const std::wstring_view text = logged.view();
    Check(std::none_of(text.begin(), text.end(), IsControl));
    Check(text.size() <= 6 * 4096 + 64);
    if (request.size() <= 4096) {
        const std::string whole = request.substr(0, request.find('\0'));
        Check(logged == ShowControlChars(Utf8ToCString(CStringA(whole.data(), static_cast<int>(whole.size())))));
    } else {
        const CString tail = CString(L"... (zprava zkracena, celkem ") + CString(std::to_wstring(request.size()).c_str()) + L" B)";
        Check(text.size() >= static_cast<size_t>(tail.GetLength()) && text.substr(text.size() - static_cast<size_t>(tail.GetLength())) == tail.view());
    }
    return 0;
}
