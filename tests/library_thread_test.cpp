// A library's own thread (system/LibraryThread): what its work leaves unhandled ends the thread
// with one line, never the host's process.
#include <gtest/gtest.h>

#include <atomic>
#include <new>
#include <stdexcept>
#include <string>

#include "system/LibraryThread.h"

namespace {

// One kind of failure: said is only the end of the expected line, without the fixed prefix or the
// newline.
struct ThrowCase {
    const char* name;
    void (*work)(void*);
    const char* said;
};

// Shared by all the cases and never reset, so the test compares against the count it read at its
// start. Atomic because the work adds to it on the library's thread.
std::atomic<int> g_nRan{0};

void ThrowsBadAlloc(void*) {
    g_nRan.fetch_add(1);
    throw std::bad_alloc();
}

void ThrowsError(void*) {
    g_nRan.fetch_add(1);
    throw std::runtime_error("the disk went away");
}

// An int has no what() and no std::exception base, so only a catch-all handler can stop it.
void ThrowsAnything(void*) {
    g_nRan.fetch_add(1);
    throw 7;
}

class LibraryThreadFailure : public ::testing::TestWithParam<ThrowCase> {};

TEST_P(LibraryThreadFailure, EndsTheThreadWithOneLine) {
    const ThrowCase& c = GetParam();
    const int ranBefore = g_nRan.load();
    CLibraryThread thread;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(thread.Start(c.work, nullptr));
    // The work fails on the other thread, so its line is sure to be complete only after the join.
    thread.Join();
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_nRan.load(), ranBefore + 1);
    // Compares the whole output, so a second line or a lost newline fails too.
    EXPECT_EQ(said,
              std::string("zolvEYE_CAM: a thread of the library ended early: ") + c.said + "\n");
    EXPECT_FALSE(thread.IsJoinable());
    // The same thread object runs again.
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(thread.Start(c.work, nullptr));
    thread.Join();
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_nRan.load(), ranBefore + 2);
}

// The last argument names each case, as in
// Throws/LibraryThreadFailure.EndsTheThreadWithOneLine/BadAlloc.
INSTANTIATE_TEST_SUITE_P(
    Throws, LibraryThreadFailure,
    ::testing::Values(ThrowCase{"BadAlloc", &ThrowsBadAlloc, "out of memory"},
                      ThrowCase{"Error", &ThrowsError, "the disk went away"},
                      ThrowCase{"Anything", &ThrowsAnything, "an unknown failure"}),
    [](const ::testing::TestParamInfo<ThrowCase>& info) { return info.param.name; });

TEST(LibraryThread, WorkThatEndsNormallySaysNothing) {
    std::atomic<bool> ran{false};
    CLibraryThread thread;
    ::testing::internal::CaptureStderr();
    ASSERT_TRUE(
        thread.Start([](void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); }, &ran));
    // The work writes to ran on this stack, so the thread must end before the test returns.
    thread.Join();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(ran.load());
}

}  // namespace
