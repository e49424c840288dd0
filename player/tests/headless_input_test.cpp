// The headless player's input: the events of a corpus test's input.json reach the player
// as a window would hand them over (key state with toggles, a click where the pointer is
// not, a key down and the character it types as one key event, the punctuation keys'
// codes). Corpus movies serve as fixtures, played with input events of the test's own.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "player/headless/VQHeadlessPlayer.h"
#include "script/exec/VQActionEngine.h"
#include "script/testing/VQTestPlayer.h"

namespace {

// The trace of a corpus movie played for the frames with the given input events.
std::string TraceWithInput(const char* movie, const std::string& events, int frames) {
    const std::filesystem::path path = std::filesystem::path(VQ_CORPUS_DIR) / "avm1" / movie / "test.swf";
    if (!std::filesystem::exists(path)) return "<no corpus>";
    // One file per movie and process: the tests of this file run side by side under ctest.
    const std::filesystem::path input = std::filesystem::temp_directory_path() /
                                        (std::string("vq_headless_input_") + movie + "_" +
                                         std::to_string(::getpid()) + ".json");
    std::ofstream(input) << events;
    VQTraceCollector traces;
    VQActionTraceSink* saved = VQActionEngine::Get().GetTraceSink();
    VQActionEngine::Get().SetTraceSink(&traces);
    {
        VQHeadlessPlayer stage;
        std::string error;
        EXPECT_TRUE(stage.Load(path.string(), error)) << error;
        EXPECT_TRUE(stage.LoadInput(input.string(), error)) << error;
        stage.PlayFrames(frames);
    }
    VQActionEngine::Get().SetTraceSink(saved);
    std::filesystem::remove(input);
    return traces.Text();
}

}  // namespace

// The movie's key listener prints Key.isToggled of Caps Lock (20), A (65) and the left
// mouse button (1) at every key down.
TEST(HeadlessPlayerInput, KeysAndMouseButtonsToggleAtEveryPress) {
    const std::string trace = TraceWithInput("key_isToggled",
                                             R"([{"type": "KeyDown", "key": {"Char": "a"}},
        {"type": "KeyUp", "key": {"Char": "a"}},
        {"type": "KeyDown", "key": {"Char": "a"}},
        {"type": "KeyDown", "key": {"Char": "a"}},
        {"type": "MouseDown", "pos": [1, 1], "btn": "Left"},
        {"type": "KeyDown", "key": "CapsLock"}])",
                                             1);
    if (trace == "<no corpus>") GTEST_SKIP();
    // Pressed once, twice, still held (a repeat is no new press), then Caps Lock with the
    // mouse button pressed once.
    EXPECT_EQ(trace, "false\ntrue\nfalse\nfalse\nfalse\nfalse\nfalse\nfalse\nfalse\ntrue\nfalse\ntrue\n");
}

// The clip "button" of this movie has an onRelease handler that prints "go completed": a
// press and release at a place the pointer never moved to press it all the same.
TEST(HeadlessPlayerInput, AClickWhereThePointerIsNotMovesItThereFirst) {
    const std::string trace = TraceWithInput("unload_nested_child",
                                             R"([{"type": "MouseDown", "pos": [253, 231], "btn": "Left"},
        {"type": "MouseUp", "pos": [253, 231], "btn": "Left"}])",
                                             1);
    if (trace == "<no corpus>") GTEST_SKIP();
    EXPECT_NE(trace.find("go completed"), std::string::npos) << trace;
}

// The movie's key listener prints Key.getCode at every key down and up; its focused text
// field prints its text when it changes; a button of it has a key-press action for "a".
TEST(HeadlessPlayerInput, AKeyDownAndItsCharacterAreOneKeyEvent) {
    const std::string trace = TraceWithInput("input_dead_keys_windows",
                                             R"([{"type": "KeyDown", "key": "LeftShift"},
        {"type": "KeyDown", "key": {"Char": "\""}},
        {"type": "KeyUp", "key": {"Char": "\""}},
        {"type": "KeyUp", "key": "LeftShift"},
        {"type": "KeyDown", "key": {"Char": "a"}},
        {"type": "TextInput", "codepoint": "a"},
        {"type": "KeyUp", "key": {"Char": "a"}},
        {"type": "KeyDown", "key": "LeftControl"},
        {"type": "KeyDown", "key": {"Char": ";"}},
        {"type": "KeyDown", "key": "Escape"},
        {"type": "TextInput", "codepoint": "b"}])",
                                             1);
    if (trace == "<no corpus>") GTEST_SKIP();
    EXPECT_EQ(trace,
              "keyDown: 16\nkeyDown: 222\nkeyUp: 222\nkeyUp: 16\n"
              "text.onChanged a\nkeyPress a\nkeyDown: 65\nkeyUp: 65\n"
              "keyDown: 17\nkeyDown: 186\n"
              // Escape types nothing: the text after it is a key event of its own.
              "keyDown: 27\ntext.onChanged ab\nkeyDown: 66\n");
}

