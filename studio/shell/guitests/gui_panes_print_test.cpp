// The scenes' printout read back by a program that did not write it: Ghostscript counts
// the pages of the PostScript file the toolkit printed and renders each at 72 dots an
// inch, so a page's picture is the paper's size in points.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "studio/shell/guitests/gui_printout.h"

namespace {

using gui_printout::PrintAndRead;
using gui_printout::Printout;

TEST(GuiPanesPrint, TwelveScenesPrintTwelveA4Pages) {
    Printout printout;
    PrintAndRead(VQ_PANES_PRINT_PATH, {"portrait"}, "pages 12", 72, printout);
    EXPECT_EQ(printout.pages, 12);
    for (const auto& [width, height] : printout.sizes) {
        EXPECT_EQ(width, 595);
        EXPECT_EQ(height, 842);
    }
}

// A printout that failed halfway left its folder (and a PostScript file of up to a
// gigabyte) in the temporary folder.
std::string g_failedFolder;
void PrintWithAFailingProgram() {
    Printout printout;
    PrintAndRead("/bin/false", {}, "pages 12", 72, printout, &g_failedFolder);
}

TEST(GuiPanesPrint, AFailedPrintoutLeavesNoFolderBehind) {
    EXPECT_FATAL_FAILURE(PrintWithAFailingProgram(), "pages 12");
    ASSERT_FALSE(g_failedFolder.empty());
    EXPECT_FALSE(std::filesystem::exists(g_failedFolder)) << g_failedFolder;
}

}  // namespace
