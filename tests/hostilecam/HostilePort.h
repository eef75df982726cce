// What the misbehaving test library does differently on each operating system: what the host's
// window argument names, how a frame-ready message reaches it, and where its settings come
// from. HostilePort_posix.cpp and HostilePort_win32.cpp implement it; CMake picks one.
#pragma once

#include "platform/MessagePort.h"

namespace hostilecam {

// The port the library posts through, made from InitZolvCam's window argument: the host's
// ZolvMessagePort (copied) on Linux, a port that posts to the window handle on Windows. False,
// with port cleared, when the argument cannot take messages.
bool PortFromWindowArg(void* window, ZolvMessagePort* port);

// The value of an environment variable, null when unset. Valid until the next call on the
// same thread.
const char* EnvironmentValue(const char* name);

}  // namespace hostilecam
