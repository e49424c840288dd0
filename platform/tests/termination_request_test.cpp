// SIGTERM as a readable descriptor while the request lives, not the end of the program.
#include <gtest/gtest.h>
#include <poll.h>

#include <csignal>

#include "platform/desktop/VQTerminationRequest.h"

TEST(TerminationRequest, SigtermBecomesReadableAndIsTakenOnce) {
    VQTerminationRequest request;
    ASSERT_GE(request.GetDescriptor(), 0);
    EXPECT_FALSE(request.Take());
    ASSERT_EQ(raise(SIGTERM), 0);  // the default action would end the test program here
    pollfd readable{request.GetDescriptor(), POLLIN, 0};
    ASSERT_EQ(poll(&readable, 1, 0), 1);
    EXPECT_TRUE(request.Take());
    EXPECT_FALSE(request.Take());
}
