// The recorder's entry points: the camera library's, C linkage, the binding's calling
// convention, each passed to the maker's library through the recorder. Nothing thrown crosses
// them (the recorder's entries catch what recording throws; see CRecorder).
#include <atomic>
#include <cstdio>

#include "recorder/Recorder.h"
#include "recorder/RecorderSystem.h"
#include "system/CaughtFailure.h"

namespace {

// The recorder could not be made (memory ran out while it loaded the maker's library): said
// once; the entries answer as an absent camera, and the next call tries again. Called inside
// the catch handler.
recorder::CRecorder* RecorderNotMade() noexcept {
    static std::atomic<bool> s_bSaid{false};
    if (!s_bSaid.exchange(true)) {
        std::fprintf(stderr, "%s: cannot start (%s); reporting no camera\n",
                     recorder::kRecorderName, CaughtFailure());
        std::fflush(stderr);
    }
    return nullptr;
}

}  // namespace

#if defined(_WIN32)
#include <windows.h>

#include <new>

namespace {

// Windows: the recorder is made in place on first use and taken down by DllMain, which alone
// can tell FreeLibrary (no writer runs by then: a running one holds the DLL, see
// CLibraryThread) from the process ending (other threads killed wherever they were: the
// recorder is left alone).
std::atomic<recorder::CRecorder*> g_pRecorder{nullptr};

recorder::CRecorder* Recorder() noexcept {
    alignas(recorder::CRecorder) static unsigned char s_storage[sizeof(recorder::CRecorder)];
    try {
        static recorder::CRecorder* const s_pRecorder = [] {
            auto* p = new (s_storage) recorder::CRecorder(recorder::OwnFolder());
            g_pRecorder.store(p);
            return p;
        }();
        return s_pRecorder;
    } catch (...) {
        return RecorderNotMade();
    }
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID reserved) {
    // reserved is null for FreeLibrary. When the process ends, its other threads are gone,
    // perhaps in the middle of a call holding a lock, and the system unmaps everything anyway:
    // nothing is locked, joined, written or unloaded. Frames written by then are whole; one cut
    // short has no line in the frame list and so is absent.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        if (recorder::CRecorder* p = g_pRecorder.exchange(nullptr)) {
            p->~CRecorder();
        }
    }
    return TRUE;
}
#else
namespace {

recorder::CRecorder* Recorder() noexcept {
    try {
        static recorder::CRecorder s_recorder(recorder::OwnFolder());
        return &s_recorder;
    } catch (...) {
        return RecorderNotMade();
    }
}

}  // namespace
#endif

// Each entry of camera/CameraEntries.h, passed to the recorder; with no recorder (it could not
// be made) the entry answers as an absent camera would.
#define ZOLV_RECORDER_EXPORT(R, name, params, args)  \
    ZOLV_CAMERA_EXPORT R ZOLV_CALL name params {     \
        recorder::CRecorder* pRecorder = Recorder(); \
        if (pRecorder == nullptr) {                  \
            return {};                               \
        }                                            \
        return pRecorder->name args;                 \
    }
ZOLV_CAMERA_ENTRIES(ZOLV_RECORDER_EXPORT)
#undef ZOLV_RECORDER_EXPORT

// A recorder's mark: a recorder loading a library that exports it as the maker's refuses it.
// C names and the C calling convention on every system, whatever the entries use.
ZOLV_CAMERA_EXPORT int ZOLVREC_IsRecorder(void) {
    return 1;
}

// Each entry has exactly the type the viewer resolves it as, calling convention included.
ZOLV_CHECK_CAMERA_ENTRIES()
