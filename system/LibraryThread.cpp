#include <cstdio>

#include "system/CaughtFailure.h"
#include "system/LibraryThread.h"

void CLibraryThread::RunMain(const CLibraryThread& thread) noexcept {
    // Whatever the thread's work leaves unhandled ends the thread here, with one line: thrown
    // out of a thread's function it would end the host's whole process.
    try {
        thread.m_pfnMain(thread.m_pArg);
    } catch (...) {
        std::fprintf(stderr, "zolvEYE_CAM: a thread of the library ended early: %s\n",
                     CaughtFailure());
        std::fflush(stderr);
    }
}
