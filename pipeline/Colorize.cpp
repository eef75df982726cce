#include "pipeline/Colorize.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

#include "pipeline/DepthPalette.h"

// Building with ZOLV_NO_AVX512 (or ZOLV_NO_AVX2) defined leaves the 512-bit (or all
// 256-bit) paths out, so the narrower ones can be tested and measured on a processor that has
// the wider ones.
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#if !defined(ZOLV_NO_AVX512)
#define ZOLV_COLORIZE_AVX512 1
#define ZOLV_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#endif
#if !defined(ZOLV_NO_AVX2)
#define ZOLV_COLORIZE_AVX2 1
#define ZOLV_AVX2_TARGET __attribute__((target("avx2")))
#endif
#endif

// Pixels are stored as little-endian words whose low three bytes are blue, green, red.
static_assert(std::endian::native == std::endian::little);

namespace {

// 24-bit pixels that fit a frame buffer's pixel area; nothing is written at or past this index.
constexpr int64_t kAreaPixels = static_cast<int64_t>(kFramePixelBytes / 3);

constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr int kWhiteEntry = kDepthPaletteSize - 1;  // the palette's last entry is white
constexpr int kFirstShownDepth = 1;                 // 0 means no measurement
constexpr int kEndShownDepth = 8000;                // 8000 mm and beyond: no measurement
constexpr float kBackgroundGap = 800.0f;  // mm behind the first object's centre that is hidden
constexpr int kRawTableEntries = 1024;    // 16-bit samples >> 6
constexpr int kRawByteEntries = 256;      // 8-bit samples
constexpr int kChunk = 64;  // pixels or samples whose table indices are worked out together

// Marker in the per-call raw lookup table; real colours always have a zero fourth byte.
constexpr uint32_t kKeepPixel = 0x01000000;  // leave the previous frame's pixel

uint32_t PaletteWord(const PaletteEntry* pal, int index) {
    uint32_t c;
    std::memcpy(&c, &pal[index], sizeof c);
    return c;
}

// A table depth may be anything the library wrote; beyond the palette it shows as white.
uint32_t PaletteWordChecked(const PaletteEntry* pal, int64_t index) {
    if (index < 0 || index >= kDepthPaletteSize) {
        return kWhite;
    }
    return PaletteWord(pal, static_cast<int>(index));
}

uint16_t Sample16(const uint8_t* in, int64_t p) {
    uint16_t d;
    std::memcpy(&d, in + 2 * p, sizeof d);
    return d;
}

uint32_t Grey(int k) {
    const uint32_t g = static_cast<uint32_t>(k) & 0xFFu;
    return g | (g << 8) | (g << 16);
}

// Writing four bytes is cheaper than three; the fourth byte lands on the next pixel, which is
// about to be written anyway. The last pixel of a run gets exactly three bytes.
void Store4(uint8_t* p, uint32_t c) {
    std::memcpy(p, &c, 4);
}
void Store3(uint8_t* p, uint32_t c) {
    std::memcpy(p, &c, 3);
}

// Four pixels in exactly twelve bytes: two stores instead of four, none past the fourth pixel.
// The colours' fourth bytes are zero.
void Store4Pixels(uint8_t* out, uint32_t c0, uint32_t c1, uint32_t c2, uint32_t c3) {
    const uint64_t lo = uint64_t{c0} | (uint64_t{c1} << 24) | (uint64_t{c2} << 48);
    const uint32_t hi = (c2 >> 16) | (c3 << 8);
    std::memcpy(out, &lo, sizeof lo);
    std::memcpy(out + 8, &hi, sizeof hi);
}

// The colour of one small-image sample: palette for 1 <= v < limit, otherwise white. Kept
// branch-free (dropouts and far pixels are scattered, a branch on them mispredicts) through a
// per-call table: shown[t] is the colour of v = t + 1 for t < lim, and shown[lim] is white.
struct CDepthColour {
    const uint32_t* shown;
    uint32_t lim;  // limit - 1, in 0..7999

    // In 16 bits, v = 0 wraps to 65535 and so lands on white like every v >= limit.
    uint16_t Index(uint16_t v) const {
        return std::min(static_cast<uint16_t>(v - 1u), static_cast<uint16_t>(lim));
    }
    uint32_t operator()(uint16_t v) const { return shown[Index(v)]; }
};

// Fills table with the colours of depths 1 .. limit-1 followed by white.
CDepthColour ShownColours(const PaletteEntry* pal, int limit, uint32_t* table) {
    const int lim = limit - 1;
    std::memcpy(table, pal + 1, static_cast<size_t>(lim) * sizeof(uint32_t));
    table[lim] = kWhite;
    return CDepthColour{table, static_cast<uint32_t>(lim)};
}

// What the samples of a table-indexed view are; see RawIndices8.
enum class RawSamples { kWordsInColour, kWordsInGrey, kBytes, kSmallDepths };

#if defined(ZOLV_COLORIZE_AVX512)
// Where the processor has 512-bit registers with byte permutations, block rows fetch colours
// 16 at a time with a gather and pack them from four bytes to three, doubled, with one
// permutation per 64 output bytes. A permutation reads two registers: 32 colours (128 bytes).
bool HaveAvx512Vbmi() {
    static const bool bHave = __builtin_cpu_supports("avx512f") &&
                              __builtin_cpu_supports("avx512bw") &&
                              __builtin_cpu_supports("avx512vbmi");
    return bHave;
}

// The zero-masked and merge forms of these instructions: the plain forms start from an
// undefined register, which some compilers warn about when inlined.
constexpr __mmask16 kAll = 0xFFFF;

ZOLV_AVX512_TARGET inline __m512i Gather(__m512i index, const void* table) {
    return _mm512_mask_i32gather_epi32(_mm512_setzero_si512(), kAll, index, table, 4);
}

// Byte b of output register j of 64 doubled pixels (192 bytes) made from 32 colour words (128
// bytes in two registers): the byte of word (64j + b) / 3 / 2 that pixel's channel takes.
struct PackPlan {
    uint8_t index[3][64];
};

constexpr PackPlan MakeDoubledPlan() {
    PackPlan plan{};
    for (int j = 0; j < 3; ++j) {
        for (int b = 0; b < 64; ++b) {
            const int outByte = 64 * j + b;
            plan.index[j][b] = static_cast<uint8_t>(4 * (outByte / 3 / 2) + outByte % 3);
        }
    }
    return plan;
}

constexpr PackPlan kDoubledPlan = MakeDoubledPlan();
static_assert(kDoubledPlan.index[2][63] == 4 * 31 + 2);  // the last byte: word 31, red

// Block rows of s = 2: 32 samples give 64 pixels (192 bytes) of row, and of row2 when not null.
// Returns the pixels written, a multiple of 64 no larger than n.
ZOLV_AVX512_TARGET int64_t FillPairRowsAvx512(uint8_t* row, uint8_t* row2, const uint16_t* in,
                                              int64_t n, const CDepthColour& colour) {
    const __m512i one = _mm512_set1_epi16(1);
    const __m512i lim = _mm512_set1_epi16(static_cast<int16_t>(colour.lim));
    const __m512i idx0 = _mm512_loadu_si512(kDoubledPlan.index[0]);
    const __m512i idx1 = _mm512_loadu_si512(kDoubledPlan.index[1]);
    const __m512i idx2 = _mm512_loadu_si512(kDoubledPlan.index[2]);
    const void* table = colour.shown;
    int64_t q = 0;
    for (; q + 64 <= n; q += 64) {
        // Same index as CDepthColour::Index: v - 1 wraps 0 to 65535, then the white entry.
        const __m512i v = _mm512_loadu_si512(in + q / 2);
        const __m512i index = _mm512_min_epu16(_mm512_sub_epi16(v, one), lim);
        const __m512i lo =
            _mm512_maskz_cvtepu16_epi32(kAll, _mm512_maskz_extracti64x4_epi64(0xF, index, 0));
        const __m512i hi =
            _mm512_maskz_cvtepu16_epi32(kAll, _mm512_maskz_extracti64x4_epi64(0xF, index, 1));
        const __m512i c0 = Gather(lo, table);
        const __m512i c1 = Gather(hi, table);
        const __m512i o0 = _mm512_permutex2var_epi8(c0, idx0, c1);
        const __m512i o1 = _mm512_permutex2var_epi8(c0, idx1, c1);
        const __m512i o2 = _mm512_permutex2var_epi8(c0, idx2, c1);
        uint8_t* out = row + 3 * q;
        _mm512_storeu_si512(out, o0);
        _mm512_storeu_si512(out + 64, o1);
        _mm512_storeu_si512(out + 128, o2);
        if (row2 != nullptr) {
            uint8_t* out2 = row2 + 3 * q;
            _mm512_storeu_si512(out2, o0);
            _mm512_storeu_si512(out2 + 64, o1);
            _mm512_storeu_si512(out2 + 128, o2);
        }
    }
    return q;
}

#endif

#if defined(ZOLV_COLORIZE_AVX2)
bool HaveAvx2() {
    static const bool bHave = __builtin_cpu_supports("avx2");
    return bHave;
}

// Block rows of s = 2 with 256-bit registers: 8 samples give 16 pixels (48 bytes) of row, and
// of row2 when not null; each 128-bit half of the gathered colours makes 8 pixels (24 bytes)
// through two byte shuffles. Returns the pixels written, a multiple of 16 no larger than n.
ZOLV_AVX2_TARGET int64_t FillPairRowsAvx2(uint8_t* row, uint8_t* row2, const uint16_t* in,
                                          int64_t n, const CDepthColour& colour) {
    const __m128i one = _mm_set1_epi16(1);
    const __m128i lim = _mm_set1_epi16(static_cast<int16_t>(colour.lim));
    // Colours c0..c3 in bytes 0..15 of a half: c0 c0 c1 c1 c2 c2 c3 c3, three bytes each.
    const __m256i head = _mm256_setr_epi8(0, 1, 2, 0, 1, 2, 4, 5, 6, 4, 5, 6, 8, 9, 10, 8,  //
                                          0, 1, 2, 0, 1, 2, 4, 5, 6, 4, 5, 6, 8, 9, 10, 8);
    const __m256i tail =
        _mm256_setr_epi8(9, 10, 12, 13, 14, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1,  //
                         9, 10, 12, 13, 14, 12, 13, 14, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i all = _mm256_set1_epi32(-1);
    const int* table = reinterpret_cast<const int*>(colour.shown);
    int64_t q = 0;
    for (; q + 16 <= n; q += 16) {
        // Same index as CDepthColour::Index: v - 1 wraps 0 to 65535, then the white entry.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + q / 2));
        const __m128i index = _mm_min_epu16(_mm_sub_epi16(v, one), lim);
        const __m256i c = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), table,
                                                      _mm256_cvtepu16_epi32(index), all, 4);
        const __m256i a = _mm256_shuffle_epi8(c, head);
        const __m256i b = _mm256_shuffle_epi8(c, tail);
        for (uint8_t* out : {row + 3 * q, row2 != nullptr ? row2 + 3 * q : nullptr}) {
            if (out == nullptr) {
                break;
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(a));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_castsi256_si128(b));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 24), _mm256_extracti128_si256(a, 1));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 40), _mm256_extracti128_si256(b, 1));
        }
    }
    return q;
}
#endif

#if defined(ZOLV_COLORIZE_AVX2)
// Eight table indices of the samples p .. p + 7: 16-bit samples up to the last palette entry,
// their table entry (d >> 6), 8-bit samples as they are, or small-image depths as
// CDepthColour::Index has them (lim: its white entry).
template <RawSamples kind>
ZOLV_AVX2_TARGET inline __m256i RawIndices8(const uint8_t* in, int64_t p, __m256i lim) {
    if constexpr (kind == RawSamples::kBytes) {
        return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(in + p)));
    } else {
        const __m256i d =
            _mm256_cvtepu16_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 2 * p)));
        if constexpr (kind == RawSamples::kSmallDepths) {
            const __m256i low16 = _mm256_set1_epi32(0xFFFF);
            return _mm256_min_epu32(
                _mm256_and_si256(_mm256_sub_epi32(d, _mm256_set1_epi32(1)), low16), lim);
        } else if constexpr (kind == RawSamples::kWordsInColour) {
            return _mm256_min_epu32(d, _mm256_set1_epi32(kWhiteEntry));
        } else {
            return _mm256_srli_epi32(d, 6);
        }
    }
}

// Pixels 0 .. return value - 1 (a multiple of 8 no larger than total), pixel p in
// table[index of sample p]: eight colours per gather, each 128-bit half packed from four bytes
// to three by a byte shuffle and stored as 16 bytes whose last four the next store (or the
// caller's tail) overwrites, so at least two more pixels follow every group.
template <RawSamples kind>
ZOLV_AVX2_TARGET int64_t WriteIndexedAvx2(uint8_t* out, const uint8_t* in, int64_t total,
                                          const uint32_t* table, uint32_t lim) {
    const __m256i pack = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                          1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i limit = _mm256_set1_epi32(static_cast<int>(lim));
    const __m256i all = _mm256_set1_epi32(-1);
    const int* words = reinterpret_cast<const int*>(table);
    int64_t p = 0;
    for (; p + 10 <= total; p += 8) {
        const __m256i c = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), words,
                                                      RawIndices8<kind>(in, p, limit), all, 4);
        const __m256i packed = _mm256_shuffle_epi8(c, pack);
        uint8_t* o = out + 3 * p;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(packed));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 12), _mm256_extracti128_si256(packed, 1));
    }
    return p;
}
#endif

// The widest vector form of WriteIndexed for kind the processor runs; returns the leading
// pixels it wrote (0 when none runs here).
template <RawSamples kind>
int64_t WriteIndexedWide(uint8_t* out, const uint8_t* in, int64_t total, const uint32_t* table,
                         uint32_t lim = 0) {
#if defined(ZOLV_COLORIZE_AVX2)
    // The 512-bit form of this (16-colour gathers, one permutation per 64 bytes) measured no
    // faster than this one, so processors with both run this one.
    if (HaveAvx2()) {
        return WriteIndexedAvx2<kind>(out, in, total, table, lim);
    }
#endif
    (void)out;
    (void)in;
    (void)total;
    (void)table;
    (void)lim;
    return 0;
}

// The widest vector form of both rows of a block row of s = 2 the processor runs; returns the
// leading pixels it wrote (0 when none runs here).
int64_t FillPairRowsWide(uint8_t* row, uint8_t* row2, const uint16_t* in, int64_t n,
                         const CDepthColour& colour) {
#if defined(ZOLV_COLORIZE_AVX512)
    if (HaveAvx512Vbmi()) {
        return FillPairRowsAvx512(row, row2, in, n, colour);
    }
#endif
#if defined(ZOLV_COLORIZE_AVX2)
    if (HaveAvx2()) {
        return FillPairRowsAvx2(row, row2, in, n, colour);
    }
#endif
    (void)row;
    (void)row2;
    (void)in;
    (void)n;
    (void)colour;
    return 0;
}

// Writes pixels 0 .. total-1, pixel p in table[indexAt(p)]. The indices are worked out a chunk
// at a time, in a loop the compiler turns into vector code, and then looked up.
template <typename IndexAt>
void WriteIndexed(uint8_t* out, int64_t total, const uint32_t* table, IndexAt indexAt) {
    int64_t p = 0;
    for (; p + kChunk <= total; p += kChunk) {
        uint16_t index[kChunk];
        for (int i = 0; i < kChunk; ++i) {
            index[i] = indexAt(p + i);
        }
        uint8_t* chunkOut = out + 3 * p;
        for (int i = 0; i < kChunk; i += 4) {
            Store4Pixels(chunkOut + 3 * ptrdiff_t{i}, table[index[i]], table[index[i + 1]],
                         table[index[i + 2]], table[index[i + 3]]);
        }
    }
    for (; p < total; ++p) {
        Store3(out + 3 * p, table[indexAt(p)]);
    }
}

// Writes the first n pixels of one block row: pixel q takes the colour of in[q / s].
void FillBlockRow(uint8_t* row, const uint16_t* in, int64_t n, int s, CDepthColour colour) {
    if (s == 1) {
        const int64_t done = WriteIndexedWide<RawSamples::kSmallDepths>(
            row, reinterpret_cast<const uint8_t*>(in), n, colour.shown, colour.lim);
        WriteIndexed(row + 3 * done, n - done, colour.shown,
                     [in, done, colour](int64_t q) { return colour.Index(in[done + q]); });
        return;
    }
    if (s == 2) {
        // Table indices a chunk at a time (a loop the compiler turns into vector code), then
        // two samples, four pixels, exactly twelve bytes per step.
        int64_t x = 0;
        for (; 2 * (x + kChunk) <= n; x += kChunk) {
            uint16_t index[kChunk];
            for (int i = 0; i < kChunk; ++i) {
                index[i] = colour.Index(in[x + i]);
            }
            uint8_t* chunkOut = row + 6 * x;
            for (int i = 0; i < kChunk; i += 2) {
                const uint32_t c0 = colour.shown[index[i]];
                const uint32_t c1 = colour.shown[index[i + 1]];
                Store4Pixels(chunkOut + 6 * ptrdiff_t{i}, c0, c0, c1, c1);
            }
        }
        for (; 2 * x + 4 <= n; x += 2) {
            Store4Pixels(row + 6 * x, colour(in[x]), colour(in[x]), colour(in[x + 1]),
                         colour(in[x + 1]));
        }
        for (int64_t q = 2 * x; q < n; ++q) {
            Store3(row + 3 * q, colour(in[q / 2]));
        }
        return;
    }
    const int64_t last = n - 1;
    int64_t q = 0;
    for (int64_t x = 0; q < n; ++x) {
        const uint32_t c = colour(in[x]);
        const int64_t end = std::min(q + s, n);
        for (; q < end; ++q) {
            if (q < last) {
                Store4(row + 3 * q, c);
            } else {
                Store3(row + 3 * q, c);
            }
        }
    }
}

// Normal and segmentation views: small pixel (x, y) fills dst rows y*s .. y*s+s-1, columns
// x*s .. x*s+s-1. The first row of each block row is coloured, the others are copies of it.
// Only pixels inside the pixel area are written, and a sample is read only if its block
// starts inside the area, so a huge claimed size cannot walk far past the small image.
void FillBlocks(uint8_t* pixels, const uint16_t* small, int sw, int sh, int s, int W,
                CDepthColour colour) {
    const int64_t rowPixels = static_cast<int64_t>(sw) * s;  // <= W
    for (int64_t y = 0; y < sh; ++y) {
        const int64_t firstRow = y * s;
        if (firstRow >= kAreaPixels) {
            break;
        }
        const int64_t start = firstRow * W;
        if (start >= kAreaPixels) {
            break;
        }
        const int64_t n = std::min(rowPixels, kAreaPixels - start);
        uint8_t* row = pixels + 3 * start;
        const uint16_t* in = small + y * sw;
        int64_t copied = 0;  // leading pixels of the second row already written
        if (s == 2) {
            // Both rows of the block row straight from the registers, when both fit.
            uint8_t* row2 =
                start + W + n <= kAreaPixels ? row + 3 * static_cast<int64_t>(W) : nullptr;
            const int64_t done = FillPairRowsWide(row, row2, in, n, colour);
            FillBlockRow(row + 3 * done, in + done / 2, n - done, s, colour);
            copied = row2 != nullptr ? done : 0;
        } else {
            FillBlockRow(row, in, n, s, colour);
        }
        for (int64_t i = 1; i < s; ++i) {
            const int64_t rowStart = start + i * W;
            if (rowStart >= kAreaPixels) {
                break;
            }
            const int64_t m = std::min(n, kAreaPixels - rowStart);
            const int64_t from = i == 1 ? std::min(copied, m) : 0;
            std::memcpy(pixels + 3 * (rowStart + from), row + 3 * from,
                        static_cast<size_t>(3 * (m - from)));
        }
    }
}

// Whether the block of small pixel (row, col) starts inside the pixel area.
bool BlockInsideArea(int64_t row, int64_t col, int s, int W) {
    const int64_t firstRow = row * s;
    if (firstRow >= kAreaPixels) {
        return false;
    }
    return firstRow * W + col * s < kAreaPixels;
}

// 16-bit samples in colour: the palette entry of the sample itself where its table entry is
// within range. One table indexed by the sample holds the whole decision; samples of 16384 or
// more have no palette entry and share the last, white, one.
void RawWordsInColour(uint8_t* out, const uint8_t* in, int64_t total, const ZdTable& table,
                      int range, const PaletteEntry* pal) {
    constexpr int kSamplesPerEntry = 64;  // d >> 6 picks the table entry
    uint32_t colourOf[kDepthPaletteSize];
    for (int k = 0; k < kDepthPaletteSize / kSamplesPerEntry; ++k) {
        uint32_t* run = colourOf + ptrdiff_t{k} * kSamplesPerEntry;
        if (k < 2 || table[k] > range) {
            std::fill(run, run + kSamplesPerEntry, kWhite);
        } else {
            std::memcpy(run, pal + ptrdiff_t{k} * kSamplesPerEntry,
                        kSamplesPerEntry * sizeof(uint32_t));
        }
    }
    colourOf[kWhiteEntry] = kWhite;  // also stands for every sample past the palette
    const int64_t done = WriteIndexedWide<RawSamples::kWordsInColour>(out, in, total, colourOf);
    WriteIndexed(out + 3 * done, total - done, colourOf, [in, done](int64_t p) {
        return std::min(Sample16(in, done + p), static_cast<uint16_t>(kWhiteEntry));
    });
}

// 16-bit samples in grey: the colour depends on the table entry d >> 6 only.
void RawWordsInGrey(uint8_t* out, const uint8_t* in, int64_t total, const ZdTable& table,
                    int range) {
    uint32_t colourOf[kRawTableEntries];
    for (int k = 0; k < kRawTableEntries; ++k) {
        colourOf[k] = k < 2 || table[k] > range ? kWhite : Grey(k);
    }
    const int64_t done = WriteIndexedWide<RawSamples::kWordsInGrey>(out, in, total, colourOf);
    WriteIndexed(out + 3 * done, total - done, colourOf, [in, done](int64_t p) {
        return static_cast<uint16_t>(Sample16(in, done + p) >> 6);
    });
}

// 8-bit samples: the colour depends on the sample only, through a per-call table.
void RawBytes(uint8_t* out, const uint8_t* in, int64_t total, const uint32_t* colourOf,
              bool bMayKeep) {
    if (bMayKeep) {
        // Some pixels keep their old value, so every pixel gets exactly its own three bytes.
        for (int64_t p = 0; p < total; ++p) {
            const uint32_t c = colourOf[in[p]];
            if (c != kKeepPixel) {
                Store3(out + 3 * p, c);
            }
        }
        return;
    }
    int64_t p = WriteIndexedWide<RawSamples::kBytes>(out, in, total, colourOf);
    if (total - p < 4) {
        for (; p < total; ++p) {
            Store3(out + 3 * p, colourOf[in[p]]);
        }
        return;
    }
    // Each sample's colour ready-shifted into its place among four pixels (twelve bytes: an
    // 8-byte word holding pixels 0, 1 and the start of 2, a 4-byte word with the rest), so
    // four pixels cost five lookups and three ORs.
    uint64_t at0[kRawByteEntries], at1[kRawByteEntries], at2[kRawByteEntries];
    uint32_t rest2[kRawByteEntries], at3[kRawByteEntries];
    for (int b = 0; b < kRawByteEntries; ++b) {
        const uint64_t c = colourOf[b];
        at0[b] = c;
        at1[b] = c << 24;
        at2[b] = c << 48;
        rest2[b] = static_cast<uint32_t>(c >> 16);
        at3[b] = static_cast<uint32_t>(c << 8);
    }
    for (; p + 4 <= total; p += 4) {
        const uint64_t lo = at0[in[p]] | at1[in[p + 1]] | at2[in[p + 2]];
        const uint32_t hi = rest2[in[p + 2]] | at3[in[p + 3]];
        std::memcpy(out + 3 * p, &lo, sizeof lo);
        std::memcpy(out + 3 * p + 8, &hi, sizeof hi);
    }
    for (; p < total; ++p) {
        Store3(out + 3 * p, colourOf[in[p]]);
    }
}

void RawView(const FrameBuffer& src, FrameBuffer& dst, const PeakInfo& peak, int rgb, int W,
             const FrameState& state, const PaletteEntry* pal) {
    const int H = src.header.biHeight;
    if (H <= 0) {
        return;  // a top-down or empty header: no rows we know how to walk
    }
    const int64_t total = std::min(static_cast<int64_t>(H) * W, kAreaPixels);
    const ZdTable& table = state.m_zdTable;
    const int range = state.m_nDepthRange;
    const int type = state.m_nZdType;

    if (type == 0) {
        if (rgb != 0) {
            RawWordsInColour(dst.pixels, src.pixels, total, table, range, pal);
        } else {
            RawWordsInGrey(dst.pixels, src.pixels, total, table, range);
        }
        return;
    }

    const float centreZ = peak.center[0].z;
    uint32_t colourOf[kRawByteEntries];
    bool bMayKeep = false;
    for (int k = 0; k < kRawByteEntries; ++k) {
        const int depth = table[k];
        // Two branches give white for different reasons; they stay in decision order.
        // NOLINTNEXTLINE(bugprone-branch-clone)
        if (k < 2 || depth > range) {
            colourOf[k] = kWhite;
        } else if (rgb == 0) {
            colourOf[k] = Grey(k);
        } else if (k >= type) {
            colourOf[k] = kKeepPixel;
            bMayKeep = true;
        } else if (static_cast<float>(depth) - centreZ > kBackgroundGap) {
            colourOf[k] = kWhite;
        } else {
            colourOf[k] = PaletteWordChecked(pal, depth);
        }
    }
    RawBytes(dst.pixels, src.pixels, total, colourOf, bMayKeep);
}

}  // namespace

ColorizeResult ColorizeDepth(const FrameBuffer& src, FrameBuffer& dst, const PeakInfo& peak,
                             const uint16_t* small, int sw, int sh, int rgb, FrameState& state) {
    ColorizeResult result;
    std::memmove(&dst.header, &src.header, sizeof dst.header);
    dst.header.biBitCount = 24;

    // Without a usable small image there is nothing to colour: the previous picture stays and
    // a pending pick waits for a frame that has one.
    const int W = src.header.biWidth;
    if (small == nullptr || sw <= 0 || sh <= 0 || W <= 0) {
        return result;
    }
    const int s = W / sw;
    if (s <= 0) {
        return result;
    }

    const PaletteEntry* pal = DepthPalette.data();
    const bool bSegment =
        state.m_bShowSegment != 0 && (state.m_ptSelect.x != 0 || state.m_ptSelect.y != 0);

    if (bSegment) {
        if (state.m_bPickPending != 0) {
            // The view is mirrored left to right, so the column counts from the right.
            const int64_t row = state.m_ptSelect.y / s;
            const int64_t col = static_cast<int64_t>(sw) - 1 - state.m_ptSelect.x / s;
            if (row >= 0 && row < sh && col >= 0 && col < sw && BlockInsideArea(row, col, s, W)) {
                state.m_nSegmentDepth = small[row * sw + col];
                result.bSegmentDepthPicked = true;
                char* end = std::to_chars(result.segmentText,
                                          result.segmentText + sizeof result.segmentText - 1,
                                          state.m_nSegmentDepth)
                                .ptr;
                *end = '\0';
            }
        }
        const int limit = std::clamp(state.m_nSegmentDepth, kFirstShownDepth, kEndShownDepth);
        uint32_t shown[kEndShownDepth];
        FillBlocks(dst.pixels, small, sw, sh, s, W, ShownColours(pal, limit, shown));
    } else if (state.m_bShowRaw != 0) {
        RawView(src, dst, peak, rgb, W, state, pal);
    } else {
        uint32_t shown[kEndShownDepth];
        FillBlocks(dst.pixels, small, sw, sh, s, W, ShownColours(pal, kEndShownDepth, shown));
    }

    // A click is looked up by the first frame after it, whichever view that frame shows.
    state.m_bPickPending = 0;
    return result;
}
