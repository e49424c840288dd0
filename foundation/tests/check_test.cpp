#include <gtest/gtest.h>

#include <string>

#include "foundation/errors/VQCheck.h"

// The sanitizer build is the one CI runs every test in: it runs the debug checks too.
#if defined(__SANITIZE_ADDRESS__)
static_assert(VQ_DCHECK_IS_ON, "the sanitizer build runs the debug checks");
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
static_assert(VQ_DCHECK_IS_ON, "the sanitizer build runs the debug checks");
#endif
#endif

namespace {
int g_evaluations = 0;

bool Counted(bool value) {
    ++g_evaluations;
    return value;
}
}  // namespace

// A failed check names the condition and where it stands, and stops the program.
TEST(CheckDeathTest, AFailedCheckReportsItsConditionFileAndLineAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const int line = __LINE__ + 1;
    EXPECT_DEATH(VQ_CHECK(1 + 1 == 3), "check_test\\.cpp:" + std::to_string(line) + ": check failed: 1 \\+ 1 == 3");
}

// A check that holds evaluates its condition once and goes on.
TEST(Check, AHoldingCheckEvaluatesItsConditionOnce) {
    g_evaluations = 0;
    VQ_CHECK(Counted(true));
    EXPECT_EQ(g_evaluations, 1);
}

// The debug checks stop the program where they are on (the debug and sanitizer builds)
// and cost nothing elsewhere: their condition is not even evaluated.
TEST(CheckDeathTest, ADebugCheckRunsOnlyWhereTheDebugChecksAreOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    g_evaluations = 0;
#if VQ_DCHECK_IS_ON
    EXPECT_DEATH(VQ_DCHECK(Counted(false)), "check failed: Counted\\(false\\)");
    VQ_DCHECK(Counted(true));
    EXPECT_EQ(g_evaluations, 1);
#else
    VQ_DCHECK(Counted(false));
    EXPECT_EQ(g_evaluations, 0);
#endif
}

