// Stage geometry and the dirty region: the stage matrix that the Stage object's scale
// mode and alignment choose, the collection of changed areas in stage twips, and the
// drawing of those areas into the main rasterizer (cache pictures first).

#include <algorithm>
#include <cmath>

#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "player/display/VQRectMath.h"
#include "player/display/VQRenderDisplayList.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/shape/VQShapeDrawing.h"
#include "script/builtins/VQRenderActionStage.h"

namespace {
// How far every changed area is grown (twips): anti-aliasing and stroke overhang.
constexpr int32_t kDirtyGrowth = 40;

int64_t SideOf(int32_t low, int32_t high) {
    const int64_t side = int64_t(high) - low;
    return side < 2 ? 1 : side;
}
}  // namespace

void VQRenderer::UpdateStageMatrix() {
    m_deviceRect = VQRect(0, 0, 0, 0);
    const bool viewEmpty = m_viewRect.IsEmpty() || (m_viewRect.right == m_viewRect.left && m_viewRect.bottom == m_viewRect.top);
    const bool stageEmpty =
        m_movieBounds.IsEmpty() || (m_movieBounds.right == m_movieBounds.left && m_movieBounds.bottom == m_movieBounds.top);
    if (viewEmpty || stageEmpty) return;
    int mode = VQRenderActionStage::kShowAll;
    int horizontal = 0, vertical = 0;
    if (VQRenderActionStage* stage = GetStageObject()) {
        mode = stage->ParseScaleMode();
        horizontal = stage->ParseHorizontalAlign();
        vertical = stage->ParseVerticalAlign();
    }
    const int factor = m_factor;
    m_deviceRect = VQRect(m_viewRect.left * factor, m_viewRect.top * factor, m_viewRect.right * factor,
                          m_viewRect.bottom * factor);
    const VQRect drawn = DrawnViewRect();
    const int64_t deviceWidth = SideOf(m_deviceRect.left, m_deviceRect.right);
    const int64_t deviceHeight = SideOf(m_deviceRect.top, m_deviceRect.bottom);
    const int64_t stageWidth = SideOf(m_movieBounds.left, m_movieBounds.right);
    const int64_t stageHeight = SideOf(m_movieBounds.top, m_movieBounds.bottom);
    const int64_t sx = (deviceWidth << 16) / stageWidth, sy = (deviceHeight << 16) / stageHeight;
    // The same scales in full precision, for drawing (16.16 cannot hold 1/20 exactly).
    double fx = double(deviceWidth) / double(stageWidth), fy = double(deviceHeight) / double(stageHeight);
    int64_t a = sx, d = sy;
    switch (mode) {
    case VQRenderActionStage::kShowAll:
        a = d = std::min(sx, sy);
        fx = fy = std::min(fx, fy);
        break;
    case VQRenderActionStage::kNoBorder:
        a = d = std::max(sx, sy);
        fx = fy = std::max(fx, fy);
        break;
    case VQRenderActionStage::kNoScale:
        // One pixel per 20 twips whatever the view.
        a = d = int64_t(factor) * 65536 / 20;
        fx = fy = factor / 20.0;
        break;
    default:
        break;
    }
    // Anchors: the stage's left, right or centre on the device's, and likewise vertically.
    auto anchor = [](int align, int lowBit, int highBit, int32_t low, int32_t high) -> int64_t {
        if (align == lowBit) return low;
        if (align == highBit) return high;
        return (int64_t(low) + high) >> 1;
    };
    const int64_t deviceX = anchor(horizontal, 16, 32, m_deviceRect.left, m_deviceRect.right);
    const int64_t deviceY = anchor(vertical, 64, 128, m_deviceRect.top, m_deviceRect.bottom);
    const int64_t stageX = anchor(horizontal, 16, 32, m_movieBounds.left, m_movieBounds.right);
    const int64_t stageY = anchor(vertical, 64, 128, m_movieBounds.top, m_movieBounds.bottom);
    auto clamp32 = [](int64_t v) { return int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
    m_stageMatrix = VQRenderMatrix(clamp32(a), 0, 0, clamp32(d), clamp32(deviceX - ((stageX * a) >> 16)),
                                   clamp32(deviceY - ((stageY * d) >> 16)));
    m_inverseStageMatrix = m_stageMatrix;
    m_inverseStageMatrix.Invert();
    m_stageTransform[0] = fx;
    m_stageTransform[1] = m_stageTransform[2] = 0;
    m_stageTransform[3] = fy;
    m_stageTransform[4] = double(deviceX) - double(stageX) * fx;
    m_stageTransform[5] = double(deviceY) - double(stageY) * fy;
    // Only the tile is drawn; the main rasterizer counts from its top-left corner.
    m_deviceRect = VQRect(drawn.left * factor, drawn.top * factor, drawn.right * factor, drawn.bottom * factor);
    m_renderMatrix = m_stageMatrix;
    m_renderMatrix.tx = clamp32(int64_t(m_stageMatrix.tx) - m_deviceRect.left);
    m_renderMatrix.ty = clamp32(int64_t(m_stageMatrix.ty) - m_deviceRect.top);
    std::copy_n(m_stageTransform, 6, m_renderTransform);
    m_renderTransform[4] -= m_deviceRect.left;
    m_renderTransform[5] -= m_deviceRect.top;
}

void VQRenderer::SetMovieBounds(const VQRect& twips) {
    m_movieBounds = twips;
    // The whole stage is drawn next, as one span of every row.
    m_dirtyUnion.SetEmpty();
    m_dirtyList.RemoveAll();
    InvalidateRect(twips);
    UpdateStageMatrix();
}

void VQRenderer::SetViewRect(const VQRect& pixels, bool render) {
    m_viewRect = pixels;
    if (m_viewRect.right == m_viewRect.left && m_viewRect.bottom == m_viewRect.top) {
        m_viewRect.right = m_viewRect.left + 1;
        m_viewRect.bottom = m_viewRect.top + 1;
    }
    UpdateStageMatrix();
    if (VQRenderActionStage* stage = GetStageObject()) stage->BroadcastResize(false);
    SizeMainRasterizer();
    if (render) RenderAll();
}

void VQRenderer::SetRenderTile(const VQRect& pixels) {
    m_tileRect = pixels;
    UpdateStageMatrix();
    SizeMainRasterizer();
}

VQRect VQRenderer::DrawnViewRect() const {
    // A tile with no area (or none set) draws the whole view.
    auto hasArea = [](const VQRect& r) { return !r.IsEmpty() && r.right > r.left && r.bottom > r.top; };
    if (!hasArea(m_tileRect)) return m_viewRect;
    const VQRect drawn(std::max(m_tileRect.left, m_viewRect.left), std::max(m_tileRect.top, m_viewRect.top),
                       std::min(m_tileRect.right, m_viewRect.right), std::min(m_tileRect.bottom, m_viewRect.bottom));
    return hasArea(drawn) ? drawn : m_viewRect;
}

void VQRenderer::SizeMainRasterizer() {
    const VQRect drawn = DrawnViewRect();
    m_mainRasterizer.SetSize(std::max(1, drawn.right - drawn.left), std::max(1, drawn.bottom - drawn.top));
    m_stateFlags &= ~kFrameRendered;
}

void VQRenderer::InvalidateStage() {
    UpdateStageMatrix();
    if (!m_deviceRect.IsEmpty()) InvalidateRect(VQMapRect(m_inverseStageMatrix, m_deviceRect));
    if (m_eventState & 1) m_eventState |= 2;
    if (m_stateFlags & kHandlerRan) m_stateFlags |= kRenderAtOnce;
}

void VQRenderer::InvalidateRect(const VQRect& rect) {
    if (rect.IsEmpty() || (rect.right == rect.left && rect.bottom == rect.top)) return;
    m_dirtyUnion.UnionWith(rect);
    // A clip drawn segment by segment invalidates its grown area, which holds the one
    // before, once per segment: one rectangle stands for both.
    if (!m_dirtyList.IsEmpty()) {
        VQRect& last = m_dirtyList.GetLast();
        auto holds = [](const VQRect& outer, const VQRect& inner) {
            return outer.left <= inner.left && outer.top <= inner.top && outer.right >= inner.right &&
                   outer.bottom >= inner.bottom;
        };
        if (holds(last, rect)) return;
        if (holds(rect, last)) {
            last = rect;
            return;
        }
    }
    if (size_t(m_dirtyList.GetSize()) >= kMaxDirtyRects) {
        // Too many pieces: the union stands for them all (it holds the new one too).
        m_dirtyList.RemoveAll();
        m_dirtyList.Add(m_dirtyUnion);
        return;
    }
    m_dirtyList.Add(rect);
}

VQRect VQRenderer::MapToDevice(const VQRect& stageRect) const {
    VQRect device;
    device.SetIntersection(VQMapRect(m_stageMatrix, VQGrowRect(stageRect, kDirtyGrowth, kDirtyGrowth)), m_deviceRect);
    return device;
}

VQRect VQRenderer::RenderInvalidRect() {
    VQRect result;
    if (m_dirtyUnion.IsEmpty()) return result;
    // Every container's bounds are current before anything is culled or cached.
    for (VQRenderDisplayList::Entry* e = m_levels->GetHead(); e; e = e->next) e->instance->EnsureBounds();
    // The device rectangle is the view in sub-samples; the rasterizer counts from the
    // view's top-left corner.
    result = MapToDevice(m_dirtyUnion);
    std::vector<VQRect> list;
    list.reserve(size_t(m_dirtyList.GetSize()));
    for (const VQRect& rect : m_dirtyList) {
        const VQRect device = MapToDevice(rect);
        if (!device.IsEmpty()) list.push_back(device);
    }
    m_dirtyUnion.SetEmpty();
    m_dirtyList.RemoveAll();
    if (result.IsEmpty() || m_deviceRect.IsEmpty()) return VQRect();
    const VQPoint origin(m_deviceRect.left, m_deviceRect.top);
    auto local = [&origin](VQRect r) {
        r.Offset(-origin.x, -origin.y);
        return r;
    };
    std::vector<VQRect> rows;
    for (const VQRect& r : list) rows.push_back(local(r));
    m_mainRasterizer.BeginFrame(local(result), rows.size() >= 2 ? &rows : nullptr);
    // Cache pictures first, the deepest first.
    m_stateFlags |= kRenderingCaches;
    m_levels->ForEachByDepth([](VQPlayerDisplayObject& level) { level.RenderCaches(); });
    m_stateFlags &= ~kRenderingCaches;
    DrawLevels();
    // The stage editor sees where the marked clips stand.
    if (m_stateFlags & kDrawContentMarkers) m_levels->CheckContentBoundsAll(false);
    return local(result);
}

void VQRenderer::DrawLevels() {
    // The background instance comes first (the lowest depth).
    VQDrawState state;
    for (VQRenderDisplayList::Entry* e = m_levels->GetHead(); e; e = e->next) e->instance->Render(state);
    DrawEditedTextField(state);
}

void VQRenderer::DrawEditedTextField(const VQDrawState& state) {
    VQPlayerDisplayObject* field = m_editedTextField;
    if (!field || field->IsRemoved()) return;
    VQRenderActionObject hold(field);
    m_drawingEditedField = true;
    field->Render(state);
    m_drawingEditedField = false;
}

VQRect VQRenderer::RenderAll() {
    m_mainRasterizer.Reset();
    ++m_renderPass;
    if (!m_deviceRect.IsEmpty()) InvalidateRect(VQMapRect(m_inverseStageMatrix, m_deviceRect));
    VQRect device = RenderInvalidRect();
    if (device.IsEmpty()) return device;
    m_mainRasterizer.Render();
    m_stateFlags |= kFrameRendered;
    return VQRect(device.left / m_factor, device.top / m_factor, device.right / m_factor, device.bottom / m_factor);
}

VQPoint VQRenderer::ViewToStage(const VQPoint& pixels) const {
    // Through the exact scales: the 16.16 matrix cannot hold 1/20 of a sub-sample, and
    // its inverse would put a pixel's point a fraction of a pixel off.
    const double fx = m_stageTransform[0], fy = m_stageTransform[3];
    if (fx == 0 || fy == 0) return VQPoint(0, 0);
    auto twips = [](double v) { return int32_t(std::clamp(std::llround(v), -(1ll << 31), (1ll << 31) - 1)); };
    return VQPoint(twips((double(pixels.x) * m_factor - m_stageTransform[4]) / fx),
                   twips((double(pixels.y) * m_factor - m_stageTransform[5]) / fy));
}

VQPoint VQRenderer::StageToView(const VQPoint& twips) const {
    const double x = std::floor((twips.x * m_stageTransform[0] + m_stageTransform[4]) / m_factor);
    const double y = std::floor((twips.y * m_stageTransform[3] + m_stageTransform[5]) / m_factor);
    auto pixel = [](double v) { return int32_t(std::clamp(v, -2147483648.0, 2147483647.0)); };
    return VQPoint(pixel(x), pixel(y));
}

VQRect VQRenderer::StageRectToView(const VQRect& twips) const {
    if (twips.IsEmpty()) return twips;
    const VQPoint topLeft = StageToView(VQPoint(twips.left, twips.top));
    const VQPoint bottomRight = StageToView(VQPoint(twips.right, twips.bottom));
    return VQRect(topLeft.x, topLeft.y, bottomRight.x, bottomRight.y);
}

void VQRenderer::GetRenderTransform(double transform[6]) const { std::copy_n(m_renderTransform, 6, transform); }

bool VQRenderer::RenderCachePicture(VQPlayerDisplayObject& instance, const VQRect& deviceBounds, const VQPoint& margin,
                                    VQRenderBitmap& picture, int32_t& left, int32_t& top) {
    if (deviceBounds.IsEmpty() || m_activeRasterizer != &m_mainRasterizer) return false;
    const int shift = m_factor == 4 ? 2 : m_factor == 2 ? 1 : 0;
    // The view scale (16.16 pixels a pixel): filters scale with it.
    const int32_t xScale = int32_t(std::lround(m_stageTransform[0] * 20.0 / m_factor * 65536.0));
    const int32_t yScale = int32_t(std::lround(m_stageTransform[3] * 20.0 / m_factor * 65536.0));
    const int64_t mx = ((int64_t(margin.x) * xScale) >> 32) + 2, my = ((int64_t(margin.y) * yScale) >> 32) + 2;
    const int64_t viewLeft = m_deviceRect.left >> shift, viewTop = m_deviceRect.top >> shift;
    const int64_t viewWidth = (int64_t(m_deviceRect.right) - m_deviceRect.left) >> shift;
    const int64_t viewHeight = (int64_t(m_deviceRect.bottom) - m_deviceRect.top) >> shift;
    // Pixels relative to the view, cut to what can show (and what the filters reach).
    const int64_t l = std::max<int64_t>((int64_t(deviceBounds.left) >> shift) - viewLeft - mx, -mx);
    const int64_t t = std::max<int64_t>((int64_t(deviceBounds.top) >> shift) - viewTop - my, -my);
    const int64_t r = std::min<int64_t>((int64_t(deviceBounds.right) >> shift) - viewLeft + mx + 1, viewWidth + mx);
    const int64_t b = std::min<int64_t>((int64_t(deviceBounds.bottom) >> shift) - viewTop + my + 1, viewHeight + my);
    if (r <= l || b <= t) return false;
    // Too large a picture draws uncached.
    if (r - l > VQRasterizer::kMaxTargetSide || b - t > VQRasterizer::kMaxTargetSide ||
        (r - l) * (b - t) > VQPlayerDisplayObject::kMaxCachePixels)
        return false;
    const int32_t width = int32_t(r - l), height = int32_t(b - t);

    VQRasterizer* savedRasterizer = m_activeRasterizer;
    const VQRenderMatrix savedMatrix = m_renderMatrix;
    double savedTransform[6];
    std::copy_n(m_renderTransform, 6, savedTransform);
    VQPlayerDisplayObject* savedRoot = m_cacheRoot;
    const VQPoint savedOffset = m_passOffset;
    const uint32_t savedPass = m_renderPass;

    m_cacheRasterizer.SetAntialiasFactor(m_factor);
    m_cacheRasterizer.EnsureSize(width, height);
    m_cacheRasterizer.BeginFrame(0, 0, width * m_factor - 1, height * m_factor - 1);
    m_activeRasterizer = &m_cacheRasterizer;
    m_passOffset = VQPoint(int32_t(l), int32_t(t));
    const int64_t shiftX = l * m_factor + m_deviceRect.left, shiftY = t * m_factor + m_deviceRect.top;
    m_renderMatrix.tx = int32_t(std::clamp<int64_t>(m_stageMatrix.tx - shiftX, INT32_MIN, INT32_MAX));
    m_renderMatrix.ty = int32_t(std::clamp<int64_t>(m_stageMatrix.ty - shiftY, INT32_MIN, INT32_MAX));
    std::copy_n(m_stageTransform, 6, m_renderTransform);
    // A bitmap cache (cacheAsBitmap) lies on whole pixels: the instance's origin is moved
    // to the nearest one (half a pixel rounds up), as the standard player places its bitmap
    // caches. A picture made for filters or a blend mode stays where it is.
    double snapX = 0, snapY = 0;
    if (instance.IsBitmapCached()) {
        const VQRenderMatrix& global = instance.GetGlobalMatrix();
        const double originX = (m_stageTransform[0] * global.tx + m_stageTransform[4]) / m_factor;
        const double originY = (m_stageTransform[3] * global.ty + m_stageTransform[5]) / m_factor;
        snapX = (std::floor(originX + 0.5) - originX) * m_factor;
        snapY = (std::floor(originY + 0.5) - originY) * m_factor;
    }
    m_renderTransform[4] += snapX - double(shiftX);
    m_renderTransform[5] += snapY - double(shiftY);
    m_renderMatrix.tx = int32_t(std::clamp<int64_t>(int64_t(m_renderMatrix.tx) + std::lround(snapX), INT32_MIN, INT32_MAX));
    m_renderMatrix.ty = int32_t(std::clamp<int64_t>(int64_t(m_renderMatrix.ty) + std::lround(snapY), INT32_MIN, INT32_MAX));
    m_cacheRoot = &instance;
    ++m_renderPass;

    const VQRenderColorTransform color = instance.GetEffectiveColorTransform();
    VQDrawState state;
    state.colorTransform = color.isIdentity ? nullptr : &color;
    instance.DrawForCache(state);
    m_cacheRasterizer.Render();

    m_activeRasterizer = savedRasterizer;
    m_renderMatrix = savedMatrix;
    std::copy_n(savedTransform, 6, m_renderTransform);
    m_cacheRoot = savedRoot;
    m_passOffset = savedOffset;
    m_renderPass = savedPass;

    if (!picture.CopyRect(m_cacheRasterizer.GetTargetBitmap(), 0, 0, width, height)) return false;
    instance.ApplyFilters(picture, xScale, yScale);
    bool transparent = false;
    const int64_t count = int64_t(picture.GetWidth()) * picture.GetHeight();
    for (int64_t i = 0; i < count && !transparent; ++i) transparent = picture.GetPixels()[i].a < 255;
    picture.SetTransparency(transparent);
    left = int32_t(l);
    top = int32_t(t);
    return true;
}
