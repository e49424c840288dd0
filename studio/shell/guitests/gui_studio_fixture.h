#pragma once
// What the Studio's window tests share: the real program started in a virtual X server
// with a window manager, in the test's own folder with its own settings, read through the
// state file it writes for the tests ("key value" a line) and driven by xdotool. Every
// wait is for a state the program reaches; its bound is for a failure only.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "assets/core/VQCAsset.h"
#include "assets/core/VQCAssetList.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/undo/VQUndoManager.h"
#include "player/display/VQRenderActionButton.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/headless/VQEngineSession.h"
#include "player/text/VQRenderActionTextField.h"
#include "players/tests/gui_support.h"
#include "players/view/VQPlaybackView.h"
#include "presentation/natives/VQRenderActionMovieClipEx.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "resources/studio/VQStudioResources.h"
#include "studio/document/document/VQAppThemeDoc.h"
#include "studio/document/document/VQDocumentHost.h"
#include "studio/document/stage/VQStageEditor.h"
#include "studio/document/stage/VQStageHost.h"
#include "studio/shell/guitests/gui_ribbon_click.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace gui_studio {

inline constexpr int kScreenWidth = 1280;
inline constexpr int kScreenHeight = 800;
// For a test that needs whole tiles or cells in the side panes: the default layout gives
// them what the window's height allows.
inline constexpr int kTallScreenHeight = 1200;
inline constexpr int kWait = 90000;  // ms: a bound for a failure only; a loaded machine can take a minute

// The numbers of a state line ("x y width height").
inline std::vector<int> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<int> numbers;
    for (int n = 0; in >> n;) numbers.push_back(n);
    return numbers;
}

// The name after the four numbers of a place line ("x y width height name").
inline std::string NameOf(const std::string& line) {
    std::istringstream in(line);
    int skipped = 0;
    for (int i = 0; i < 4; ++i) in >> skipped;
    std::string name;
    std::getline(in >> std::ws, name);
    return name;
}

// The middle of a place line ("x y width height ...").
inline std::pair<int, int> Middle(const std::string& line) {
    const std::vector<int> n = Numbers(line);
    return {n.at(0) + n.at(2) / 2, n.at(1) + n.at(3) / 2};
}

// A quarter second of a 440 Hz tone as 16-bit mono PCM.
inline bool WriteTone(const std::string& path) {
    constexpr uint32_t kRate = 22050, kSamples = kRate / 4, kBytes = kSamples * 2;
    std::string wave;
    auto put = [&wave](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) wave.push_back(char((value >> (8 * i)) & 0xff));
    };
    wave += "RIFF";
    put(36 + kBytes, 4);
    wave += "WAVEfmt ";
    put(16, 4);
    put(1, 2);  // PCM
    put(1, 2);  // mono
    put(kRate, 4);
    put(kRate * 2, 4);
    put(2, 2);
    put(16, 2);
    wave += "data";
    put(kBytes, 4);
    for (uint32_t i = 0; i < kSamples; ++i)
        put(uint32_t(int16_t(8000 * std::sin(2 * 3.14159265358979 * 440 * double(i) / kRate))), 2);
    std::ofstream out(path, std::ios::binary);
    out << wave;
    return bool(out);
}

// The text field an object is, or the first one a button holds.
inline VQRenderActionTextField* TextFieldIn(VQPlayerDisplayObject* object) {
    if (auto* field = VQRenderActionTextField::From(object)) return field;
    auto* button = dynamic_cast<VQRenderActionButton*>(object);
    if (!button) return nullptr;
    for (auto* e = button->GetChildren().GetHead(); e; e = e->next)
        if (VQRenderActionTextField* field = TextFieldIn(e->instance)) return field;
    return nullptr;
}

// The first text field of the scene the renderer shows (null when it has none).
inline VQRenderActionTextField* FirstTextField(VQPresentationRenderer& renderer) {
    VQRenderActionTextField* field = nullptr;
    for (auto* e = renderer.GetPresentationClip()->GetChildren().GetHead(); e && !field; e = e->next)
        field = TextFieldIn(e->instance);
    return field;
}

// The theme's assets in the category the Actors palette shows first.
inline std::vector<VQCAsset*> FirstActorCategory(VQCAssetTheme& theme) {
    std::vector<VQCAsset*> elements;
    VQCAsset* actors = theme.FindChildByName(VQString(u"Actors"));
    VQCAssetList* categories = actors ? actors->GetChildren() : nullptr;
    for (VQPosition at = categories ? categories->GetHeadPosition() : nullptr; at;) {
        auto* category = dynamic_cast<VQCAsset*>(categories->GetNext(at));
        if (!category || !category->GetChildren() || category->GetChildren()->IsEmpty()) continue;
        for (VQPosition child = category->GetChildren()->GetHeadPosition(); child;)
            elements.push_back(dynamic_cast<VQCAsset*>(category->GetChildren()->GetNext(child)));
        break;
    }
    return elements;
}

// One running Studio's state file and the waits on it.
class StudioState {
public:
    explicit StudioState(std::string path = {}, int pollMs = 100) : m_path(std::move(path)), m_pollMs(pollMs) {}
    const std::string& Path() const { return m_path; }

    std::map<std::string, std::string> State() const { return gui_test::ReadStateFile(m_path); }
    // The whole state, a "key value" line each (for a failure's message).
    std::string Text() const {
        std::string text;
        for (const auto& [key, value] : State()) text.append(key).append(" ").append(value).append("\n");
        return text;
    }
    // Waits until one reading of the whole state holds (lines that must agree are read
    // together), up to waitMs.
    bool WaitForStates(const std::function<bool(std::map<std::string, std::string>&)>& holds,
                       int waitMs = kWait) const {
        for (int i = 0; i < waitMs / m_pollMs; ++i) {
            std::map<std::string, std::string> state = State();
            if (holds(state)) return true;
            gui_test::Pause(m_pollMs);
        }
        return false;
    }
    bool WaitForState(const std::string& key, const std::function<bool(const std::string&)>& holds,
                      int waitMs = kWait) const {
        return WaitForStates([&](std::map<std::string, std::string>& state) { return holds(state[key]); }, waitMs);
    }
    bool WaitForState(const std::string& key, const std::string& value, int waitMs = kWait) const {
        return WaitForState(
            key, [&](const std::string& v) { return v == value; }, waitMs);
    }
    // The newest undo step's name once there are count of them ("" when they never are).
    std::string WaitForUndoCount(size_t count) const {
        std::string name;
        const bool reached = WaitForState("stage-undo", [&](const std::string& v) {
            std::istringstream in(v);
            size_t n = 0;
            in >> n;
            std::getline(in >> std::ws, name);
            return n == count;
        });
        return reached ? name : std::string();
    }
    size_t UndoCount() const { return size_t(Numbers(State()["stage-undo"]).at(0)); }
    // A point of a pane (its place key in the state) on the screen.
    std::pair<int, int> Screen(const std::string& placeKey, int paneX, int paneY) const {
        auto state = State();
        const std::vector<int> place = Numbers(state["place"]), pane = Numbers(state[placeKey]);
        return {place.at(0) + pane.at(0) + paneX, place.at(1) + pane.at(1) + paneY};
    }
    // A point of the stage's pane on the screen.
    std::pair<int, int> Screen(int paneX, int paneY) const { return Screen("stage-place", paneX, paneY); }
    // The stage's rectangle in its pane (left top right bottom) once the docking frame has
    // placed its panes for the window's settled size: laid out, then held still for a second.
    std::vector<int> SettledStageRect() const {
        EXPECT_TRUE(WaitForState("layout-final", "1")) << Text();
        EXPECT_TRUE(WaitForState("stage-rect", [](const std::string& v) {
            const std::vector<int> r = Numbers(v);
            return r.size() == 4 && r[2] > r[0] && r[3] > r[1];
        }));
        std::string settled = State()["stage-rect"];
        for (int still = 0, i = 0; still < 10 && i < kWait / 100; ++i) {
            gui_test::Pause(100);
            const std::string now = State()["stage-rect"];
            still = now == settled ? still + 1 : 0;
            settled = now;
        }
        return Numbers(settled);
    }

private:
    std::string m_path;
    int m_pollMs;
};

// How a drag moves the pointer: keys held throughout ("shift", "ctrl"), the steps, and
// whether the toolkit's drag and drop carries it. Each step of a plain drag is sent once
// the program has taken the one before (a busy program otherwise merges moves, or takes
// the press before it saw the pointer arrive). The toolkit's drag and drop, and the
// native lists it starts from, tell the program of no moves: such a drag is sent in one
// go, with a pause after each step and a rest over the target before the release.
struct DragMotion {
    int steps = 8;
    std::string held;
    bool dragAndDrop = false;
    std::string stepPause = "0.05";         // drag and drop only
    std::string restBeforeRelease = "0.3";  // drag and drop only
    bool letGo = true;  // false: the button (and the keys) stay down for the caller to let go
};

// The test's folder and display, the Studio started in them, and the test's own document
// of the sample theme (the Studio finds the theme in its program folder's Themes).
class StudioWindowTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenDisplay()); }
    void TearDown() override {
        document.reset();
        engine.reset();
    }

    void OpenDisplay(int height = kScreenHeight) {
        display.reset();
        display = std::make_unique<gui_test::Display>(kScreenWidth, height, folder.Path());
        screenHeight = height;
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        VQStudioResources::Register();
    }
    // The user makes the settled frame fill the screen (the program opens at its own
    // size); places are read once the view has the new height.
    void FillScreen(unsigned long window) {
        ASSERT_TRUE(WaitForState("layout-final", "1"));
        const int height = screenHeight;
        std::string output;
        ASSERT_TRUE(display->Run({"xdotool", "windowmove", std::to_string(window), "0", "0", "windowsize",
                                  std::to_string(window), std::to_string(kScreenWidth), std::to_string(height - 40)},
                                 output))
            << output;
        ASSERT_TRUE(WaitForState("view", [&](const std::string& v) {
            const std::vector<int> n = Numbers(v);
            return n.size() == 2 && n[1] > height - 300;
        })) << studioState.State()["view"];
    }
    void StartEngine() {
        engine = std::make_unique<VQEngineSession>(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                                   VQBuiltinMovies::kType, 1);
    }
    // The sample theme in the program's Themes folder; ownCopy: a copy of the test's own
    // besides (own.vqct; a storage file open for reading is locked against other openers).
    void InstallSampleTheme(bool ownCopy = true) {
        std::filesystem::create_directories(folder / "program/Themes");
        std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct",
                                   folder / "program/Themes/sample.vqct");
        if (ownCopy)
            std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder / "own.vqct");
    }
    // The engine, the sample theme installed and the test's own copy loaded as its document.
    void LoadOwnDocument() {
        StartEngine();
        InstallSampleTheme();
        document = std::make_unique<VQAppThemeDoc>(documentHost);
        ASSERT_TRUE(document->LoadThemeFile(VQString::FromUtf8(folder / "own.vqct"), true, true));
    }
    // The same, in presentation editing (an undo step of its own).
    void LoadOwnPresentation() {
        ASSERT_NO_FATAL_FAILURE(LoadOwnDocument());
        VQUndoTransaction step(u"mode");
        ASSERT_TRUE(Presentation()->SetOperatingMode(VQCPresentation::kModePresentation));
    }
    VQCPresentation* Presentation() const { return document->GetPresentation(); }
    void SaveDocument(const std::string& name) {
        const VQString target = VQString::FromUtf8(folder / name);
        ASSERT_TRUE(document->DoSave(&target, true)) << document->GetLastError().ToUtf8();
    }

    // A presentation of the sample theme, saved at path, with the theme installed in the
    // program's Themes folder (where the Studio finds it when it opens the presentation);
    // change: what the test makes of it first. The theme's copy in the test's folder is
    // read: a storage file open for reading is locked against other openers.
    void MakeSamplePresentation(const std::string& path, const std::function<void(VQCPresentation&)>& change = {}) {
        ASSERT_NO_FATAL_FAILURE(InstallSampleTheme(false));
        VQEngineSession session(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                VQBuiltinMovies::kType, 1);
        VQDocumentHost host;
        VQAppThemeDoc made(host);
        ASSERT_TRUE(made.LoadThemeFile(VQString::FromUtf8(folder / "program/Themes/sample.vqct"), true, true));
        if (change) {
            change(*made.GetPresentation());
            if (HasFatalFailure()) return;
        }
        const VQString target = VQString::FromUtf8(path);
        ASSERT_TRUE(made.DoSave(&target, true)) << made.GetLastError().ToUtf8();
    }

    // A program (its path first) with the environment's additions, writing the Studio's
    // state file and its log in the test's folder.
    std::unique_ptr<gui_test::Process> StartInTestFolder(const std::vector<std::string>& argv,
                                                         const std::vector<std::string>& extraEnvironment = {},
                                                         const std::string& log = "program.log") {
        std::vector<std::string> environment = display->Environment();
        // An extra variable replaces the display's of the same name (the first one counts).
        std::erase_if(environment, [&](const std::string& entry) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            return std::any_of(extraEnvironment.begin(), extraEnvironment.end(),
                               [&](const std::string& extra) { return extra.rfind(name, 0) == 0; });
        });
        environment.push_back("VQ_TEST_STUDIO_STATE_FILE=" + studioState.Path());
        environment.push_back("VQ_STUDIO_PROGRAM_FOLDER=" + folder / "program");
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        auto process = std::make_unique<gui_test::Process>(argv, environment, folder / log);
        EXPECT_TRUE(process->Started());
        return process;
    }
    // The Studio with these arguments.
    std::unique_ptr<gui_test::Process> StartStudio(const std::vector<std::string>& args,
                                                   const std::vector<std::string>& extraEnvironment = {},
                                                   const std::string& log = "program.log") {
        std::vector<std::string> argv{VQ_STUDIO_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        return StartInTestFolder(argv, extraEnvironment, log);
    }
    // The Studio on a file of the test's folder (a full path as it is), without its splash.
    std::unique_ptr<gui_test::Process> StartOn(const std::string& file) {
        return StartStudio({"--no-splash", file.rfind('/', 0) == 0 ? file : folder / file});
    }

    std::map<std::string, std::string> State() const { return studioState.State(); }
    std::string StateText() const { return studioState.Text(); }
    bool WaitForStates(const std::function<bool(std::map<std::string, std::string>&)>& holds,
                       int waitMs = kWait) const {
        return studioState.WaitForStates(holds, waitMs);
    }
    bool WaitForState(const std::string& key, const std::function<bool(const std::string&)>& holds,
                      int waitMs = kWait) const {
        return studioState.WaitForState(key, holds, waitMs);
    }
    bool WaitForState(const std::string& key, const std::string& value, int waitMs = kWait) const {
        return studioState.WaitForState(key, value, waitMs);
    }
    std::string WaitForUndoCount(size_t count) const { return studioState.WaitForUndoCount(count); }
    size_t UndoCount() const { return studioState.UndoCount(); }
    std::pair<int, int> Screen(const std::string& placeKey, int paneX, int paneY) const {
        return studioState.Screen(placeKey, paneX, paneY);
    }
    std::pair<int, int> Screen(int paneX, int paneY) const { return studioState.Screen(paneX, paneY); }
    // The frame has placed its panes once it has laid them out for the window's settled
    // size and the stage has its place (the window manager has placed the window by then).
    void WaitForPanes() const {
        ASSERT_TRUE(WaitForState("layout-final", "1")) << StateText();
        ASSERT_TRUE(WaitForState("stage-rect", [](const std::string& v) {
            const std::vector<int> r = Numbers(v);
            return r.size() == 4 && r[2] > r[0] && r[3] > r[1];
        })) << StateText();
    }

    void Xdotool(const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::string output;
        ASSERT_TRUE(display->Run(argv, output)) << output;
    }
    // The pointer rests on the point, then a click (count 2: a double click).
    void Click(std::pair<int, int> at, int count = 1) {
        std::vector<std::string> a{"mousemove", std::to_string(at.first), std::to_string(at.second), "sleep", "0.2",
                                   "click"};
        if (count > 1) a.insert(a.end(), {"--repeat", std::to_string(count), "--delay", "80"});
        a.push_back("1");
        Xdotool(a);
    }
    // The pointer rests on the point, then a click of the right button.
    void RightClick(std::pair<int, int> at) {
        Xdotool({"mousemove", std::to_string(at.first), std::to_string(at.second), "sleep", "0.2", "click", "3"});
    }
    // Where the pointer is on the screen.
    std::pair<int, int> PointerAt() {
        std::string output;
        EXPECT_TRUE(display->Run({"xdotool", "getmouselocation", "--shell"}, output)) << output;
        std::map<std::string, std::string> values;
        std::istringstream in(output);
        for (std::string line; std::getline(in, line);)
            if (const size_t equals = line.find('='); equals != std::string::npos)
                values[line.substr(0, equals)] = line.substr(equals + 1);
        return {std::atoi(values["X"].c_str()), std::atoi(values["Y"].c_str())};
    }
    // One step of a drag, once the program has handled the one before (gui_test::PointerStep).
    void PointerStep(const std::vector<std::string>& step, char kind, std::pair<int, int> at) {
        std::string error;
        ASSERT_TRUE(gui_test::PointerStep(
            *display, [this] { return State()["pointer"]; }, step, kind, at.first, at.second, kWait, error))
            << error;
    }
    // The pointer moved to the point, once the program has seen it arrive there.
    void MovePointer(std::pair<int, int> to) {
        if (PointerAt() == to) return;  // no move comes of a move to where it is
        PointerStep({"mousemove", std::to_string(to.first), std::to_string(to.second)}, 'm', to);
    }
    // A press, moves in steps and a release from one screen point to another, each step
    // taken before the next; a drag the toolkit's drag and drop carries, in one go.
    void Drag(std::pair<int, int> from, std::pair<int, int> to, const DragMotion& motion = {}) {
        if (!motion.held.empty()) Xdotool({"keydown", motion.held});
        const auto stepAt = [&](int i) {
            return std::pair<int, int>{from.first + (to.first - from.first) * i / motion.steps,
                                       from.second + (to.second - from.second) * i / motion.steps};
        };
        if (motion.dragAndDrop) {
            // The press goes where the toolkit saw the pointer arrive.
            std::vector<std::string> a{
                "mousemove", std::to_string(from.first), std::to_string(from.second), "sleep", "0.2", "mousedown", "1"};
            for (int i = 1; i <= motion.steps; ++i)
                a.insert(a.end(), {"mousemove", std::to_string(stepAt(i).first), std::to_string(stepAt(i).second),
                                   "sleep", motion.stepPause});
            if (motion.letGo) a.insert(a.end(), {"sleep", motion.restBeforeRelease, "mouseup", "1"});
            Xdotool(a);
        } else {
            ASSERT_NO_FATAL_FAILURE(MovePointer(from));
            ASSERT_NO_FATAL_FAILURE(PointerStep({"mousedown", "1"}, 'd', from));
            for (int i = 1; i <= motion.steps; ++i) {
                if (stepAt(i) == stepAt(i - 1)) continue;
                const std::pair<int, int> at = stepAt(i);
                ASSERT_NO_FATAL_FAILURE(
                    PointerStep({"mousemove", std::to_string(at.first), std::to_string(at.second)}, 'm', at));
            }
            if (motion.letGo) {
                ASSERT_NO_FATAL_FAILURE(PointerStep({"mouseup", "1"}, 'u', to));
            }
        }
        if (motion.letGo && !motion.held.empty()) Xdotool({"keyup", motion.held});
    }
    // A drag the toolkit's drag and drop carries: past its threshold in small steps, a
    // pause over the target before the release.
    void SlowDrag(std::pair<int, int> from, std::pair<int, int> to) {
        DragMotion motion;
        motion.steps = 16;
        motion.dragAndDrop = true;
        Drag(from, to, motion);
    }
    bool ClickRibbon(uint32_t command) {
        return gui_ribbon_click::ClickRibbon(
            *display, [this] { return State(); }, command, kWait);
    }
    // The gallery's tab whose category has the name, or -1.
    int TabNamed(const std::string& name) const {
        auto state = State();
        const int tabs = std::atoi(state["gallery-tabs"].c_str());
        for (int i = 0; i < tabs; ++i)
            if (NameOf(state["gallery-tab-" + std::to_string(i)]) == name) return i;
        return -1;
    }
    // A click on the gallery's tab of that name; the gallery then shows its category.
    void ShowTab(const std::string& name) {
        const int tab = TabNamed(name);
        ASSERT_GE(tab, 0) << StateText();
        Click(Middle(State()["gallery-tab-" + std::to_string(tab)]));
        ASSERT_TRUE(WaitForState("gallery-active", std::to_string(tab))) << StateText();
    }
    // The gallery's Presentation Media palette, with its empty categories too.
    void ShowPresentationMedia() {
        Click(Middle(State()["gallery-button-2"]));
        ASSERT_TRUE(WaitForState("gallery-palette", "2")) << StateText();
        ASSERT_TRUE(WaitForState("gallery-tabs", [](const std::string& v) { return std::atoi(v.c_str()) >= 2; }));
    }
    // A screen point from one reading of the state; false while that reading gives none.
    using AimOfState = std::function<bool(std::map<std::string, std::string>&, std::pair<int, int>&)>;
    // The point one reading of the state gives once the frame's layout is final, with the
    // pointer on it: the pointer goes there, and the aim holds once the program reports
    // the pointer on that very point. A place written before the window manager's last
    // move or size, or a window over the point, never gives that report; the aim is read
    // again until it does.
    void AimPointer(const AimOfState& aimOf, std::pair<int, int>& aim) {
        std::pair<int, int> sent{-1, -1};
        int sinceSent = 0;
        const bool aimed = WaitForStates([&](std::map<std::string, std::string>& state) {
            if (state["layout-final"] != "1" || !aimOf(state, aim)) return false;
            const gui_test::PointerSeen seen = gui_test::ParsePointerSeen(state["pointer"]);
            if (seen.x == aim.first && seen.y == aim.second) return true;
            // A move a pixel beside and back, so that the program sees one even where
            // the pointer already is; again now and then, should the program miss it.
            if (aim != sent || ++sinceSent % 30 == 0) {
                Xdotool({"mousemove", std::to_string(aim.first + 1), std::to_string(aim.second), "mousemove",
                         std::to_string(aim.first), std::to_string(aim.second)});
                sent = aim;
            }
            return false;
        });
        ASSERT_TRUE(aimed) << "aim " << aim.first << " " << aim.second << "\n" << StateText();
    }
#ifdef VQ_XDNDDROP_PATH
    // Drops the files where the state says (AimPointer) as a file manager would; the
    // dropping program runs on its own, since the frame may answer with a modal box
    // before it finishes the drop.
    void StartDrop(const AimOfState& aimOf, const std::vector<std::string>& files,
                   std::unique_ptr<gui_test::Process>& drop) {
        std::pair<int, int> aim;
        ASSERT_NO_FATAL_FAILURE(AimPointer(aimOf, aim));
        std::vector<std::string> argv{VQ_XDNDDROP_PATH, std::to_string(aim.first), std::to_string(aim.second)};
        argv.insert(argv.end(), files.begin(), files.end());
        drop = std::make_unique<gui_test::Process>(argv, display->Environment(), folder / "drop.log");
        ASSERT_TRUE(drop->Started());
    }
    // Drops the file on the gallery's page, as a file manager would, and waits until the
    // dropping program is done.
    void DropOnGalleryPage(const std::string& file, const gui_test::Process& studio) {
        std::unique_ptr<gui_test::Process> drop;
        ASSERT_NO_FATAL_FAILURE(StartDrop(
            [](std::map<std::string, std::string>& state, std::pair<int, int>& at) {
                const std::vector<int> page = Numbers(state["gallery-page"]);
                if (page.size() != 2) return false;
                at = {page[0] + 60, page[1] + 60};
                return true;
            },
            {file}, drop));
        ASSERT_EQ(drop->Wait(kWait), 0) << drop->Log() << studio.Log();
    }
#endif
    // File > Exit; a question about the changes is answered with its default button.
    void Quit(unsigned long window, gui_test::Process& studio) {
        ASSERT_TRUE(display->Key(window, "alt+f x"));
        if (const unsigned long ask = display->WaitForWindow("^Corvantide Studio$", 10000)) {
            ASSERT_TRUE(display->Key(ask, "Return"));
        }
        EXPECT_EQ(studio.Wait(kWait), 0) << studio.Log();
    }

    ShellTestFolder folder;
    StudioState studioState{folder / "state"};
    std::unique_ptr<gui_test::Display> display;
    int screenHeight = kScreenHeight;
    std::unique_ptr<VQEngineSession> engine;
    VQDocumentHost documentHost;
    std::unique_ptr<VQAppThemeDoc> document;
};

// The same with a stage editor of the test's own over its document, showing the scene as
// the Studio's stage does.
class StageWindowTest : public StudioWindowTest {
protected:
    void TearDown() override {
        editor.reset();
        StudioWindowTest::TearDown();
    }
    void OpenStageEditor() {
        editor = std::make_unique<VQStageEditor>(*document, stageHost);
        editor->RefreshStage(false);
    }
    // The test's own stage at the Studio's stage size, drawn by the headless renderer.
    gui_test::Picture Headless(int width, int height) {
        VQPresentationRenderer* renderer = document->GetRenderer();
        renderer->SetViewRect(VQRect(0, 0, width, height), true);
        gui_test::Picture picture;
        picture.width = width;
        picture.height = height;
        picture.rgb.resize(size_t(width) * size_t(height) * 3);
        EXPECT_TRUE(VQCopyViewPixels(&renderer->GetMainRasterizer(), VQRect(0, 0, width, height), picture.rgb.data(),
                                     size_t(width) * 3));
        return picture;
    }

    VQStageHost stageHost;
    std::unique_ptr<VQStageEditor> editor;
};

}  // namespace gui_studio
