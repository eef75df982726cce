/*
 * Answers the camera library's calls from a recorded frame, so that the viewer's fetch code can
 * run without a camera. A CAnsweredFrame puts one record and its images into g_answering for its
 * lifetime; the functions behind RecordedEntries read from there and give 0 or null when nothing
 * is in place. Since g_answering is one plain global, only one CAnsweredFrame may exist at a time,
 * and the calls belong on its thread.
 */
#include "zolvplay/RecordedCamera.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "camera/PeakRefetch.h"
#include "camera/Records.h"
#include "recording/RecLayout.h"

namespace {

// The frame in place and what its fetch has asked so far.
struct AnsweringFrame {
    // Borrowed, not owned: record and images must outlive the CAnsweredFrame that set them.
    const rec::FrameRecord* pRecord = nullptr;
    // Null when only the tracking is replayed; GetImage and GetSmallImageW then hand over nothing.
    rec::FrameImages* pImages = nullptr;
    bool bPeakGiven = false;
    // IsNearObject notes its call and answer here, because GetPeakPos needs both to judge a second
    // call.
    bool bNearAsked = false;
    int nNearAnswer = 0;
    bool bPeak2Given = false;
};

AnsweringFrame g_answering;

int ZOLV_CALL GetPeakPos(void* peakInfo) {
    if (peakInfo == nullptr) {
        return 0;
    }
    AnsweringFrame& f = g_answering;
    if (f.pRecord == nullptr) {
        std::memset(peakInfo, 0, sizeof(PeakInfo));
        return 0;
    }
    const rec::FrameRecord& fr = *f.pRecord;
    // The fetch's second call, by the viewer's rule, answers what the library answered then.
    if (f.bPeakGiven) {
        // RefetchesPeak judges by the first peak, so that is rebuilt from the record, all zeros
        // when none was recorded.
        PeakInfo first{};
        if (fr.bPeak) {
            std::memcpy(&first, fr.peak.data(), sizeof first);
        }
        // The second peak goes out once, and only after IsNearObject was asked; other repeats get
        // the first peak again.
        if (fr.bPeak2 && f.bNearAsked && !f.bPeak2Given && RefetchesPeak(f.nNearAnswer, first)) {
            f.bPeak2Given = true;
            std::memcpy(peakInfo, fr.peak2.data(), fr.peak2.size());
            return fr.nPeak2Result;
        }
    }
    f.bPeakGiven = true;
    if (!fr.bPeak) {
        std::memset(peakInfo, 0, sizeof(PeakInfo));
        return 0;
    }
    std::memcpy(peakInfo, fr.peak.data(), fr.peak.size());
    return fr.nPeakResult;
}

int ZOLV_CALL GetImage(void* buffer, int mode, int, int, int, int* out, int, int) {
    const AnsweringFrame& f = g_answering;
    if (buffer == nullptr || f.pRecord == nullptr || f.pImages == nullptr) {
        return 0;
    }
    const rec::BufferAnswer& answer = f.pRecord->image;
    // Only a call in the recorded mode is answered; otherwise the buffer stays untouched.
    if (!answer.bCalled || answer.nMode != mode) {
        return 0;
    }
    if (out != nullptr) {
        *out = answer.nOut;
    }
    auto* bytes = static_cast<uint8_t*>(buffer);
    std::memcpy(bytes, answer.header.data(), answer.header.size());
    const rec::Image& image = f.pImages->image;
    // The reader held the image to what the header describes, which fits the pixel area; the
    // copy is bounded by the buffer all the same.
    const size_t n = std::min(image.data.size(), kFramePixelBytes);
    uint8_t* pixels = bytes + rec::kHeaderBytes;
    std::memcpy(pixels, image.data.data(), n);
    // PNG keeps red first; the buffer holds blue first, as a bitmap does.
    if (image.format == rec::EPixelFormat::Rgb8 || image.format == rec::EPixelFormat::Rgba8) {
        const auto bpp = size_t(rec::BytesPerPixel(image.format));
        // The bound keeps p + 2 inside the copied bytes: with 3 bytes a pixel and n = 6, bytes 0
        // and 2, then 3 and 5 change places. A fourth byte stays put.
        for (size_t p = 0; p + 2 < n; p += bpp) {
            std::swap(pixels[p], pixels[p + 2]);
        }
    }
    return answer.nResult;
}

int ZOLV_CALL GetDeviceInfo(int, int* twoInts) {
    const AnsweringFrame& f = g_answering;
    if (twoInts == nullptr || f.pRecord == nullptr || !f.pRecord->bDeviceInfo) {
        return 0;
    }
    twoInts[0] = f.pRecord->deviceInfo[0];
    twoInts[1] = f.pRecord->deviceInfo[1];
    return f.pRecord->nDeviceInfoResult;
}

unsigned short* ZOLV_CALL GetSmallImageW(int* width, int* height) {
    if (width == nullptr || height == nullptr) {
        return nullptr;
    }
    *width = 0;
    *height = 0;
    const AnsweringFrame& f = g_answering;
    if (f.pRecord == nullptr || f.pImages == nullptr || !f.pRecord->small.bCalled) {
        return nullptr;
    }
    const rec::SmallAnswer& answer = f.pRecord->small;
    *width = answer.nWidth;
    *height = answer.nHeight;
    // The pointer handed out leads into pImages, so it is good only as long as those images are.
    rec::Image& image = f.pImages->small;
    // The frame source checked that a returned image has the samples its size claims.
    if (answer.bNull || image.data.empty()) {
        return nullptr;
    }
    // The decoded samples are 16-bit words in the host's order, in memory of new's alignment.
    return reinterpret_cast<unsigned short*>(image.data.data());
}

int ZOLV_CALL IsNearObject() {
    AnsweringFrame& f = g_answering;
    if (f.pRecord == nullptr) {
        return 0;
    }
    f.bNearAsked = true;
    f.nNearAnswer = f.pRecord->bNear ? f.pRecord->nNear : 0;
    return f.nNearAnswer;
}

int ZOLV_CALL GetObject(void* rects, int capacity) {
    const AnsweringFrame& f = g_answering;
    if (rects == nullptr || capacity <= 0 || f.pRecord == nullptr || !f.pRecord->bObjects) {
        return 0;
    }
    const rec::FrameRecord& fr = *f.pRecord;
    // The copy is bounded by capacity; the return value is the recorded result, not n.
    const size_t n = std::min(fr.rects.size(), size_t(capacity));
    auto* out = static_cast<uint8_t*>(rects);
    for (size_t i = 0; i < n; ++i) {
        std::memcpy(out + i * sizeof(RECT), fr.rects[i].data(), sizeof(RECT));
    }
    return fr.nObjectsResult;
}

CameraApi MakeEntries() {
    CameraApi api;
    api.ZOLV_GetPeakPos = &GetPeakPos;
    api.ZOLV_GetImage = &GetImage;
    api.ZOLV_GetDeviceInfo = &GetDeviceInfo;
    api.ZOLV_GetSmallImageW = &GetSmallImageW;
    api.ZOLV_IsNearObject = &IsNearObject;
    api.ZOLV_GetObject = &GetObject;
    return api;
}

}  // namespace

const CameraApi& RecordedEntries() {
    static const CameraApi s_api = MakeEntries();
    return s_api;
}

CAnsweredFrame::CAnsweredFrame(const rec::FrameRecord& record, rec::FrameImages* images) {
    // Starting from a fresh struct clears the call flags, so this frame's first GetPeakPos counts
    // as a first call again.
    g_answering = AnsweringFrame{};
    g_answering.pRecord = &record;
    g_answering.pImages = images;
}

CAnsweredFrame::~CAnsweredFrame() {
    // Leaves no pointer to a record that may be gone; later calls answer 0 or null.
    g_answering = AnsweringFrame{};
}
