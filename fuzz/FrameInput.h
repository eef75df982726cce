// The layout a fuzz input is read in: one frame as the camera library would hand it over,
// plus the dialog's options. Fields are little-endian and read front to back; bytes past the
// end of the input read as zero. fuzz/make_frame_corpus.py writes inputs in this layout.
//
//   u8  flags     bit 0 "Show RAW Data", 1 "Show Segmentation", 2 "Show Object Area",
//                 3 "Show Peak Trace", 4 "Show Depth in RGB", 5 a click awaits its pick,
//                 6 the small image is present, 7 near object
//   u8  frames    frames run: 1 + frames % 4
//   i32 select x, select y, depth range, segment depth, table type; u32 trace head, trace tail
//       (each taken modulo 20); i32 clock step per frame (ms)
//   i32 source width, source height; u16 bit count
//   i32 small width, small height, tracking count, object count
//   4 x i32 object box 0, 4 x i32 object box 1
//   188 bytes tracking record, 188 bytes the record a second fetch returns
//   i32 table even entries, i32 table odd entries, i32 table step (entry k = base + k * step,
//       wrapping)
//   the rest: sample bytes, repeated over the source pixels and the small image
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

class CFrameInputReader {
public:
    CFrameInputReader(const uint8_t* data, size_t size) : m_pData(data), m_nSize(size) {}

    void Read(void* out, size_t n) {
        auto* o = static_cast<uint8_t*>(out);
        const size_t have = m_nPos < m_nSize ? m_nSize - m_nPos : 0;
        const size_t take = n < have ? n : have;
        if (take > 0) {
            std::memcpy(o, m_pData + m_nPos, take);
        }
        std::memset(o + take, 0, n - take);
        m_nPos += take;
    }
    template <typename T>
    T Get() {
        T v;
        Read(&v, sizeof v);
        return v;
    }
    const uint8_t* Rest() const { return m_pData + (m_nPos < m_nSize ? m_nPos : m_nSize); }
    size_t RestSize() const { return m_nPos < m_nSize ? m_nSize - m_nPos : 0; }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPos = 0;
};
