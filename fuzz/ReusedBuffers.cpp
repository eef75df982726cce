/*
 * Lets one large block serve many inputs: a helper tiles a pattern, the arena moves the border
 * between readable and poisoned bytes, and the region zeroes leftovers. Both classes remember the
 * previous extent to know which bytes to change. Without AddressSanitizer, poisoning does nothing.
 */
#include "fuzz/ReusedBuffers.h"

#include <algorithm>
#include <cstring>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZOLV_FUZZ_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ZOLV_FUZZ_ASAN 1
#endif

#if defined(ZOLV_FUZZ_ASAN)
#include <sanitizer/asan_interface.h>
#endif

namespace {

void Poison(uint8_t* p, size_t n) {
#if defined(ZOLV_FUZZ_ASAN)
    __asan_poison_memory_region(p, n);
#else
    (void)p;
    (void)n;
#endif
}

void Unpoison(uint8_t* p, size_t n) {
#if defined(ZOLV_FUZZ_ASAN)
    __asan_unpoison_memory_region(p, n);
#else
    (void)p;
    (void)n;
#endif
}

}  // namespace

void FillRepeated(uint8_t* out, size_t n, const uint8_t* pattern, size_t len) {
    if (n == 0) {
        return;
    }
    if (len == 0) {
        std::memset(out, 0, n);
        return;
    }
    size_t done = std::min(len, n);
    std::memcpy(out, pattern, done);
    // The filled part is a whole number of patterns until the last copy, so doubling it keeps
    // the period.
    while (done < n) {
        // With len 3 and n 10 the filled length goes 3, 6, 10; the last copy is cut to 4 bytes.
        const size_t k = std::min(done, n - done);
        std::memcpy(out + done, out, k);
        done += k;
    }
}

CTightArena::CTightArena(size_t capacity)
    : m_pData(new uint8_t[capacity]()), m_nCapacity(capacity), m_nOpen(0) {
    Poison(m_pData.get(), m_nCapacity);
}

CTightArena::~CTightArena() {
    // Must come before the member's destructor frees the block, so the heap gets it back fully
    // addressable.
    Unpoison(m_pData.get(), m_nCapacity);
}

uint8_t* CTightArena::Place(size_t bytes) {
    bytes = std::min(bytes, m_nCapacity);
    if (bytes > m_nOpen) {
        // Growing from 13 to 20 bytes opens only bytes 13 to 19; shrinking back poisons those
        // seven again.
        Unpoison(m_pData.get() + m_nOpen, bytes - m_nOpen);
    } else if (bytes < m_nOpen) {
        Poison(m_pData.get() + bytes, m_nOpen - bytes);
    }
    m_nOpen = bytes;
    return m_pData.get();
}

bool CTightArena::Guarded() {
#if defined(ZOLV_FUZZ_ASAN)
    // Proves on a scratch arena that both edges of a placed buffer are caught.
    CTightArena probe(64);
    const uint8_t* p = probe.Place(13);
    return __asan_address_is_poisoned(p + 13) != 0 && __asan_address_is_poisoned(p + 12) == 0 &&
           __asan_address_is_poisoned(p - 1) != 0;
#else
    return false;
#endif
}

void CPatternRegion::Fill(size_t n, const uint8_t* pattern, size_t len) {
    n = std::min(n, m_nCapacity);
    FillRepeated(m_pData, n, pattern, len);
    // After fills of 100 and then 40 bytes, bytes 40 to 99 are cleared here.
    if (m_nSet > n) {
        std::memset(m_pData + n, 0, m_nSet - n);
    }
    m_nSet = n;
}
