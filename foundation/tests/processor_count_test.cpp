#include <gtest/gtest.h>
#include <sched.h>

#include <thread>

#include "foundation/system/VQProcessorCount.h"

// The count follows the affinity mask, as a program started under taskset sees it: a
// thread bound to one processor counts one, whatever the machine has.
TEST(ProcessorCount, FollowsTheAffinityMask) {
    cpu_set_t mask;
    CPU_ZERO(&mask);
    ASSERT_EQ(sched_getaffinity(0, sizeof mask, &mask), 0);
    EXPECT_EQ(VQUsableProcessorCount(), CPU_COUNT(&mask));

    int first = 0;
    while (!CPU_ISSET(first, &mask)) ++first;
    int counted = 0;
    std::thread bound([&] {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(first, &one);
        if (sched_setaffinity(0, sizeof one, &one) == 0) counted = VQUsableProcessorCount();
    });
    bound.join();
    EXPECT_EQ(counted, 1);
}
