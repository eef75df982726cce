// A camera library that exports only a few of the entries, for the binding tests.
extern "C" {
__attribute__((visibility("default"))) int ZOLV_IsCameraConnected(void) {
    return 7;
}
__attribute__((visibility("default"))) int ZOLV_GetPeakPos(void*) {
    return 3;
}
__attribute__((visibility("default"))) int ZOLV_SetSavingMode(int mode) {
    return mode + 1;
}
}
