// A camera library that exports only a few of the entries, for the binding tests.
#include "camera/CameraApi.h"

#if defined(_WIN32)
#define PARTIAL_EXPORT __declspec(dllexport)
#else
#define PARTIAL_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
PARTIAL_EXPORT int ZOLV_CALL ZOLV_IsCameraConnected(void) {
    return 7;
}
PARTIAL_EXPORT int ZOLV_CALL ZOLV_GetPeakPos(void*) {
    return 3;
}
PARTIAL_EXPORT int ZOLV_CALL ZOLV_SetSavingMode(int mode) {
    return mode + 1;
}
}

// Each has exactly the type the viewer resolves it as, calling convention included.
ZOLV_CHECK_CAMERA_ENTRY(ZOLV_IsCameraConnected)
ZOLV_CHECK_CAMERA_ENTRY(ZOLV_GetPeakPos)
ZOLV_CHECK_CAMERA_ENTRY(ZOLV_SetSavingMode)
