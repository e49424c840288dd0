// The player's hit tests: the levels are drawn for the one pixel under a view point, in
// hit mode, into the main rasterizer, and the owners of the records stacked at that pixel
// are the instances hit. Nothing is rendered into the picture.

#include <algorithm>

#include "player/core/VQRenderer.h"
#include "player/display/VQRenderActionButton.h"
#include "player/display/VQRenderDisplayList.h"
#include "script/value/VQRenderActionVariable.h"

bool VQRenderer::PrepareHitTest(int32_t x, int32_t y) {
    const int64_t deviceX = int64_t(x) * m_factor, deviceY = int64_t(y) * m_factor;
    if (m_deviceRect.IsEmpty() || deviceX < m_deviceRect.left || deviceX >= m_deviceRect.right ||
        deviceY < m_deviceRect.top || deviceY >= m_deviceRect.bottom)
        return false;
    for (VQRenderDisplayList::Entry* e = m_levels->GetHead(); e; e = e->next) e->instance->EnsureBounds();
    // Layer records of an earlier pass are stale.
    ++m_renderPass;
    const int32_t left = int32_t(deviceX - m_deviceRect.left), top = int32_t(deviceY - m_deviceRect.top);
    m_mainRasterizer.BeginFrame(left, top, left + m_factor - 1, top + m_factor - 1);
    DrawLevelsForHit();
    return true;
}

void VQRenderer::DrawLevelsForHit() {
    // Actor picking hits the content-bounds markers, not the content.
    if (m_stateFlags & kActorPicking) {
        m_levels->CheckContentBoundsAll(true);
        return;
    }
    VQDrawState state;
    state.hit = true;
    for (VQRenderDisplayList::Entry* e = m_levels->GetHead(); e; e = e->next) e->instance->Render(state);
    DrawEditedTextField(state);
}

int VQRenderer::RunHitTest(int32_t x, int32_t y, uint32_t flags, VQPlayerDisplayObject** owners, int maxOwners) {
    constexpr uint32_t kModes = kHitTesting | kActorPicking;
    const uint32_t savedModes = m_stateFlags & kModes;
    m_mainRasterizer.Reset();
    m_stateFlags = (m_stateFlags & ~kModes) | flags;
    int count = 0;
    if (PrepareHitTest(x, y)) {
        VQRenderDisplayServices* found[VQRasterizer::kMaxHitOwners] = {};
        int all = 0;
        if (maxOwners == 1) {
            found[0] = m_mainRasterizer.HitTestButton();
            all = found[0] ? 1 : 0;
        } else {
            all = std::min(m_mainRasterizer.HitTestAll(found), VQRasterizer::kMaxHitOwners);
        }
        // An owner counts once, where it is topmost.
        for (int i = 0; i < all && count < maxOwners; ++i) {
            auto* instance = dynamic_cast<VQPlayerDisplayObject*>(found[i]);
            if (instance && std::find(owners, owners + count, instance) == owners + count) owners[count++] = instance;
        }
    }
    m_stateFlags = (m_stateFlags & ~kModes) | savedModes;
    m_mainRasterizer.Reset();
    return count;
}

VQPlayerDisplayObject* VQRenderer::HitTestButton(int32_t x, int32_t y) {
    VQPlayerDisplayObject* hit = nullptr;
    RunHitTest(x, y, kHitTesting, &hit, 1);
    return hit;
}

int VQRenderer::HitTestAt(int32_t x, int32_t y, VQPlayerDisplayObject** owners) {
    return owners ? RunHitTest(x, y, kHitTesting, owners, VQRasterizer::kMaxHitOwners) : 0;
}

VQPlayerDisplayObject* VQRenderer::HitTestWithBounds(int32_t x, int32_t y, VQRect* outRect) {
    VQPlayerDisplayObject* hit = nullptr;
    RunHitTest(x, y, kHitTesting | kActorPicking, &hit, 1);
    if (!outRect) return hit;
    outRect->SetEmpty();
    // The outermost ancestor that names its content bounds gives them.
    VQPlayerDisplayObject* bounds = nullptr;
    for (VQPlayerDisplayObject* o = hit; o; o = o->GetParent()) {
        VQRenderActionObject value;
        if (!o->GetMember(VQRenderActionObject(u"mContentBounds"), value)) continue;
        const int type = value.Dereference()->GetType();
        if (type == kActionMovieClip || type == kActionDisplayObject) bounds = VQAsPlayerObject(&value);
    }
    if (bounds) {
        bounds->EnsureBounds();
        *outRect = bounds->GetGlobalRect();
    }
    return hit;
}

bool VQRenderer::HitTestIsButton(const VQPoint& stageTwips, VQPlayerDisplayObject* instance) {
    if (!instance || instance->IsRemoved() || instance->GetRenderer() != this) return false;
    // The point in device sub-samples, and the view pixels that hold it: its own, and
    // the one left of it or above it when it lies on that pixel's side, so that a point
    // on the edge of a shape counts as in it on every side (as in the standard player),
    // not only on the left and top. The pixel up and to the left shares only a corner
    // with the point: a shape that ends there only touches it and does not hold it.
    VQPoint device;
    m_stageMatrix.TransformPoint(device, stageTwips);
    auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    const int64_t x = floorDiv(device.x, m_factor), y = floorDiv(device.y, m_factor);
    if (x < INT32_MIN + 1 || x > INT32_MAX || y < INT32_MIN + 1 || y > INT32_MAX) return false;
    const int columns = device.x == x * m_factor ? 2 : 1, rows = device.y == y * m_factor ? 2 : 1;
    VQRenderActionObject hold(instance);
    VQPlayerDisplayObject* savedOnly = m_hitOnly;
    m_hitOnly = instance;
    bool found = false;
    for (int row = 0; row < rows && !found; ++row) {
        for (int column = 0; column < columns && !found; ++column) {
            if (row == 1 && column == 1) break;
            VQPlayerDisplayObject* hit = nullptr;
            RunHitTest(int32_t(x - column), int32_t(y - row), 0, &hit, 1);
            found = hit == instance;
        }
    }
    m_hitOnly = savedOnly;
    return found;
}
