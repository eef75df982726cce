// A shared library that loads and exports none of the camera library's entries: what a
// recorder finds when the file named as the maker's library is some other library.
#define NO_ENTRIES_EXPORT extern "C" __attribute__((visibility("default")))

NO_ENTRIES_EXPORT int NotACameraLibrary(void) {
    return 1;
}
