/*
 * Collects a TCP answer that arrives in pieces: the receive loop writes at Room() up to RoomSize()
 * bytes and reports the count to Took. Took keeps a zero byte after the data, grows into an owned
 * overflow buffer when the room was filled, and asks CTerminatorSearch whether the text now holds
 * a terminator. Once Took leaves kOpen, RoomSize gives 0.
 */
#include "net/AnswerBuffer.h"

#include "core/SysOut.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace {

constexpr long long kDefaultGrowBy = 4096;

} // namespace

CTerminatorSearch::CTerminatorSearch(const char* pszTermin) {
    for (const char* t : {pszTermin, static_cast<const char*>(g_szTerminA1), static_cast<const char*>(g_szTerminA2)}) {
        // Null and empty terminators are left out, and each kept one is read up to sizeof
        // g_szTerminA1 - 1 characters, so there are never more than three.
        if (t && *t) m_terms[m_nTerms++] = std::string_view(t, ::strnlen(t, sizeof g_szTerminA1 - 1));
    }
}

bool CTerminatorSearch::Found(const char* data, int count) {
    if (m_bTextEnded || m_nTerms == 0 || count <= 0) return false;
    // Only the bytes added since the last call are scanned for a zero byte; once one is found the
    // text ends there, and later calls return false at once.
    const auto* zero = static_cast<const char*>(std::memchr(data + m_textLen, 0, static_cast<size_t>(count) - m_textLen));
    const size_t textLen = zero ? static_cast<size_t>(zero - data) : static_cast<size_t>(count);
    m_bTextEnded = zero != nullptr;
    const std::string_view text(data, textLen);
    for (size_t i = 0; i < m_nTerms; ++i) {
        const std::string_view term = m_terms[i];
        // A terminator that ends in the new bytes may start up to its length minus one before them.
        const size_t from = m_textLen >= term.size() ? m_textLen - term.size() + 1 : 0;
        if (text.find(term, from) != std::string_view::npos) return true;
    }
    // The examined length moves on only when no terminator was found. Example: after 10 text
    // bytes, a two-byte terminator is next searched from index 9, so one split over two receives
    // is still found.
    m_textLen = textLen;
    return false;
}

CAnswerBuffer::CAnswerBuffer(char* pFirst, int nFirstSize, int nGrowBy, const char* pszTermin, int nMaxBytes)
    : m_pWork(pFirst),
      m_nSize(nFirstSize),
      m_nGrowBy(nGrowBy < 0 ? kDefaultGrowBy : nGrowBy),
      m_nMaxBytes(nMaxBytes),
      m_search(pszTermin) {
    // Data() is a valid empty text before the first receive.
    m_pWork[0] = 0;
}

int CAnswerBuffer::RoomSize() const {
    if (m_state != EState::kOpen) return 0;
    return static_cast<int>(std::max<long long>(m_nSize - m_nCount - 1, 0));
}

CAnswerBuffer::EState CAnswerBuffer::Took(int n) {
    // Measured before the count moves: a receive that took all the room it was offered may have
    // more bytes waiting.
    const bool filled = n == RoomSize();
    m_nCount += n;
    m_pWork[m_nCount] = 0;
    if (filled && m_nCount < m_nMaxBytes && !Grow()) return m_state = EState::kNoMemory;
    // The search runs after growing and before the length test, so a terminator within the last
    // allowed bytes still makes the answer complete.
    if (m_search.Found(m_pWork, m_nCount)) return m_state = EState::kComplete;
    if (m_nCount >= m_nMaxBytes || RoomSize() == 0) return m_state = EState::kTooLong;
    return m_state;
}

bool CAnswerBuffer::Grow() {
    // Never beyond what the longest answer needs, which also keeps every size within int. At that size
    // (or with nothing to grow by) there is no growth: a buffer of the size it already has gains nothing.
    const long long newSize = std::min<long long>(m_nSize + m_nGrowBy, m_nMaxBytes + 1LL);
    if (newSize <= m_nSize) return true;
    std::unique_ptr<char[]> grown(new (std::nothrow) char[static_cast<size_t>(newSize) + 1]);
    if (!grown) {
        WriteLnErrToLog(L"CNetBase::ReadResponse() - nelze alokovat pamet delky nRecBufSize=%i (uz nacteno %i B).", static_cast<int>(newSize),
                        m_nCount);
        return false;
    }
    // The copy includes the trailing zero; assigning the new buffer below frees any earlier
    // overflow buffer only after this copy.
    std::memcpy(grown.get(), m_pWork, static_cast<size_t>(m_nCount) + 1);
    WriteLnToLog(m_pOverflow ? L"ReadResponse() - realokovana nova pamet delky nRecBufSize=%i, nGrowBy=%i, nReceived=%i"
                             : L"ReadResponse() - alokovana nova pamet delky nRecBufSize=%i, nGrowBy=%i, nReceived=%i",
                 static_cast<int>(newSize), static_cast<int>(m_nGrowBy), m_nCount);
    m_pOverflow = std::move(grown);
    m_pWork = m_pOverflow.get();
    m_nSize = newSize;
    m_nGrowBy = std::min<long long>(m_nGrowBy * 2, INT32_MAX);
    return true;
}
