/*
 * Checks that the camera records keep the byte layout the library works with, and that a new
 * dialog starts from fixed values. The frame and peak tests go round the named fields: they read
 * or write at byte offsets and compare with what the fields or ReadFrameSize give, so a moved or
 * resized member shows up as a wrong value. The last test builds a dialog and walks through its
 * parts. It also reads two globals, so it relies on no earlier test in the process having changed
 * them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "camera/CameraApi.h"
#include "camera/Records.h"
#include "platform/ZeroAlloc.h"
#include "tests/support/ZeroAllocSwitch.h"
#include "ui/MainDialog.h"

namespace {

// Copies the bytes out instead of casting the pointer, so offset needs no alignment for T and no
// aliasing rule is broken.
template <typename T>
T ReadAt(const void* base, size_t offset) {
    T v;
    std::memcpy(&v, static_cast<const uint8_t*>(base) + offset, sizeof v);
    return v;
}

TEST(FrameBufferTest, AllocationIsZeroFilledWithInitialHeader) {
    FrameBufferPtr fb = AllocFrameBuffer();
    ASSERT_NE(fb, nullptr);
    const void* raw = fb.get();
    EXPECT_EQ(ReadAt<uint32_t>(raw, 0), 40u);
    EXPECT_EQ(ReadAt<int32_t>(raw, 4), 640);
    EXPECT_EQ(ReadAt<int32_t>(raw, 8), 480);
    EXPECT_EQ(ReadAt<uint16_t>(raw, 12), 1);
    EXPECT_EQ(ReadAt<uint16_t>(raw, 14), 24);
    EXPECT_EQ(ReadAt<uint32_t>(raw, 16), 0u);
    // 640 x 480 pixels at 24 bits each: 640 * 480 * 3 = 921600 bytes, without the 40-byte header.
    EXPECT_EQ(ReadAt<uint32_t>(raw, 20), 921600u);
    for (size_t off = 24; off < 40; off += 4) {
        EXPECT_EQ(ReadAt<uint32_t>(raw, off), 0u) << "offset " << off;
    }
    EXPECT_TRUE(
        std::all_of(fb->pixels, fb->pixels + kFramePixelBytes, [](uint8_t b) { return b == 0; }));
}

TEST(FrameBufferTest, SizeIsReadBackFromTheHeaderTheLibraryWrote) {
    FrameBufferPtr fb = AllocFrameBuffer();
    ASSERT_NE(fb, nullptr);
    // A negative height marks a top-down bitmap. ReadFrameSize passes the sign through, so a
    // caller that needs a row count must take the absolute value.
    const int32_t w = 320, h = -240;
    std::memcpy(reinterpret_cast<uint8_t*>(fb.get()) + 4, &w, 4);
    std::memcpy(reinterpret_cast<uint8_t*>(fb.get()) + 8, &h, 4);
    const FrameSize s = ReadFrameSize(*fb);
    EXPECT_EQ(s.width, 320);
    EXPECT_EQ(s.height, -240);
}

TEST(FrameBufferTest, FailedAllocationGivesNull) {
    SetZeroAllocFailure(true);
    FrameBufferPtr fb = AllocFrameBuffer();
    // Reset before the check, because the switch outlives this test and would make later
    // allocations fail too.
    SetZeroAllocFailure(false);
    EXPECT_EQ(fb, nullptr);
}

TEST(PeakInfoTest, FieldsSitWhereTheLibraryWritesThem) {
    // Write through raw offsets, as the library does, and read back through the fields.
    alignas(PeakInfo) uint8_t raw[sizeof(PeakInfo)] = {};
    const int32_t box1Bottom = 77;
    const float peak1z = 1234.5f, center0y = 9.25f;
    const int32_t valid1 = 1;
    const int32_t area1Left = -3;
    // box starts at byte 4 and a RECT is 16 bytes with bottom at 12, so box[1].bottom is at 4 + 16
    // + 12 = 32.
    std::memcpy(raw + 4 + 16 + 12, &box1Bottom, 4);
    std::memcpy(raw + 36 + 12 + 8, &peak1z, 4);
    std::memcpy(raw + 84 + 4, &center0y, 4);
    std::memcpy(raw + 144, &valid1, 4);
    std::memcpy(raw + 148 + 16, &area1Left, 4);
    PeakInfo info;
    std::memcpy(&info, raw, sizeof info);
    EXPECT_EQ(info.box[1].bottom, 77);
    EXPECT_FLOAT_EQ(info.peak[1].z, 1234.5f);
    EXPECT_FLOAT_EQ(info.center[0].y, 9.25f);
    // valid[0] sits at 140, just before the write at 144, and must stay zero.
    EXPECT_EQ(info.valid[0], 0);
    EXPECT_EQ(info.valid[1], 1);
    EXPECT_EQ(info.area[1].left, -3);
}

// The state the dialog starts from, part by part.
TEST(ViewerStateTest, StartValues) {
    const CzolvEYE3DUSB_SampleDlg dlg;
    EXPECT_EQ(ResourceIdOfIcon(dlg.m_hIcon), 128);
    EXPECT_EQ(dlg.m_nZoom, 50);
    EXPECT_FALSE(dlg.m_session.Library().IsLoaded());
    EXPECT_FALSE(dlg.m_session.IsRunning());
    const DepthTable& table = dlg.m_session.Table();
    EXPECT_TRUE(std::all_of(table.m_zdTable.begin(), table.m_zdTable.end(),
                            [](int32_t v) { return v == 0; }));
    EXPECT_EQ(table.m_nZdType, 0);

    const FrameState& st = dlg.m_frame;
    for (const auto& fb : st.m_frameBuf) {
        EXPECT_EQ(fb, nullptr);
    }
    EXPECT_EQ(st.view.m_rcView.left, 0);
    EXPECT_EQ(st.view.m_rcView.bottom, 0);
    EXPECT_EQ(st.view.m_nDepthRange, 2000);
    EXPECT_EQ(st.view.m_bShowObject, 1);
    EXPECT_EQ(st.view.m_bShowRaw, 0);
    EXPECT_EQ(st.view.m_bShowSegment, 0);
    EXPECT_EQ(st.view.m_bShowTrace, 1);
    EXPECT_EQ(st.pick.m_ptSelect.x, 0);
    EXPECT_EQ(st.pick.m_ptSelect.y, 0);
    EXPECT_EQ(st.pick.m_nSegmentDepth, 0);
    EXPECT_EQ(st.pick.m_bPickPending, 0);
    EXPECT_EQ(st.rate.m_nFrameCount, 0);
    EXPECT_EQ(st.rate.m_nLastClock, 0);
    EXPECT_TRUE(std::all_of(st.trail.m_trace.begin(), st.trail.m_trace.end(),
                            [](POINT p) { return p.x == 0 && p.y == 0; }));
    EXPECT_EQ(st.trail.m_nTraceTail, 0);
    EXPECT_EQ(st.trail.m_nTraceHead, 1);
    EXPECT_EQ(g_nPType, 0);
    EXPECT_EQ(g_nCamMode, 0);
}

}  // namespace
