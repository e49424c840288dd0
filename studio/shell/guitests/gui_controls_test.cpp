// The Studio's own controls, dialogs, web view and playback bar as a user meets them:
// the test program in a virtual X server with a window manager, driven by xdotool; what
// the program did is read from its state file.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "players/tests/gui_support.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/shell/guitests/headless_movie_picture.h"
#include "studio/shell/guitests/loopback_server.h"
#include "studio/shell/tests/shell_test_folder.h"
#include "studio/shell/toolbars/VQFlashToolBar.h"
#include "studio/shell/web/VQWebPages.h"

namespace {

constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kWait = 90000;  // ms: a bound for a failure only; a loaded machine can take a minute to show a window

class GuiControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(kScreenWidth, kScreenHeight, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
    }
    void TearDown() override {
        if (host && ::testing::Test::HasFailure()) std::cerr << host->Log();
        host.reset();
    }
    void Start(const std::vector<std::string>& extraEnvironment = {}) {
        std::vector<std::string> environment = display->Environment();
        environment.push_back("VQ_TEST_CONTROLS_STATE_FILE=" + StateFile());
        environment.push_back("VQ_TEST_DOCUMENTS=" + Documents());
        // WebKit in a virtual X server: no GPU compositing; the tests run as any user.
        environment.push_back("WEBKIT_DISABLE_COMPOSITING_MODE=1");
        environment.push_back("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS=1");
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        host = std::make_unique<gui_test::Process>(std::vector<std::string>{VQ_CONTROLS_HOST_PATH}, environment,
                                                   folder / "host.log");
        ASSERT_TRUE(host->Started());
        // The program starts under the sanitizers, maybe on a loaded machine.
        window = display->WaitForWindow("^Studio Controls$", 3 * kWait);
        ASSERT_NE(window, 0u) << host->Log();
        ASSERT_TRUE(WaitForState("ready", "1"));
        // The pane is placed once the window manager has placed the window: its place on
        // the screen is 10, 10 into the window's client area.
        ASSERT_TRUE(gui_test::WaitUntil(
            [&] {
                int x = 0, y = 0, width = 0, height = 0, paneX = 0, paneY = 0;
                std::istringstream(State()["pane"]) >> paneX >> paneY;
                return display->ClientPlace(window, x, y, width, height) && paneX == x + 10 && paneY == y + 10;
            },
            kWait))
            << State()["pane"];
    }
    std::string StateFile() const { return folder / "state"; }
    std::string Documents() const { return folder / "documents"; }
    std::map<std::string, std::string> State() const { return gui_test::ReadStateFile(StateFile()); }
    bool WaitForState(const std::string& key, const std::string& value) {
        if (gui_test::WaitUntil([&] { return State()[key] == value; }, kWait)) return true;
        ADD_FAILURE() << key << " stayed \"" << State()[key] << "\", not \"" << value << "\"";
        return false;
    }
    // A round trip through the program's main window: once the Ping button's count has
    // grown, every event sent before it has been handled. A test that checks that
    // something did NOT happen looks after one.
    void Ping() {
        const std::string next = std::to_string(std::atoi(State()["pings"].c_str()) + 1);
        PressInMain("alt+p");
        ASSERT_TRUE(WaitForState("pings", next));
    }
    void Xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> command{"xdotool"};
        command.insert(command.end(), arguments.begin(), arguments.end());
        std::string output;
        EXPECT_TRUE(display->Run(command, output)) << output;
    }
    // (A synchronous move to where the pointer already is would wait for a move forever.)
    void MoveTo(int x, int y) {
        if (x == pointerX && y == pointerY) return;
        Xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
        pointerX = x, pointerY = y;
    }
    void Click(int x, int y) {
        MoveTo(x, y);
        Xdotool({"click", "1"});
    }
    // One step of a drag, once the host has handled the one before (gui_test::PointerStep).
    void PointerStep(const std::vector<std::string>& step, char kind) {
        std::string error;
        EXPECT_TRUE(gui_test::PointerStep(
            *display, [this] { return State()["pointer"]; }, step, kind, pointerX, pointerY, kWait, error))
            << error;
    }
    // The pointer moved, a press, a release, each once the host has handled it.
    void DragTo(int x, int y) {
        if (x == pointerX && y == pointerY) return;
        pointerX = x, pointerY = y;
        PointerStep({"mousemove", std::to_string(x), std::to_string(y)}, 'm');
    }
    void Press() { PointerStep({"mousedown", "1"}, 'd'); }
    void Release() { PointerStep({"mouseup", "1"}, 'u'); }
    // The window's client area on the screen: the pane sits 10, 10 into it.
    void ClientOrigin(int& x, int& y) {
        std::istringstream(State()["pane"]) >> x >> y;
        x -= 10;
        y -= 10;
    }
    void PressInMain(const std::string& keys) { ASSERT_TRUE(display->Key(window, keys)); }
    // The plain edit (290, 190, 120 x 28) holds the text, all of it selected.
    void SelectInPlainEdit(const std::string& text) {
        int x = 0, y = 0;
        ClientOrigin(x, y);
        Click(x + 350, y + 204);
        PressInMain("ctrl+a");
        // (xdotool would take a leading "-" for an option of its own.)
        if (text[0] == '-') PressInMain("minus");
        ASSERT_TRUE(display->Type(window, text.substr(text[0] == '-' ? 1 : 0)));
        PressInMain("ctrl+a");
    }
    size_t VisibleWindows() const { return display->CountVisibleWindows(); }
    // Clicks a menu button and waits for its popup menu (one more window on the screen).
    void OpenMenu(int x, int y) {
        windowsWithoutMenu = VisibleWindows();
        Click(x, y);
        ASSERT_TRUE(gui_test::WaitUntil([&] { return VisibleWindows() > windowsWithoutMenu; }, kWait))
            << "no menu opened";
    }
    unsigned long WaitFor(const std::string& name) {
        const unsigned long found = display->WaitForWindow(name, kWait);
        EXPECT_NE(found, 0u) << name;
        return found;
    }

    ShellTestFolder folder;
    std::unique_ptr<gui_test::Display> display;
    std::unique_ptr<gui_test::Process> host;
    unsigned long window = 0;
    int pointerX = -1, pointerY = -1;
    size_t windowsWithoutMenu = 0;
};

}  // namespace

TEST_F(GuiControlsTest, EachPlaybackBarButtonSendsItsCommandAndShowsItsTooltip) {
    Start();
    int paneX = 0, paneY = 0;
    std::istringstream(State()["pane"]) >> paneX >> paneY;
    std::string expected;
    for (const VQFlashToolBarButton& button : VQFlashToolBarButtons()) {
        int x = 0, y = 0, width = 0, height = 0;
        std::istringstream(State()["tool" + std::to_string(button.command)]) >> x >> y >> width >> height;
        ASSERT_GT(width, 0) << button.command;
        // The pointer travels onto the button (a jump into the window alone moves nothing).
        MoveTo(paneX + x + width / 2 - 3, paneY + y + height / 2);
        MoveTo(paneX + x + width / 2, paneY + y + height / 2);
        EXPECT_TRUE(WaitForState("tooltip", button.tooltip));
        Xdotool({"click", "1"});
        if (!expected.empty()) expected += ' ';
        expected += std::to_string(button.command);
        // One command per click, to the owner.
        EXPECT_TRUE(WaitForState("commands", expected));
    }
    // Leaving the bar and coming back between two buttons changes nothing sent.
    MoveTo(paneX + 200, paneY + 120);
    Ping();
    EXPECT_EQ(State()["commands"], expected);
}

TEST_F(GuiControlsTest, AnIdleUpdateCallsNoScriptUntilACommandStateChanges) {
    Start();
    const std::string settled = State()["scriptCalls"];
    // Pointer moves make the loop go idle again and again.
    int x = 0, y = 0;
    ClientOrigin(x, y);
    for (int step = 0; step < 10; ++step) MoveTo(x + 20 + step * 30, y + 100 + step % 3);
    Ping();
    EXPECT_EQ(State()["scriptCalls"], settled);
    // Disabling Play calls its Enable once; the next updates find the face disabled.
    PressInMain("alt+d");
    const std::string once = std::to_string(std::stoi(settled) + 1);
    EXPECT_TRUE(WaitForState("scriptCalls", once));
    for (int step = 0; step < 10; ++step) MoveTo(x + 20 + step * 30, y + 60 + step % 3);
    Ping();
    EXPECT_EQ(State()["scriptCalls"], once);
}

// The playback bar on the screen against its face movie played by the headless player at
// the pane's size: none of the bar's own drawing code in between, so a face drawn at
// another place, scale or colour shows.
TEST_F(GuiControlsTest, ThePlaybackBarShowsItsFaceAsTheHeadlessPlayerDrawsIt) {
    VQBuiltinMovies::Register();
    VQStudioResources::Register();
    constexpr int32_t kPaneWidth = 400, kPaneHeight = 50;
    // The host leaves every button as the face starts (Play enabled, the speaker unchecked).
    const gui_test::Picture expected = gui_headless::HeadlessMoviePicture(
        VQFlashToolBar::kFaceMovie, VQStudioResources::kMovieType, folder.Path(),
        [&](double, double) { return std::pair{kPaneWidth, kPaneHeight}; }, {});
    ASSERT_EQ(expected.width, kPaneWidth);
    ASSERT_EQ(expected.height, kPaneHeight);
    Start();
    int paneX = 0, paneY = 0;
    std::istringstream(State()["pane"]) >> paneX >> paneY;
    // Away from the bar: no button shows the pointer over it.
    MoveTo(paneX + 200, paneY + 150);
    gui_test::Picture shown;
    gui_test::Difference difference;
    gui_test::WaitUntil(
        [&] {
            gui_test::Picture screen;
            std::string error;
            if (!display->Screenshot(screen, error)) return false;
            shown = screen.Crop(paneX, paneY, kPaneWidth, kPaneHeight);
            difference = gui_test::Compare(shown, expected, 24);
            return difference.differingShare < 0.005;
        },
        kWait);
    EXPECT_LT(difference.differingShare, 0.005) << "mean difference " << difference.meanDifference;
    if (difference.differingShare >= 0.005 && getenv("VQ_GUI_TEST_PICTURES")) {
        const std::string base = std::string(getenv("VQ_GUI_TEST_PICTURES")) + "/playback-bar";
        gui_test::WritePpm(base + "-expected.ppm", expected);
        gui_test::WritePpm(base + "-screen.ppm", shown);
    }
}

TEST_F(GuiControlsTest, NumberEditsTakeOnlyWhatStaysANumber) {
    Start();
    // The information label starts empty: it says so.
    EXPECT_EQ(State()["info"], "Empty");
    int x = 0, y = 0;
    ClientOrigin(x, y);
    Click(x + 120, y + 82);
    // (xdotool would take a leading "-" for an option of its own.)
    ASSERT_TRUE(display->Key(window, "minus"));
    ASSERT_TRUE(display->Type(window, ".5x.e+1y2"));
    EXPECT_TRUE(WaitForState("float", "-.5e+12"));
    Click(x + 300, y + 82);
    PressInMain("ctrl+a");
    ASSERT_TRUE(display->Type(window, "12a-34567890"));
    EXPECT_TRUE(WaitForState("integer", "12345678"));
}

TEST_F(GuiControlsTest, DraggingTheSpinFromItsMiddleStepsOnePerPixel) {
    Start();
    int x = 0, y = 0;
    ClientOrigin(x, y);
    // The spin: 18 x 28 at 351, 68; its middle band is at 82.
    // (The pointer's arrival may come as an arrival only: a move inside the band after
    // it is one the spin sees.)
    const int spinX = x + 360, middle = y + 82;
    DragTo(spinX, middle + 1);
    DragTo(spinX, middle);
    Press();
    DragTo(spinX, middle - 5);
    DragTo(spinX, middle - 10);
    // The information label shows the value, its top at y 30 and its centre over x 360.
    EXPECT_TRUE(WaitForState("info", "60"));
    EXPECT_TRUE(WaitForState("infoShown", "1"));
    int labelX = 0, labelY = 0, labelWidth = 0, labelHeight = 0;
    std::istringstream(State()["infoRect"]) >> labelX >> labelY >> labelWidth >> labelHeight;
    EXPECT_NEAR(labelX + labelWidth / 2, x + 360, 1);
    EXPECT_EQ(labelY, y + 30);
    Release();
    EXPECT_TRUE(WaitForState("infoShown", "0"));
    EXPECT_TRUE(WaitForState("spin", "60"));
    EXPECT_TRUE(WaitForState("integer", "60"));
    // The lower arrow steps down by one.
    Click(spinX, y + 92);
    EXPECT_TRUE(WaitForState("spin", "59"));
}

TEST_F(GuiControlsTest, PictureButtonsToggleAndClickOnlyWhenReleasedOverThem) {
    Start();
    int x = 0, y = 0;
    ClientOrigin(x, y);
    // The check box picture button (170, 146, 110 x 34) toggles at each press.
    Click(x + 225, y + 163);
    EXPECT_TRUE(WaitForState("loopCheck", "1"));
    Click(x + 225, y + 163);
    EXPECT_TRUE(WaitForState("loopCheck", "0"));
    // The push button (290, 146) clicks once per release over it.
    Click(x + 345, y + 163);
    EXPECT_TRUE(WaitForState("pressClicks", "1"));
    DragTo(x + 345, y + 163);
    Press();
    DragTo(x + 345, y + 120);
    Release();
    Ping();
    EXPECT_EQ(State()["pressClicks"], "1");
}

TEST_F(GuiControlsTest, TheAspectDialogRefusesAZeroWidthAndStaysOpen) {
    Start();
    PressInMain("alt+a");
    const unsigned long dialog = WaitFor("^Edit Aspect Ratio$");
    ASSERT_NE(dialog, 0u);
    // From the name to the width; a zero width is refused with a message.
    ASSERT_TRUE(display->Key(dialog, "Tab ctrl+a"));
    ASSERT_TRUE(display->Type(dialog, "0"));
    ASSERT_TRUE(display->Key(dialog, "Return"));
    const unsigned long message = WaitFor("^Warning$");
    ASSERT_NE(message, 0u);
    ASSERT_TRUE(display->Key(message, "Escape"));
    ASSERT_TRUE(display->WaitForNoWindow("^Warning$", kWait));
    EXPECT_EQ(State().count("aspect"), 0u);
    // The width has the focus again; a size beyond the spins' range is taken.
    ASSERT_TRUE(display->Key(dialog, "ctrl+a"));
    ASSERT_TRUE(display->Type(dialog, "5000"));
    ASSERT_TRUE(display->Key(dialog, "Return"));
    EXPECT_TRUE(WaitForState("aspect", "1 Screen 5000 600"));
}

TEST_F(GuiControlsTest, EscapeRefusesTheTermsAndOnlyYesAccepts) {
    Start();
    PressInMain("alt+t");
    unsigned long dialog = WaitFor("^Terms of Use$");
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(display->Key(dialog, "Escape"));
    EXPECT_TRUE(WaitForState("terms", "2"));
    PressInMain("alt+t");
    dialog = WaitFor("^Terms of Use$");
    ASSERT_NE(dialog, 0u);
    ASSERT_TRUE(display->Key(dialog, "Return"));
    EXPECT_TRUE(WaitForState("terms", "6"));
}

TEST_F(GuiControlsTest, AddFontRefusesAFaceTheThemeAlreadyHas) {
    Start({"VQ_TEST_THEME_HAS_FIRST_FONT=1"});
    PressInMain("alt+f");
    unsigned long dialog = WaitFor("^Add Font$");
    ASSERT_NE(dialog, 0u);
    // The first family's regular face is in the theme: OK is disabled and does nothing.
    // The dialog handles the keys in order: had OK closed it, its answer would be 1 and
    // Escape would find no dialog.
    ASSERT_TRUE(display->Key(dialog, "alt+o"));
    ASSERT_TRUE(display->Key(dialog, "Escape"));
    EXPECT_TRUE(WaitForState("font", "2 0"));
}

TEST_F(GuiControlsTest, AddFontShowsTheSampleAndHandsBackTheWholeFont) {
    Start();
    PressInMain("alt+f");
    const unsigned long dialog = WaitFor("^Add Font$");
    ASSERT_NE(dialog, 0u);
    // The sample is drawn: text in black on the grey-blue background.
    int inked = 0;
    gui_test::WaitUntil(
        [&] {
            gui_test::Picture picture;
            std::string error;
            if (!display->Screenshot(picture, error, dialog)) return false;
            inked = 0;
            const gui_test::Picture sample = picture.Crop(12, 46, 300, 200);
            for (size_t i = 0; i + 2 < sample.rgb.size(); i += 3)
                if (sample.rgb[i] < 80 && sample.rgb[i + 1] < 80 && sample.rgb[i + 2] < 80) ++inked;
            return inked >= 200;
        },
        kWait);
    EXPECT_GE(inked, 200);
    ASSERT_TRUE(display->Key(dialog, "alt+o"));
    gui_test::WaitUntil([&] { return !State()["font"].empty(); }, kWait);
    // OK hands back the whole font, not only the sample's glyphs.
    int answer = 0, glyphs = 0;
    std::istringstream(State()["font"]) >> answer >> glyphs;
    EXPECT_EQ(answer, 1);
    EXPECT_GT(glyphs, 150);
}

// The web window of the test program on its blank page, with a loopback server.
class GuiWebTest : public GuiControlsTest {
protected:
    void OpenWeb() {
        ASSERT_GT(server.Port(), 0);
        Start();
        PressInMain("alt+w");
        // The browser engine starts its own processes first: slow on a loaded machine.
        web = display->WaitForWindow("^Corvantide Browser$", 3 * kWait);
        ASSERT_NE(web, 0u);
        if (State()["webView"] != "1") GTEST_SKIP() << "no web view on this machine";
        ASSERT_TRUE(WaitForState("web", VQBlankPageAddress(Documents())));
    }
    void Go(const std::string& address) {
        ASSERT_TRUE(display->Key(web, "ctrl+a"));
        ASSERT_TRUE(display->Type(web, address));
        ASSERT_TRUE(display->Key(web, "Return"));
    }
    std::string ErrorPage() const { return VQErrorPageAddress(Documents()); }

    LoopbackServer server;
    unsigned long web = 0;
};

TEST_F(GuiWebTest, EveryStatusFromFourHundredShowsTheLocalErrorPage) {
    OpenWeb();
    if (IsSkipped() || HasFatalFailure()) return;
    for (const char* path : {"/missing", "/bad"}) {
        Go(server.Address("/ok"));
        ASSERT_TRUE(WaitForState("web", server.Address("/ok")));
        Go(server.Address(path));
        EXPECT_TRUE(WaitForState("web", ErrorPage())) << path;
    }
    // Plain http of another host name, and other schemes, never load: the server hears
    // of the page after them, and of nothing between.
    const int okRequests = server.Requests("/ok");
    Go("http://localhost:" + std::to_string(server.Port()) + "/ok");
    Go("ftp://127.0.0.1/ok");
    EXPECT_EQ(State()["web"], ErrorPage());
    const int badRequests = server.Requests("/bad");
    Go(server.Address("/bad"));
    ASSERT_TRUE(gui_test::WaitUntil([&] { return server.Requests("/bad") > badRequests; }, kWait));
    EXPECT_TRUE(WaitForState("web", ErrorPage()));
    EXPECT_EQ(server.Requests("/ok"), okRequests);
}

TEST_F(GuiWebTest, BackAndForwardFollowTheHistory) {
    OpenWeb();
    if (IsSkipped() || HasFatalFailure()) return;
    EXPECT_EQ(State()["webBack"], "0");
    EXPECT_EQ(State()["webForward"], "0");
    Go(server.Address("/ok"));
    ASSERT_TRUE(WaitForState("web", server.Address("/ok")));
    EXPECT_TRUE(WaitForState("webBack", "1"));
    Go(server.Address("/missing"));
    EXPECT_TRUE(WaitForState("web", ErrorPage()));
    // The failed page never entered the history: back is the page before it.
    ASSERT_TRUE(display->Key(web, "alt+b"));
    EXPECT_TRUE(WaitForState("web", server.Address("/ok")));
    EXPECT_TRUE(WaitForState("webForward", "1"));
    ASSERT_TRUE(display->Key(web, "alt+o"));
    EXPECT_TRUE(WaitForState("web", ErrorPage()));
    EXPECT_TRUE(WaitForState("webForward", "0"));
}

namespace {

// The integrated toolbar's buttons: x, y, width, height in the toolbar, enabled, check.
struct ToolButtonState {
    int x = 0, y = 0, width = 0, height = 0, enabled = 0, check = 0;
};

}  // namespace

class GuiToolBarTest : public GuiControlsTest {
protected:
    ToolButtonState Button(uint32_t command) {
        ToolButtonState button;
        std::istringstream(State()["button" + std::to_string(command)]) >> button.x >> button.y >> button.width >>
            button.height >> button.enabled >> button.check;
        return button;
    }
    // The pointer travels onto the button's middle (the tooltip follows a move within it).
    void Hover(uint32_t command) {
        int barX = 0, barY = 0;
        std::istringstream(State()["toolbar"]) >> barX >> barY;
        const ToolButtonState button = Button(command);
        ASSERT_GT(button.width, 0) << command;
        MoveTo(barX + button.x + button.width / 2 - 3, barY + button.y + button.height / 2);
        MoveTo(barX + button.x + button.width / 2, barY + button.y + button.height / 2);
    }
};

TEST_F(GuiToolBarTest, ButtonsSendTheirCommandsAndTakeTheOwnersStates) {
    Start();
    // Nobody handles Next Scene: the idle update disabled it, and a click sends nothing.
    EXPECT_EQ(Button(33284).enabled, 0);
    EXPECT_EQ(Button(33285).enabled, 1);
    Hover(33284);
    Xdotool({"click", "1"});
    Hover(33285);
    EXPECT_TRUE(WaitForState("toolTip", "Go To Previous Scene"));
    EXPECT_EQ(State()["toolDescription"], "Go to the previous scene in the current act.");
    Xdotool({"click", "1"});
    EXPECT_TRUE(WaitForState("toolCommands", "33285"));
    // The speaker's command flips the owner's state; the next update checks the button.
    Hover(33316);
    EXPECT_EQ(Button(33316).check, 0);
    Xdotool({"click", "1"});
    EXPECT_TRUE(WaitForState("toolCommands", "33285 33316"));
    EXPECT_TRUE(gui_test::WaitUntil([&] { return Button(33316).check == 1; }, kWait));
    // A press released off the button sends nothing.
    Press();
    DragTo(pointerX, pointerY + 60);
    Release();
    Ping();
    EXPECT_EQ(State()["toolCommands"], "33285 33316");
}

TEST_F(GuiToolBarTest, TheCustomActionsNameOverridesTheTooltipUntilTakenBack) {
    Start();
    Hover(33709);
    EXPECT_TRUE(WaitForState("toolTip", "Preview Next Custom Action"));
    PressInMain("alt+n");
    MoveTo(pointerX - 6, pointerY);
    Hover(33709);
    EXPECT_TRUE(WaitForState("toolTip", "Preview Spin"));
    EXPECT_EQ(State()["toolDescription"], "Preview the custom action Spin");
    PressInMain("alt+n");
    MoveTo(pointerX - 6, pointerY);
    Hover(33709);
    EXPECT_TRUE(WaitForState("toolTip", "Preview Next Custom Action"));
}

TEST_F(GuiControlsTest, PastedTextEntersANumberEditOnlyWhenTheWholeTextStaysANumber) {
    Start();
    int x = 0, y = 0;
    ClientOrigin(x, y);
    // Copies a text from the plain edit (290, 190, 120 x 28) to the clipboard.
    const auto copy = [&](const std::string& text) {
        SelectInPlainEdit(text);
        PressInMain("ctrl+c");
    };
    // Each paste replaces the edit's whole text; a 0 typed at the end afterwards shows
    // that the paste was handled before it (a refused one leaves the text as it was).
    struct Case {
        int editX;             // the edit's middle
        const char* key;       // its state key
        const char* pasted;
        const char* expected;  // the edit's text after the paste and the 0
    };
    const Case cases[] = {
        {120, "float", "2.5e3", "2.5e30"},
        {120, "float", "1.5x", "2.5e300"},  // refused
        {120, "float", "-.25", "-.250"},
        {300, "integer", "4321", "43210"},
        {300, "integer", "-7", "432100"},          // refused
        {300, "integer", "123456789", "4321000"},  // nine digits: refused
    };
    for (const Case& c : cases) {
        copy(c.pasted);
        Click(x + c.editX, y + 82);
        PressInMain("ctrl+a ctrl+v End");
        ASSERT_TRUE(display->Type(window, "0"));
        EXPECT_TRUE(WaitForState(c.key, c.expected)) << c.pasted;
    }
}

TEST_F(GuiControlsTest, TheFloatEditShowsTwoDecimalsAndCommitsOnlyACompleteNumber) {
    Start();
    PressInMain("alt+h");
    EXPECT_TRUE(WaitForState("float", "0.50"));
    EXPECT_EQ(State()["floatValue"], "0.500000");
    int x = 0, y = 0;
    ClientOrigin(x, y);
    Click(x + 120, y + 82);
    PressInMain("ctrl+a");
    ASSERT_TRUE(display->Type(window, "1e"));
    // The start of a number stays in the edit, but no commit takes it.
    EXPECT_TRUE(WaitForState("float", "1e"));
    EXPECT_EQ(State()["floatValue"], "none");
    ASSERT_TRUE(display->Type(window, "3"));
    EXPECT_TRUE(WaitForState("floatValue", "1000.000000"));
}

TEST_F(GuiControlsTest, DroppedTextEntersTheNumberEditOnlyWhenItStaysANumber) {
    Start();
    int x = 0, y = 0;
    ClientOrigin(x, y);
    // Drags the whole text of the plain edit (290, 190) onto the float edit's empty right part.
    // The float edit's left part (its text's start, away from the pointer and the drag's
    // picture beside it) as the screen shows it.
    const auto floatEditStart = [&] {
        gui_test::Picture screen;
        std::string error;
        EXPECT_TRUE(display->Screenshot(screen, error)) << error;
        return screen.Crop(x + 65, y + 68, 60, 28);
    };
    // Answers the edit's picture from before the drag.
    const auto drag = [&](const std::string& text) {
        SelectInPlainEdit(text);
        const gui_test::Picture before = floatEditStart();
        MoveTo(x + 300, y + 204);
        Xdotool({"mousedown", "1"});
        for (int step = 1; step <= 8; ++step) MoveTo(x + 300 - step * 18, y + 204 - step * 15);
        MoveTo(x + 160, y + 82);
        // The edit has answered the drag once it shows where the text would go (the
        // answer reaches the drag before the release sent after it).
        EXPECT_TRUE(gui_test::WaitUntil(
            [&] { return gui_test::Compare(floatEditStart(), before, 0).differingPixels > 0; }, kWait));
        Xdotool({"mouseup", "1"});
        return before;
    };
    drag("25");
    ASSERT_TRUE(WaitForState("float", "25"));
    // A drop that would make a non-number changes nothing; a 0 typed after it shows it
    // was handled first.
    const gui_test::Picture unchanged = drag("7x");
    // The edit lets the drag go (it no longer shows where the text would go), and the
    // program has handled the drop after a round trip.
    EXPECT_TRUE(gui_test::WaitUntil(
        [&] { return gui_test::Compare(floatEditStart(), unchanged, 0).differingPixels == 0; }, kWait));
    Ping();
    Click(x + 120, y + 82);
    PressInMain("End");
    ASSERT_TRUE(display->Type(window, "0"));
    EXPECT_TRUE(WaitForState("float", "250"));
}

TEST_F(GuiControlsTest, APictureButtonsMenuSendsTheChosenCommand) {
    Start();
    int x = 0, y = 0;
    ClientOrigin(x, y);
    // The menu button (115, 228, 110 x 34): its menu opens at its top right corner.
    OpenMenu(x + 170, y + 245);
    // Down to "First", past the separator to "Second", and take it (the menu has the keyboard).
    Xdotool({"key", "--delay", "300", "Down", "Down", "Return"});
    EXPECT_TRUE(WaitForState("menuCommand", "502"));
    // Dismissed, the menu sends nothing; the button opens it again afterwards.
    OpenMenu(x + 170, y + 245);
    Xdotool({"key", "Escape"});
    ASSERT_TRUE(gui_test::WaitUntil([&] { return VisibleWindows() == windowsWithoutMenu; }, kWait));
    Ping();
    EXPECT_EQ(State()["menuCommand"], "502");
    OpenMenu(x + 170, y + 245);
    Xdotool({"key", "--delay", "300", "Down", "Return"});
    EXPECT_TRUE(WaitForState("menuCommand", "501"));
    // No click went to the other picture buttons' owner.
    EXPECT_EQ(State()["pressClicks"], "0");
}

TEST_F(GuiWebTest, EscapeRefusesTheTermsForTheSessionAndKeepsThePageCommand) {
    OpenWeb();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(display->Key(web, "alt+t"));
    EXPECT_TRUE(WaitForState("pageCommand", "33460"));
    ASSERT_TRUE(display->Key(web, "alt+u"));
    const unsigned long terms = WaitFor("^Terms of Use$");
    ASSERT_NE(terms, 0u);
    ASSERT_TRUE(display->Key(terms, "Escape"));
    ASSERT_TRUE(display->WaitForNoWindow("^Terms of Use$", kWait));
    // Declined: the check mark stays on Find Themes and the notice flag stays set.
    Ping();
    EXPECT_EQ(State()["pageCommand"], "33460");
    EXPECT_EQ(State()["themesChecked"], "1");
    EXPECT_EQ(State()["warningFlags"], "32768");
    // The refusal holds for the session: the customer site asks no more (a question
    // would be counted before it shows, and would hold the round trip up).
    ASSERT_TRUE(display->Key(web, "alt+u"));
    Ping();
    EXPECT_EQ(State()["termsAsked"], "1");
    EXPECT_EQ(display->WaitForWindow("^Terms of Use$", 0), 0u);
    EXPECT_EQ(State()["pageCommand"], "33460");
}

TEST_F(GuiWebTest, YesAcceptsTheTermsOnceAndTheWorkspaceComesBackToTheCustomerSite) {
    OpenWeb();
    if (IsSkipped() || HasFatalFailure()) return;
    ASSERT_TRUE(display->Key(web, "alt+u"));
    const unsigned long terms = WaitFor("^Terms of Use$");
    ASSERT_NE(terms, 0u);
    // Yes has the focus.
    ASSERT_TRUE(display->Key(terms, "Return"));
    EXPECT_TRUE(WaitForState("pageCommand", "33462"));
    EXPECT_TRUE(WaitForState("warningFlags", "0")) << State()["warningFlags"];
    // Leaving parks the view on the blank page; coming back shows the customer site
    // again without asking.
    ASSERT_TRUE(display->Key(web, "alt+l"));
    ASSERT_TRUE(display->Key(web, "alt+r"));
    Ping();
    EXPECT_EQ(State()["termsAsked"], "1");
    EXPECT_EQ(State()["pageCommand"], "33462");
}

TEST_F(GuiControlsTest, DraggingTheAspectsWidthSpinWritesEachValueIntoTheWidth) {
    Start();
    PressInMain("alt+a");
    const unsigned long dialog = WaitFor("^Edit Aspect Ratio$");
    ASSERT_NE(dialog, 0u);
    // The width spin (18 x 28) opens at 800; its middle band is 14 pixels down. Its place
    // counts once it lies in the dialog where the window manager put it.
    int spinX = 0, spinY = 0, position = 0;
    ASSERT_TRUE(gui_test::WaitUntil(
        [&] {
            int x = 0, y = 0, width = 0, height = 0;
            std::istringstream(State()["aspectSpin"]) >> spinX >> spinY >> position;
            return display->ClientPlace(dialog, x, y, width, height) && spinX >= x && spinY >= y &&
                   spinX + 18 <= x + width && spinY + 28 <= y + height;
        },
        kWait))
        << State()["aspectSpin"];
    ASSERT_EQ(position, 800);
    DragTo(spinX + 9, spinY + 15);
    DragTo(spinX + 9, spinY + 14);
    Press();
    DragTo(spinX + 9, spinY + 10);
    DragTo(spinX + 9, spinY + 2);
    Release();
    // Up 12 pixels: 812, written into the width edit, which OK then takes.
    ASSERT_TRUE(WaitForState("aspectSpin", std::to_string(spinX) + " " + std::to_string(spinY) + " 812"));
    ASSERT_TRUE(display->Key(dialog, "Return"));
    EXPECT_TRUE(WaitForState("aspect", "1 Screen 812 600"));
}
