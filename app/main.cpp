#include <cstdio>

#include "app/CommandLine.h"
#include "pipeline/simd/DispatchReport.h"
#include "platform/App.h"
#if defined(_WIN32)
#include "platform/win32/Win32Platform.h"
using CNativePlatform = CWin32Platform;
#else
#include "platform/qt/QtPlatform.h"
using CNativePlatform = CQtPlatform;
#endif

int main(int argc, char** argv) {
    // Answered before any window system is touched, so they work without a display too.
    if (const auto status = AnswerInformationalArgument(argc, argv, stdout)) {
        return *status;
    }
    // The kernels are timed here, before any window or frame, rather than in the first frame.
    ChooseAllKernels();
    CNativePlatform platform;
    return AfxWinMain(platform, argc, argv);
}
