// The gallery's thumbnails as a user sees them: the real program in a virtual X server,
// a picture or a movie dropped from the desktop on the Presentation Media page. Each
// cell, once its load is complete, shows what the engine's renderer draws of the asset
// headless (the same files imported in this process): never the face colour, never
// another frame or place.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "assets/core/VQCAsset.h"
#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace thumbnails_window_test {

constexpr int kScreenWidth = 1280;
constexpr int kScreenHeight = 800;
constexpr int kWait = 90000;  // ms: a bound for a failure only

std::vector<int> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> numbers;
    for (int n = 0; in >> n;) numbers.push_back(n);
    return numbers;
}

std::string NameAfterPlace(const std::string& line) {
    std::istringstream in(line);
    int skipped = 0;
    for (int i = 0; i < 4; ++i) in >> skipped;
    std::string name;
    std::getline(in >> std::ws, name);
    return name;
}

// A picture of two flat blocks (ImageMagick): a 200x150 dark blue one with a red band
// on its right. False when it could not be made.
bool MakePicture(const std::string& path) {
    std::string tool = "convert";
    for (const char* candidate : {"/usr/bin/convert-im6.q16", "/usr/bin/convert"})
        if (std::filesystem::exists(candidate)) tool = candidate;
    const std::string command =
        tool + " -size 200x150 xc:'#3A5A80' -fill '#C03020' -draw 'rectangle 140,0 199,149' '" + path + "' 2>/dev/null";
    return std::system(command.c_str()) == 0 && std::filesystem::exists(path);
}

// The asset's preview fitted to the size, as RGB.
gui_test::Picture PreviewPicture(VQCAsset& asset, int width, int height) {
    gui_test::Picture out;
    asset.SetPreviewSize(width, height);
    const VQMemoryDIB* preview = asset.GetPreviewImage();
    if (!preview || preview->GetWidth() != width || std::abs(preview->GetHeight()) != height) return out;
    out.width = width;
    out.height = height;
    out.rgb.resize(size_t(width) * size_t(height) * 3);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = preview->GetRow(y) + size_t(x) * 4;
            uint8_t* q = out.rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3;
            q[0] = p[2], q[1] = p[1], q[2] = p[0];
        }
    return out;
}

// Pixels of the expected picture whose neighbours all share their colour (edges may
// move by a pixel when a picture is fitted twice) that differ in the shown one by more
// than the tolerance, and how many were compared.
std::pair<int, int> InnerDifference(const gui_test::Picture& expected, const gui_test::Picture& shown) {
    int compared = 0, differing = 0;
    auto same = [&](int x, int y, int nx, int ny) {
        return nx >= 0 && ny >= 0 && nx < expected.width && ny < expected.height &&
               std::equal(expected.At(x, y), expected.At(x, y) + 3, expected.At(nx, ny));
    };
    for (int y = 0; y < expected.height; ++y)
        for (int x = 0; x < expected.width; ++x) {
            bool inner = true;
            for (int dy = -1; dy <= 1 && inner; ++dy)
                for (int dx = -1; dx <= 1 && inner; ++dx) inner = same(x, y, x + dx, y + dy);
            if (!inner) continue;
            ++compared;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int(expected.At(x, y)[c]) - int(shown.At(x, y)[c])) > 24) {
                    ++differing;
                    break;
                }
        }
    return {differing, compared};
}

// How many distinct colours the picture holds (a cell of one colour shows nothing).
size_t ColourCount(const gui_test::Picture& picture) {
    std::map<uint32_t, int> colours;
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.At(x, y);
            ++colours[uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]];
        }
    return colours.size();
}

class GuiThumbnailsTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(kScreenWidth, kScreenHeight, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        VQStudioResources::Register();
        engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                   VQBuiltinMovies::kType, 1);
        std::filesystem::create_directories(folder / "program/Themes");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct",
                                   folder / "program/Themes/sample.vqct");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder / "own.vqct");
        document = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(document->LoadThemeFile(VQString::FromUtf8(folder / "own.vqct"), true, true));
        {
            VQUndoTransaction step(u"mode");
            ASSERT_TRUE(document->GetPresentation()->SetOperatingMode(VQCPresentation::kModePresentation));
        }
        const VQString target = VQString::FromUtf8(talk());
        ASSERT_TRUE(document->DoSave(&target, true)) << document->GetLastError().ToUtf8();
    }
    void TearDown() override {
        document.reset();
        engine.reset();
    }
    std::string talk() const { return folder / "Thumbnails.vqcs"; }
    std::unique_ptr<gui_test::Process> Start() {
        std::vector<std::string> environment = display->Environment();
        environment.push_back("VQ_TEST_STUDIO_STATE_FILE=" + (folder / "state"));
        environment.push_back("VQ_STUDIO_PROGRAM_FOLDER=" + folder / "program");
        auto process = std::make_unique<gui_test::Process>(
            std::vector<std::string>{VQ_STUDIO_PATH, "--no-splash", talk()}, environment, folder / "program.log");
        EXPECT_TRUE(process->Started());
        return process;
    }
    std::map<std::string, std::string> State() const { return gui_test::ReadStateFile(folder / "state"); }
    std::string StateText() const {
        std::string text;
        for (const auto& [key, value] : State()) text.append(key).append(" ").append(value).append("\n");
        return text;
    }
    bool WaitForState(const std::string& key, const std::function<bool(const std::string&)>& holds) {
        return gui_test::WaitUntil([&] { return holds(State()[key]); }, kWait);
    }
    bool WaitForState(const std::string& key, const std::string& value) {
        return WaitForState(key, [&](const std::string& v) { return v == value; });
    }
    void Click(int x, int y) {
        std::string output;
        ASSERT_TRUE(display->Run(
            {"xdotool", "mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2", "click", "1"}, output))
            << output;
    }
    void ClickMiddleOf(const std::string& placeLine) {
        const std::vector<int> n = Numbers(placeLine);
        ASSERT_GE(n.size(), 4u) << placeLine;
        Click(n[0] + n[2] / 2, n[1] + n[3] / 2);
    }
    void ShowTab(const std::string& name) {
        auto state = State();
        const int tabs = std::atoi(state["gallery-tabs"].c_str());
        int tab = -1;
        for (int i = 0; i < tabs && tab < 0; ++i)
            if (NameAfterPlace(state["gallery-tab-" + std::to_string(i)]) == name) tab = i;
        ASSERT_GE(tab, 0) << StateText();
        ClickMiddleOf(state["gallery-tab-" + std::to_string(tab)]);
        ASSERT_TRUE(WaitForState("gallery-active", std::to_string(tab))) << StateText();
    }
    void OpenPresentationMedia() {
        studio = Start();
        ASSERT_NE(display->WaitForWindow(" - Thumbnails\\.vqcs$", kWait), 0u) << studio->Log();
        ASSERT_TRUE(WaitForState("stage-rect", [](const std::string& v) {
            const std::vector<int> r = Numbers(v);
            return r.size() == 4 && r[2] > r[0] && r[3] > r[1];
        })) << StateText();
        ClickMiddleOf(State()["gallery-button-2"]);
        ASSERT_TRUE(WaitForState("gallery-palette", "2")) << StateText();
        ASSERT_TRUE(WaitForState("gallery-tabs", [](const std::string& v) { return std::atoi(v.c_str()) >= 2; }));
    }
    // Drops the file on the page, as a file manager would.
    void Drop(const std::string& file) {
        const std::vector<int> page = Numbers(State()["gallery-page"]);
        ASSERT_GE(page.size(), 2u) << StateText();
        gui_test::Process drop({VQ_XDNDDROP_PATH, std::to_string(page[0] + 60), std::to_string(page[1] + 60), file},
                               display->Environment(), folder / "drop.log");
        ASSERT_TRUE(drop.Started());
        ASSERT_EQ(drop.Wait(kWait), 0) << drop.Log() << studio->Log();
    }
    // The same file imported here into the same category: the asset the headless
    // pictures are made of.
    VQCAsset* ImportHere(const std::string& file, const std::string& category) {
        VQCAsset* media = document->GetTheme()->GetPresentationLibrary()->GetDisplayedFolder();
        VQCAsset* into = media ? media->FindByName(VQString::FromUtf8(category)) : nullptr;
        if (!into || !document->ImportDroppedFiles({file}, into)) return nullptr;
        return into->FindBySymbolName(VQString::FromUtf8(std::filesystem::path(file).filename().string()));
    }
    // Drops the file on the tab's page, waits until its cell says its picture is shown,
    // and compares the cell's inside with the headless picture of the same asset.
    void DropAndCompare(const std::string& file, const std::string& tab) {
        ShowTab(tab);
        ASSERT_EQ(State()["gallery-cells"], "0") << StateText();
        Drop(file);
        ASSERT_TRUE(WaitForState("gallery-cells", "1")) << studio->Log() << StateText();
        ASSERT_TRUE(WaitForState("gallery-cell-loaded-0", "1")) << StateText();
        gui_test::Picture screen;
        std::string error;
        ASSERT_TRUE(display->Screenshot(screen, error)) << error;
        const std::vector<int> cell = Numbers(State()["gallery-cell-0"]);
        ASSERT_GE(cell.size(), 4u);
        // Inside the cell's one-pixel frame, as far as the page shows it (a narrow page
        // leaves part of a cell out).
        const int width = cell[2] - 2, height = cell[3] - 2;
        const std::vector<int> page = Numbers(State()["gallery-page"]), view = Numbers(State()["gallery-page-view"]);
        ASSERT_EQ(page.size(), 2u);
        ASSERT_EQ(view.size(), 2u);
        const int seenWidth = std::min(width, page[0] + view[0] - cell[0] - 1);
        const int seenHeight = std::min(height, page[1] + view[1] - cell[1] - 1);
        ASSERT_GT(seenWidth, width / 2);
        ASSERT_GT(seenHeight, height / 2);
        const gui_test::Picture shown = screen.Crop(cell[0] + 1, cell[1] + 1, seenWidth, seenHeight);

        VQCAsset* asset = ImportHere(file, tab);
        ASSERT_NE(asset, nullptr);
        const gui_test::Picture expected = PreviewPicture(*asset, width, height).Crop(0, 0, seenWidth, seenHeight);
        ASSERT_EQ(expected.width, seenWidth);
        EXPECT_GT(ColourCount(expected), 2u);
        const auto [differing, compared] = InnerDifference(expected, shown);
        EXPECT_GT(compared, seenWidth * seenHeight / 2);
        EXPECT_LE(differing, compared / 100)
            << "of " << compared << " (" << tab << ", " << width << "x" << height << ")";
    }

    ShellTestFolder folder;
    std::unique_ptr<gui_test::Display> display;
    std::unique_ptr<VQEngineSession> engine;
    VQDocumentHost documentHost;
    std::unique_ptr<VQAppThemeDoc> document;
    std::unique_ptr<gui_test::Process> studio;
};

#ifdef VQ_XDNDDROP_PATH
TEST_F(GuiThumbnailsTest, ADroppedPictureShowsWhatTheEngineDrawsOfIt) {
    OpenPresentationMedia();
    const std::string picture = folder / "blocks.png";
    ASSERT_TRUE(MakePicture(picture));
    DropAndCompare(picture, "Pictures");
}

// A dropped movie's cell showed the face colour: no picture was made of it.
TEST_F(GuiThumbnailsTest, ADroppedMovieShowsWhatTheEngineDrawsOfIt) {
    OpenPresentationMedia();
    const std::string movie = folder / "clip.swf";
    std::filesystem::copy_file(std::string(VQ_THUMBNAIL_TEST_MOVIE), movie);
    DropAndCompare(movie, "Pictures");
}
#endif

}  // namespace thumbnails_window_test
