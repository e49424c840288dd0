#pragma once
// A click on a button of the running Studio's ribbon, at the place its state file gives
// ("band x y w h" on the screen, "ribbon-element-<command> x y w h" in the band).

#include <cstdint>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "players/tests/gui_support.h"

namespace gui_ribbon_click {

inline std::vector<int> Numbers(const std::map<std::string, std::string>& state, const std::string& key) {
    std::vector<int> numbers;
    const auto found = state.find(key);
    std::istringstream in(found == state.end() ? std::string() : found->second);
    for (int number = 0; in >> number;) numbers.push_back(number);
    return numbers;
}

// Clicks the middle of a button of the ribbon's active category (its command id) until
// the program has run its command (a click while the band still moves can miss).
inline bool ClickRibbon(const gui_test::Display& display,
                        const std::function<std::map<std::string, std::string>()>& readState, uint32_t command,
                        int waitMs) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::vector<int> band, element;
        if (!gui_test::WaitUntil(
                [&] {
                    const std::map<std::string, std::string> state = readState();
                    band = Numbers(state, "band");
                    element = Numbers(state, "ribbon-element-" + std::to_string(command));
                    return band.size() == 4 && element.size() == 4;
                },
                waitMs))
            return false;
        std::string output;
        if (!display.Run({"xdotool", "mousemove", std::to_string(band[0] + element[0] + element[2] / 2),
                          std::to_string(band[1] + element[1] + element[3] / 2), "sleep", "0.3", "click", "1"},
                         output))
            return false;
        if (gui_test::WaitUntil([&] { return readState()["command"] == std::to_string(command); }, waitMs / 6))
            return true;
    }
    return false;
}

}  // namespace gui_ribbon_click
