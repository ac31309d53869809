// The raw protocol record a device record carries: 2048 bytes with value semantics.
//
// A search copies every record into several lists (list 1, the port list, the merged list, the copies
// handed to the dialog), so the block is shared between the copies of a record instead of being copied
// with each: a block never changes once made, and every change to a record's block gives that record a
// block of its own. Copies made before keep what they had. A block keeps only the bytes up to the last one
// given (a received STM32 record is 328 bytes): every byte beyond them reads as zero and takes no memory,
// as all 2048 do for a record without a block. A search of many units so keeps, and first touches, a
// sixth of the memory for them.
//
// Blocks are shared between threads only through copies of records; the sharing itself is thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class ZevlinRawData {
public:
    static constexpr std::size_t kSize = 2048;

    // A writable view of one byte: assigning to it gives the record a block of its own.
    class ByteRef {
    public:
        ByteRef& operator=(std::uint8_t value) {
            m_owner.SetByte(m_index, value);
            return *this;
        }
        operator std::uint8_t() const { return static_cast<const ZevlinRawData&>(m_owner)[m_index]; }

    private:
        friend class ZevlinRawData;
        ByteRef(ZevlinRawData& owner, std::size_t index) : m_owner(owner), m_index(index) {}
        ZevlinRawData& m_owner;
        std::size_t m_index;
    };

    // All zero.
    ZevlinRawData() = default;

    // The bytes kept: Kept() of them from data(); every byte beyond reads as zero.
    const std::uint8_t* data() const { return m_pBlock ? m_pBlock.get() : nullptr; }
    std::size_t Kept() const { return m_pBlock ? m_nKept : 0; }
    static constexpr std::size_t size() { return kSize; }
    std::uint8_t operator[](std::size_t index) const { return index < Kept() ? m_pBlock[index] : 0; }
    ByteRef operator[](std::size_t index) { return ByteRef(*this, index); }
    // The first min(nBytes, 2048) bytes to pOut, zeros beyond those kept.
    void CopyTo(void* pOut, std::size_t nBytes) const;

    // The first min(nBytes, 2048) bytes from pBytes, the rest zero (a null pBytes: all zero).
    void Assign(const void* pBytes, std::size_t nBytes);
    void SetByte(std::size_t index, std::uint8_t value);
    // All zero again, without a block.
    void Clear() { m_pBlock.reset(); }
    // Whether the record has a block of its own (for memory accounting; the bytes read the same either way).
    bool HasBlock() const { return m_pBlock != nullptr; }

    // The 2048 bytes alike, however many each keeps.
    friend bool operator==(const ZevlinRawData& a, const ZevlinRawData& b);

private:
    std::shared_ptr<const std::uint8_t[]> m_pBlock;  // null: all zero
    std::size_t m_nKept = 0;                          // bytes of the block
};
