// libFuzzer target for the TCP answer reader's buffer: an answer arriving in pieces of any size, with any
// terminator, first buffer, growth and bound. After every piece the buffer must hold exactly the bytes
// received and a zero byte after them, have grown by the rule (nGrowBy, doubling, never past the bound and
// never to the size it has), and tell complete only for a terminator in the text and too long only at the
// bound or in a buffer that cannot grow; the one-shot terminator test must agree with the running one.
//
// Input: first buffer size, growth (255: the default), two bytes of bound, terminator length and its
// bytes, then pieces, each a length byte and its bytes.
#include "net/AnswerBuffer.h"

#include "FuzzText.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace {

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    size_t Left() const { return size - at; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using zf::fuzz::Check;
    using State = CAnswerBuffer::EState;
    Reader in{data, size};
    const int firstSize = 2 + in.Byte() % 64;
    const uint8_t g = in.Byte();
    const int growBy = g == 255 ? -1 : g % 64;
    const int maxBytes = 1 + ((in.Byte() << 8) | in.Byte()) % 4096;
    std::string termin;
    for (int n = in.Byte() % 4; n > 0; --n) termin.push_back(static_cast<char>(in.Byte()));
    const std::string effective = termin.substr(0, termin.find('\0'));  // a C text ends at its zero byte

    char first[66];
    CAnswerBuffer answer(first, firstSize, growBy, termin.c_str(), maxBytes);
    std::string fed;
    long long bufSize = firstSize;
    long long step = growBy < 0 ? 4096 : growBy;
    while (answer.State() == State::kOpen && in.Left() > 0) {
        const int room = answer.RoomSize();
        Check(room == bufSize - static_cast<long long>(fed.size()) - 1 && room > 0);
        const size_t n = std::min<size_t>({static_cast<size_t>(1 + in.Byte()), in.Left(), static_cast<size_t>(room)});
        if (n == 0) break;
        const char* before = answer.Data();
        const long long sizeBefore = answer.Size();
        std::memcpy(answer.Room(), data + in.at, n);
        fed.append(reinterpret_cast<const char*>(data + in.at), n);
        in.at += n;
        const State state = answer.Took(static_cast<int>(n));

        // The growth rule.
        if (static_cast<int>(n) == room && static_cast<long long>(fed.size()) < maxBytes) {
            const long long grown = std::min<long long>(bufSize + step, maxBytes + 1LL);
            if (grown > bufSize) {
                bufSize = grown;
                step = std::min<long long>(step * 2, INT32_MAX);
            }
        }
        Check(answer.Size() == bufSize);
        // A new buffer only with a new size.
        Check((answer.Data() != before) == (answer.Size() != sizeBefore));
        // The bytes, and the zero byte after them.
        Check(answer.Count() == static_cast<int>(fed.size()));
        Check(std::memcmp(answer.Data(), fed.data(), fed.size()) == 0 && answer.Data()[fed.size()] == 0);
        // Why it ended.
        const std::string text = fed.substr(0, fed.find('\0'));
        const bool complete = !effective.empty() && text.find(effective) != std::string::npos;
        Check(CNetBase::ResponseHasTerminator(fed.data(), static_cast<int>(fed.size()), termin.c_str()) == (complete ? 1 : 0));
        const bool tooLong = static_cast<long long>(fed.size()) >= maxBytes || bufSize - static_cast<long long>(fed.size()) - 1 <= 0;
        Check(state == (complete ? State::kComplete : tooLong ? State::kTooLong : State::kOpen));
        Check(answer.RoomSize() == (state == State::kOpen ? bufSize - static_cast<long long>(fed.size()) - 1 : 0));
    }
    Check((answer.TakeOverflow() != nullptr) == (bufSize != firstSize));
    return 0;
}
