// A camera library that misbehaves on purpose, for end-to-end runs of the real viewer: it
// posts frame-ready messages far faster than any camera, and answers every frame with values
// the viewer must survive (impossible sizes, lying headers, non-finite floats, wild boxes and
// counts, nonsense tables). It keeps only the promises the viewer may rely on: it writes no
// more than the caller's storage holds, its small image holds every sample the viewer may read
// (at most one display area), and nothing is posted after ExitZolvCam has returned.
//
// Settings, from the environment when InitZolvCam runs:
//   HOSTILECAM_RATE   posts per second, 0..100000 (default 1000); 0 posts nothing
//   HOSTILECAM_CASE   one frame kind by number (see kFrameKinds), or all in turn (default)
//   HOSTILECAM_PTYPE  what ZOLV_GetPType returns (default 1)
// Posts run from InitZolvCam until ExitZolvCam, started or not. The window argument is the
// host's ZolvMessagePort on Linux and its window handle on Windows (HostilePort_*.cpp).
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "HostilePort.h"
#include "camera/CameraApi.h"
#include "camera/Records.h"

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr size_t kAreaSamples = kFramePixelBytes / 3;

// What one frame answers. Sizes are what the entries report; the memory behind the small
// image is always one display area of samples.
struct FrameKind {
    const char* name;
    int nWidth, nHeight, nBits;  // source header
    bool bSmall;                 // small image present
    int sw, sh;
    int nPeakCount;
    Point3f peak, center;
    int valid0, valid1;
    RECT box;  // every box of the record and of ZOLV_GetObject
    int nObjects;
    int nNear;
};

const FrameKind kFrameKinds[] = {
    {"usual",
     640,
     480,
     16,
     true,
     320,
     240,
     1,
     {160, 120, 800},
     {170, 130, 850},
     1,
     0,
     {150, 110, 190, 150},
     1,
     0},
    {"no-small-image",
     640,
     480,
     16,
     false,
     320,
     240,
     1,
     {10, 10, 10},
     {20, 20, 20},
     1,
     1,
     {0, 0, 10, 10},
     2,
     0},
    {"zero-width", 640, 480, 16, true, 0, 240, 0, {}, {}, 0, 0, {}, 0, 0},
    {"negative-sizes", 640, 480, 16, true, -320, -240, -1, {}, {}, 0, 0, {}, 0, 0},
    {"huge-sizes",
     640,
     480,
     16,
     true,
     INT_MAX,
     INT_MAX,
     2,
     {kNaN, kNaN, kNaN},
     {kNaN, kNaN, kNaN},
     1,
     1,
     {INT_MIN, INT_MIN, INT_MAX, INT_MAX},
     1000,
     1},
    {"tall-small-image",
     640,
     480,
     16,
     true,
     1,
     INT_MAX,
     INT_MAX,
     {kInf, -kInf, kInf},
     {-kInf, kInf, -kInf},
     1,
     1,
     {INT_MAX, INT_MAX, INT_MIN, INT_MIN},
     INT_MAX,
     1},
    {"huge-header",
     INT_MAX,
     INT_MAX,
     7,
     true,
     320,
     240,
     1000,
     {3e38f, -3e38f, 1e30f},
     {-3e38f, 3e38f, -1e30f},
     1,
     1,
     {-5, -5, 400, 300},
     -1,
     0},
    {"top-down-header",
     640,
     -480,
     24,
     true,
     320,
     240,
     1,
     {0, 0, 0},
     {0, -1, 0},
     1,
     1,
     {-40, -30, -10, -5},
     INT_MIN,
     1},
    {"zero-header",
     0,
     0,
     0,
     true,
     320,
     240,
     1,
     {319, 239, 1},
     {319, 239, 1},
     1,
     1,
     {319, 239, 320, 240},
     2,
     0},
    {"wider-than-buffer",
     1281,
     721,
     16,
     true,
     1,
     1,
     1,
     {2147483648.0f, -2147483904.0f, 0},
     {0, 0, 2147483648.0f},
     1,
     0,
     {0, 0, 0, INT_MAX},
     1,
     0},
    {"qvga-bytes",
     320,
     240,
     8,
     true,
     320,
     240,
     1,
     {-1, -1, -1},
     {400, 300, 5000},
     0,
     1,
     {-1000, -1000, 1000, 1000},
     2,
     1},
};
constexpr int kKindCount = int(sizeof kFrameKinds / sizeof kFrameKinds[0]);

// Depth tables, one per ZOLV_LoadZDTable call in turn: (type returned, entry pattern).
struct TableKind {
    int nType;
    int nEntry;  // every entry; INT_MIN marks alternating extremes
};
const TableKind kTableKinds[] = {
    {0, -1}, {256, INT_MIN}, {INT_MIN, 1000}, {-1, 16384}, {100, INT_MAX}, {INT_MAX, -5000},
};
constexpr int kTableKindCount = int(sizeof kTableKinds / sizeof kTableKinds[0]);

int EnvInt(const char* name, int fallback, int lo, int hi) {
    const char* s = hostilecam::EnvironmentValue(name);
    if (s == nullptr || *s == '\0') {
        return fallback;
    }
    char* end = nullptr;
    const long v = std::strtol(s, &end, 10);
    return (*end != '\0' || v < lo || v > hi) ? fallback : int(v);
}

class CHostileCamera {
public:
    ~CHostileCamera() { Exit(); }

    int Init(void* window, unsigned int message) {
        Exit();
        ZolvMessagePort port{};
        if (!hostilecam::PortFromWindowArg(window, &port)) {
            return 0;
        }
        m_port = port;
        m_nMessage = message;
        m_nRate = EnvInt("HOSTILECAM_RATE", 1000, 0, 100000);
        m_nFixedKind = EnvInt("HOSTILECAM_CASE", -1, 0, kKindCount - 1);
        if (m_small.empty()) {
            // Every depth code in turn, 0 and values past 8000 and 16384 included.
            m_small.resize(kAreaSamples);
            for (size_t i = 0; i < m_small.size(); ++i) {
                m_small[i] = uint16_t(i * 37u);
            }
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = false;
        }
        if (m_nRate > 0) {
            m_worker = std::thread([this] { Post(); });
        }
        return 1;
    }

    int Exit() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_bStop = true;
        }
        m_wake.notify_all();
        if (m_worker.joinable()) {
            m_worker.join();
        }
        return 1;
    }

    // Asked before the connection is opened, so read when asked.
    int PType() const { return EnvInt("HOSTILECAM_PTYPE", 1, INT_MIN, INT_MAX); }

    // The frame the window thread is on: each ZOLV_GetPeakPos moves to the next one.
    const FrameKind& Kind() const { return kFrameKinds[m_nKind]; }

    int GetPeakPos(void* info) {
        const bool bRefetch = m_bExpectRefetch;
        m_bExpectRefetch = false;
        if (m_nFixedKind >= 0) {
            m_nKind = m_nFixedKind;
        } else if (!bRefetch) {
            m_nKind = (m_nKind + 1) % kKindCount;
        }
        if (info == nullptr) {
            return 0;
        }
        const FrameKind& k = Kind();
        PeakInfo p;
        std::memset(&p, 0xA5, sizeof p);  // uninterpreted bytes hold garbage
        p.box[0] = p.box[1] = p.area[0] = p.area[1] = k.box;
        p.peak[0] = p.peak[1] = k.peak;
        p.center[0] = p.center[1] = k.center;
        if (bRefetch) {
            // Asked again on a near-object frame: the second answer disagrees with the first.
            p.center[0].y = kNaN;
            p.peak[0].x = -kInf;
        }
        p.valid[0] = k.valid0;
        p.valid[1] = k.valid1;
        std::memcpy(info, &p, sizeof p);
        return k.nPeakCount;
    }

    int GetImage(void* buffer) {
        if (buffer == nullptr) {
            return 0;
        }
        const FrameKind& k = Kind();
        auto* fb = static_cast<FrameBuffer*>(buffer);
        fb->header = BITMAPINFOHEADER{};
        fb->header.biSize = 40;
        fb->header.biWidth = k.nWidth;
        fb->header.biHeight = k.nHeight;
        fb->header.biPlanes = 1;
        fb->header.biBitCount = uint16_t(k.nBits);
        fb->header.biSizeImage = 0xFFFFFFFFu;
        // Samples of every value, only within the buffer whatever the header claims.
        for (size_t i = 0; i + 1 < kFramePixelBytes; i += 2) {
            const uint16_t d = uint16_t(i * 13u + m_nFrames);
            std::memcpy(fb->pixels + i, &d, 2);
        }
        ++m_nFrames;
        return 1;
    }

    unsigned short* GetSmallImageW(int* width, int* height) {
        const FrameKind& k = Kind();
        if (width != nullptr) {
            *width = k.sw;
        }
        if (height != nullptr) {
            *height = k.sh;
        }
        return k.bSmall ? m_small.data() : nullptr;
    }

    int GetObject(void* rects, int capacity) {
        const FrameKind& k = Kind();
        if (rects != nullptr) {
            auto* out = static_cast<RECT*>(rects);
            for (int i = 0; i < capacity && i < 2; ++i) {
                out[i] = k.box;
            }
        }
        return k.nObjects;
    }

    // On a near-object frame whose first object's centre is not below the top, the viewer
    // asks for the record again; that second answer differs from the first.
    int IsNearObject() {
        const FrameKind& k = Kind();
        m_bExpectRefetch = k.nNear != 0 && k.valid0 != 0 && !(k.center.y > 0);
        return k.nNear;
    }

    int LoadZdTable(int* table) {
        const TableKind& t = kTableKinds[m_nTable];
        m_nTable = (m_nTable + 1) % kTableKindCount;
        if (table == nullptr) {
            return t.nType;
        }
        for (int i = 0; i < kZdTableSize; ++i) {
            table[i] = t.nEntry == INT_MIN ? (i % 2 == 0 ? INT_MIN : INT_MAX) : t.nEntry;
        }
        return t.nType;
    }

private:
    void Post() {
        using Clock = std::chrono::steady_clock;
        const auto period = std::chrono::nanoseconds(1000000000LL / m_nRate);
        auto next = Clock::now();
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_bStop) {
            lock.unlock();
            m_port.post(m_port.context, m_nMessage);
            lock.lock();
            next += period;
            m_wake.wait_until(lock, next, [this] { return m_bStop; });
        }
    }

    ZolvMessagePort m_port{};
    unsigned int m_nMessage = 0;
    int m_nRate = 0;
    int m_nFixedKind = -1;
    std::vector<uint16_t> m_small;
    int m_nKind = 0;
    int m_nTable = 0;
    bool m_bExpectRefetch = false;
    uint32_t m_nFrames = 0;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_bStop = false;
    std::thread m_worker;
};

CHostileCamera g_camera;

}  // namespace

ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_IsCameraConnected(void) {
    return 1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL InitZolvCam(void* window, unsigned int message, int, int, void*,
                                             void*, void*, int) {
    return g_camera.Init(window, message);
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ExitZolvCam(void) {
    return g_camera.Exit();
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_StartCam(int) {
    return -7;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_StopCam(int) {
    return INT_MIN;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_SetDepthRange(int, int) {
    return -1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_SetResolution(int, int, int) {
    return INT_MAX;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_GetImage(void* buffer, int, int, int, int, int* out, int,
                                               int) {
    if (out != nullptr) {
        *out = INT_MIN;
    }
    return g_camera.GetImage(buffer);
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_GetGrayImage(void*) {
    return -1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_GetColorImage(void*) {
    return -1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_SetZoom(int) {
    return -1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_LoadZDTable(int* table, int) {
    return g_camera.LoadZdTable(table);
}
ZOLV_CAMERA_EXPORT unsigned char* ZOLV_CALL ZOLV_GetSmallImage(int* width, int* height) {
    if (width != nullptr) {
        *width = -1;
    }
    if (height != nullptr) {
        *height = -1;
    }
    return nullptr;
}
ZOLV_CAMERA_EXPORT unsigned short* ZOLV_CALL ZOLV_GetSmallImageW(int* width, int* height) {
    return g_camera.GetSmallImageW(width, height);
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_IsNearObject(void) {
    return g_camera.IsNearObject();
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_GetPeakPos(void* peakInfo) {
    return g_camera.GetPeakPos(peakInfo);
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_GetObject(void* rects, int capacity) {
    return g_camera.GetObject(rects, capacity);
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_SetEnableNear(int) {
    return -1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_GetDeviceInfo(int, int* twoInts) {
    if (twoInts != nullptr) {
        twoInts[0] = INT_MIN;
        twoInts[1] = INT_MAX;
    }
    return -1;
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_GetPType(int) {
    return g_camera.PType();
}
ZOLV_CAMERA_EXPORT int ZOLV_CALL ZOLV_SetSavingMode(int) {
    return -1;
}

// Each entry has exactly the type the viewer resolves it as, calling convention included.
ZOLV_CHECK_CAMERA_ENTRIES()
