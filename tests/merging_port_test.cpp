// The frame-ready port's merging, without a window: a queue of scheduled deliveries stands in
// for the window thread's event queue, so the properties hold under ThreadSanitizer too.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "camera/CameraApi.h"
#include "camera/Records.h"
#include "platform/MergingPort.h"
#include "tests/support/DeliveryQueue.h"

namespace {

constexpr int kPosts = 100000;

TEST(MergingPortTest, PostsWhileTheWindowThreadIsBusyBecomeOneDelivery) {
    CDeliveryQueue queue;
    CMergingPort port(WM_FRAME_READY, queue.Scheduler());
    ZolvMessagePort* pPort = port.Port();
    // The window thread handles nothing while the camera thread posts.
    std::thread camera([pPort] {
        for (int i = 0; i < kPosts; ++i) {
            pPort->post(pPort->context, WM_FRAME_READY);
        }
    });
    camera.join();
    EXPECT_EQ(queue.Scheduled(), 1);
    EXPECT_TRUE(port.TakePending());
    EXPECT_FALSE(port.TakePending());
    // Once delivered, the next post schedules again.
    pPort->post(pPort->context, WM_FRAME_READY);
    EXPECT_EQ(queue.Scheduled(), 2);
}

TEST(MergingPortTest, ConcurrentPostsNeverQueueMoreThanOneDeliveryAndTheLastPostIsDelivered) {
    CDeliveryQueue queue;
    CMergingPort port(WM_FRAME_READY, queue.Scheduler());
    ZolvMessagePort* pPort = port.Port();
    std::atomic<int> nLastPosted{0};
    std::atomic<bool> bDone{false};

    std::thread camera([&] {
        for (int i = 1; i <= kPosts; ++i) {
            nLastPosted.store(i);  // the frame's data, published before the post
            pPort->post(pPort->context, WM_FRAME_READY);
        }
        bDone.store(true);
    });

    int nDeliveries = 0;
    int nLastSeen = 0;
    while (queue.Take([&] { return bDone.load(); })) {
        if (port.TakePending()) {
            ++nDeliveries;
            nLastSeen = nLastPosted.load();  // the handler reads the newest frame
        }
    }
    camera.join();
    // Deliveries scheduled by the last posts may still be queued after bDone.
    while (queue.Take([] { return true; })) {
        if (port.TakePending()) {
            ++nDeliveries;
            nLastSeen = nLastPosted.load();
        }
    }

    EXPECT_GE(nDeliveries, 1);
    EXPECT_LE(nDeliveries, kPosts);
    EXPECT_LE(queue.Scheduled(), kPosts);
    EXPECT_EQ(queue.MaxQueued(), 1);
    EXPECT_EQ(nLastSeen, kPosts) << "a post was merged into a delivery that had already read";
    EXPECT_FALSE(port.TakePending());
}

TEST(MergingPortTest, OtherMessageNumbersAreDropped) {
    CDeliveryQueue queue;
    CMergingPort port(WM_FRAME_READY, queue.Scheduler());
    ZolvMessagePort* pPort = port.Port();
    for (unsigned int message : {0u, 2u, 0x111u, WM_FRAME_READY + 1, 0xFFFFFFFFu}) {
        pPort->post(pPort->context, message);
    }
    EXPECT_EQ(queue.Scheduled(), 0);
    EXPECT_FALSE(port.TakePending());
}

TEST(MergingPortTest, NullContextIsIgnored) {
    CDeliveryQueue queue;
    CMergingPort port(WM_FRAME_READY, queue.Scheduler());
    port.Port()->post(nullptr, WM_FRAME_READY);
    EXPECT_EQ(queue.Scheduled(), 0);
}

TEST(MergingPortTest, NothingIsScheduledOnceCloseReturnsEvenWithAPosterRunning) {
    CDeliveryQueue queue;
    CMergingPort port(WM_FRAME_READY, queue.Scheduler());
    ZolvMessagePort* pPort = port.Port();
    std::atomic<bool> bStop{false};
    std::atomic<int> nPosts{0};
    std::thread camera([&] {
        while (!bStop.load()) {
            pPort->post(pPort->context, WM_FRAME_READY);
            nPosts.fetch_add(1);
        }
    });
    // Let deliveries flow for a while so that Close meets posts in every phase.
    while (nPosts.load() < 1000) {
        if (queue.Take([] { return false; })) {
            port.TakePending();
        }
    }
    port.Close();
    const int nScheduledAtClose = queue.Scheduled();
    // Drain what was queued before Close; none of it may schedule more.
    while (queue.Take([] { return true; })) {
        port.TakePending();
    }
    const int nPostsAtClose = nPosts.load();
    while (nPosts.load() < nPostsAtClose + 1000) {
        std::this_thread::yield();
    }
    bStop.store(true);
    camera.join();
    EXPECT_EQ(queue.Scheduled(), nScheduledAtClose);
}

}  // namespace
