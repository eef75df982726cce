#include <dlfcn.h>

#include "system/ThisLibrary.h"

std::string ThisLibraryFile() {
    // Any address inside this library names it: its own code is as good as any.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&ThisLibraryFile), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    return info.dli_fname;
}
