#include "studio/shell/frame/VQSharedFonts.h"

#include <cmath>

#include "foundation/fonts/VQInstalledFonts.h"

bool VQSharedFontTable::Make(const VQLogFont& regular, const Measure& measure) {
    if (m_made) return false;
    // Each change stays for the entries after it. Character sizes are negative heights:
    // taking pixels away makes the characters larger.
    struct Change {
        int32_t weight;  // 0 leaves it
        int italic;      // -1 leaves it
        int32_t grow;    // pixels taken from the height
    };
    static constexpr Change kChanges[kCount] = {
        {0, -1, 0},   {500, -1, 0}, {600, -1, 0}, {700, -1, 0}, {0, 1, 0},   {400, -1, 0},           {0, 0, kLargerStep},
        {700, -1, 0}, {400, 1, 0},  {700, -1, 0}, {0, 0, kLargestStep},      {700, -1, 0}, {0, 1, 0}, {400, -1, 0},
    };
    VQLogFont running = regular;
    for (int entry = 0; entry < kCount; ++entry) {
        const Change& change = kChanges[entry];
        if (change.weight) running.lfWeight = change.weight;
        if (change.italic >= 0) running.lfItalic = change.italic ? 1 : 0;
        running.lfHeight -= change.grow;
        m_fonts[size_t(entry)].logFont = running;
        m_fonts[size_t(entry)].textHeight = measure ? measure(running) : 0;
    }
    m_made = true;
    return true;
}

int32_t VQMeasureInstalledFontHeight(const VQLogFont& font) {
    const VQInstalledFace* face =
        VQFindInstalledFace(VQString(font.lfFaceName), font.lfWeight >= 700, font.lfItalic != 0);
    if (!face) return 0;
    const VQNewTextMetric& metric = face->textMetric;
    const double em = double(metric.ntmSizeEM);
    const double ascent = metric.tmAscent, descent = metric.tmDescent;
    if (em <= 0 || ascent + descent <= 0 || font.lfHeight == 0) return 0;
    // The characters' size in pixels: a negative height gives it, a positive one is the
    // whole line, ascent and descent.
    const double size = font.lfHeight < 0 ? -double(font.lfHeight) : font.lfHeight * em / (ascent + descent);
    return int32_t(std::lround(ascent * size / em) + std::lround(descent * size / em));
}

VQSharedFontTable::Entry VQSharedFontEntryFor(VQSharedFontPlace place) {
    switch (place) {
        case VQSharedFontPlace::termsTitle: return VQSharedFontTable::kBold;
        case VQSharedFontPlace::informationText:
        default: return VQSharedFontTable::kRegular;
    }
}

VQSharedFontTable& VQSharedFonts() {
    static VQSharedFontTable table;
    return table;
}
