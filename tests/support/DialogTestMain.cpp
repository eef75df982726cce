// Entry of the dialog test programs: dialogs run on the test platform of the toolkit the
// program is built for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/support/TestBackend.h"

int main(int argc, char** argv) {
    const std::unique_ptr<CPlatform> platform = MakeTestPlatform();
    AfxSetPlatform(platform.get());
    ::testing::InitGoogleMock(&argc, argv);
    const int nResult = RUN_ALL_TESTS();
    AfxSetPlatform(nullptr);
    return nResult;
}
