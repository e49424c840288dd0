// The Studio's help and resources workspaces as a user meets them: the real program in a
// virtual X server, its menus driven with xdotool. The maker's addresses are settings that
// point at a web server on the loopback address here; nothing reaches outside the machine.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/settings/VQSettingsStore.h"
#include "players/tests/gui_support.h"
#include "studio/shell/app/VQStudioSettings.h"
#include "studio/shell/app/VQStudioVersion.h"
#include "studio/shell/guitests/gui_studio_fixture.h"
#include "studio/shell/guitests/loopback_server.h"
#include "studio/shell/web/VQWebPages.h"

namespace {

using namespace gui_studio;

class GuiWebWorkspacesTest : public StudioWindowTest {
protected:
    void SetUp() override {
        ASSERT_GT(server.Port(), 0);
        ASSERT_NO_FATAL_FAILURE(StudioWindowTest::SetUp());
        // The help folder's start page, and the maker's home page and customer site on
        // the loopback server.
        std::filesystem::create_directories(folder / "program/Help/Studio");
        std::ofstream(folder / "program/Help/Studio/default.htm")
            << "<html><head><title>Studio Help</title></head><body style=\"background: #2080c0\">Help</body></html>\n";
        VQSettingsStore store(folder / "home/.config/velquar/corvantide-settings");
        VQStudioSettings studioSettings(store, VQCurrentStudioVersion());
        const VQString web = studioSettings.GetProfileKey() + u"\\Settings\\Web";
        ASSERT_TRUE(store.SetText(web, u"Home", VQString::FromUtf8(server.Address("/home"))));
        ASSERT_TRUE(store.SetText(web, u"CustomerSite", VQString::FromUtf8(server.Address("/ok"))));
        ASSERT_TRUE(store.Save());
    }
    void TearDown() override {
        if (studio && ::testing::Test::HasFailure()) std::cerr << studio->Log();
        studio.reset();
        StudioWindowTest::TearDown();
    }
    void Start() {
        studio = StartStudio({"--no-splash"}, {"VQ_TEST_WEB_LOOPBACK=1", "WEBKIT_DISABLE_COMPOSITING_MODE=1",
                                               "WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1"});
        ASSERT_TRUE(studio->Started());
        window = display->WaitForWindow("^Corvantide Studio ", 3 * kWait);
        ASSERT_NE(window, 0u) << studio->Log();
        ASSERT_TRUE(WaitForState("workspace", "0"));
    }
    void Exit() {
        ASSERT_TRUE(display->Key(window, "alt+f x"));
        EXPECT_EQ(studio->Wait(kWait), 0) << studio->Log();
    }
    bool WaitForRequests(const std::string& path, int count) {
        for (int i = 0; i < kWait / 100; ++i) {
            if (server.Requests(path) >= count) return true;
            gui_test::Pause(100);
        }
        return false;
    }
    // Sends keys to the frame until the condition holds: on a loaded machine a frame just
    // shown can lose a key.
    template <typename Condition>
    bool PressUntil(const std::string& keys, Condition condition) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            display->Key(window, keys);
            for (int i = 0; i < kWait / 400; ++i) {
                if (condition()) return true;
                gui_test::Pause(100);
            }
        }
        return false;
    }
    // The terms of use come up; keys answer them.
    void AnswerTerms(const std::string& keys) {
        const unsigned long terms = display->WaitForWindow("^Terms of Use$", 3 * kWait);
        ASSERT_NE(terms, 0u) << studio->Log();
        // On a loaded machine the dialog can be mapped before it takes keys: a key it lost
        // is sent again while the dialog stays.
        for (int attempt = 0; attempt < 4; ++attempt) {
            display->Key(terms, keys);
            if (display->WaitForNoWindow("^Terms of Use$", kWait / 4)) return;
        }
        FAIL() << "the terms of use stayed up\n" << studio->Log();
    }
    // The share of the view's client area (between the ribbon and the status bar) that
    // shows the help page's background colour on the screen.
    double HelpColourShare() {
        auto state = State();
        int32_t x = 0, y = 0, width = 0, height = 0, statusTop = 0, statusBottom = 0;
        std::istringstream(state["place"]) >> x >> y;
        std::istringstream(state["view"]) >> width >> height;
        std::istringstream(state["status"]) >> statusTop >> statusBottom;
        gui_test::Picture screen;
        std::string error;
        if (width <= 40 || statusTop <= 40 || !display->Screenshot(screen, error)) return 0;
        // Away from the page's edges (its scroll bars) and its text at the top left.
        const gui_test::Picture client = screen.Crop(x + 40, y + 40, width - 80, statusTop - 80);
        size_t matching = 0;
        for (int32_t row = 0; row < client.height; ++row)
            for (int32_t column = 0; column < client.width; ++column) {
                const uint8_t* pixel = client.At(column, row);
                matching += std::abs(pixel[0] - 0x20) <= 2 && std::abs(pixel[1] - 0x80) <= 2 && std::abs(pixel[2] - 0xC0) <= 2;
            }
        return client.width > 0 && client.height > 0 ? double(matching) / (double(client.width) * client.height) : 0;
    }
    bool WaitForHelpColour(bool shown) {
        for (int i = 0; i < kWait / 250; ++i) {
            if ((HelpColourShare() > 0.95) == shown) return true;
            gui_test::Pause(250);
        }
        return false;
    }
    std::string Blank() const { return VQBlankPageAddress(folder / "program/Documents"); }

    LoopbackServer server;
    std::unique_ptr<gui_test::Process> studio;
    unsigned long window = 0;
};

}  // namespace

// The help workspace shows the local help in the frame; leaving it hides the page and
// coming back shows it again.
TEST_F(GuiWebWorkspacesTest, TheHelpWorkspaceShowsTheLocalHelpPage) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(display->Key(window, "alt+v h"));
    ASSERT_TRUE(WaitForState("frame", "webHelp"));
    const std::string help = VQHelpStartAddress(folder / "program/Help/Studio");
    EXPECT_TRUE(WaitForState("web-help", help, 3 * kWait)) << State()["web-help"];
    EXPECT_EQ(State()["web-help-shown"], "1");
    EXPECT_EQ(State()["terms-asked"], "0");
    // The page fills the view's client area on the screen.
    EXPECT_TRUE(WaitForHelpColour(true)) << HelpColourShare();
    ASSERT_TRUE(display->Key(window, "alt+v p"));
    ASSERT_TRUE(WaitForState("frame", "startPage"));
    // The page is hidden after the frame has changed: its line comes in a later state.
    EXPECT_TRUE(WaitForState("web-help-shown", "0"));
    EXPECT_TRUE(WaitForHelpColour(false)) << HelpColourShare();
    ASSERT_TRUE(display->Key(window, "alt+v h"));
    EXPECT_TRUE(WaitForState("web-help-shown", "1"));
    EXPECT_EQ(State()["web-help"], help);
    EXPECT_TRUE(WaitForHelpColour(true)) << HelpColourShare();
    Exit();
}

// The resources workspace opens on the customer site, so the terms come first: a refusal
// shows the home page and holds for the session; leaving parks the frame on the blank
// page, and coming back loads the page again without asking. Yes opens the customer site
// and is remembered in the settings.
TEST_F(GuiWebWorkspacesTest, TheResourcesWorkspaceAsksTheTermsAndReloadsWhenItComesBack) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(display->Key(window, "alt+v r"));
    AnswerTerms("Escape");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitForState("web-resources", server.Address("/home"), 3 * kWait)) << State()["web-resources"];
    ASSERT_TRUE(WaitForRequests("/home", 1));
    EXPECT_EQ(server.Requests("/ok"), 0);
    EXPECT_EQ(State()["terms-asked"], "1");
    EXPECT_EQ(State()["web-resources-page"], std::to_string(VQWebCommands::kCustomerSite));
    const int homeLoads = server.Requests("/home");

    // Away: the blank page, out of sight.
    ASSERT_TRUE(display->Key(window, "alt+v p"));
    ASSERT_TRUE(WaitForState("frame", "startPage"));
    EXPECT_TRUE(WaitForState("web-resources", Blank())) << State()["web-resources"];
    EXPECT_EQ(State()["web-resources-shown"], "0");

    // Back: loaded again, and the refusal is not asked again this session.
    ASSERT_TRUE(display->Key(window, "alt+v r"));
    ASSERT_TRUE(WaitForRequests("/home", homeLoads + 1));
    EXPECT_TRUE(WaitForState("web-resources", server.Address("/home"))) << State()["web-resources"];
    EXPECT_EQ(State()["web-resources-shown"], "1");
    EXPECT_EQ(State()["terms-asked"], "1");

    // The highlighted menu item's status-bar text covers the status bar while the menu is open.
    ASSERT_TRUE(display->Key(window, "alt+n"));
    EXPECT_TRUE(WaitForState("status-info", "Go back to the previous page")) << State()["status-info"];
    ASSERT_TRUE(display->Key(window, "Escape"));
    EXPECT_TRUE(WaitForState("status-info", "")) << State()["status-info"];

    // The frame's Navigate menu reaches the page's history: back to the blank page.
    ASSERT_TRUE(WaitForState("web-back", "1"));
    ASSERT_TRUE(display->Key(window, "alt+n b"));
    EXPECT_TRUE(WaitForState("web-resources", Blank())) << State()["web-resources"];
    ASSERT_TRUE(display->Key(window, "alt+n f"));
    EXPECT_TRUE(WaitForState("web-resources", server.Address("/home"))) << State()["web-resources"];
    Exit();
}

TEST_F(GuiWebWorkspacesTest, YesToTheTermsOpensTheCustomerSiteAndIsRemembered) {
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PressUntil("alt+v r", [&] { return State()["terms-asked"] == "1"; }));
    AnswerTerms("Return");  // Yes is the default button
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitForState("web-resources", server.Address("/ok"), 3 * kWait)) << State()["web-resources"];
    // The address is the view's as soon as the load begins: the page is asked for only
    // once the web engine's processes run, which on a loaded machine can be after the exit.
    ASSERT_TRUE(WaitForRequests("/ok", 1));
    EXPECT_EQ(server.Requests("/home"), 0);
    Exit();
    if (HasFatalFailure()) return;
    // The next start opens the customer site without asking.
    Start();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PressUntil("alt+v r", [&] { return State()["workspace"] == "3"; }));
    ASSERT_TRUE(WaitForRequests("/ok", 2));
    EXPECT_TRUE(WaitForState("web-resources", server.Address("/ok"))) << State()["web-resources"];
    EXPECT_EQ(State()["terms-asked"], "0");
    Exit();
}
