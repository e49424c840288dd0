// The stage's printout of the scene previews read back by a program that did not write
// it: Ghostscript counts the pages of the PostScript file the toolkit printed.

#include <gtest/gtest.h>

#include "studio/shell/guitests/gui_printout.h"

namespace {

TEST(GuiStagePrint, TwelveScenesInSixRowsPrintTwoPages) {
    gui_printout::Printout printout;
    // Ghostscript renders every page; the count of pictures is the count of pages.
    gui_printout::PrintAndRead(VQ_STAGE_PRINT_PATH, {}, "pages 2", 20, printout);
    EXPECT_EQ(printout.pages, 2);
}

}  // namespace
