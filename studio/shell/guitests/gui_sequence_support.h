#pragma once
// What the timeline's and the act map's window tests share: the real Studio in a virtual X
// server with a window manager, on a presentation of the sample theme the test saved
// first, read through the state file the Studio writes for the tests and driven by
// xdotool. Every action waits for its visible result in the state before the next.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "studio/shell/guitests/gui_studio_fixture.h"

namespace gui_sequence {

using gui_studio::kWait;
using gui_studio::Middle;
using gui_studio::NameOf;
using gui_studio::Numbers;

class StudioWindowTest : public gui_studio::StudioWindowTest {
protected:
    // The timeline's and the map's state lines are looked at twice as often.
    StudioWindowTest() { studioState = gui_studio::StudioState(folder / "state", 50); }
    // The sample theme's presentation in presentation editing, in the test's own document;
    // a test changes it before SaveDocument.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(gui_studio::StudioWindowTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(LoadOwnPresentation());
    }
    std::unique_ptr<gui_test::Process> Start(const std::string& name) { return StartOn(name); }
    // A press, moves in steps and a release on the target, each taken before the next.
    void Drag(std::pair<int, int> from, std::pair<int, int> to, int steps = 8) {
        gui_studio::DragMotion motion;
        motion.steps = steps;
        ASSERT_NO_FATAL_FAILURE(gui_studio::StudioWindowTest::Drag(from, to, motion));
    }
};

}  // namespace gui_sequence
