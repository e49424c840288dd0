// The asset windows of the Studio as a user meets them, in the real program in a virtual
// X server driven by xdotool: the print preview of the open presentation's scenes and
// media imported through the Open dialog.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "foundation/undo/VQUndoManager.h"
#include "players/tests/gui_support.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQPresentationOrderPoint.h"
#include "studio/document/stage/VQStagePrintLayout.h"
#include "studio/shell/guitests/gui_studio_fixture.h"

namespace {

using namespace gui_studio;

class GuiAssetWindowsTest : public StudioWindowTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(StudioWindowTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(LoadOwnPresentation());
        // Twelve scenes printed six a page (print layout 4) with title, captions and page
        // numbers: the stage prints them on two pages.
        VQCPresentation* presentation = Presentation();
        ASSERT_TRUE(presentation->SetPrintLayout(4));
        presentation->SetPrintFlags(VQCPresentation::kPrintBuildList | VQStagePrintLayout::kPrintCaptions |
                                    VQStagePrintLayout::kPrintTitle | VQStagePrintLayout::kPrintPageNumbers);
        // Scenes are added to the theme's until the printing list holds twelve.
        const auto printed = [&] {
            VQPresentationOrderPointList list;
            presentation->RenderPointPreviews(nullptr, list, VQString(u"%s"));
            return list.GetCount();
        };
        {
            VQUndoTransaction step(u"scenes");
            while (printed() < 12) {
                ASSERT_NE(presentation->AppendPoint(), nullptr);
                presentation->RebuildPlaybackChain();
            }
        }
        ASSERT_EQ(printed(), 12);
        presentation->SetPrintTitle(VQString(u"Twelve scenes"));
        ASSERT_NO_FATAL_FAILURE(SaveDocument("Talk.vqcs"));
        // The Studio alone has the presentation open.
        document.reset();
        engine.reset();
    }
    std::unique_ptr<gui_test::Process> Start() { return StartOn("Talk.vqcs"); }
    // The presentation open, then File > Print Preview: the ribbon in its print-preview mode.
    unsigned long OpenPreview(gui_test::Process& studio, std::string& activeBefore) {
        const unsigned long window = display->WaitForWindow(" - Talk\\.vqcs$", kWait);
        EXPECT_NE(window, 0ul);
        EXPECT_TRUE(WaitForState("document", "Talk.vqcs")) << studio.Log();
        EXPECT_TRUE(WaitForState("print-preview-mode", "0 1 0 0")) << State()["print-preview-mode"];
        EXPECT_TRUE(WaitForState("caption-buttons-disabled", "0"));
        activeBefore = State()["active"];
        EXPECT_TRUE(display->Key(window, "alt+f v"));
        EXPECT_TRUE(WaitForState("print-preview", "1 2")) << State()["print-preview"] << studio.Log();
        return window;
    }
    // Waits until the program shows the preview's pages below the ribbon's band (where the
    // X server has the preview's window too): the band's buttons are not covered. bandTop:
    // where the band must be (-1: anywhere), for a place read after the frame moved.
    bool WaitForPreviewBelowRibbon(unsigned long preview, int bandTop, std::string& seen) {
        return WaitForStates([&](std::map<std::string, std::string>& state) {
            const std::vector<int> band = Numbers(state["band"]), pages = Numbers(state["print-preview-place"]);
            int x = 0, y = 0, width = 0, height = 0;
            if (band.size() != 4 || pages.size() != 4 || !display->ClientPlace(preview, x, y, width, height))
                return false;
            seen = "band " + state["band"] + ", pages " + state["print-preview-place"] + ", window " +
                   std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
                   std::to_string(height);
            const int bandBottom = band[1] + band[3];
            return (bandTop < 0 || band[1] == bandTop) && pages[1] >= bandBottom && y >= bandBottom &&
                   std::abs(x - pages[0]) <= 1 && std::abs(y - pages[1]) <= 1;
        });
    }
    // The pixels of a ribbon button on the screen in the green of the page arrows'
    // pictures (a colour no look draws the ribbon in).
    int ArrowGreenIn(uint32_t command) {
        auto state = State();
        const std::vector<int> band = Numbers(state["band"]),
                               element = Numbers(state["ribbon-element-" + std::to_string(command)]);
        gui_test::Picture screen;
        std::string error;
        if (band.size() != 4 || element.size() != 4 || !display->Screenshot(screen, error)) return 0;
        int green = 0;
        for (int y = band[1] + element[1]; y < band[1] + element[1] + element[3] && y < screen.height; ++y)
            for (int x = band[0] + element[0]; x < band[0] + element[0] + element[2] && x < screen.width; ++x) {
                const uint8_t* p = screen.At(std::max(0, x), std::max(0, y));
                if (std::abs(p[0] - 0x3C) <= 12 && std::abs(p[1] - 0x9A) <= 12 && std::abs(p[2] - 0x3C) <= 12) ++green;
            }
        return green;
    }
};

// File > Print Preview shows the stage's printed pages (twelve scenes six a page: two
// pages) with the ribbon's print-preview category in front and the caption buttons off;
// the preview's page key and the category's buttons move through the pages, and its Close
// button brings back the category and the caption buttons there were.
TEST_F(GuiAssetWindowsTest, ThePrintPreviewShowsTheStagesPagesUnderTheRibbonsPreviewCategory) {
    auto studio = Start();
    std::string activeBefore;
    const unsigned long window = OpenPreview(*studio, activeBefore);
    ASSERT_NE(window, 0ul);
    ASSERT_NE(activeBefore, "Print Preview");
    const unsigned long preview = display->WaitForWindow("^Print Preview$", kWait);
    ASSERT_NE(preview, 0ul) << studio->Log();
    EXPECT_TRUE(WaitForState("active", "Print Preview")) << State()["active"];
    EXPECT_TRUE(WaitForState("caption-buttons-disabled", "1"));
    EXPECT_TRUE(WaitForState("print-preview-mode", "1 1 0 1")) << State()["print-preview-mode"];

    ASSERT_TRUE(display->Key(preview, "ctrl+Next"));
    EXPECT_TRUE(WaitForState("print-preview", "2 2")) << State()["print-preview"];
    ASSERT_TRUE(ClickRibbon(58115));  // Previous Page
    EXPECT_TRUE(WaitForState("print-preview", "1 2")) << State()["print-preview"];
    ASSERT_TRUE(ClickRibbon(58113));  // One Page / Two Pages
    EXPECT_TRUE(WaitForState("print-preview-mode", "1 2 0 1")) << State()["print-preview-mode"];
    ASSERT_TRUE(ClickRibbon(58117));  // Zoom In
    EXPECT_TRUE(WaitForState("print-preview-mode", "1 2 1 1")) << State()["print-preview-mode"];

    // A second preview takes the first one's place: one preview open, the mode kept.
    ASSERT_TRUE(display->Key(window, "alt+f v"));
    EXPECT_TRUE(WaitForState("print-preview-mode", "1 1 0 1")) << State()["print-preview-mode"];
    EXPECT_TRUE(WaitForState("print-preview", "1 2")) << State()["print-preview"];

    ASSERT_TRUE(ClickRibbon(58112));  // Close Print Preview
    EXPECT_TRUE(WaitForState("print-preview", "0 0")) << State()["print-preview"];
    EXPECT_TRUE(WaitForState("print-preview-mode", "0 1 0 0")) << State()["print-preview-mode"];
    EXPECT_TRUE(WaitForState("active", activeBefore)) << State()["active"];
    EXPECT_TRUE(WaitForState("caption-buttons-disabled", "0"));
    EXPECT_TRUE(display->WaitForNoWindow("^Print Preview$", kWait));

    // Closing the window itself ends the mode too.
    ASSERT_TRUE(display->Key(window, "alt+f v"));
    const unsigned long again = display->WaitForWindow("^Print Preview$", kWait);
    ASSERT_NE(again, 0ul);
    ASSERT_TRUE(WaitForState("print-preview-mode", "1 1 0 1")) << State()["print-preview-mode"];
    ASSERT_TRUE(display->Key(again, "Escape"));
    EXPECT_TRUE(WaitForState("print-preview-mode", "0 1 0 0")) << State()["print-preview-mode"];
    EXPECT_TRUE(WaitForState("active", activeBefore)) << State()["active"];
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}

// The preview opens below the ribbon, whose buttons stay in reach, and goes with the
// frame when the user moves it (it used to open over the menu and ribbon now and then,
// and stayed where it was); its page buttons show their pictures.
TEST_F(GuiAssetWindowsTest, ThePreviewStaysBelowTheRibbonAndItsPageButtonsShowPictures) {
    auto studio = Start();
    std::string activeBefore;
    const unsigned long window = OpenPreview(*studio, activeBefore);
    ASSERT_NE(window, 0ul);
    const unsigned long preview = display->WaitForWindow("^Print Preview$", kWait);
    ASSERT_NE(preview, 0ul) << studio->Log();
    std::string seen;
    EXPECT_TRUE(WaitForPreviewBelowRibbon(preview, -1, seen)) << seen;
    // Next Page is on at the first page: its picture in colour.
    int green = 0;
    EXPECT_TRUE(gui_test::WaitUntil([&] { return (green = ArrowGreenIn(58114)) >= 8; }, 30000)) << green;

    // The user moves the frame: the preview comes along, below the ribbon.
    const std::vector<int> band = Numbers(State()["band"]);
    ASSERT_EQ(band.size(), 4u);
    Xdotool({"windowmove", std::to_string(window), "40", std::to_string(band[1] + 60)});
    ASSERT_TRUE(WaitForState("band", [&](const std::string& v) {
        const std::vector<int> moved = Numbers(v);
        return moved.size() == 4 && moved[1] > band[1];
    })) << State()["band"];
    const int movedTop = Numbers(State()["band"]).at(1);
    EXPECT_TRUE(WaitForPreviewBelowRibbon(preview, movedTop, seen)) << seen;

    // The band's buttons take their clicks: the next page, whose Previous Page shows its
    // picture.
    ASSERT_TRUE(ClickRibbon(58114));  // Next Page
    EXPECT_TRUE(WaitForState("print-preview", "2 2")) << State()["print-preview"];
    EXPECT_TRUE(gui_test::WaitUntil([&] { return (green = ArrowGreenIn(58115)) >= 8; }, 30000)) << green;
    ASSERT_TRUE(ClickRibbon(58112));  // Close Print Preview
    EXPECT_TRUE(WaitForState("print-preview", "0 0")) << State()["print-preview"];
    ASSERT_TRUE(display->Key(window, "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}

// The preview's Print writes the stage's pages to the PDF file the user names (the name
// proposed, in the documents folder); pdfinfo, which did not write it, counts two A4 pages.
TEST_F(GuiAssetWindowsTest, ThePreviewsPrintWritesTheStagesPagesToAPdfFile) {
    std::string output;
    if (!display->Run({"sh", "-c", "command -v pdfinfo"}, output) || output.empty())
        GTEST_SKIP() << "pdfinfo (poppler-utils) is not installed";
    std::filesystem::create_directories(folder / "home/Documents");
    auto studio = Start();
    std::string activeBefore;
    ASSERT_NE(OpenPreview(*studio, activeBefore), 0ul);
    ASSERT_TRUE(ClickRibbon(58116));  // Print
    EXPECT_TRUE(WaitForState("print-preview-mode", "0 1 0 0")) << State()["print-preview-mode"];
    const unsigned long dialog = display->WaitForWindow("^Print to File$", kWait);
    ASSERT_NE(dialog, 0ul) << studio->Log();
    ASSERT_TRUE(display->Key(dialog, "Return"));  // the name proposed
    const std::string pdf = folder / "home/Documents/Talk.pdf";
    ASSERT_TRUE(display->WaitForNoWindow("^Print to File$", kWait));
    ASSERT_TRUE(gui_test::WaitUntil([&] { return std::filesystem::exists(pdf); }, kWait)) << studio->Log();
    // The file is whole once pdfinfo reads it.
    std::string info;
    ASSERT_TRUE(gui_test::WaitUntil(
        [&] {
            return display->Run({"pdfinfo", pdf}, info) && !info.empty();
        },
        kWait))
        << info;
    EXPECT_NE(info.find("\nPages:           2\n"), std::string::npos) << info;
    // A4 is 210 x 297 mm: 595.3 x 841.9 points.
    std::smatch size;
    ASSERT_TRUE(std::regex_search(info, size, std::regex(R"(Page size:\s+([0-9.]+) x ([0-9.]+) pts)"))) << info;
    EXPECT_NEAR(std::stod(size[1]), 595.3, 0.5) << info;
    EXPECT_NEAR(std::stod(size[2]), 841.9, 0.5) << info;
    ASSERT_TRUE(display->Key(display->WaitForWindow(" - Talk\\.vqcs$", kWait), "alt+f x"));
    EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
}

}  // namespace
