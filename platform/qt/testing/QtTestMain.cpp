// Entry of the dialog test programs: dialogs run on the Qt test platform.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/qt/testing/QtTestPlatform.h"

int main(int argc, char** argv) {
    CQtTestPlatform platform;
    AfxSetPlatform(&platform);
    ::testing::InitGoogleMock(&argc, argv);
    const int nResult = RUN_ALL_TESTS();
    AfxSetPlatform(nullptr);
    return nResult;
}
