#include "studio/shell/startpage/VQStartPageView.h"

#include <algorithm>

#include "foundation/image/VQMemoryDIB.h"

namespace {

bool Contains(const VQLayoutRect& r, int32_t x, int32_t y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// A layout rectangle placed in the client, cut to it (right and bottom exclusive).
VQRect Place(const VQLayoutRect& r, const VQRect& client) {
    return VQRect(std::max(client.left + r.x, client.left), std::max(client.top + r.y, client.top),
                  std::min(client.left + r.x + r.width, client.right),
                  std::min(client.top + r.y + r.height, client.bottom));
}

// The snapshot (32-bit, bottom-up) scaled to the rectangle by nearest pixels, clipped to
// the surface and to clip.
void DrawSnapshot(VQLookSurface& surface, const VQMemoryDIB& snapshot, const VQLayoutRect& target,
                  const VQRect& client) {
    if (snapshot.GetBitsPerPixel() != 32 || target.width <= 0 || target.height <= 0) return;
    const VQRect visible = surface.Clip(Place(target, client));
    for (int32_t y = visible.top; y < visible.bottom; ++y) {
        const int32_t sourceY = (y - client.top - target.y) * snapshot.GetHeight() / target.height;
        const uint8_t* row = snapshot.GetRow(sourceY);
        for (int32_t x = visible.left; x < visible.right; ++x) {
            const uint8_t* p = row + 4 * ((x - client.left - target.x) * snapshot.GetWidth() / target.width);
            surface.PixelRef(x, y) = 0xFF000000u | VQLookRgb(p[2], p[1], p[0]);
        }
    }
}

}  // namespace

VQStartPageLayout VQStartPageView::LayoutFor(const VQRect& client) const {
    return VQStartPageLayout(client.right - client.left, client.bottom - client.top,
                             int32_t(m_page.GetEntries().size()));
}

VQLayoutRect VQStartPageView::SnapshotRect(const VQLayoutRect& button) {
    const VQLayoutRect preview = VQStartPageLayout::PreviewRect(button.height);
    const int32_t height = preview.width * VQRecentFileEntry::kSnapshotHeight / VQRecentFileEntry::kSnapshotWidth;
    return {button.x + preview.x, button.y + preview.y + (preview.height - height) / 2, preview.width, height};
}

void VQStartPageView::Draw(VQLookSurface& surface, const VQRect& client) const {
    const VQStartPageLayout layout = LayoutFor(client);
    const auto& entries = m_page.GetEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        const VQLayoutRect& button = layout.GetButtons()[i];
        const VQRect face = Place(button, client);
        surface.FillRect(face, entries[i].CanOpen() ? kButtonFaceRgb : kProblemFaceRgb);
        VQFrameRect(surface, face, kButtonBorderRgb);
        if (!entries[i].snapshot) continue;
        DrawSnapshot(surface, *entries[i].snapshot, SnapshotRect(button), client);
    }
    for (const VQLayoutRect& wide : {layout.GetNewButton(), layout.GetOpenButton()}) {
        const VQRect rect = Place(wide, client);
        surface.FillRect(rect, kWideButtonRgb);
        VQFrameRect(surface, rect, kButtonBorderRgb);
    }
}

VQStartPageView::Hit VQStartPageView::HitTest(const VQRect& client, int32_t x, int32_t y) const {
    if (x < client.left || y < client.top || x >= client.right || y >= client.bottom) return {};
    const VQStartPageLayout layout = LayoutFor(client);
    x -= client.left;
    y -= client.top;
    if (Contains(layout.GetNewButton(), x, y)) return {Hit::Kind::newPresentation, 0};
    if (Contains(layout.GetOpenButton(), x, y)) return {Hit::Kind::openPresentation, 0};
    for (size_t i = 0; i < layout.GetButtons().size(); ++i)
        if (Contains(layout.GetButtons()[i], x, y)) return {Hit::Kind::entry, i};
    return {};
}
