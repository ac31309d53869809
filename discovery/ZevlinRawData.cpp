#include "discovery/ZevlinRawData.h"

#include <algorithm>
#include <cstring>

const std::uint8_t* ZevlinRawData::Zeros() {
    static const Block zeros{};
    return zeros.data();
}

void ZevlinRawData::Assign(const void* pBytes, std::size_t nBytes) {
    nBytes = pBytes ? std::min(nBytes, kSize) : 0;
    if (nBytes == 0) {
        Clear();
        return;
    }
    auto block = std::make_shared<Block>();  // zero-filled
    std::memcpy(block->data(), pBytes, nBytes);
    m_pBlock = std::move(block);
}

void ZevlinRawData::SetByte(std::size_t index, std::uint8_t value) {
    if (index >= kSize || data()[index] == value) return;
    auto block = std::make_shared<Block>();
    std::memcpy(block->data(), data(), kSize);
    (*block)[index] = value;
    m_pBlock = std::move(block);
}

bool operator==(const ZevlinRawData& a, const ZevlinRawData& b) {
    return a.m_pBlock == b.m_pBlock || std::memcmp(a.data(), b.data(), ZevlinRawData::kSize) == 0;
}
