// The theme asset window as a user meets it, in a test program of its own in a virtual X
// server driven by xdotool: two pictures chosen together in the toolkit's Open dialog
// (started from the window's Import Media Asset button) become assets of the theme.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "players/tests/gui_support.h"
#include "studio/shell/tests/shell_test_folder.h"

namespace {

constexpr int kWait = 90000;  // ms: a bound for a failure only

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

TEST(GuiAssetWindow, TwoPicturesChosenInTheOpenDialogBecomeAssets) {
    ShellTestFolder folder;
    gui_test::Display display(1024, 768, folder.Path());
    ASSERT_TRUE(display.Ready()) << display.Error();
    // The theme beside the folder of pictures to import (a copy of its own: a storage file
    // open for reading is locked against other openers).
    std::filesystem::copy_file(std::string(VQ_PROGRAM_THEMES_DIR) + "/sample.vqct", folder / "sample.vqct");
    const std::string media = folder / "media";
    std::filesystem::create_directories(media);
    const std::string corpus = std::string(VQ_CORPUS_DIR) + "/visual/blend_modes/";
    std::filesystem::copy_file(corpus + "add/expected.png", media + "/first.png");
    std::filesystem::copy_file(corpus + "darken/expected.png", media + "/second.png");

    const std::string stateFile = folder / "state";
    std::vector<std::string> environment = display.Environment();
    environment.push_back("VQ_TEST_ASSET_WINDOW_STATE_FILE=" + stateFile);
    gui_test::Process host({VQ_ASSET_WINDOW_HOST_PATH, folder / "sample.vqct", media}, environment,
                           folder / "host.log");
    ASSERT_TRUE(host.Started());
    auto state = [&] { return gui_test::ReadStateFile(stateFile); };
    auto waitFor = [&](const std::string& key, const std::function<bool(const std::string&)>& holds) {
        for (int i = 0; i < kWait / 100; ++i) {
            if (holds(state()[key])) return true;
            gui_test::Pause(100);
        }
        return false;
    };
    const unsigned long window = display.WaitForWindow("^Theme Asset$", kWait);
    ASSERT_NE(window, 0ul) << host.Log();
    ASSERT_TRUE(waitFor("import-button", [](const std::string& v) { return Words(v).size() == 2; })) << host.Log();
    EXPECT_EQ(state()["pictures"], "");

    // The button's point in the window, on the screen where the window manager put it.
    const std::vector<std::string> button = Words(state()["import-button"]);
    int x = 0, y = 0, width = 0, height = 0;
    ASSERT_TRUE(display.ClientPlace(window, x, y, width, height));
    const std::string screenX = std::to_string(x + std::stoi(button[0])),
                      screenY = std::to_string(y + std::stoi(button[1]));
    std::string output;
    ASSERT_TRUE(display.Run({"xdotool", "mousemove", screenX, screenY, "sleep", "0.3", "click", "1"}, output))
        << output;
    const unsigned long dialog = display.WaitForWindow("^Open$", kWait);
    ASSERT_NE(dialog, 0ul) << state()["import-button"] << " " << state()["imports"] << "\n" << host.Log();
    // The dialog opens in the folder of the two pictures: select both and open them.
    ASSERT_TRUE(display.Key(dialog, "ctrl+a Return"));

    EXPECT_TRUE(waitFor(
        "pictures", [](const std::string& v) { return v == "first.png second.png" || v == "second.png first.png"; }))
        << state()["pictures"] << "\n"
        << host.Log();
}

}  // namespace
