// A failed assertion inside the toolkit, once a library has started the toolkit (or
// tried to: here without a display), is a line on standard error and the program goes
// on. Without the handler the toolkit asks in a modal dialog, or stops the program when
// it cannot show one. The programs' own start (VQToolkitRun) needs a display: the
// players' window tests run it (gui_toolkit_assertion_test.cpp).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <wx/debug.h>

#include <cstdlib>
#include <functional>

#include "platform/toolkit/VQToolkit.h"

namespace {

// Runs the start without a display, fails an assertion, and exits with 0 when the
// program went on after it.
void FailAnAssertionAfter(const std::function<void()>& start) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    start();
    wxFAIL_MSG("checked after the start");
    wxASSERT_MSG(1 + 1 == 3, "arithmetic");
    std::exit(0);
}

TEST(ToolkitAssertionDeathTest, AFailedAssertionIsALoggedLineAndTheProgramGoesOn) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // file, line, function, condition and message, then the next assertion too.
    const char* logged =
        "toolkit_assertion_test\\.cpp:[0-9]+: .*FailAnAssertionAfter.*: toolkit assertion failed: \"Assert failure\": "
        "checked after the start\n.*toolkit assertion failed: 1 \\+ 1 == 3: arithmetic";
    EXPECT_EXIT(FailAnAssertionAfter([] { VQToolkitStartInLibrary("toolkit-assertion-test"); }),
                ::testing::ExitedWithCode(0), logged);
    EXPECT_EXIT(FailAnAssertionAfter([] { VQToolkitLogAssertions(); }), ::testing::ExitedWithCode(0), logged);
}

}  // namespace
