#include <cstdlib>

#include "platform/EndProcess.h"
#include "platform/WinTypes.h"

void EndProcessNow(int status) {
    // Not ExitProcess: it runs every DLL's detach code under the loader lock, which a stuck
    // library thread may hold.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    std::_Exit(status);
}
