/*
 * Takes the window argument as a port the host has filled in, refuses one without a post function,
 * and reads settings with getenv.
 */
#include <cstdlib>

#include "HostilePort.h"

namespace hostilecam {

bool PortFromWindowArg(void* window, ZolvMessagePort* port) {
    const auto* host = static_cast<const ZolvMessagePort*>(window);
    if (host == nullptr || host->post == nullptr) {
        *port = {};
        return false;
    }
    *port = *host;
    return true;
}

const char* EnvironmentValue(const char* name) {
    return std::getenv(name);
}

}  // namespace hostilecam
