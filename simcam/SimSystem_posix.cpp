#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <cstring>

#include "simcam/SimSystem.h"

namespace simcam {

const char* const kLibraryName = "libzolvEYE_CAM";

bool PortFromWindowArg(void* window, ZolvMessagePort* port) {
    const auto* host = static_cast<const ZolvMessagePort*>(window);
    if (host == nullptr || host->post == nullptr) {
        *port = {};
        return false;
    }
    *port = *host;
    return true;
}

std::string LibraryFilePath() {
    // Any address inside this library names it: its own code is as good as any.
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&LibraryFilePath), &info) == 0 ||
        info.dli_fname == nullptr) {
        return {};
    }
    return info.dli_fname;
}

const char* EnvironmentValue(const char* name) {
    return std::getenv(name);
}

bool WorkerKeepsLibraryLoaded() {
    return false;
}

}  // namespace simcam
