// The plug-in's editor as the host meets it (Xvfb, driven with xdotool): the test host
// loads the library, names the actor and its test movie and calls VQEditActor with a
// blob; the editor opens on the actor's design with its stage playing, Save and Close
// ends the run, and the host reads back a new blob that a document loads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "assets/core/VQCAsset.h"
#include "assets/theme/VQCAssetTheme.h"
#include "players/tests/gui_support.h"
#include "plugin/document/VQPluginThemeDoc.h"
#include "presentation/renderer/VQThemeProtocol.h"
#include "presentation/studio/VQCPresentation.h"
#include "resources/VQBuiltinMovies.h"
#include "studio/document/tests/document_test_support.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace {

constexpr int kWait = 90000;  // ms: a bound for a failure only
constexpr const char* kActor = "PlainPanel";

std::vector<int> Numbers(const std::string& text) {
    std::vector<int> numbers;
    std::istringstream in(text);
    for (int n = 0; in >> n;) numbers.push_back(n);
    return numbers;
}

class PluginEditorGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(1280, 800, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        std::filesystem::copy_file(std::string(VQ_THEME_MOVIES_DIR) + "/plain.swf", folder / "Actor.swf");
    }
    // A design made on the actor's test movie, as the host keeps it; onStage: the actor
    // stands on the sample presentation's first scene; sampleTheme: the design is the
    // sample theme's (with its sample presentation) rather than a new one.
    doc_test::Bytes MakeBlob(bool onStage = false, bool sampleTheme = false) {
        doc_test::RecordingHost host;
        VQPluginThemeDoc doc(host);
        if (sampleTheme) {
            std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder / "own.vqct");
            EXPECT_TRUE(doc.LoadThemeFile(VQString::FromUtf8(folder / "own.vqct"), true, true));
        } else {
            EXPECT_TRUE(doc.OnNewDocument());
        }
        EXPECT_TRUE(doc.ImportTestMovie(VQString::FromUtf8(folder / "Actor.swf"), VQString::FromUtf8(kActor), true));
        themeId = doc.GetTheme()->GetThemeId();
        if (VQCPresentation* p = doc.GetPresentation(); p && onStage) {
            const int32_t id = int32_t(p->TakeNextID());
            EXPECT_NE(p->AddActorAction(id, doc.GetTheme()->FindBySymbolName(VQString::FromUtf8(kActor)),
                                        VQString(VQThemeNames::kAddActor),
                                        VQString::Formatted(VQThemeNames::kActorNameFormat, id), 0),
                      nullptr);
        }
        if (doc.GetPresentation()) actorsBefore = ActorCount(*doc.GetPresentation());
        return doc.SaveToMemory();
    }
    // The test host's script: the actor, its test movie, the editor on the blob, then
    // the new blob's size and bytes.
    std::unique_ptr<gui_test::Process> StartHost(const doc_test::Bytes& blob,
                                                 const std::vector<std::string>& extraEnvironment = {}) {
        doc_test::WriteAll(folder / "in.blob", blob);
        std::vector<std::string> environment = display->Environment();
        // An extra variable replaces the display's of the same name (the first one counts).
        std::erase_if(environment, [&](const std::string& entry) {
            const std::string name = entry.substr(0, entry.find('=') + 1);
            return std::any_of(extraEnvironment.begin(), extraEnvironment.end(),
                               [&](const std::string& extra) { return extra.rfind(name, 0) == 0; });
        });
        environment.push_back("VQ_TEST_PLUGIN_STATE_FILE=" + folder / "state");
        environment.push_back("VQPLUGIN_HOST_OUT=" + folder / "out.blob");
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        const std::vector<std::string> script{VQPLUGIN_HOST_PATH,
                                              VQ_PLUGIN_LIBRARY,
                                              "VQSetActorName",
                                              std::string("s:") + kActor,
                                              "--",
                                              "VQSetActorTestFile",
                                              "s:" + folder / "Actor.swf",
                                              "i:550",
                                              "i:400",
                                              "--",
                                              "VQEditActor",
                                              "f:" + folder / "in.blob",
                                              "i:" + std::to_string(blob.size()),
                                              "--",
                                              "VQGetActorDataSize",
                                              "--",
                                              "VQGetActorData"};
        auto host = std::make_unique<gui_test::Process>(script, environment, folder / "host.log");
        EXPECT_TRUE(host->Started());
        return host;
    }
    // The editor's window once its stage is laid out; 0 when it never came.
    unsigned long WaitForEditor() {
        const bool laidOut = WaitFor([](std::map<std::string, std::string>& state) {
            const std::vector<int> rect = Numbers(state["stage-rect"]);
            return state["open"] == "1" && rect.size() == 4 && rect[2] - rect[0] > 50 && rect[3] - rect[1] > 50;
        });
        return laidOut ? display->WaitForWindow(std::string("Actor: ") + kActor, kWait) : 0;
    }
    // The test host's answers, one "result ..." line a call.
    static std::vector<std::string> Results(const std::string& log) {
        std::istringstream lines(log);
        std::vector<std::string> results;
        for (std::string line; std::getline(lines, line);)
            if (line.rfind("result", 0) == 0) results.push_back(line);
        return results;
    }
    std::map<std::string, std::string> State() const { return gui_test::ReadStateFile(folder / "state"); }
    bool WaitFor(const std::function<bool(std::map<std::string, std::string>&)>& done) {
        for (int i = 0; i < kWait / 100; ++i) {
            std::map<std::string, std::string> state = State();
            if (done(state)) return true;
            gui_test::Pause(100);
        }
        return false;
    }

    // The actors that have an action at the current scene or on the way to it.
    static int ActorCount(const VQCPresentation& presentation) {
        int count = 0;
        for (int32_t id = 0; id < 4096; ++id)
            if (presentation.FindActorFirstAction(id, false)) ++count;
        return count;
    }

    ShellTestFolder folder;
    std::unique_ptr<gui_test::Display> display;
    VQUniqueID themeId;
    int actorsBefore = -1;
};

}  // namespace

// The host ends cleanly: a frame destroyed from the nested loop once painted its view
// from the editor object that was gone.
TEST_F(PluginEditorGuiTest, EditActorOpensTheStageAndSaveAndCloseHandsBackABlob) {
    const doc_test::Bytes blob = MakeBlob();
    ASSERT_FALSE(blob.empty());
    std::unique_ptr<gui_test::Process> host = StartHost(blob);

    // The editor is open on the design, the stage laid out in its view.
    const unsigned long window = WaitForEditor();
    ASSERT_NE(window, 0u) << host->Log();
    std::map<std::string, std::string> state = State();
    EXPECT_EQ(state["hasBlob"], "1");
    EXPECT_EQ(state["loadFailed"], "0");

    // The actor's asset came with the blob, and the stage shows the
    // presentation: its area on the screen is drawn, not the plain face around it.
    EXPECT_EQ(state["actorAsset"], "1");
    const std::vector<int> screen = Numbers(state["stage-screen"]), rect = Numbers(state["stage-rect"]);
    ASSERT_EQ(screen.size(), 2u);
    gui_test::Picture picture;
    std::string error;
    ASSERT_TRUE(display->Screenshot(picture, error)) << error;
    const gui_test::Picture stage =
        picture.Crop(screen[0] + rect[0] + 1, screen[1] + rect[1] + 1, rect[2] - rect[0] - 2, rect[3] - rect[1] - 2);
    const gui_test::Picture face = picture.Crop(screen[0] + 2, screen[1] + 2, 4, 4);
    ASSERT_GT(stage.width, 0);
    EXPECT_NE(std::memcmp(stage.At(stage.width / 2, stage.height / 2), face.At(0, 0), 3), 0);

    // Save and Close: the run ends with true, and the host reads the new blob.
    ASSERT_TRUE(display->Key(window, "ctrl+9"));
    ASSERT_EQ(host->Wait(kWait), 0) << host->Log();
    const std::string log = host->Log();
    const std::vector<std::string> results = Results(log);
    ASSERT_EQ(results.size(), 5u) << log;
    EXPECT_EQ(results[2], "result true") << log;

    const doc_test::Bytes saved = doc_test::ReadAll(folder / "out.blob");
    ASSERT_GE(saved.size(), 48u) << log;
    EXPECT_EQ(results[3], "result " + std::to_string(saved.size())) << log;
    doc_test::RecordingHost readerHost;
    VQPluginThemeDoc reader(readerHost);
    ASSERT_TRUE(reader.LoadFromMemory(VQString(), saved, VQString::FromUtf8(kActor)));
    ASSERT_NE(reader.GetTheme(), nullptr);
    EXPECT_EQ(reader.GetTheme()->GetThemeId(), themeId);
}

// Test writes the presentation beside the actor's movie and starts the player with it as
// its one argument; the editor goes on while the player runs.
TEST_F(PluginEditorGuiTest, TestStartsThePlayerAndTheEditorGoesOn) {
    const std::string player = folder / "player";
    {
        std::ofstream script(player);
        script << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << folder / "player.args"
               << ".new\"\n"
               << "mv \"" << folder / "player.args"
               << ".new\" \"" << folder / "player.args"
               << "\"\nexec sleep 60\n";
    }
    std::filesystem::permissions(player, std::filesystem::perms::owner_all);
    std::unique_ptr<gui_test::Process> host = StartHost(MakeBlob(), {"VQ_PLUGIN_PLAYER=" + player});
    const unsigned long window = WaitForEditor();
    ASSERT_NE(window, 0u) << host->Log();

    ASSERT_TRUE(display->Key(window, "ctrl+8"));
    ASSERT_TRUE(gui_test::WaitUntil([&] { return std::filesystem::exists(folder / "player.args"); }, kWait))
        << host->Log();
    const std::string expected = folder / "Actor-Flash Test.vqcv";
    EXPECT_EQ(gui_test::ReadFileText(folder / "player.args"), "1\n" + expected + "\n");
    EXPECT_GT(std::filesystem::file_size(expected), 0u);

    // While the player still runs, the editor's loop goes on and Save and Close ends it.
    const long long writes = std::atoll(State()["state-writes"].c_str());
    ASSERT_TRUE(WaitFor([writes](std::map<std::string, std::string>& state) {
        return std::atoll(state["state-writes"].c_str()) > writes + 2;
    }));
    ASSERT_TRUE(display->Key(window, "ctrl+9"));
    EXPECT_EQ(host->Wait(kWait), 0) << host->Log();
}

// The ribbon in place of a menu bar: its Home category shows; F1 opens the help page
// through the desktop's opener; the stage's actor, selected with a click, goes with the
// key table's Ctrl+Delete; the ribbon's Undo brings it back and Redo takes it again; the
// ribbon's Save and Close hands back a blob whose design has lost the actor.
TEST_F(PluginEditorGuiTest, RibbonKeysAndHelpRunTheirCommands) {
    const std::string bin = folder / "bin", opened = folder / "opened";
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s' \"$1\" > '" << opened << ".tmp'\nmv '" << opened
                                     << ".tmp' '" << opened << "'\n";
    std::filesystem::permissions(bin + "/xdg-open", std::filesystem::perms::owner_all);
    const char* path = std::getenv("PATH");
    std::unique_ptr<gui_test::Process> host =
        StartHost(MakeBlob(true), {"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin")});
    const unsigned long window = WaitForEditor();
    ASSERT_NE(window, 0u) << host->Log();

    // The ribbon's band sits above the panes, with its Home category in front.
    std::map<std::string, std::string> state = State();
    const std::vector<int> band = Numbers(state["band"]);
    ASSERT_EQ(band.size(), 4u);
    EXPECT_GT(band[3], 60);
    EXPECT_EQ(state["active"].rfind("Home", 0), 0u) << state["active"];
    EXPECT_EQ(state["output-shown"], "1");

    // F1: the help folder's start page.
    ASSERT_TRUE(display->Key(window, "F1"));
    ASSERT_TRUE(gui_test::WaitUntil([&] { return std::filesystem::exists(opened); }, kWait)) << host->Log();
    const std::string address = gui_test::ReadFileText(opened);
    EXPECT_EQ(address.rfind("file://", 0), 0u) << address;
    EXPECT_EQ(address.substr(address.size() - std::strlen("/default.htm")), "/default.htm") << address;

    // A click near the stage's top left corner, where the actor added without a place
    // stands, selects it; Ctrl+Delete deletes it.
    const std::vector<int> screen = Numbers(state["stage-screen"]), rect = Numbers(state["stage-rect"]);
    ASSERT_EQ(screen.size(), 2u);
    ASSERT_EQ(rect.size(), 4u);
    const auto xdotool = [&](const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::string output;
        return display->Run(argv, output);
    };
    const auto click = [&](int x, int y) {
        return xdotool({"mousemove", std::to_string(x), std::to_string(y), "sleep", "0.2", "click", "1"});
    };
    ASSERT_TRUE(click(screen[0] + rect[0] + 20, screen[1] + rect[1] + 20));
    ASSERT_TRUE(WaitFor([](std::map<std::string, std::string>& s) {
        return !s["stage-selected"].empty() && s["stage-selected"] != "-";
    })) << actorsBefore
        << "\n"
        << gui_test::ReadFileText(folder / "state");
    const int undoBefore = std::atoi(State()["stage-undo"].c_str());
    ASSERT_TRUE(display->Key(window, "ctrl+Delete"));
    ASSERT_TRUE(WaitFor([undoBefore](std::map<std::string, std::string>& s) {
        return std::atoi(s["stage-undo"].c_str()) == undoBefore + 1 && s["stage-selected"] == "-";
    })) << State()["stage-undo"];
    EXPECT_EQ(State()["actorAsset"], "1");

    // The ribbon's Undo and Redo, pressed with the mouse.
    const auto press = [&](uint32_t command) {
        const std::vector<int> button = Numbers(State()["ribbon-rect-" + std::to_string(command)]);
        return button.size() == 4 && click(button[0] + button[2] / 2, button[1] + button[3] / 2);
    };
    ASSERT_TRUE(press(57643));
    ASSERT_TRUE(WaitFor([undoBefore](std::map<std::string, std::string>& s) {
        return std::atoi(s["stage-undo"].c_str()) == undoBefore;
    })) << State()["stage-undo"];
    ASSERT_TRUE(press(57644));
    ASSERT_TRUE(WaitFor([undoBefore](std::map<std::string, std::string>& s) {
        return std::atoi(s["stage-undo"].c_str()) == undoBefore + 1;
    })) << State()["stage-undo"];

    // Save and Close from the ribbon: the run ends with true and the blob reads back.
    ASSERT_TRUE(press(33349));
    ASSERT_EQ(host->Wait(kWait), 0) << host->Log();
    EXPECT_NE(host->Log().find("result true"), std::string::npos) << host->Log();
    const doc_test::Bytes saved = doc_test::ReadAll(folder / "out.blob");
    doc_test::RecordingHost readerHost;
    VQPluginThemeDoc reader(readerHost);
    ASSERT_TRUE(reader.LoadFromMemory(VQString(), saved, VQString::FromUtf8(kActor)));
    ASSERT_NE(reader.GetTheme(), nullptr);
    EXPECT_EQ(reader.GetTheme()->GetThemeId(), themeId);
    // The design kept the deletion: one actor fewer on the sample presentation's stage.
    ASSERT_NE(reader.GetPresentation(), nullptr);
    EXPECT_EQ(ActorCount(*reader.GetPresentation()), actorsBefore - 1);
}

// The application menu's Exit acts as the close box: the editing run ends with false and
// the actor's blob is gone. Its file commands are shown off.
TEST_F(PluginEditorGuiTest, TheApplicationMenusExitClosesWithoutSaving) {
    std::unique_ptr<gui_test::Process> host = StartHost(MakeBlob());
    const unsigned long window = WaitForEditor();
    ASSERT_NE(window, 0u) << host->Log();
    const std::vector<int> button = Numbers(State()["ribbon-rect-menu"]);
    ASSERT_EQ(button.size(), 4u);
    const size_t windowsBefore = display->CountVisibleWindows();
    std::string output;
    ASSERT_TRUE(display->Run({"xdotool", "mousemove", std::to_string(button[0] + button[2] / 2),
                              std::to_string(button[1] + button[3] / 2), "sleep", "0.2", "click", "1"},
                             output));
    ASSERT_TRUE(gui_test::WaitUntil([&] { return display->CountVisibleWindows() > windowsBefore; }, kWait));
    // The menu takes the keys while it is open: its last item is Exit.
    ASSERT_TRUE(display->Run({"xdotool", "key", "Up", "sleep", "0.2", "key", "Return"}, output));
    ASSERT_EQ(host->Wait(kWait), 0) << host->Log();
    const std::vector<std::string> results = Results(host->Log());
    ASSERT_GE(results.size(), 4u) << host->Log();
    EXPECT_EQ(results[2], "result false");
    EXPECT_EQ(results[3], "result 0");  // no blob left
}

// "Add Asset Category" in the Theme Assets pane on the sample theme's design: the name
// dialog comes up and goes (the program started with freed memory filled, so that a
// toolkit row read after the list's refill deleted it ends the run), the new category
// shows selected, a second one is "New Asset Folder 2", the first one's name for it is
// refused with a message, and the blob handed back holds both categories.
TEST_F(PluginEditorGuiTest, AssetCategoriesAddedOnTheSampleDesignAreNumberedAndKept) {
    const doc_test::Bytes blob = MakeBlob(false, true);
    ASSERT_FALSE(blob.empty());
    std::unique_ptr<gui_test::Process> host = StartHost(blob, {gui_test::kFillFreedMemory});
    const unsigned long window = WaitForEditor();
    ASSERT_NE(window, 0u) << host->Log();
    const auto xdotool = [&](const std::vector<std::string>& arguments) {
        std::vector<std::string> argv{"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        std::string output;
        return display->Run(argv, output);
    };
    // "Actors" > "Add Asset Category" (the third enabled item); the name dialog's window.
    const auto addActorCategory = [&]() -> unsigned long {
        std::vector<int> actors;
        if (!WaitFor([&](std::map<std::string, std::string>& state) {
                actors = Numbers(state["asset-row-Actors"]);
                return actors.size() == 2;
            }))
            return 0;
        const size_t windowsBefore = display->CountVisibleWindows();
        if (!xdotool({"mousemove", std::to_string(actors[0]), std::to_string(actors[1]), "sleep", "0.2", "click", "3"}))
            return 0;
        if (!gui_test::WaitUntil([&] { return display->CountVisibleWindows() > windowsBefore; }, kWait)) {
            ADD_FAILURE() << "no menu on \"Actors\" at " << actors[0] << " " << actors[1];
            return 0;
        }
        if (!xdotool({"key", "--delay", "200", "Down", "Down", "Down", "Return"})) return 0;
        return display->WaitForWindow("^Rename Asset$", kWait);
    };
    const auto selected = [&](const std::string& name) {
        return WaitFor([&](std::map<std::string, std::string>& state) { return state["asset-selected"] == name; });
    };

    // The pane starts a narrow strip left of the stage: its edge (the sash just left of
    // the stage's page) is dragged 300 pixels to the right, and the frame's centre moves
    // with it once the drag is over.
    const std::vector<int> page = Numbers(State()["stage-screen"]), centre = Numbers(State()["frame-centre"]);
    ASSERT_EQ(page.size(), 2u);
    ASSERT_EQ(centre.size(), 4u);
    const std::string y = std::to_string(page[1] + 100);
    ASSERT_TRUE(xdotool({"mousemove", std::to_string(page[0] - 3), y, "sleep", "0.2", "mousedown", "1", "mousemove",
                         std::to_string(page[0] + 100), y, "sleep", "0.2", "mousemove", std::to_string(page[0] + 300),
                         y, "sleep", "0.2", "mouseup", "1"}));
    ASSERT_TRUE(WaitFor([&](std::map<std::string, std::string>& state) {
        const std::vector<int> moved = Numbers(state["frame-centre"]);
        return moved.size() == 4 && moved[0] >= centre[0] + 250;
    })) << gui_test::ReadFileText(folder / "state");
    unsigned long dialog = addActorCategory();
    ASSERT_NE(dialog, 0u) << host->Log() << gui_test::ReadFileText(folder / "state");
    ASSERT_TRUE(display->Key(dialog, "Return"));
    ASSERT_TRUE(display->WaitForNoWindow("^Rename Asset$", kWait)) << host->Log();
    EXPECT_TRUE(selected("New Asset Folder")) << host->Log() << gui_test::ReadFileText(folder / "state");

    dialog = addActorCategory();
    ASSERT_NE(dialog, 0u) << host->Log() << gui_test::ReadFileText(folder / "state");
    ASSERT_TRUE(xdotool({"key", "End", "key", "--repeat", "2", "BackSpace"}));
    ASSERT_TRUE(display->Key(dialog, "Return"));
    const unsigned long refused = display->WaitForWindow("^Corvantide Designer$", kWait);
    ASSERT_NE(refused, 0u) << host->Log();
    EXPECT_NE(host->Log().find("An asset category named \"New Asset Folder\" already exists here."), std::string::npos)
        << host->Log();
    ASSERT_TRUE(display->Key(refused, "Return"));
    EXPECT_TRUE(selected("New Asset Folder 2")) << host->Log();

    // Save and Close: the design handed back holds both categories under "Actors".
    ASSERT_TRUE(display->Key(window, "ctrl+9"));
    ASSERT_EQ(host->Wait(kWait), 0) << host->Log();
    doc_test::RecordingHost readerHost;
    VQPluginThemeDoc reader(readerHost);
    ASSERT_TRUE(reader.LoadFromMemory(VQString(), doc_test::ReadAll(folder / "out.blob"), VQString::FromUtf8(kActor)));
    ASSERT_NE(reader.GetTheme(), nullptr);
    VQCAsset* actors = reader.GetTheme()->GetFolder(VQCAssetBase::kActorsSlot);
    ASSERT_NE(actors, nullptr);
    EXPECT_NE(actors->FindChildByName(VQString(u"New Asset Folder")), nullptr);
    EXPECT_NE(actors->FindChildByName(VQString(u"New Asset Folder 2")), nullptr);
}
