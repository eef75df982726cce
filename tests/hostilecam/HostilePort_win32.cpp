#include "platform/WinTypes.h"

#include "HostilePort.h"

namespace hostilecam {

namespace {

void PostToWindow(void* context, unsigned int message) {
    // As a camera library does it: never waits, and fails quietly once the window is gone or
    // its queue is full.
    PostMessageW(static_cast<HWND>(context), message, 0, 0);
}

}  // namespace

bool PortFromWindowArg(void* window, ZolvMessagePort* port) {
    if (window == nullptr || !IsWindow(static_cast<HWND>(window))) {
        *port = {};
        return false;
    }
    *port = ZolvMessagePort{window, &PostToWindow};
    return true;
}

const char* EnvironmentValue(const char* name) {
    // The process environment itself: the host's C runtime may keep a copy of its own.
    thread_local char t_value[256];
    SetLastError(ERROR_SUCCESS);
    const DWORD n = GetEnvironmentVariableA(name, t_value, sizeof t_value);
    if (n == 0 && GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
        return nullptr;
    }
    if (n >= sizeof t_value) {
        return "(longer than 255 characters)";  // no setting is that long: read as bad
    }
    t_value[n] = '\0';
    return t_value;
}

}  // namespace hostilecam
