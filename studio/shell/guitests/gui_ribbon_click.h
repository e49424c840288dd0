#pragma once
// A click on a button of the running Studio's ribbon, at the place its state file gives
// ("band x y w h" on the screen, "ribbon-element-<command> x y w h" in the band).

#include <cstdint>
#include <cstdio>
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
// the program has run its command. The band tells each click it received and the command
// that click posted ("band-releases COUNT COMMAND"): a click while the band still moved
// posted none and is given again; a click that posted the command is never given twice
// (the second one would land on whatever the command put in that place). A command that
// opens a modal dialog writes no state until the dialog closes: `ran` then says what shows
// that it ran (by default the state's last command).
inline bool ClickRibbon(const gui_test::Display& display,
                        const std::function<std::map<std::string, std::string>()>& readState, uint32_t command,
                        int waitMs, const std::function<bool()>& ran = nullptr) {
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::vector<int> band, element, releases;
        if (!gui_test::WaitUntil(
                [&] {
                    const std::map<std::string, std::string> state = readState();
                    band = Numbers(state, "band");
                    element = Numbers(state, "ribbon-element-" + std::to_string(command));
                    releases = Numbers(state, "band-releases");
                    // A button written before the band last narrowed lies beyond it.
                    return band.size() == 4 && element.size() == 4 && releases.size() == 2 &&
                           element[0] + element[2] <= band[2];
                },
                waitMs)) {
            std::fprintf(stderr, "ribbon click %u: no place for the button in the state\n", command);
            return false;
        }
        const int before = releases[0];
        std::string output;
        if (!display.Run({"xdotool", "mousemove", std::to_string(band[0] + element[0] + element[2] / 2),
                          std::to_string(band[1] + element[1] + element[3] / 2), "sleep", "0.3", "click", "1"},
                         output))
            return false;
        if (!gui_test::WaitUntil(
                [&] {
                    releases = Numbers(readState(), "band-releases");
                    return releases.size() == 2 && releases[0] > before;
                },
                waitMs)) {
            std::fprintf(stderr, "ribbon click %u at band %d %d + %d %d: the band received no click\n", command,
                         band[0], band[1], element[0], element[1]);
            return false;
        }
        if (releases[1] != int(command)) {
            std::fprintf(stderr, "ribbon click %u: the click posted %d\n", command, releases[1]);
            continue;
        }
        const std::function<bool()> done =
            ran ? ran : [&] { return readState()["command"] == std::to_string(command); };
        if (gui_test::WaitUntil(done, waitMs)) return true;
        std::fprintf(stderr, "ribbon click %u: posted, never run (last command %s)\n", command,
                     readState()["command"].c_str());
        return false;
    }
    return false;
}

}  // namespace gui_ribbon_click
