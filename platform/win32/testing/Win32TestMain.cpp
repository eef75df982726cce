// Entry of the dialog test programs on Windows: dialogs run on the Win32 test platform.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/win32/testing/Win32TestPlatform.h"

int main(int argc, char** argv) {
    CWin32TestPlatform platform;
    AfxSetPlatform(&platform);
    ::testing::InitGoogleMock(&argc, argv);
    const int nResult = RUN_ALL_TESTS();
    AfxSetPlatform(nullptr);
    return nResult;
}
