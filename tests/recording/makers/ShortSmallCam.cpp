// A maker's library whose small depth image holds exactly the samples the viewer reads
// (SmallImageReach) and no more, whatever size it claims: the page after them cannot be read,
// so a host or recorder reading further ends the process, in any build. The test sets the
// frame's width and the claimed size through ShortSmallSet; the entries the viewer's frame
// path needs answer as a camera would.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

#include "camera/CameraApi.h"
#include "camera/Records.h"
#include "camera/SmallImageReach.h"

namespace {

int g_nFrameWidth = 640;
int g_nSmallWidth = 320;
int g_nSmallHeight = 240;
uint8_t* g_pMapped = nullptr;
size_t g_nMapped = 0;
unsigned short* g_pSmall = nullptr;

// The samples the viewer reads, flush against an unreadable page; each sample its index + 1.
void PlaceSmallImage() {
    if (g_pMapped != nullptr) {
        munmap(g_pMapped, g_nMapped);
        g_pMapped = nullptr;
        g_pSmall = nullptr;
    }
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const auto samples =
        static_cast<size_t>(SmallImageReach(g_nFrameWidth, g_nSmallWidth, g_nSmallHeight));
    const size_t bytes = samples * sizeof(unsigned short);
    const size_t dataPages = (bytes + page - 1) / page;
    g_nMapped = (dataPages + 1) * page;
    void* p = mmap(nullptr, g_nMapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) {
        return;
    }
    g_pMapped = static_cast<uint8_t*>(p);
    mprotect(g_pMapped + dataPages * page, page, PROT_NONE);
    g_pSmall = reinterpret_cast<unsigned short*>(g_pMapped + dataPages * page - bytes);
    for (size_t i = 0; i < samples; ++i) {
        g_pSmall[i] = static_cast<unsigned short>(i + 1);
    }
}

}  // namespace

ZOLV_CAMERA_EXPORT void ShortSmallSet(int frameWidth, int smallWidth, int smallHeight) {
    g_nFrameWidth = frameWidth;
    g_nSmallWidth = smallWidth;
    g_nSmallHeight = smallHeight;
    PlaceSmallImage();
}

ZOLV_CAMERA_EXPORT int ZOLV_IsCameraConnected(void) {
    return 1;
}

ZOLV_CAMERA_EXPORT int InitZolvCam(void*, unsigned int, int, int, void*, void*, void*, int) {
    return 1;
}

ZOLV_CAMERA_EXPORT int ExitZolvCam(void) {
    return 1;
}

// The source image's header: the frame's width, 16-bit samples, one row; the pixels stay as
// the host left them.
ZOLV_CAMERA_EXPORT int ZOLV_GetImage(void* buffer, int, int, int, int, int* out, int, int) {
    if (buffer == nullptr) {
        return 0;
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof header;
    header.biWidth = g_nFrameWidth;
    header.biHeight = 1;
    header.biPlanes = 1;
    header.biBitCount = 16;
    std::memcpy(buffer, &header, sizeof header);
    if (out != nullptr) {
        *out = 1;
    }
    return 1;
}

ZOLV_CAMERA_EXPORT unsigned short* ZOLV_GetSmallImageW(int* width, int* height) {
    *width = g_nSmallWidth;
    *height = g_nSmallHeight;
    return g_pSmall;
}

ZOLV_CHECK_CAMERA_ENTRY(ZOLV_IsCameraConnected)
ZOLV_CHECK_CAMERA_ENTRY(InitZolvCam)
ZOLV_CHECK_CAMERA_ENTRY(ExitZolvCam)
ZOLV_CHECK_CAMERA_ENTRY(ZOLV_GetImage)
ZOLV_CHECK_CAMERA_ENTRY(ZOLV_GetSmallImageW)
