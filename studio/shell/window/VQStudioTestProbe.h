#pragma once
// What the window tests switch on in the Studio through its environment, and the file
// they read the frame's state from. A program started without them has none of it.

#include <chrono>
#include <string>

struct VQStudioTestProbe {
    std::string stateFile;                    // VQ_TEST_STUDIO_STATE_FILE: where the state goes
    bool webLoopback = false;                 // VQ_TEST_WEB_LOOPBACK: plain http of the loopback address loads
    std::chrono::milliseconds splashHold{0};  // VQ_TEST_SPLASH_HOLD_MS: the splash stays this long after its first paint
    std::string ribbonCategories;             // VQ_TEST_RIBBON_CATEGORIES: categories shown at start
    // VQ_TEST_SETTLE_GATE: the view's settled size is taken only once this file exists
    // (a test acts on the panes of the first layout before that).
    std::string settleGate;

    static VQStudioTestProbe FromEnvironment();
    bool WritesState() const { return !stateFile.empty(); }
    // Writes the state (lines "key value") beside the state file, then renames it over
    // the file, so a test never reads half of it.
    void WriteState(const std::string& state) const;
};
