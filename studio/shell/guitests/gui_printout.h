#pragma once
// A printout read back by a program that did not write it: a printing program writes a
// PostScript file and "pages N" (or "error TEXT") into a result file, then Ghostscript
// renders each page as a PNG picture, so the count of pictures is the count of pages and
// a picture's size at 72 dots an inch is the paper's in points. All of it lies in a folder
// of its own (the PostScript file can be large), removed on any exit, a failed assertion's
// too.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "players/tests/gui_support.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace gui_printout {

struct Printout {
    int pages = 0;
    std::vector<std::pair<int, int>> sizes;  // each page's picture, width and height
};

// Width and height of a PNG file from its header.
inline bool PngSize(const std::filesystem::path& file, int& width, int& height) {
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), 24)) return false;
    width = header[16] << 24 | header[17] << 16 | header[18] << 8 | header[19];
    height = header[20] << 24 | header[21] << 16 | header[22] << 8 | header[23];
    return true;
}

// Runs the printing program (its arguments: the PostScript file, the result file, then
// options) on a display of its own, expects its result line, and reads the pages back at
// dpi dots an inch. folderUsed: where the folder was (to see that it is gone).
inline void PrintAndRead(const std::string& program, const std::vector<std::string>& options,
                         const std::string& expectedResult, int dpi, Printout& out, std::string* folderUsed = nullptr) {
    const ShellTestFolder folder;
    if (folderUsed) *folderUsed = folder.Path();
    ASSERT_FALSE(folder.Path().empty());
    gui_test::Display display(800, 600, folder.Path());
    ASSERT_TRUE(display.Ready()) << display.Error();
    const std::string ps = folder / "scenes.ps", result = folder / "result.txt";
    std::vector<std::string> argv{program, ps, result};
    argv.insert(argv.end(), options.begin(), options.end());
    gui_test::Process printing(argv, display.Environment(), folder / "program.log");
    ASSERT_TRUE(printing.Started());
    // The printing program ends by itself; the bound is for a hang only (a loaded machine
    // under the sanitizers takes tens of seconds).
    ASSERT_NE(printing.Wait(240000), -1) << printing.Log();
    std::string line;
    std::getline(std::ifstream(result), line);
    ASSERT_EQ(line, expectedResult) << printing.Log();
    std::string output;
    ASSERT_TRUE(display.Run({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-r" + std::to_string(dpi),
                             "-sDEVICE=png16m", "-sOutputFile=" + (folder / "page%03d.png"), ps},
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
}

}  // namespace gui_printout
