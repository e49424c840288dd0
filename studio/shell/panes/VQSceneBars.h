#pragma once
// The bars of the scene strip's thumbnails (each a toolbar with the pause edit), made the
// first time the strip shows that many scenes and reused after. A bar the window cannot
// make is not kept: its scene shows without a bar, nothing drives the half-made one
// later, and the next build tries again.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class VQSceneBar {
public:
    virtual ~VQSceneBar() = default;
};

class VQSceneBars {
public:
    // Makes the bar of a scene index; null when it cannot be made.
    using Maker = std::function<std::unique_ptr<VQSceneBar>(int32_t index)>;

    // Makes the bars missing below count.
    void Provide(int32_t count, const Maker& make);
    // The scene's bar; null when it was never made or could not be.
    VQSceneBar* Get(int32_t index) const;
    int32_t GetSlotCount() const { return int32_t(m_bars.size()); }
    void Clear() { m_bars.clear(); }

private:
    std::vector<std::unique_ptr<VQSceneBar>> m_bars;
};
