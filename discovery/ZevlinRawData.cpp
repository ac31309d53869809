/*
 * Holds a raw block of up to kSize bytes as a shared buffer of only its first Kept() bytes; bytes
 * beyond that read as zero. Assign and SetByte build a new buffer rather than writing the shared
 * one. Equality treats trailing zeros as absent.
 */
#include "discovery/ZevlinRawData.h"

#include <algorithm>
#include <cstring>

namespace {

bool AllZero(const std::uint8_t* p, std::size_t n) {
    return std::all_of(p, p + n, [](std::uint8_t b) { return b == 0; });
}

// A new block of nKept bytes: the first nFrom of pFrom, the rest zero.
std::shared_ptr<std::uint8_t[]> NewBlock(std::size_t nKept, const std::uint8_t* pFrom, std::size_t nFrom) {
    // Array make_shared value-initialises, so every byte past nFrom is zero.
    std::shared_ptr<std::uint8_t[]> block = std::make_shared<std::uint8_t[]>(nKept);  // zero-filled
    if (nFrom > 0) std::memcpy(block.get(), pFrom, nFrom);
    return block;
}

} // namespace

void ZevlinRawData::CopyTo(void* pOut, std::size_t nBytes) const {
    // With nBytes 10 and Kept() 4, four bytes are copied and six are zeroed.
    nBytes = std::min(nBytes, kSize);
    const std::size_t nCopy = std::min(nBytes, Kept());
    if (nCopy > 0) std::memcpy(pOut, data(), nCopy);
    std::memset(static_cast<std::uint8_t*>(pOut) + nCopy, 0, nBytes - nCopy);
}

void ZevlinRawData::Assign(const void* pBytes, std::size_t nBytes) {
    // A null pointer or a zero length leaves the block cleared.
    nBytes = pBytes ? std::min(nBytes, kSize) : 0;
    if (nBytes == 0) {
        Clear();
        return;
    }
    m_pBlock = NewBlock(nBytes, static_cast<const std::uint8_t*>(pBytes), nBytes);
    m_nKept = nBytes;
}

void ZevlinRawData::SetByte(std::size_t index, std::uint8_t value) {
    // Writing the value already there, zero past Kept() included, allocates nothing. SetByte(5, 7)
    // with Kept() 2 makes a six-byte block: bytes 0–1 copied, 2–4 zero, byte 5 set to 7.
    if (index >= kSize || (*this)[index] == value) return;
    const std::size_t nKept = std::max(Kept(), index + 1);
    std::shared_ptr<std::uint8_t[]> block = NewBlock(nKept, data(), Kept());
    block[index] = value;
    m_pBlock = std::move(block);
    m_nKept = nKept;
}

bool operator==(const ZevlinRawData& a, const ZevlinRawData& b) {
    // The same buffer is equal at once. Otherwise {1,2,0} and {1,2} are equal, because the longer
    // one's extra byte is zero.
    if (a.m_pBlock == b.m_pBlock) return true;
    const std::size_t nCommon = std::min(a.Kept(), b.Kept());
    if (nCommon > 0 && std::memcmp(a.data(), b.data(), nCommon) != 0) return false;
    const ZevlinRawData& longer = a.Kept() > b.Kept() ? a : b;
    return AllZero(longer.data() + nCommon, longer.Kept() - nCommon);
}
