// The plug-in's editor as the host meets it (Xvfb, driven with xdotool): the test host
// loads the library, names the actor and its test movie and calls VQEditActor with a
// blob; the editor opens on the actor's design with its stage playing, Save and Close
// ends the run, and the host reads back a new blob that a document loads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "players/tests/gui_support.h"
#include "plugin/document/VQPluginThemeDoc.h"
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

size_t DistinctColours(const gui_test::Picture& picture) {
    std::set<uint32_t> colours;
    for (int32_t y = 0; y < picture.height; ++y)
        for (int32_t x = 0; x < picture.width; ++x) {
            const uint8_t* p = picture.At(x, y);
            colours.insert(uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2]);
        }
    return colours.size();
}

class PluginEditorGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(1280, 800, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        std::filesystem::copy_file(std::string(VQ_THEME_MOVIES_DIR) + "/plain.swf", folder / "Actor.swf");
    }
    // A design of the sample theme with a show, as the host keeps it.
    doc_test::Bytes MakeBlob() {
        doc_test::RecordingHost host;
        VQPluginThemeDoc doc(host);
        VQDocumentContents contents;
        contents.theme = doc_test::NewSampleTheme(0x51, 1, 2);
        contents.library = VQNewHeld<VQCAssetPresentation>();
        contents.presentation = doc_test::NewStudioShow();
        doc.TakeContents(contents);
        themeId = doc.GetTheme()->GetThemeId();
        return doc.SaveToMemory();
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

    ShellTestFolder folder;
    std::unique_ptr<gui_test::Display> display;
    VQUniqueID themeId;
};

}  // namespace

TEST_F(PluginEditorGuiTest, EditActorOpensTheStageAndSaveAndCloseHandsBackABlob) {
    const doc_test::Bytes blob = MakeBlob();
    ASSERT_FALSE(blob.empty());
    doc_test::WriteAll(folder / "in.blob", blob);

    std::vector<std::string> environment = display->Environment();
    environment.push_back("VQ_TEST_PLUGIN_STATE_FILE=" + folder / "state");
    environment.push_back("VQPLUGIN_HOST_OUT=" + folder / "out.blob");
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
    gui_test::Process host(script, environment, folder / "host.log");
    ASSERT_TRUE(host.Started());

    // The editor is open on the design, the stage laid out in its view.
    ASSERT_TRUE(WaitFor([](std::map<std::string, std::string>& state) {
        const std::vector<int> rect = Numbers(state["stage-rect"]);
        return state["open"] == "1" && rect.size() == 4 && rect[2] - rect[0] > 50 && rect[3] - rect[1] > 50;
    })) << host.Log();
    const unsigned long window = display->WaitForWindow(std::string("Actor: ") + kActor, kWait);
    ASSERT_NE(window, 0u) << host.Log();
    std::map<std::string, std::string> state = State();
    EXPECT_EQ(state["hasBlob"], "1");
    EXPECT_EQ(state["loadFailed"], "0");

    // The stage shows the design's presentation: its area on the screen is a picture,
    // not the plain face around it.
    const std::vector<int> screen = Numbers(state["stage-screen"]), rect = Numbers(state["stage-rect"]);
    ASSERT_EQ(screen.size(), 2u);
    bool drawn = false;
    for (int attempt = 0; attempt < kWait / 200 && !drawn; ++attempt) {
        gui_test::Picture picture;
        std::string error;
        ASSERT_TRUE(display->Screenshot(picture, error)) << error;
        const gui_test::Picture stage =
            picture.Crop(screen[0] + rect[0], screen[1] + rect[1], rect[2] - rect[0], rect[3] - rect[1]);
        drawn = DistinctColours(stage) >= 3;
        if (!drawn) gui_test::Pause(200);
    }
    EXPECT_TRUE(drawn);

    // Save and Close: the run ends with true, and the host reads the new blob.
    ASSERT_TRUE(display->Key(window, "ctrl+9"));
    ASSERT_EQ(host.Wait(kWait), 0) << host.Log();
    const std::string log = host.Log();
    std::istringstream lines(log);
    std::vector<std::string> results;
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("result", 0) == 0) results.push_back(line);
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
