// The scenes' printout read back by a program that did not write it: Ghostscript counts
// the pages of the PostScript file the toolkit printed and renders each at 72 dots an
// inch, so a page's picture is the paper's size in points.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "players/tests/gui_support.h"

namespace {

namespace fs = std::filesystem;

// Width and height of a PNG file from its header.
bool PngSize(const fs::path& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), 24)) return false;
    width = header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
    height = header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23];
    return true;
}

struct Printout {
    int pages = 0;
    std::vector<std::pair<int, int>> sizes;
};

void PrintAndRead(const std::string& orientation, Printout& out) {
    const fs::path folder = fs::temp_directory_path() / ("vq_panes_print_" + std::to_string(getpid()) + orientation);
    fs::remove_all(folder);
    fs::create_directories(folder);
    gui_test::Display display(800, 600, folder.string());
    ASSERT_TRUE(display.Ready()) << display.Error();
    const fs::path ps = folder / "scenes.ps", result = folder / "result.txt";
    gui_test::Process program({VQ_PANES_PRINT_PATH, ps.string(), result.string(), orientation},
                              display.Environment(), (folder / "program.log").string());
    ASSERT_TRUE(program.Started());
    // The printing program ends by itself; the bound is for a hang only (a loaded machine
    // under the sanitizers takes tens of seconds).
    ASSERT_NE(program.Wait(240000), -1) << program.Log();
    std::ifstream in(result);
    std::string line;
    std::getline(in, line);
    ASSERT_EQ(line, "pages 12") << program.Log();
    std::string output;
    ASSERT_TRUE(display.Run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-r72", "-sDEVICE=png16m",
                             "-sOutputFile=" + (folder / "page%03d.png").string(), ps.string()},
                            output, 240000))
        << output;
    for (int page = 1;; ++page) {
        char name[32];
        std::snprintf(name, sizeof name, "page%03d.png", page);
        int width = 0, height = 0;
        if (!PngSize(folder / name, width, height)) break;
        ++out.pages;
        out.sizes.emplace_back(width, height);
    }
    fs::remove_all(folder);
}

TEST(GuiPanesPrint, TwelveScenesPrintTwelveA4Pages) {
    Printout printout;
    PrintAndRead("portrait", printout);
    EXPECT_EQ(printout.pages, 12);
    for (const auto& [width, height] : printout.sizes) {
        EXPECT_EQ(width, 595);
        EXPECT_EQ(height, 842);
    }
}

}  // namespace
