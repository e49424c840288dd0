#include "player/display/VQPlayerBackground.h"

#include "player/core/VQRenderer.h"
#include "render/raster/VQRasterizer.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/shape/VQShapeDrawing.h"
#include "script/value/VQActionHeap.h"

VQPlayerBackground* VQPlayerBackground::Create(VQRenderer* player, VQRenderShapeDef* shape) {
    auto* instance = VQGetActionHeap().Adopt(new VQPlayerBackground(player), player);
    VQRenderPlaceObject placement(kCharacterId, VQRenderer::kBackgroundDepth, VQRenderMatrix());
    placement.SetInstanceName(VQString(u"__background__"));
    placement.SetPlaceFlags(placement.GetPlaceFlags() | VQRenderPlaceObject::flagHasName);
    instance->InitFromPlacement(nullptr, placement, nullptr);
    instance->SetDepth(VQRenderer::kBackgroundDepth);
    instance->SetDefinition(shape);
    instance->UpdateAll();
    return instance;
}

void VQPlayerBackground::Render(const VQDrawState& state) {
    if (state.hit || state.asClip || !IsVisible() || !m_player) return;
    VQRasterizer* rasterizer = GetActiveRasterizer();
    if (!rasterizer) return;
    // The shape's single edge far left of the stage fills everything right of it; drawn
    // here as a rectangle a pixel beyond the drawn part of the view, whatever the stage's
    // scale, so that no part of the view is ever left out.
    VQRasterFillStyle* fill = rasterizer->NewFillStyles(1);
    if (!fill) return;
    fill->order = 0;
    VQPrepareSolid(*fill, m_player->GetBackgroundColor() | 0xFF, nullptr);
    const int f = rasterizer->GetAntialiasFactor();
    const VQRect all(-f, -f, (rasterizer->GetWidth() + 1) * f, (rasterizer->GetHeight() + 1) * f);
    VQRenderShapeDef::RenderRectangle(*rasterizer, all, VQRenderMatrix(), fill, nullptr, false);
}
