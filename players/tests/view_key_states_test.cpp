// Key states as a movie's Key object reads them: down from press to release, toggled by
// each press but not by the key's repeats.
#include <gtest/gtest.h>

#include <vector>

#include "players/view/VQKeyStates.h"

namespace {

struct KeyStep {
    uint16_t key;
    bool down;
    bool expectDown;
    bool expectToggled;
};

TEST(KeyStates, DownFromPressToReleaseAndToggledByEachPress) {
    const std::vector<KeyStep> steps = {
        {65, true, true, true},     // a press toggles
        {65, true, true, true},     // its repeat does not
        {65, false, false, true},   // released, still toggled
        {65, true, true, false},    // the next press toggles back
        {65, false, false, false},
        {0, true, false, false},    // no key: nothing
    };
    VQKeyStates states;
    for (size_t i = 0; i < steps.size(); ++i) {
        states.OnKey(steps[i].key, steps[i].down);
        bool down = true, toggled = true;
        EXPECT_EQ(states.Get(steps[i].key, down, toggled), steps[i].expectDown) << "step " << i;
        EXPECT_EQ(down, steps[i].expectDown) << "step " << i;
        EXPECT_EQ(toggled, steps[i].expectToggled) << "step " << i;
    }
    bool down = true, toggled = true;
    states.Get(66, down, toggled);
    EXPECT_FALSE(down);
    EXPECT_FALSE(toggled);
}

}  // namespace
