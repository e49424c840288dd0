#pragma once
// What the ribbon's window tests share: the Studio started in a virtual X server, its
// test state, clicks at places of the ribbon, and the same ribbon drawn here without a
// display to compare the screen with.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "player/headless/VQEngineSession.h"
#include "players/tests/gui_support.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/commands/VQCommandDispatcher.h"
#include "studio/shell/frame/VQWorkspaces.h"
#include "studio/shell/guitests/gui_studio_fixture.h"
#include "studio/shell/looks/VQLookPictureResource.h"
#include "studio/shell/ribbon/VQRibbonCaptionMovie.h"
#include "studio/shell/ribbon/VQRibbonView.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"

namespace gui_ribbon {

using gui_studio::kScreenHeight;
using gui_studio::kScreenWidth;
using gui_studio::kWait;

// The commands' conditions as the program answers them at start-up: no document, no
// web frame, the Presentations workspace.
class StartupCommandContext : public VQCommandContext {
public:
    bool IsWorkspaceEnabled(uint32_t id) const override { return id != VQWorkspaceIds::kAuthoring; }
    bool IsCurrentWorkspace(uint32_t id) const override { return id == VQWorkspaceIds::kPresentations; }
};

// The room the running Studio's native controls take besides their text, as its state
// file says (the bar drawn here lays its boxes out with the same).
inline VQRibbonView::NativeMetrics g_studioMetrics;

// The ribbon as the program draws it at start-up (the Presentations workspace), with
// the given categories shown, drawn here without a display.
class OffscreenRibbon {
public:
    // context: the commands' conditions as the program answers them (null: at start-up).
    OffscreenRibbon(int32_t width, const std::vector<int>& shown, int32_t lookId, bool stainless,
                    const VQCommandContext* context = nullptr)
        : engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId, VQBuiltinMovies::kType, 1),
          movie([](int32_t) {}),
          view(ribbon.GetModel(), {}),
          commands(context ? *context : startup) {
        movie.Load(VQStudioResources::kCaptionMovie, VQStudioResources::kMovieType, 1000);
        ribbon.BuildRibbon();
        for (int id : shown) {
            if (id < VQStudioRibbon::kMainCategoryCount) ribbon.ShowMainCategory(id);
            else ribbon.ShowContextCategory(id);
        }
        lookState.picture = std::make_shared<VQLookPicture>(
            VQLookPictureFromResource(VQStudioResources::kStainlessPicture, VQStudioResources::kPictureType));
        look = VQVisualManager::Create(lookId, lookState);
        lookState.stainless = stainless;
        // The caption buttons and the elements as the Presentations workspace leaves them:
        // Presentations checked, Authoring disabled and the document's commands off (no
        // document).
        const auto state = [this](int32_t command) -> std::optional<std::pair<bool, bool>> {
            const std::optional<VQCommandState> given = commands.GetState(uint32_t(command), VQCommandSurface::ribbon);
            if (!given) return std::nullopt;
            return std::pair{given->enabled, given->checked};
        };
        movie.GetButtons().UpdateCommands(state);
        movie.Tick(1050);
        view.SetCommandState(state);
        view.SetLook(look.get());
        view.SetCaptionMovie(&movie);
        view.SetNativeMetrics(g_studioMetrics);
        view.Resize(width);
    }
    // The shown category of that name and context (skip: how many of the same to pass over).
    VQRibbonCategory* Category(const std::string& name, int32_t contextId, int skip = 0) {
        VQRibbonModel& model = ribbon.GetModel();
        for (size_t i = 0; i < model.GetCategoryCount(); ++i) {
            VQRibbonCategory& category = model.GetCategory(i);
            if (category.visible && category.name == name && category.contextId == contextId && skip-- == 0)
                return &category;
        }
        return nullptr;
    }
    void Activate(VQRibbonCategory* category) {
        ribbon.GetModel().Activate(category);
        view.Update();
    }
    // The bar with the native controls' places blacked out (they are the toolkit's).
    gui_test::Picture Picture() const {
        gui_test::Picture picture;
        picture.width = view.GetWidth();
        picture.height = view.GetHeight();
        picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
        view.CopyPixels(VQRect(0, 0, picture.width, picture.height), picture.rgb.data(), size_t(picture.width) * 3);
        Mask(picture);
        return picture;
    }
    void Mask(gui_test::Picture& picture) const {
        for (const VQRibbonView::NativeControl& control : view.GetNativeControls())
            for (int32_t y = std::max(0, control.rect.top - 2); y < std::min(picture.height, control.rect.bottom + 2); ++y)
                for (int32_t x = std::max(0, control.rect.left - 2); x < std::min(picture.width, control.rect.right + 2); ++x)
                    std::fill_n(picture.rgb.data() + (size_t(y) * size_t(picture.width) + size_t(x)) * 3, 3, 0);
    }

    VQEngineSession engine;
    VQRibbonCaptionMovie movie;
    VQStudioRibbon ribbon;
    VQRibbonView view;
    StartupCommandContext startup;
    VQCommandDispatcher commands;
    VQLookState lookState;
    std::unique_ptr<VQVisualManager> look;
};

// A category as the band's "active" state line names it: "Name", or "Name@context" for a
// contextual one.
inline std::string ActiveCategory(const std::string& name, int32_t contextId) {
    std::string active = name;
    if (contextId) {
        active += '@';
        active += std::to_string(contextId);
    }
    return active;
}

class GuiRibbonTest : public gui_studio::StudioWindowTest {
protected:
    // The Studio with these arguments, the ribbon's categories given shown from the start
    // (their ids apart by commas).
    void StartShowing(const std::vector<std::string>& args, const std::string& categories) {
        // The web workspaces' browser engine in a virtual X server.
        std::vector<std::string> environment{"WEBKIT_DISABLE_COMPOSITING_MODE=1",
                                             "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1"};
        if (!categories.empty()) environment.push_back("VQ_TEST_RIBBON_CATEGORIES=" + categories);
        studio = StartStudio(args, environment);
        ASSERT_TRUE(studio->Started());
    }
    // Starts the Studio (no splash) and waits for its frame in the Presentations workspace.
    void Start(const std::string& categories = {}) {
        ASSERT_NO_FATAL_FAILURE(StartShowing({"--no-splash"}, categories));
        window = display->WaitForWindow("^Corvantide Studio ", kWait);
        ASSERT_NE(window, 0u) << studio->Log();
        // The frame is placed 1000 pixels wide once it is on the screen.
        ASSERT_TRUE(WaitFor([&] { return State()["workspace"] == "0" && Band().width > 900 && Band().height >= 135; }))
            << studio->Log();
        ReadStudioMetrics();
    }
    // The running Studio's box metrics, for the bars drawn here.
    void ReadStudioMetrics() {
        std::istringstream(State()["ribbon-metrics"]) >> g_studioMetrics.textMargin >> g_studioMetrics.spinnerButtons >>
            g_studioMetrics.comboButton;
    }
    void Exit() {
        ASSERT_TRUE(display->Key(window, "alt+f x"));
        EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    }
    template <typename Condition>
    bool WaitFor(Condition condition) {
        return gui_test::WaitUntil(condition, kWait);
    }
    // A round trip through the program: the View menu's command of the workspace already
    // shown (its letter), which changes no state; once it is counted, every event sent
    // before it has been handled. A test that checks that something did NOT happen looks
    // after one.
    void RoundTrip(const std::string& workspaceLetter) {
        const std::string next = std::to_string(std::stoi(State()["commands"]) + 1);
        ASSERT_TRUE(display->Key(window, "alt+v " + workspaceLetter));
        ASSERT_TRUE(WaitFor([&] { return State()["commands"] == next; })) << State()["commands"];
    }
    struct BandPlace {
        int32_t x = 0, y = 0, width = 0, height = 0;
    };
    BandPlace Band() const {
        BandPlace band;
        std::istringstream(State()["band"]) >> band.x >> band.y >> band.width >> band.height;
        return band;
    }
    // Presses a mouse button at a point of the ribbon.
    void Click(int32_t x, int32_t y, int button = 1) {
        const BandPlace band = Band();
        std::string output;
        // No --sync: the pointer may already be there.
        ASSERT_TRUE(display->Run({"xdotool", "mousemove", std::to_string(band.x + x), std::to_string(band.y + y), "sleep",
                                  "0.2", "click", std::to_string(button)},
                                 output))
            << output;
    }
    void ClickMiddle(const VQRect& r, int button = 1) {
        ASSERT_LT(r.left, r.right);
        Click((r.left + r.right) / 2, (r.top + r.bottom) / 2, button);
    }
    // Presses a mouse button in the middle of a rectangle of the ribbon and waits for the
    // popup menu it opens.
    void OpenMenuAt(const VQRect& r, int button = 1) {
        const size_t before = display->CountVisibleWindows();
        ClickMiddle(r, button);
        ASSERT_TRUE(WaitFor([&] { return display->CountVisibleWindows() > before; })) << "no menu opened";
    }
    // Chooses the first item of the popup menu that is open.
    void ChooseFirstMenuItem() {
        std::string output;
        ASSERT_TRUE(display->Run({"xdotool", "key", "--delay", "200", "Down", "Return"}, output)) << output;
    }
    // The pointer away from the ribbon, over the view.
    void MoveAway() {
        const BandPlace band = Band();
        std::string output;
        display->Run({"xdotool", "mousemove", std::to_string(band.x + band.width / 2),
                      std::to_string(band.y + band.height + 200), "sleep", "0.2"},
                     output);
    }
    gui_test::Picture ScreenBand(const OffscreenRibbon& offscreen) {
        gui_test::Picture screen;
        std::string error;
        EXPECT_TRUE(display->Screenshot(screen, error)) << error;
        const BandPlace band = Band();
        gui_test::Picture picture = screen.Crop(band.x, band.y, band.width, band.height);
        offscreen.Mask(picture);
        return picture;
    }
    // The bar on the screen against the one drawn here, read again until at most 8 pixels
    // differ or the wait ends (the program may still be painting); the last difference.
    // The wait is a deadline (one screen read takes seconds under the sanitizers).
    gui_test::Difference WaitForBandAsDrawn(const OffscreenRibbon& offscreen, const gui_test::Picture& expected) {
        gui_test::Difference difference;
        WaitFor([&] {
            difference = gui_test::Compare(ScreenBand(offscreen), expected, 2);
            return difference.differingPixels <= 8;
        });
        return difference;
    }
    // Presses each category's tab and compares the bar on the screen with the bar drawn here.
    void ExpectEachCategoryAsDrawn(const std::vector<int>& shown, int32_t lookId,
                                   const std::vector<std::pair<std::string, int32_t>>& categories) {
        ASSERT_TRUE(WaitFor([&] { return State()["look"] == std::to_string(lookId); }));
        const BandPlace band = Band();
        OffscreenRibbon offscreen(band.width, shown, lookId, State()["stainless"] == "1");
        ASSERT_EQ(offscreen.view.GetHeight(), band.height);
        std::map<std::string, int> seen;
        for (const auto& [name, contextId] : categories) {
            VQRibbonCategory* category = offscreen.Category(name, contextId, seen[name]++);
            ASSERT_NE(category, nullptr) << name;
            ClickMiddle(offscreen.view.GetTabRect(*category));
            const std::string active = ActiveCategory(name, contextId);
            ASSERT_TRUE(WaitFor([&] { return State()["active"] == active; })) << active << " " << studio->Log();
            MoveAway();
            offscreen.Activate(category);
            const gui_test::Picture expected = offscreen.Picture();
            const gui_test::Difference difference = WaitForBandAsDrawn(offscreen, expected);
            EXPECT_LE(difference.differingPixels, 8u)
                << active << " in look " << lookId << ": mean difference " << difference.meanDifference << "; band "
                << State()["band"] << ", drawn " << expected.width << "x" << expected.height;
            if (difference.differingPixels > 8 && getenv("VQ_GUI_TEST_PICTURES")) {
                const std::string base = std::string(getenv("VQ_GUI_TEST_PICTURES")) + "/" + name + "-" +
                                         std::to_string(lookId);
                gui_test::WritePpm(base + "-expected.ppm", expected);
                gui_test::WritePpm(base + "-screen.ppm", ScreenBand(offscreen));
            }
        }
    }
    // Each category in the program's first look (Aqua), then in Blue Stainless.
    void ExpectCategoriesInTwoLooks(const std::vector<int>& shown,
                                    const std::vector<std::pair<std::string, int32_t>>& categories) {
        std::string list;
        for (int id : shown) {
            if (!list.empty()) list += ',';
            list += std::to_string(id);
        }
        Start(list);
        ExpectEachCategoryAsDrawn(shown, 9113, categories);
        ASSERT_TRUE(display->Key(window, "alt+s Down Return"));  // the Style menu's second look
        ExpectEachCategoryAsDrawn(shown, 9110, categories);
        Exit();
    }

    std::unique_ptr<gui_test::Process> studio;
    unsigned long window = 0;
};

inline size_t CaptionCalls(const std::map<std::string, std::string>& state) {
    auto found = state.find("caption-calls");
    return found == state.end() ? 0 : std::stoul(found->second);
}

}  // namespace gui_ribbon
