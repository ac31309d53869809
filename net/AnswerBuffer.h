// An answer to a TCP request as it arrives, kept the way CNetBase::ReadResponse keeps it, without the
// socket: the bytes go into the caller's first buffer while they fit, then into an overflow buffer of its
// own that grows by nGrowBy bytes (doubling nGrowBy each time) whenever a receive fills all the room it was
// offered. The bytes are always followed by a zero byte. The answer is complete once its text (the bytes
// before the first zero byte) holds a terminator; it is too long once it has reached nMaxBytes without
// one, or filled a buffer that cannot grow (nGrowBy 0): such an answer would be cut, so it is no answer.
#pragma once

#include "net/NetBase.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

// Finds the terminators in an answer that grows at its end: the caller's and the process-wide ones (those
// not empty), in the answer's text only. Each byte is looked at only as often as the longest terminator
// needs, so a large answer is not searched again from its start after every receive, and a terminator
// split over two receives is still found. Allocates nothing.
class CTerminatorSearch {
public:
    explicit CTerminatorSearch(const char* pszTermin);

    // data holds count bytes, those of earlier calls unchanged.
    bool Found(const char* data, int count);

private:
    std::array<std::string_view, 3> m_terms{};
    size_t m_nTerms = 0;
    size_t m_textLen = 0;
    bool m_bTextEnded = false;  // a zero byte has come: no later byte can complete a terminator
};

class CAnswerBuffer {
public:
    enum class EState { kOpen, kComplete, kTooLong, kNoMemory };

    // pFirst: the caller's buffer of nFirstSize bytes (at least 2); nGrowBy below 0: 4096; pszTermin may
    // be null.
    CAnswerBuffer(char* pFirst, int nFirstSize, int nGrowBy, const char* pszTermin, int nMaxBytes = kMaxAnswerBytes);
    CAnswerBuffer(const CAnswerBuffer&) = delete;
    CAnswerBuffer& operator=(const CAnswerBuffer&) = delete;

    // Where the next receive writes and how many bytes it may take there (0 once the answer has ended).
    char* Room() { return m_pWork + m_nCount; }
    int RoomSize() const;
    // n bytes (1 to RoomSize()) were written at Room(). Grows the buffer when they filled the room (the
    // allocation is logged, and so is its failure, which ends the answer with kNoMemory) and tells
    // whether the answer goes on.
    EState Took(int n);

    EState State() const { return m_state; }
    int Count() const { return m_nCount; }
    // The working buffer's size: the first buffer's, or the overflow buffer's but its one spare byte.
    long long Size() const { return m_nSize; }
    // The bytes so far, followed by a zero byte: in the first buffer, or in the overflow buffer once one
    // was made.
    const char* Data() const { return m_pWork; }
    bool HasOverflow() const { return m_pOverflow != nullptr; }
    // The overflow buffer (new[]), null when none was made; Data() is not to be used afterwards.
    std::unique_ptr<char[]> TakeOverflow() { return std::move(m_pOverflow); }

private:
    bool Grow();

    std::unique_ptr<char[]> m_pOverflow;
    char* m_pWork;
    long long m_nSize;
    long long m_nGrowBy;
    int m_nCount = 0;
    int m_nMaxBytes;
    EState m_state = EState::kOpen;
    CTerminatorSearch m_search;
};
