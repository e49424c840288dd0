#pragma once
// The player's background: the instance "__background__" (character -3) at depth -16384
// of the levels, showing the background shape. It covers the whole view in the background
// colour beneath everything else, takes no part in hit tests and is never removed by the
// level operations, which remove depths from -16383 up.

#include "player/display/VQPlayerDisplayObject.h"

class VQRenderShapeDef;

class VQPlayerBackground : public VQPlayerDisplayObject {
public:
    static constexpr int32_t kCharacterId = -3;
    // The instance for the player's background shape (not yet in the levels).
    static VQPlayerBackground* Create(VQRenderer* player, VQRenderShapeDef* shape);

    void Render(const VQDrawState& state) override;
    void RenderCaches() override {}

private:
    explicit VQPlayerBackground(VQRenderer* player) : VQPlayerDisplayObject(kActionDisplayObject, player) {}
};
