// What the stand-in camera does differently on each operating system: what the host's window
// argument names and how a frame-ready message reaches it, where its settings come from, and
// whether its worker keeps it loaded. SimSystem_posix.cpp and SimSystem_win32.cpp implement it;
// CMake picks one.
#pragma once

#include <cstdint>
#include <string>

#include "platform/MessagePort.h"
#include "system/LibraryThread.h"

namespace simcam {

// The library's name, which starts its messages.
extern const char* const kLibraryName;

// The port the worker posts through, made from InitZolvCam's window argument: the host's
// ZolvMessagePort (copied) on Linux, a port that posts to the window handle on Windows. False,
// with port cleared, when the argument cannot take messages.
bool PortFromWindowArg(void* window, ZolvMessagePort* port);

// The file this library was loaded from, as the system names it (UTF-8 on Windows); empty
// when the system cannot say.
std::string LibraryFilePath();

// The value of an environment variable, null when unset. Valid until the next call on the
// same thread.
const char* EnvironmentValue(const char* name);

// True where a running worker keeps the library loaded (Windows): then no worker runs the
// library's code once it is being unloaded, and the unload must not wait for one.
bool WorkerKeepsLibraryLoaded();

// The camera's worker thread.
using CWorkerThread = CLibraryThread;

}  // namespace simcam
