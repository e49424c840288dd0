/*
 * Fills the empty bar slots below a count and hands bars out by index; a smaller count leaves
 * existing bars in place.
 */
#include "studio/shell/panes/VQSceneBars.h"

void VQSceneBars::Provide(int32_t count, const Maker& make) {
    if (count > int32_t(m_bars.size())) m_bars.resize(size_t(count));
    for (int32_t index = 0; index < count; ++index)
        if (!m_bars[size_t(index)]) m_bars[size_t(index)] = make(index);
}

VQSceneBar* VQSceneBars::Get(int32_t index) const {
    return index >= 0 && index < int32_t(m_bars.size()) ? m_bars[size_t(index)].get() : nullptr;
}
