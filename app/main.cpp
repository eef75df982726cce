#include "platform/App.h"
#if defined(_WIN32)
#include "platform/win32/Win32Platform.h"
using CNativePlatform = CWin32Platform;
#else
#include "platform/qt/QtPlatform.h"
using CNativePlatform = CQtPlatform;
#endif

int main(int argc, char** argv) {
    CNativePlatform platform;
    return AfxWinMain(platform, argc, argv);
}
