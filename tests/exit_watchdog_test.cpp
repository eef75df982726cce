// The bounds on the process's end: a window thread stuck in a library call cannot keep the
// process alive past them, the line names the call, and the status is the one asked for. Each
// case that ends its process runs in a process of its own (a death test re-running this
// program), since the watcher is one per process.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/ExitWatchdog.h"

namespace {

const WatchedCallName kInit{"camera library", "InitZolvCam"};
const WatchedCallName kExit{"camera library", "ExitZolvCam"};
const WatchedCallName kFrame{"camera library", "ZOLV_GetPeakPos"};

// A call that never returns.
[[noreturn]] void Hang(const WatchedCallName& name) {
    const CWatchedCall call(name);
    for (;;) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
}

class ExitWatchdogDeathTest : public ::testing::Test {
protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        EnableTeardownBounds();
    }
};

TEST_F(ExitWatchdogDeathTest, ASignalledEndPastItsBoundNamesTheHungCallAndKeepsTheStatus) {
    EXPECT_EXIT(
        {
            EndProcessWithin(200, 143, "asked to end by SIGTERM");
            Hang(kInit);
        },
        ::testing::ExitedWithCode(143),
        "asked to end by SIGTERM, but InitZolvCam of the camera library did not return within "
        "1 s; ending");
}

TEST_F(ExitWatchdogDeathTest, AHungTeardownWithoutAWindowEndsWithStatusOne) {
    EXPECT_EXIT(
        {
            const CBoundedTeardown bound(200);
            Hang(kExit);
        },
        ::testing::ExitedWithCode(kStuckTeardownStatus),
        "the window closed, but ExitZolvCam of the camera library did not return");
}

TEST_F(ExitWatchdogDeathTest, ATeardownBoundRunningOutAfterASignalKeepsTheSignalsStatus) {
    EXPECT_EXIT(
        {
            EndProcessWithin(60000, 130, "asked to end by SIGINT");
            const CBoundedTeardown bound(200);
            Hang(kExit);
        },
        ::testing::ExitedWithCode(130),
        "asked to end by SIGINT, but ExitZolvCam of the camera library did not return");
}

TEST_F(ExitWatchdogDeathTest, WithNoCallInProgressTheLineSaysTheProgramDidNotEnd) {
    EXPECT_EXIT(
        {
            {
                // Returned: no longer named.
                const CWatchedCall call(kFrame);
            }
            EndProcessWithin(200, 129, "asked to end by SIGHUP");
            for (;;) {
                std::this_thread::sleep_for(std::chrono::seconds(1));
            }
        },
        ::testing::ExitedWithCode(129),
        "asked to end by SIGHUP, but the program did not end within 1 s; ending");
}

TEST(ExitWatchdogTest, ATeardownThatFinishesInTimeLeavesTheProcessAlone) {
    EnableTeardownBounds();
    {
        const CBoundedTeardown outer(100);
        const CBoundedTeardown inner(100);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    SUCCEED() << "still running after the bound";
}

TEST(ExitWatchdogDisabledDeathTest, WithoutTheProgramsOwnRunATeardownIsNotBounded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A dialog run by a test: however slow its teardown, the test process is not ended.
    EXPECT_EXIT(
        {
            {
                const CBoundedTeardown bound(100);
                std::this_thread::sleep_for(std::chrono::milliseconds(600));
            }
            std::exit(7);
        },
        ::testing::ExitedWithCode(7), "");
}

// The system cannot make the watcher's thread (memory or threads ran out, as under a low
// ulimit -v): never at all, or not while the program starts but later.
const char* NoThread(void (*)(void*), void*) {
    return "Resource temporarily unavailable";
}
const char* NoThreadAtFirst(void (*run)(void*), void* arg) {
    SetWatcherThreadStartForTest(nullptr);  // the next try is the system's own
    return NoThread(run, arg);
}

TEST(ExitWatchdogNoThreadDeathTest, AnEndWithoutTheThreadKeepsTheStatusItWouldHaveHad) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A teardown that finishes, then a signalled end: with no watcher the program ends on its
    // own, with its own status, after one line; nothing aborts.
    EXPECT_EXIT(
        {
            SetWatcherThreadStartForTest(&NoThread);
            EnableTeardownBounds();
            { const CBoundedTeardown bound(200); }
            EndProcessWithin(200, 143, "asked to end by SIGTERM");
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            std::exit(5);
        },
        ::testing::ExitedWithCode(5),
        "cannot start the thread that bounds the end .Resource temporarily unavailable.; "
        "ending without a bound");
}

TEST(ExitWatchdogNoThreadDeathTest, AThreadRefusedAtStartIsMadeWhenABoundIsArmed) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            SetWatcherThreadStartForTest(&NoThreadAtFirst);
            EnableTeardownBounds();
            EndProcessWithin(200, 143, "asked to end by SIGTERM");
            Hang(kInit);
        },
        ::testing::ExitedWithCode(143),
        "asked to end by SIGTERM, but InitZolvCam of the camera library did not return");
}

TEST(ExitWatchdogTest, CallsNestAndUnwindToNone) {
    EXPECT_EQ(WatchedCallInProgress(), nullptr);
    {
        const CWatchedCall outer(kInit);
        EXPECT_EQ(WatchedCallInProgress(), &kInit);
        {
            const CWatchedCall inner(kFrame);
            EXPECT_EQ(WatchedCallInProgress(), &kFrame);
        }
        EXPECT_EQ(WatchedCallInProgress(), &kInit);
    }
    EXPECT_EQ(WatchedCallInProgress(), nullptr);
}

}  // namespace
