// Buffers the harnesses allocate once per process and reuse for every input. Allocating the
// large ones afresh for each input (megabytes, fresh pages, AddressSanitizer's quarantine) cost
// far more than the frame path itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// Fills n bytes with the pattern repeated (zeros when it is empty), in a handful of copies
// whatever n is.
void FillRepeated(uint8_t* out, size_t n, const uint8_t* pattern, size_t len);

// Memory handed to the code under test as a buffer of a claimed size, carved out of one
// allocation made at start-up. The buffer of each input starts where the allocation starts and
// everything past its claimed size is poisoned by hand, so AddressSanitizer reports the first
// byte read past the claim as it would for a buffer allocated to that size.
//
// Why this way round: the shadow memory can mark the first k bytes of an 8-byte granule
// addressable and the rest not, never the reverse. Poisoning what follows the buffer is
// therefore exact to the byte for any size, and a read before the buffer lands in the heap
// redzone ahead of the allocation, also exact. Placing the buffer so that it ends at the
// allocation's end would leave reads just before an unaligned start unseen. Only the difference
// to the previous input's size is (un)poisoned, so small claims cost nothing extra.
class CTightArena {
public:
    explicit CTightArena(size_t capacity);
    ~CTightArena();
    CTightArena(const CTightArena&) = delete;
    CTightArena& operator=(const CTightArena&) = delete;

    // The start of a buffer of exactly bytes readable bytes (bytes <= Capacity()); it keeps
    // whatever the arena held there.
    uint8_t* Place(size_t bytes);

    uint8_t* Data() { return m_pData.get(); }
    size_t Capacity() const { return m_nCapacity; }

    // True when reads past the placed size are caught in this build (it has AddressSanitizer).
    static bool Guarded();

private:
    std::unique_ptr<uint8_t[]> m_pData;
    size_t m_nCapacity;
    size_t m_nOpen;  // bytes currently readable from the start
};

// A region whose first bytes each input sets to a pattern while all bytes past them stay zero,
// as on the first input, so an input gives the same bytes whatever ran before it. Only the
// bytes the previous input set beyond the new prefix are cleared again. The region must be
// zero when it is handed over.
class CPatternRegion {
public:
    CPatternRegion(uint8_t* data, size_t capacity) : m_pData(data), m_nCapacity(capacity) {}

    // Sets the first min(n, capacity) bytes to the pattern repeated.
    void Fill(size_t n, const uint8_t* pattern, size_t len);

private:
    uint8_t* m_pData;
    size_t m_nCapacity;
    size_t m_nSet = 0;
};
