// The plug-in's editor as the host meets it (Xvfb, driven with xdotool): the test host
// loads the library, names the actor and its test movie and calls VQEditActor with a
// blob; the editor opens on the actor's design with its stage playing, Save and Close
// ends the run, and the host reads back a new blob that a document loads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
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

class PluginEditorGuiTest : public ::testing::Test {
protected:
    void SetUp() override {
        display = std::make_unique<gui_test::Display>(1280, 800, folder.Path());
        ASSERT_TRUE(display->Ready()) << display->Error();
        VQBuiltinMovies::Register();
        std::filesystem::copy_file(std::string(VQ_THEME_MOVIES_DIR) + "/plain.swf", folder / "Actor.swf");
    }
    // A design made on the actor's test movie, as the host keeps it.
    doc_test::Bytes MakeBlob() {
        doc_test::RecordingHost host;
        VQPluginThemeDoc doc(host);
        EXPECT_TRUE(doc.OnNewDocument());
        EXPECT_TRUE(doc.ImportTestMovie(VQString::FromUtf8(folder / "Actor.swf"), VQString::FromUtf8(kActor), true));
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

    // The actor's asset was read again from the test movie, and the stage shows the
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
