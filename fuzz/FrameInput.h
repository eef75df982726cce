// The layouts the fuzz harnesses read their inputs in. Fields are little-endian and read front
// to back; bytes past the end of an input read as zero, so a short input is a valid one with
// the remaining fields zero. fuzz/make_corpus.py writes seeds in these layouts.
//
// colorize_fuzz: ColorizeDepth on its own
//   u8  flags     bit 0 "Show RAW Data", 1 "Show Segmentation", 2 "Show Depth in RGB", 3 a click
//                 awaits its pick, 4 the small image is present, 5 the depth table comes from
//                 the sample bytes, 6-7 the kernels' path (FuzzPaths.h)
//   i32 select x, select y, depth range, segment depth, table type
//   i32 source width, source height, small width, small height
//   f32 centre depth of the first object (mm)
//   u32 table even entries, odd entries, step (entry k = base + k * step, wrapping; unless
//       flag 5)
//   the rest: sample bytes, repeated over the source pixels the raw views may read, over the
//       small image and, with flag 5, over the depth table
//
// stretch_fuzz: the mirrored stretch into a 293 x 67 client image
//   u8  mode      bit 0 through ShowFrameMirrored and the display buffer, else StretchMirrored
//                 on an image of exactly the readable bytes below; for the latter, bit 1 no
//                 pixel data at all, bit 2 readable bytes 3 * width * height + delta (when
//                 that is a size the image can have) instead of the byte count; bits 3-4 the
//                 kernels' path (FuzzPaths.h)
//   u16 bit count (ShowFrameMirrored)
//   i32 source width, source height
//   u32 readable bytes (taken modulo one pixel area + 1)
//   i8  delta
//   i32 view rectangle left, top, right, bottom
//
// overlay_fuzz: DrawTrackingOverlay from the library's records
//   u8  flags     bit 0 "Show Object Area", 1 "Show Peak Trace", 2 near object; entries
//                 absent: 3 ZOLV_IsNearObject, 4 ZOLV_GetPeakPos, 5 ZOLV_GetObject
//   i32 select x, select y; u32 trace head, trace tail (each taken modulo 20)
//   i32 object count; 4 x i32 object box 0, 4 x i32 object box 1
//   188 bytes tracking record as the frame fetched it, 188 bytes the record a second fetch
//       returns
//   20 x (i32 x, i32 y) trail positions
//
// frame_fuzz: HandleFrameReady, the whole frame, through the fake library entries
//   u8  flags     bit 0 "Show RAW Data", 1 "Show Segmentation", 2 "Show Object Area",
//                 3 "Show Peak Trace", 4 "Show Depth in RGB", 5 a click awaits its pick,
//                 6 the small image is present, 7 near object
//   u8  repeat    frames run: 1; 0xFD, 0xFE, 0xFF run 2, 3, 4 frames in a row
//   u8  frames counted since the last rate update (taken modulo 10); i32 clock at that
//       update, i32 clock now, i32 clock step per frame (ms)
//   i32 select x, select y, depth range, segment depth, table type; u32 trace head, trace tail
//       (each taken modulo 20)
//   i32 source width, source height; u16 bit count
//   i32 small width, small height, tracking count, object count
//   4 x i32 object box 0, 4 x i32 object box 1
//   188 bytes tracking record, 188 bytes the record a second fetch returns
//   u32 table even entries, odd entries, step (entry k = base + k * step, wrapping)
//   the rest: sample bytes, repeated over the source pixels the raw views may read and the
//       small image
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
