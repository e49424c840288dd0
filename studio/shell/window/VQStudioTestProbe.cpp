/*
 * Reads the window tests' switches from environment variables into a plain struct, and writes the
 * state text to the file they name. An unset variable leaves its member at the default, and
 * without a state file WriteState does nothing.
 */
#include "studio/shell/window/VQStudioTestProbe.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

VQStudioTestProbe VQStudioTestProbe::FromEnvironment() {
    VQStudioTestProbe probe;
    if (const char* file = getenv("VQ_TEST_STUDIO_STATE_FILE")) probe.stateFile = file;
    probe.webLoopback = getenv("VQ_TEST_WEB_LOOPBACK") != nullptr;
    if (const char* hold = getenv("VQ_TEST_SPLASH_HOLD_MS")) probe.splashHold = std::chrono::milliseconds(atoi(hold));
    if (const char* categories = getenv("VQ_TEST_RIBBON_CATEGORIES")) probe.ribbonCategories = categories;
    if (const char* gate = getenv("VQ_TEST_SETTLE_GATE")) probe.settleGate = gate;
    return probe;
}

void VQStudioTestProbe::WriteState(const std::string& state) const {
    if (stateFile.empty()) return;
    {
        // The inner block closes the stream, so the text is written out before the rename.
        std::ofstream out(stateFile + ".tmp");
        out << state;
    }
    std::rename((stateFile + ".tmp").c_str(), stateFile.c_str());
}
