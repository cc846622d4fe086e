// The pooled allocator of small engine objects, on in this program whatever the build (the
// sanitizer build otherwise gives every object to the general heap): blocks go round and
// round, and a block given back is poisoned, so a use after release is still reported.
#include <gtest/gtest.h>

#include <vector>

#include "engine/AddressSanitizer.h"
#include "engine/Ref.h"

namespace {

template <size_t Bytes>
struct Probe : engine::Ref {
    int value = 7;
    char room[Bytes] = {};
};

TEST(PooledAllocator, TheBlockGivenBackIsTheNextOneTaken) {
    auto* first = new Probe<40>();
    void* where = first;
    first->release();
    auto* second = new Probe<40>();
    EXPECT_EQ(static_cast<void*>(second), where) << "the pool is on";
    EXPECT_EQ(second->value, 7);
    second->release();
}

TEST(PooledAllocator, BlocksOfEverySizeAreReusedCleanly) {
    // more than a slab of each size, taken, written, given back and taken again
    for (int round = 0; round < 2; ++round) {
        std::vector<engine::Ref*> live;
        for (int i = 0; i < 2000; ++i) {
            live.push_back(new Probe<8>());
            live.push_back(new (std::nothrow) Probe<100>());
            live.push_back(new Probe<480>());
            live.push_back(new Probe<1000>());  // above the pool's sizes: the general heap
        }
        for (engine::Ref* r : live) r->release();
    }
}

TEST(PooledAllocatorDeathTest, AUseAfterReleaseIsReported) {
#if !ENGINE_ASAN
    GTEST_SKIP() << "only AddressSanitizer sees a use after release";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto touchAfterRelease = [] {
        auto* probe = new Probe<40>();
        volatile int* field = &probe->value;
        probe->release();
        *field = 8;
    };
    EXPECT_DEATH(touchAfterRelease(), "use-after-poison");
    // also once the block has been taken and given back again by another object
    auto secondHand = [] {
        auto* probe = new Probe<40>();
        volatile int* field = &probe->value;
        probe->release();
        (new Probe<40>())->release();
        (void)*field;
    };
    EXPECT_DEATH(secondHand(), "use-after-poison");
#endif
}

}  // namespace
