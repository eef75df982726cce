// Every kernel of the colouring and of the mirrored stretch, in the form written for each
// instruction-set level this processor runs, against a one-pixel-at-a-time reference over many
// lengths: the same bytes, nothing written outside the 3 * n bytes of the row (guard bytes on
// both sides), and nothing read outside the samples (each input is an allocation of exactly
// that size, which the address sanitizer watches).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <ostream>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "pipeline/simd/ColourDispatch.h"
#include "platform/simd/StretchDispatch.h"
#include "tests/support/TestSystem.h"

namespace {

constexpr size_t kGuard = 80;  // bytes around every output row: more than any vector store

// An output row with guard bytes on both sides, all starting from one pattern.
struct GuardedRow {
    std::vector<uint8_t> bytes;
    explicit GuardedRow(size_t n, uint8_t seed) : bytes(3 * n + 2 * kGuard) {
        for (size_t i = 0; i < bytes.size(); ++i) {
            bytes[i] = static_cast<uint8_t>(i * 13 + seed);
        }
    }
    uint8_t* Pixels() { return bytes.data() + kGuard; }
};

// Index of the first byte in which two rows differ, or -1; the guards count too.
int64_t FirstDifference(const GuardedRow& got, const GuardedRow& want) {
    for (size_t i = 0; i < got.bytes.size(); ++i) {
        if (got.bytes[i] != want.bytes[i]) {
            return static_cast<int64_t>(i) - static_cast<int64_t>(kGuard);
        }
    }
    return -1;
}

void Put3(uint8_t* out, size_t p, uint32_t c) {
    out[3 * p] = static_cast<uint8_t>(c);
    out[3 * p + 1] = static_cast<uint8_t>(c >> 8);
    out[3 * p + 2] = static_cast<uint8_t>(c >> 16);
}

// Colours as the colouring's tables hold them: a zero fourth byte.
std::vector<uint32_t> RandomColours(size_t n, std::mt19937& rng) {
    std::vector<uint32_t> t(n);
    for (uint32_t& c : t) {
        c = rng() & 0x00FFFFFFu;
    }
    return t;
}

uint32_t DepthIndex(uint16_t v, uint32_t lim) {
    const uint32_t i = static_cast<uint16_t>(v - 1u);
    return i < lim ? i : lim;
}

// Small-image depths around what the table holds: no measurement, the edges of the table,
// past it, and anything else.
std::vector<uint16_t> RandomDepths(size_t n, uint32_t lim, std::mt19937& rng) {
    std::vector<uint16_t> v(n);
    for (uint16_t& d : v) {
        switch (rng() % 6) {
            case 0:
                d = 0;
                break;
            case 1:
                d = static_cast<uint16_t>(lim + rng() % 3);  // lim, lim + 1, lim + 2
                break;
            case 2:
                d = static_cast<uint16_t>(rng());
                break;
            default:
                d = static_cast<uint16_t>(1 + rng() % (lim + 1));
        }
    }
    return v;
}

// Depths as a segmentation view has them: long runs with no table entry of their own (no
// measurement, at or past the limit) between runs inside the table, and now and then a single
// sample inside the table within a run past it, so runs the kernels fill break at every place.
std::vector<uint16_t> DepthsInRuns(size_t n, uint32_t lim, std::mt19937& rng) {
    std::vector<uint16_t> v(n);
    size_t i = 0;
    while (i < n) {
        const size_t run = std::min(n - i, size_t{1} + rng() % 150);
        const bool bPast = rng() % 3 != 0;
        for (size_t k = 0; k < run; ++k, ++i) {
            if (!bPast || rng() % 40 == 0) {
                v[i] = static_cast<uint16_t>(1 + rng() % (lim + 1));  // 1 .. lim + 1
            } else {
                const uint16_t past[] = {0, static_cast<uint16_t>(lim + 1), 65535};
                v[i] = past[rng() % 3];
            }
        }
    }
    return v;
}

using DepthMaker = std::vector<uint16_t> (*)(size_t n, uint32_t lim, std::mt19937& rng);
constexpr DepthMaker kDepthMakers[] = {&RandomDepths, &DepthsInRuns};

// 16-bit samples at an odd address: a byte buffer of exactly 2n + 1 bytes, used from byte 1.
struct OddWords {
    std::vector<uint8_t> bytes;
    OddWords(size_t n, std::mt19937& rng) : bytes(2 * n + 1) {
        for (size_t p = 0; p < n; ++p) {
            uint16_t d = static_cast<uint16_t>(rng());
            if (rng() % 3 == 0) {
                d = static_cast<uint16_t>(16380 + rng() % 8);  // around the palette's end
            }
            std::memcpy(bytes.data() + 1 + 2 * p, &d, 2);
        }
    }
    const uint8_t* Data() const { return bytes.data() + 1; }
    uint16_t At(size_t p) const {
        uint16_t d;
        std::memcpy(&d, bytes.data() + 1 + 2 * p, 2);
        return d;
    }
};

// ---- the cases ----

struct KernelCase {
    std::string kernel;
    SimdLevel level;
    size_t n;
};

void PrintTo(const KernelCase& c, std::ostream* os) {
    *os << c.kernel << " " << SimdLevelName(c.level) << " n=" << c.n;
}

// Runs the level's own form of one kernel over n pixels and the reference, and compares.
using KernelCheck = std::function<void(SimdLevel level, size_t n, std::mt19937& rng)>;

const ColourKernels& Colour(SimdLevel level) {
    return ColourKernelsWrittenFor(level);
}
const StretchKernels& Stretch(SimdLevel level) {
    return StretchKernelsWrittenFor(level);
}

void ExpectSame(const GuardedRow& got, const GuardedRow& want, const char* what) {
    EXPECT_EQ(FirstDifference(got, want), -1)
        << what << ": first differing byte (negative or past the row: a guard byte)";
}

void CheckDepthRow(SimdLevel level, size_t n, std::mt19937& rng) {
    for (const DepthMaker make : kDepthMakers) {
        for (const uint32_t lim : {0u, 1u, 1199u, 7999u}) {
            const std::vector<uint32_t> shown = RandomColours(lim + 1, rng);
            const std::vector<uint16_t> in = make(n, lim, rng);
            GuardedRow got(n, 1), want(n, 1);
            Colour(level).depthRow(got.Pixels(), in.data(), n, shown.data(), lim);
            for (size_t q = 0; q < n; ++q) {
                Put3(want.Pixels(), q, shown[DepthIndex(in[q], lim)]);
            }
            ExpectSame(got, want, ("lim " + std::to_string(lim)).c_str());
        }
    }
}

void CheckDepthPairRows(SimdLevel level, size_t n, std::mt19937& rng) {
    for (const DepthMaker make : kDepthMakers) {
        for (const uint32_t lim : {1199u, 7999u}) {
            const std::vector<uint32_t> shown = RandomColours(lim + 1, rng);
            const std::vector<uint16_t> in = make((n + 1) / 2, lim, rng);
            GuardedRow want(n, 2);
            for (size_t q = 0; q < n; ++q) {
                Put3(want.Pixels(), q, shown[DepthIndex(in[q / 2], lim)]);
            }
            GuardedRow got(n, 2), got2(n, 2), alone(n, 2);
            Colour(level).depthPairRows(got.Pixels(), got2.Pixels(), in.data(), n, shown.data(),
                                        lim);
            ExpectSame(got, want, "first row");
            ExpectSame(got2, want, "second row");
            Colour(level).depthPairRows(alone.Pixels(), nullptr, in.data(), n, shown.data(), lim);
            ExpectSame(alone, want, "first row alone");
        }
    }
}

void CheckDepthBlockRow(SimdLevel level, size_t n, std::mt19937& rng) {
    const uint32_t lim = 4000;
    const std::vector<uint32_t> shown = RandomColours(lim + 1, rng);
    for (const size_t s : {size_t{1}, size_t{2}, size_t{3}, size_t{7}}) {
        const std::vector<uint16_t> in = RandomDepths((n + s - 1) / s, lim, rng);
        GuardedRow got(n, 3), want(n, 3);
        Colour(level).depthBlockRow(got.Pixels(), in.data(), n, s, shown.data(), lim);
        for (size_t q = 0; q < n; ++q) {
            Put3(want.Pixels(), q, shown[DepthIndex(in[q / s], lim)]);
        }
        ExpectSame(got, want, ("blocks of " + std::to_string(s)).c_str());
    }
}

void CheckWordsClamped(SimdLevel level, size_t n, std::mt19937& rng) {
    const std::vector<uint32_t> colourOf = RandomColours(16384, rng);
    const OddWords in(n, rng);
    GuardedRow got(n, 4), want(n, 4);
    Colour(level).wordsClamped(got.Pixels(), in.Data(), n, colourOf.data());
    for (size_t p = 0; p < n; ++p) {
        const uint16_t d = in.At(p);
        Put3(want.Pixels(), p, colourOf[d < 16383 ? d : 16383]);
    }
    ExpectSame(got, want, "16-bit samples, clamped");
}

void CheckWordsShifted(SimdLevel level, size_t n, std::mt19937& rng) {
    const std::vector<uint32_t> colourOf = RandomColours(1024, rng);
    const OddWords in(n, rng);
    GuardedRow got(n, 5), want(n, 5);
    Colour(level).wordsShifted(got.Pixels(), in.Data(), n, colourOf.data());
    for (size_t p = 0; p < n; ++p) {
        Put3(want.Pixels(), p, colourOf[in.At(p) >> 6]);
    }
    ExpectSame(got, want, "16-bit samples, shifted");
}

std::vector<uint8_t> RandomBytes(size_t n, std::mt19937& rng) {
    std::vector<uint8_t> v(n);
    for (uint8_t& b : v) {
        b = static_cast<uint8_t>(rng());
    }
    return v;
}

void CheckBytes(SimdLevel level, size_t n, std::mt19937& rng) {
    const std::vector<uint32_t> colourOf = RandomColours(256, rng);
    const std::vector<uint8_t> in = RandomBytes(n, rng);
    GuardedRow got(n, 6), want(n, 6);
    Colour(level).bytes(got.Pixels(), in.data(), n, colourOf.data());
    for (size_t p = 0; p < n; ++p) {
        Put3(want.Pixels(), p, colourOf[in[p]]);
    }
    ExpectSame(got, want, "8-bit samples");
}

void CheckBytesKeeping(SimdLevel level, size_t n, std::mt19937& rng) {
    std::vector<uint32_t> colourOf = RandomColours(256, rng);
    for (uint32_t& c : colourOf) {
        if (rng() % 3 == 0) {
            c = kKeepColour;
        }
    }
    const std::vector<uint8_t> in = RandomBytes(n, rng);
    GuardedRow got(n, 7), want(n, 7);
    Colour(level).bytesKeeping(got.Pixels(), in.data(), n, colourOf.data());
    for (size_t p = 0; p < n; ++p) {
        if (colourOf[in[p]] != kKeepColour) {
            Put3(want.Pixels(), p, colourOf[in[p]]);
        }
    }
    ExpectSame(got, want, "8-bit samples, some kept");
}

// A source row of exactly m pixels, every byte different from its neighbours.
std::vector<uint8_t> SourcePixels(size_t m, std::mt19937& rng) {
    std::vector<uint8_t> src(3 * m);
    const auto seed = static_cast<uint8_t>(rng());
    for (size_t i = 0; i < src.size(); ++i) {
        src[i] = static_cast<uint8_t>(i * 7 + (i >> 8) + seed);
    }
    return src;
}

void CheckReverse(SimdLevel level, size_t n, std::mt19937& rng) {
    const std::vector<uint8_t> src = SourcePixels(n, rng);
    GuardedRow got(n, 8), want(n, 8);
    Stretch(level).reverse(got.Pixels(), src.data(), n);
    for (size_t k = 0; k < n; ++k) {
        std::memcpy(want.Pixels() + 3 * k, src.data() + 3 * (n - 1 - k), 3);
    }
    ExpectSame(got, want, "reversed row");
}

void CheckReversePairs(SimdLevel level, size_t n, std::mt19937& rng) {
    const size_t m = (n + 1) / 2;
    const std::vector<uint8_t> src = SourcePixels(m, rng);
    GuardedRow got(n, 9), want(n, 9);
    Stretch(level).reversePairs(got.Pixels(), src.data(), n);
    for (size_t k = 0; k < n; ++k) {
        std::memcpy(want.Pixels() + 3 * k, src.data() + 3 * (m - 1 - k / 2), 3);
    }
    ExpectSame(got, want, "reversed row, doubled");
}

void CheckMapped(SimdLevel level, size_t n, std::mt19937& rng) {
    // Any pixel offsets, the source's very last pixel among them.
    const std::vector<uint8_t> src = SourcePixels(n + 5, rng);
    const size_t last = src.size() - 3;
    std::vector<uint32_t> map(n);
    for (size_t k = 0; k < n; ++k) {
        map[k] = static_cast<uint32_t>(k % 5 == 0 ? last : rng() % (last + 1));
    }
    GuardedRow got(n, 10), want(n, 10);
    Stretch(level).mapped(got.Pixels(), src.data(), src.size(), map.data(), n);
    for (size_t k = 0; k < n; ++k) {
        std::memcpy(want.Pixels() + 3 * k, src.data() + map[k], 3);
    }
    ExpectSame(got, want, "mapped row");
}

struct KernelEntry {
    const char* name;
    bool (*written)(SimdLevel level);  // the level has a form of its own
    void (*check)(SimdLevel level, size_t n, std::mt19937& rng);
};

const KernelEntry kKernels[] = {
    {"depthRow", [](SimdLevel l) { return Colour(l).depthRow != nullptr; }, CheckDepthRow},
    {"depthPairRows", [](SimdLevel l) { return Colour(l).depthPairRows != nullptr; },
     CheckDepthPairRows},
    {"depthBlockRow", [](SimdLevel l) { return Colour(l).depthBlockRow != nullptr; },
     CheckDepthBlockRow},
    {"wordsClamped", [](SimdLevel l) { return Colour(l).wordsClamped != nullptr; },
     CheckWordsClamped},
    {"wordsShifted", [](SimdLevel l) { return Colour(l).wordsShifted != nullptr; },
     CheckWordsShifted},
    {"bytes", [](SimdLevel l) { return Colour(l).bytes != nullptr; }, CheckBytes},
    {"bytesKeeping", [](SimdLevel l) { return Colour(l).bytesKeeping != nullptr; },
     CheckBytesKeeping},
    {"reverse", [](SimdLevel l) { return Stretch(l).reverse != nullptr; }, CheckReverse},
    {"reversePairs", [](SimdLevel l) { return Stretch(l).reversePairs != nullptr; },
     CheckReversePairs},
    {"mapped", [](SimdLevel l) { return Stretch(l).mapped != nullptr; }, CheckMapped},
};

// Lengths around every vector width and block the kernels use (4, 5, 8, 10, 16, 32, 64 pixels,
// their chunks of 1024) and the rows the viewer has (320, 640, 1280).
constexpr size_t kLengths[] = {0,   1,    2,    3,    4,    5,    6,    7,    8,    9,   10,  11,
                               15,  16,   17,   21,   31,   32,   33,   47,   63,   64,  65,  66,
                               95,  96,   127,  128,  129,  130,  191,  192,  193,  320, 639, 640,
                               641, 1023, 1024, 1025, 1026, 1280, 2047, 2048, 2049, 3001};

// Every kernel, every level with a form of its own in this build, every length; a level this
// processor does not run is skipped when the case runs.
std::vector<KernelCase> AllCases() {
    std::vector<KernelCase> cases;
    for (const KernelEntry& k : kKernels) {
        for (int l = 0; l < kSimdLevelCount; ++l) {
            const auto level = static_cast<SimdLevel>(l);
            if (!k.written(level)) {
                continue;
            }
            for (const size_t n : kLengths) {
                cases.push_back(KernelCase{k.name, level, n});
            }
        }
    }
    return cases;
}

class SimdKernelTest : public testing::TestWithParam<KernelCase> {};

TEST_P(SimdKernelTest, SameBytesAsThePerPixelRule) {
    const KernelCase& c = GetParam();
    if (!ProcessCpu().Runs(c.level)) {
        GTEST_SKIP() << "this processor (or ZOLV_SIMD) does not run " << SimdLevelName(c.level);
    }
    for (const KernelEntry& k : kKernels) {
        if (c.kernel == k.name) {
            std::mt19937 rng(static_cast<uint32_t>(c.n * 31 + c.kernel.size()));
            k.check(c.level, c.n, rng);
            return;
        }
    }
    FAIL() << "no such kernel";
}

INSTANTIATE_TEST_SUITE_P(Kernels, SimdKernelTest, testing::ValuesIn(AllCases()),
                         [](const testing::TestParamInfo<KernelCase>& info) {
                             return info.param.kernel + "_" + SimdLevelName(info.param.level) +
                                    "_" + std::to_string(info.param.n);
                         });

// ---- reads at the edges of pages ----

using Flush = CPageGuardedBytes::Flush;

// A copy of v flush against an inaccessible page.
template <typename T>
class CGuardedCopy {
public:
    CGuardedCopy(const std::vector<T>& v, Flush flush) : m_bytes(v.size() * sizeof(T), flush) {
        if (m_bytes.Data() != nullptr && !v.empty()) {
            std::memcpy(m_bytes.Data(), v.data(), v.size() * sizeof(T));
        }
    }
    bool Ok() { return m_bytes.Data() != nullptr; }
    const T* Data() { return reinterpret_cast<const T*>(m_bytes.Data()); }

private:
    CPageGuardedBytes m_bytes;
};

// Output rows of one kernel call on a level and on the scalar level.
struct RowPair {
    GuardedRow got, want;
    explicit RowPair(size_t n) : got(n, 5), want(n, 5) {}
};

class SimdPageEdgeTest : public testing::TestWithParam<SimdLevel> {};

// Every kernel with its inputs and tables flush against an inaccessible page, at their end and
// then at their start: a vector load past the last sample or before the first kills the test,
// which neither the guard bytes nor a sanitizer would see (masked and wide loads are not
// checked). Each kernel runs in the level's form or the nearest narrower level's.
TEST_P(SimdPageEdgeTest, NoKernelReadsOutsideItsInputs) {
    const SimdLevel level = GetParam();
    if (!ProcessCpu().Runs(level)) {
        GTEST_SKIP() << "this processor (or ZOLV_SIMD) does not run " << SimdLevelName(level);
    }
    const ColourKernels c = ColourKernelsOn(level);
    const ColourKernels ref = ColourKernelsOn(SimdLevel::kScalar);
    const StretchKernels st = StretchKernelsOn(level);
    const StretchKernels stRef = StretchKernelsOn(SimdLevel::kScalar);
    std::vector<size_t> lengths;
    for (size_t n = 0; n <= 200; ++n) {
        lengths.push_back(n);
    }
    for (const size_t n : {255, 256, 257, 639, 640, 641, 1025}) {
        lengths.push_back(n);
    }
    std::mt19937 rng(11);
    const uint32_t lim = 1199;
    for (const Flush flush : {Flush::kEnd, Flush::kStart}) {
        CGuardedCopy<uint32_t> shown(RandomColours(lim + 1, rng), flush);
        CGuardedCopy<uint32_t> clamped(RandomColours(16384, rng), flush);
        CGuardedCopy<uint32_t> shifted(RandomColours(1024, rng), flush);
        std::vector<uint32_t> byteTable = RandomColours(256, rng);
        CGuardedCopy<uint32_t> bytesOf(byteTable, flush);
        byteTable[7] = byteTable[200] = kKeepColour;
        CGuardedCopy<uint32_t> keepingOf(byteTable, flush);
        ASSERT_TRUE(shown.Ok() && clamped.Ok() && shifted.Ok() && bytesOf.Ok() && keepingOf.Ok());
        for (const size_t n : lengths) {
            SCOPED_TRACE(testing::Message()
                         << "n=" << n << (flush == Flush::kEnd ? " end" : " start"));
            const size_t half = (n + 1) / 2;
            CGuardedCopy<uint16_t> depths(RandomDepths(n, lim, rng), flush);
            CGuardedCopy<uint16_t> pairs(RandomDepths(half, lim, rng), flush);
            CGuardedCopy<uint16_t> thirds(RandomDepths((n + 2) / 3, lim, rng), flush);
            CGuardedCopy<uint8_t> words(RandomBytes(2 * n, rng), flush);
            CGuardedCopy<uint8_t> bytes(RandomBytes(n, rng), flush);
            CGuardedCopy<uint8_t> pixels(SourcePixels(n, rng), flush);
            CGuardedCopy<uint8_t> halfPixels(SourcePixels(half, rng), flush);
            std::vector<uint32_t> offsets(n);
            for (size_t k = 0; k < n; ++k) {
                offsets[k] = static_cast<uint32_t>(3 * (n - 1 - k));
            }
            CGuardedCopy<uint32_t> map(offsets, flush);
            ASSERT_TRUE(depths.Ok() && pairs.Ok() && thirds.Ok() && words.Ok() && bytes.Ok() &&
                        pixels.Ok() && halfPixels.Ok() && map.Ok());
            const uint8_t* w = words.Data();
            const uint8_t* b = bytes.Data();
            using Call = std::function<void(uint8_t*, const ColourKernels&, const StretchKernels&)>;
            const std::pair<const char*, Call> calls[] = {
                {"depthRow",
                 [&](uint8_t* o, const ColourKernels& k, const StretchKernels&) {
                     k.depthRow(o, depths.Data(), n, shown.Data(), lim);
                 }},
                {"depthPairRows",
                 [&](uint8_t* o, const ColourKernels& k, const StretchKernels&) {
                     k.depthPairRows(o, nullptr, pairs.Data(), n, shown.Data(), lim);
                 }},
                {"depthBlockRow",
                 [&](uint8_t* o, const ColourKernels& k, const StretchKernels&) {
                     k.depthBlockRow(o, thirds.Data(), n, 3, shown.Data(), lim);
                 }},
                {"wordsClamped",
                 [&](uint8_t* o, const ColourKernels& k, const StretchKernels&) {
                     k.wordsClamped(o, w, n, clamped.Data());
                 }},
                {"wordsShifted",
                 [&](uint8_t* o, const ColourKernels& k, const StretchKernels&) {
                     k.wordsShifted(o, w, n, shifted.Data());
                 }},
                {"bytes", [&](uint8_t* o, const ColourKernels& k,
                              const StretchKernels&) { k.bytes(o, b, n, bytesOf.Data()); }},
                {"bytesKeeping",
                 [&](uint8_t* o, const ColourKernels& k, const StretchKernels&) {
                     k.bytesKeeping(o, b, n, keepingOf.Data());
                 }},
                {"reverse", [&](uint8_t* o, const ColourKernels&,
                                const StretchKernels& k) { k.reverse(o, pixels.Data(), n); }},
                {"reversePairs",
                 [&](uint8_t* o, const ColourKernels&, const StretchKernels& k) {
                     k.reversePairs(o, halfPixels.Data(), n);
                 }},
                {"mapped",
                 [&](uint8_t* o, const ColourKernels&, const StretchKernels& k) {
                     k.mapped(o, pixels.Data(), 3 * n, map.Data(), n);
                 }},
            };
            for (const auto& [name, call] : calls) {
                RowPair rows(n);
                call(rows.got.Pixels(), c, st);
                call(rows.want.Pixels(), ref, stRef);
                ExpectSame(rows.got, rows.want, name);
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, SimdPageEdgeTest,
                         testing::Values(SimdLevel::kScalar, SimdLevel::kSse, SimdLevel::kAvx2,
                                         SimdLevel::kAvx512),
                         [](const testing::TestParamInfo<SimdLevel>& info) {
                             return std::string(SimdLevelName(info.param));
                         });

TEST(SimdKernelTest, EveryLevelThisBuildHasWritesItsOwnForms) {
    // A level without its file (or a file left out of the build) would leave every case of it
    // out of the suite above without a sound.
    for (const KernelEntry& k : kKernels) {
        EXPECT_TRUE(k.written(SimdLevel::kScalar)) << k.name;
    }
#if defined(__i386__) || defined(__x86_64__)
    EXPECT_NE(Colour(SimdLevel::kSse).depthPairRows, nullptr);
    EXPECT_NE(Colour(SimdLevel::kAvx2).depthPairRows, nullptr);
    EXPECT_NE(Colour(SimdLevel::kAvx2).wordsClamped, nullptr);
    EXPECT_NE(Colour(SimdLevel::kAvx512).bytes, nullptr);
    EXPECT_NE(Colour(SimdLevel::kAvx512).bytesKeeping, nullptr);
    EXPECT_NE(Stretch(SimdLevel::kSse).reverse, nullptr);
    EXPECT_NE(Stretch(SimdLevel::kAvx512).reversePairs, nullptr);
#endif
}

}  // namespace
