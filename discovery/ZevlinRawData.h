// The raw protocol record a device record carries: a block of 2048 bytes with value semantics.
//
// A search copies every record into several lists (list 1, the port list, the merged list, the copies
// handed to the dialog), so the block is shared between the copies of a record instead of being copied
// with each: a block never changes once made, and every change to a record's block gives that record a
// block of its own. Copies made before keep what they had. A record without a block reads as 2048 zero
// bytes and takes no memory for them.
//
// Blocks are shared between threads only through copies of records; the sharing itself is thread-safe.
#pragma once

#include <array>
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
        operator std::uint8_t() const { return m_owner.data()[m_index]; }

    private:
        friend class ZevlinRawData;
        ByteRef(ZevlinRawData& owner, std::size_t index) : m_owner(owner), m_index(index) {}
        ZevlinRawData& m_owner;
        std::size_t m_index;
    };

    // All zero.
    ZevlinRawData() = default;

    // The 2048 bytes (a shared zero block when the record has none of its own).
    const std::uint8_t* data() const { return m_pBlock ? m_pBlock->data() : Zeros(); }
    static constexpr std::size_t size() { return kSize; }
    const std::uint8_t* begin() const { return data(); }
    const std::uint8_t* end() const { return data() + kSize; }
    std::uint8_t operator[](std::size_t index) const { return data()[index]; }
    ByteRef operator[](std::size_t index) { return ByteRef(*this, index); }

    // The first min(nBytes, 2048) bytes from pBytes, the rest zero (a null pBytes: all zero).
    void Assign(const void* pBytes, std::size_t nBytes);
    void SetByte(std::size_t index, std::uint8_t value);
    // All zero again, without a block.
    void Clear() { m_pBlock.reset(); }
    // Whether the record has a block of its own (for memory accounting; the bytes read the same either way).
    bool HasBlock() const { return m_pBlock != nullptr; }

    friend bool operator==(const ZevlinRawData& a, const ZevlinRawData& b);

private:
    using Block = std::array<std::uint8_t, kSize>;
    static const std::uint8_t* Zeros();

    std::shared_ptr<const Block> m_pBlock;  // null: all zero
};
