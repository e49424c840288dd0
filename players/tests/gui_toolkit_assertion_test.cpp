// A failed toolkit assertion in a program that shows windows is a line on standard error
// and the program goes on, after either way of starting the toolkit: a program's
// (VQToolkitRun, as the Studio, the Designer, the Viewer and the Projector start) and a
// library's (VQToolkitStartInLibrary, as the plug-in's editor starts in its host). The
// toolkit's own handler showed its "An assertion failed!" dialog and waited for an answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "players/tests/gui_support.h"
#include "players/tests/view_test_support.h"

namespace {

TEST(GuiToolkitAssertion, EveryToolkitStartLogsAFailedAssertionAndGoesOnWithoutADialog) {
    view_test::TestFolder folder;
    gui_test::Display display(640, 480, folder.path);
    ASSERT_TRUE(display.Ready()) << display.Error();
    for (const auto& [mode, status] : {std::pair<std::string, int>{"run", 1}, {"library", 0}}) {
        SCOPED_TRACE(mode);
        const std::string log = folder.path + "/" + mode + ".log";
        gui_test::Process program({VQ_TOOLKIT_ASSERTION_PROGRAM, mode}, display.Environment(), log);
        ASSERT_TRUE(program.Started());
        // A dialog would wait for its answer: the bound is for that failure only.
        const int exited = program.Wait(60000);
        EXPECT_EQ(exited, status) << program.Log();
        EXPECT_NE(program.Log().find("toolkit_assertion_program.cpp:"), std::string::npos) << program.Log();
        EXPECT_NE(program.Log().find("toolkit assertion failed: \"Assert failure\": failed on purpose"),
                  std::string::npos)
            << program.Log();
        // The assertion came back (a dialog holds it until answered).
        EXPECT_NE(program.Log().find("went on"), std::string::npos) << program.Log();
    }
}

}  // namespace
