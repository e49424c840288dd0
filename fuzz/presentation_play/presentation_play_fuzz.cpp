// Plays the sample theme with a presentation read from untrusted bytes (the players'
// stored form of a viewer file) and the presenter's keys and clicks taken from the
// input's first bytes. Every input must end in a show played and stopped, or a clear
// refusal to read, never in a crash, a leak or a hang.
//
// Input: 8 bytes of events (one a byte: the low nibble picks the key, the high nibble how
// long the show runs after it), then the stored presentation. The top two bits of the
// second event also pick the theme: the sample, or one of the hostile themes that rewire
// their points, start no interval or lack the theme's functions.
#include <chrono>
#include <cstddef>
#include <cstdint>

#include "presentation/testing/VQPresentationHarness.h"
#include "script/exec/VQActionEngine.h"

namespace {

constexpr size_t kEvents = 8;

bool StartOnce() {
    // A runaway script stops quickly instead of looking like a hang.
    VQActionEngine::Get().SetTimeLimit(std::chrono::milliseconds(250));
    return true;
}

void PlayEvent(VQPresentationHarness& h, uint8_t event) {
    // Windows key codes and characters of the show's keys, and a click.
    static const uint16_t kKeys[][2] = {{39, 0},  {37, 0},     {40, 0},  {32, 32},    {13, 13}, {45, 0},
                                        {46, 0},  {27, 27},    {66, 'b'}, {78, 'n'}, {38, 0},  {36, 0},
                                        {35, 0},  {65, 'a'},   {0, 0},   {0, 0}};
    const uint8_t pick = event & 15;
    if (pick == 14) h.Click(400, 300);
    else if (pick != 15) h.Key(kKeys[pick][0], kKeys[pick][1]);
    h.Run(VQPresentationHarness::kFrameMs * (1 + (event >> 4)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool started = StartOnce();
    (void)started;
    if (size < kEvents) return 0;
    VQPresentationHarness h;
    static const char* const kThemes[] = {"plain", "cycle_next", "no_interval_id", "missing_functions"};
    if (!h.OpenTheme(VQPresentationHarness::ThemePath(kThemes[data[1] >> 6]))) return 0;
    if (!h.LoadBytes(data + kEvents, size - kEvents)) return 0;
    h.Play((data[0] & 0x80) == 0);
    for (size_t i = 0; i < kEvents; ++i) PlayEvent(h, data[i]);
    h.Stop();
    return 0;
}
