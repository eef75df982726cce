/*
 * Supplies the POSIX side: the window argument is itself a message port, settings come from the
 * process environment, and unloading waits for the worker.
 */
#include <dlfcn.h>
#include <pthread.h>

#include <cstdlib>
#include <cstring>

#include "simcam/SimSystem.h"
#include "system/ThisLibrary.h"

namespace simcam {

const char* const kLibraryName = "libzolvEYE_CAM";

bool PortFromWindowArg(void* window, ZolvMessagePort* port) {
    const auto* host = static_cast<const ZolvMessagePort*>(window);
    // A port lacking a post function is refused just like a null one.
    if (host == nullptr || host->post == nullptr) {
        *port = {};
        return false;
    }
    *port = *host;
    return true;
}

std::string LibraryFilePath() {
    return ThisLibraryFile();
}

const char* EnvironmentValue(const char* name) {
    return std::getenv(name);
}

bool WorkerKeepsLibraryLoaded() {
    return false;
}

}  // namespace simcam
