/*
 * Backs the camera entries in g_cam with functions that log each call on the current fake and
 * answer from the data a test put there. A call goes from g_cam to a free function, which reaches
 * the instance through g_pFake, logs its arguments, fills caller buffers where it has data, and
 * returns the entry's stored result or a pointer. One table pairs entry names with their setters,
 * and installing, removing and listing entries all walk it. The fake must outlive every call made
 * through its entries.
 */
#include "tests/support/FakeCameraLibrary.h"

#include <algorithm>
#include <cstring>

namespace {

// Shared by the free functions below, which have no object of their own because the entries are
// plain function pointers. The constructor sets it and the destructor clears it.
CFakeCameraLibrary* g_pFake = nullptr;

intptr_t P(const void* p) {
    return reinterpret_cast<intptr_t>(p);
}

// Dereferences without a check, so an entry pointer copied out of g_cam must not be called once
// the fake is gone.
CFakeCameraLibrary& F() {
    return *g_pFake;
}

int Answer(const char* name, std::vector<intptr_t> args) {
    F().Log(name, std::move(args));
    return F().Result(name);
}

int FakeIsCameraConnected() {
    return Answer("ZOLV_IsCameraConnected", {});
}
int FakeInitZolvCam(void* window, unsigned int message, int arg3, int arg4, void* buf0, void* buf1,
                    void* buf2, int camMode) {
    return Answer("InitZolvCam",
                  {P(window), intptr_t(message), arg3, arg4, P(buf0), P(buf1), P(buf2), camMode});
}
int FakeExitZolvCam() {
    return Answer("ExitZolvCam", {});
}
int FakeStartCam(int a) {
    return Answer("ZOLV_StartCam", {a});
}
int FakeStopCam(int a) {
    return Answer("ZOLV_StopCam", {a});
}
int FakeSetDepthRange(int nearMm, int farMm) {
    return Answer("ZOLV_SetDepthRange", {nearMm, farMm});
}
int FakeSetResolution(int a, int width, int height) {
    return Answer("ZOLV_SetResolution", {a, width, height});
}
int FakeGetImage(void* buffer, int mode, int a, int b, int c, int* out, int d, int e) {
    // Logged before the hook runs, so onGetImage already finds this call in the log. The result is
    // looked up afterwards, so a SetResult made inside the hook counts for this same call.
    F().Log("ZOLV_GetImage", {P(buffer), mode, a, b, c, P(out), d, e});
    if (F().onGetImage) {
        F().onGetImage(buffer);
    }
    return F().Result("ZOLV_GetImage");
}
int FakeGetGrayImage(void* buffer) {
    return Answer("ZOLV_GetGrayImage", {P(buffer)});
}
int FakeGetColorImage(void* buffer) {
    return Answer("ZOLV_GetColorImage", {P(buffer)});
}
int FakeSetZoom(int zoom) {
    return Answer("ZOLV_SetZoom", {zoom});
}
int FakeLoadZDTable(int* table, int qvga) {
    F().Log("ZOLV_LoadZDTable", {P(table), qvga});
    // The smaller size wins: with 10 values set, 10 ints are copied and the rest of the caller's
    // table stays as it was.
    const size_t n = std::min<size_t>(F().zdTable.size(), kZdTableSize);
    if (table != nullptr && n > 0) {
        std::memcpy(table, F().zdTable.data(), n * sizeof(int));
    }
    return F().Result("ZOLV_LoadZDTable");
}
unsigned char* FakeGetSmallImage(int* width, int* height) {
    F().Log("ZOLV_GetSmallImage", {P(width), P(height)});
    return nullptr;
}
unsigned short* FakeGetSmallImageW(int* width, int* height) {
    F().Log("ZOLV_GetSmallImageW", {P(width), P(height)});
    if (width != nullptr) {
        *width = F().smallWidth;
    }
    if (height != nullptr) {
        *height = F().smallHeight;
    }
    // The caller gets the fake's own storage, not a copy, so resizing small can invalidate the
    // pointer. The sizes above are written even when null is returned.
    return F().small.empty() ? nullptr : F().small.data();
}
int FakeIsNearObject() {
    return Answer("ZOLV_IsNearObject", {});
}
int FakeGetPeakPos(void* peakInfo) {
    F().Log("ZOLV_GetPeakPos", {P(peakInfo)});
    // The index advances on every call, even when nothing is copied. With two records, successive
    // calls give n = 0, 1, 2 and copy records 0, 1, 1.
    const int n = F().NextPeakRecordIndex();
    const auto& records = F().peakRecords;
    if (peakInfo != nullptr && !records.empty()) {
        const size_t i = std::min(size_t(n), records.size() - 1);
        std::memcpy(peakInfo, &records[i], sizeof(PeakInfo));
    }
    return F().Result("ZOLV_GetPeakPos");
}
int FakeGetObject(void* rects, int capacity) {
    F().Log("ZOLV_GetObject", {P(rects), capacity});
    // A negative capacity is raised to 0 before the cast, since -1 as size_t would be huge and
    // lift the limit. Three objects with capacity 2 copy two boxes.
    const size_t n = std::min<size_t>(F().objects.size(), size_t(std::max(capacity, 0)));
    if (rects != nullptr && n > 0) {
        std::memcpy(rects, F().objects.data(), n * sizeof(RECT));
    }
    return F().Result("ZOLV_GetObject");
}
int FakeSetEnableNear(int a) {
    return Answer("ZOLV_SetEnableNear", {a});
}
int FakeGetDeviceInfo(int a, int* twoInts) {
    F().Log("ZOLV_GetDeviceInfo", {a, P(twoInts)});
    if (twoInts != nullptr) {
        twoInts[0] = F().deviceInfo[0];
        twoInts[1] = F().deviceInfo[1];
    }
    return F().Result("ZOLV_GetDeviceInfo");
}
int FakeGetPType(int a) {
    return Answer("ZOLV_GetPType", {a});
}
int FakeSetSavingMode(int a) {
    return Answer("ZOLV_SetSavingMode", {a});
}

// Installs (or, with install false, removes) one entry.
struct EntrySlot {
    const char* name;
    // A setter instead of a stored pointer, because the entries differ in function type and could
    // not share one table column.
    void (*set)(CameraApi& api, bool install);
};

// The name is made from the member itself, so the two cannot drift apart. The lambda captures
// nothing, which lets it convert to the plain function pointer in EntrySlot.
#define ZOLV_FAKE_SLOT(member, fake)                                                          \
    EntrySlot {                                                                               \
#member, [](CameraApi & api, bool install) { api.member = install ? fake : nullptr; } \
    }

// The order here is the order EntryNames reports.
const EntrySlot kSlots[] = {
    ZOLV_FAKE_SLOT(ZOLV_IsCameraConnected, FakeIsCameraConnected),
    ZOLV_FAKE_SLOT(InitZolvCam, FakeInitZolvCam),
    ZOLV_FAKE_SLOT(ExitZolvCam, FakeExitZolvCam),
    ZOLV_FAKE_SLOT(ZOLV_StartCam, FakeStartCam),
    ZOLV_FAKE_SLOT(ZOLV_StopCam, FakeStopCam),
    ZOLV_FAKE_SLOT(ZOLV_SetDepthRange, FakeSetDepthRange),
    ZOLV_FAKE_SLOT(ZOLV_SetResolution, FakeSetResolution),
    ZOLV_FAKE_SLOT(ZOLV_GetImage, FakeGetImage),
    ZOLV_FAKE_SLOT(ZOLV_GetGrayImage, FakeGetGrayImage),
    ZOLV_FAKE_SLOT(ZOLV_GetColorImage, FakeGetColorImage),
    ZOLV_FAKE_SLOT(ZOLV_SetZoom, FakeSetZoom),
    ZOLV_FAKE_SLOT(ZOLV_LoadZDTable, FakeLoadZDTable),
    ZOLV_FAKE_SLOT(ZOLV_GetSmallImage, FakeGetSmallImage),
    ZOLV_FAKE_SLOT(ZOLV_GetSmallImageW, FakeGetSmallImageW),
    ZOLV_FAKE_SLOT(ZOLV_IsNearObject, FakeIsNearObject),
    ZOLV_FAKE_SLOT(ZOLV_GetPeakPos, FakeGetPeakPos),
    ZOLV_FAKE_SLOT(ZOLV_GetObject, FakeGetObject),
    ZOLV_FAKE_SLOT(ZOLV_SetEnableNear, FakeSetEnableNear),
    ZOLV_FAKE_SLOT(ZOLV_GetDeviceInfo, FakeGetDeviceInfo),
    ZOLV_FAKE_SLOT(ZOLV_GetPType, FakeGetPType),
    ZOLV_FAKE_SLOT(ZOLV_SetSavingMode, FakeSetSavingMode),
};
// A fake for every entry of camera/CameraEntries.h.
static_assert(std::size(kSlots) == kCameraEntryCount, "an entry has no fake");

#undef ZOLV_FAKE_SLOT

}  // namespace

CFakeCameraLibrary::CFakeCameraLibrary() {
    g_pFake = this;
    m_results["ZOLV_IsCameraConnected"] = 1;
    m_results["InitZolvCam"] = 1;
    InstallEntries();
}

void CFakeCameraLibrary::InstallEntries() {
    // Starts from an empty table, then fills each slot, which also brings back entries taken out
    // by RemoveEntry. The log, the results and the peak counter are kept.
    g_cam = CameraApi{};
    for (const EntrySlot& slot : kSlots) {
        slot.set(g_cam, true);
    }
}

CFakeCameraLibrary::~CFakeCameraLibrary() {
    // Entries go first, so g_cam never holds a function whose fake is already null.
    g_cam = CameraApi{};
    g_pFake = nullptr;
}

CFakeCameraLibrary* CFakeCameraLibrary::Current() {
    return g_pFake;
}

const std::vector<std::string>& CFakeCameraLibrary::EntryNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const EntrySlot& slot : kSlots) {
            v.emplace_back(slot.name);
        }
        return v;
    }();
    return names;
}

// A name that matches no slot changes nothing.
void CFakeCameraLibrary::RemoveEntry(const std::string& name) {
    for (const EntrySlot& slot : kSlots) {
        if (name == slot.name) {
            slot.set(g_cam, false);
            return;
        }
    }
}

int CFakeCameraLibrary::Result(const std::string& name) const {
    // Uses find because operator[] would insert a missing name and cannot be called on a const
    // map.
    const auto it = m_results.find(name);
    return it == m_results.end() ? 0 : it->second;
}

std::vector<std::string> CFakeCameraLibrary::CallNames() const {
    std::vector<std::string> names;
    for (const FakeCall& call : m_calls) {
        names.push_back(call.name);
    }
    return names;
}

int CFakeCameraLibrary::CallCount(const std::string& name) const {
    return int(std::count_if(m_calls.begin(), m_calls.end(),
                             [&](const FakeCall& c) { return c.name == name; }));
}

void CFakeCameraLibrary::Log(const char* name, std::vector<intptr_t> args) {
    m_calls.push_back(FakeCall{name, std::move(args)});
}
