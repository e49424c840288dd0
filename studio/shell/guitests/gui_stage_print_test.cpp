// The stage's printout of the scene previews read back by a program that did not write
// it: Ghostscript counts the pages of the PostScript file the toolkit printed.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "players/tests/gui_support.h"

namespace {

namespace fs = std::filesystem;

TEST(GuiStagePrint, TwelveScenesInSixRowsPrintTwoPages) {
    const fs::path folder = fs::temp_directory_path() / ("vq_stage_print_" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    gui_test::Display display(800, 600, folder.string());
    ASSERT_TRUE(display.Ready()) << display.Error();
    const fs::path ps = folder / "scenes.ps", result = folder / "result.txt";
    gui_test::Process program({VQ_STAGE_PRINT_PATH, ps.string(), result.string()}, display.Environment(),
                              (folder / "program.log").string());
    ASSERT_TRUE(program.Started());
    // The printing program ends by itself; the bound is for a hang only (a loaded machine
    // under the sanitizers takes tens of seconds).
    ASSERT_NE(program.Wait(240000), -1) << program.Log();
    std::string line;
    std::getline(std::ifstream(result), line);
    ASSERT_EQ(line, "pages 2") << program.Log();
    std::string output;
    // Ghostscript renders every page; the count of pictures is the count of pages.
    ASSERT_TRUE(display.Run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-r20", "-sDEVICE=png16m",
                             "-sOutputFile=" + (folder / "page%03d.png").string(), ps.string()},
                            output, 240000))
        << output;
    const auto pageFile = [&](int page) {
        char name[32];
        std::snprintf(name, sizeof name, "page%03d.png", page);
        return folder / name;
    };
    int pages = 0;
    while (fs::exists(pageFile(pages + 1))) ++pages;
    EXPECT_EQ(pages, 2);
    fs::remove_all(folder);
}

}  // namespace
