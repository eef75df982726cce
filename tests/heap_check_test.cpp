// The heap check itself: damage it must see is seen. Each case damages one byte the system
// guards, checks, and puts the byte back, so the heap is whole again before the test ends.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "tests/support/HeapCheck.h"

namespace {

// The damage is the point, so the compiler must not know which block a pointer came from (it
// warns, and may drop a store into memory it knows is dead).
unsigned char* Opaque(void* p) {
    void* volatile pLaundered = p;
    return static_cast<unsigned char*>(pLaundered);
}

class HeapCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!HeapDebuggingOn()) {
            GTEST_SKIP() << "the system's heap debugging is off in this prefix";
        }
        ASSERT_TRUE(AllHeapsValid());
    }
};

TEST_F(HeapCheckTest, AWriteOneBytePastABlockIsSeen) {
    constexpr size_t kSize = 21;  // not a multiple of the heap's granularity: padding follows
    void* pAllocated = std::malloc(kSize);
    ASSERT_NE(pAllocated, nullptr);
    std::memset(pAllocated, 0x11, kSize);
    unsigned char* pBlock = Opaque(pAllocated);
    EXPECT_TRUE(AllHeapsValid());
    const unsigned char saved = pBlock[kSize];
    pBlock[kSize] = static_cast<unsigned char>(saved ^ 0x5A);
    EXPECT_FALSE(AllHeapsValid());
    pBlock[kSize] = saved;
    EXPECT_TRUE(AllHeapsValid());
    std::free(pAllocated);
}

TEST_F(HeapCheckTest, AWriteIntoAFreedBlockIsSeen) {
    constexpr size_t kSize = 256;
    void* pAllocated = std::malloc(kSize);
    ASSERT_NE(pAllocated, nullptr);
    unsigned char* pFreed = Opaque(pAllocated);
    std::free(pAllocated);
    const unsigned char saved = pFreed[kSize / 2];
    pFreed[kSize / 2] = static_cast<unsigned char>(saved ^ 0x5A);
    EXPECT_FALSE(AllHeapsValid());
    pFreed[kSize / 2] = saved;
    EXPECT_TRUE(AllHeapsValid());
}

}  // namespace
