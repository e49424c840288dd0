/*
 * Paints the bars, backgrounds and progress bars of a look. Create turns a look id into a kind,
 * which the constructor uses to set the colours and the painting methods use to choose their path.
 * FillBar sends a bar to a flat fill, to gradients over the stretched picture (FillOwnBar) or to
 * plain gradients (FillStyledBar). The picture and the stainless flag come from the look state, so
 * Create sets the flag before it builds the manager.
 */
#include "studio/shell/looks/VQVisualManager.h"

#include <algorithm>

namespace {

// A three-band gradient: the middle colour passed as colours 2 and 4.
void ThreeBands(VQLookSurface& surface, const VQRect& rect, uint32_t top, uint32_t middle, uint32_t bottom,
                int percent, int opacity) {
    // With colours 2 and 4 equal the middle band is flat; the upper band runs into it and the
    // lower one runs out of it.
    VQDrawBandGradient(surface, rect, top, middle, bottom, middle, percent, opacity, false);
}

bool IsEmptyRect(const VQRect& r) { return r.right <= r.left || r.bottom <= r.top; }

// The Aqua and Silver looks' own colours for the bars the other looks paint over the
// picture: ribbon bands, status bar and plain toolbars, and the progress frame.
struct StyledColors {
    // In the order VQDrawBandGradient takes them, used as two bands: the upper runs from entry 0
    // to 1, the lower from entry 3 to 2.
    uint32_t ribbon[4];
    // Top and bottom colour of a single gradient, as for the toolbar.
    uint32_t status[2];
    uint32_t toolbar[2];
    uint32_t progressFrame;
};
constexpr StyledColors kAquaStyle{{0xDBE7F5, 0xC6D9F0, 0xD9E6F5, 0xBCD3EE}, {0xC9DDF6, 0xA9C4E8},
                                  {0xDDECFE, 0x81A9E2}, 0x8DB2E3};
constexpr StyledColors kSilverStyle{{0xF1F3F5, 0xE3E6EA, 0xECEEF1, 0xD8DCE1}, {0xE9ECEF, 0xC9CED6},
                                    {0xF3F4FA, 0xD7D7E5}, 0xA5ACB5};

}  // namespace

std::unique_ptr<VQVisualManager> VQVisualManager::Create(int32_t lookId, VQLookState& state,
                                                         const VQLookSystemColors& system) {
    // An unknown id returns null and leaves the state untouched.
    if (!IsLookId(lookId)) return nullptr;
    VQLookKind kind = VQLookKind::system;
    switch (lookId) {
        case VQLookIds::kBlueSolid:
        case VQLookIds::kBlueStainless:
            kind = VQLookKind::blue;
            // Only the blue and black looks write the flag. The others leave it as it was, and a
            // floating Aqua or Silver toolbar still reads it in FillOwnBar.
            state.stainless = lookId == VQLookIds::kBlueStainless;
            break;
        case VQLookIds::kBlackSolid:
        case VQLookIds::kBlackStainless:
            kind = VQLookKind::black;
            state.stainless = lookId == VQLookIds::kBlackStainless;
            break;
        case VQLookIds::kAqua: kind = VQLookKind::aqua; break;
        case VQLookIds::kSilver: kind = VQLookKind::silver; break;
        // A valid id not named above is painted with the system colours.
        default: break;
    }
    return std::unique_ptr<VQVisualManager>(new VQVisualManager(lookId, kind, state, system));
}

VQVisualManager::VQVisualManager(int32_t lookId, VQLookKind kind, VQLookState& state, const VQLookSystemColors& system)
    : m_lookId(lookId), m_kind(kind), m_state(state), m_system(system) {
    // Each case replaces only the entries in which its look differs; blue and system keep the
    // starting values of m_colors.
    VQLookColors& c = m_colors;
    switch (kind) {
        case VQLookKind::black:
            c.menuBarText[2] = c.menuBarText[3] = 0xFFFFFF;
            c.separator[0] = 0x848488, c.separator[1] = 0xC0C0C0, c.separator[2] = 0x404046;
            c.face = 0x808084, c.darkShadow = 0x0E0E12, c.shadow = 0x405060;
            c.background = 0x808084, c.backgroundBottom = 0x404046;
            c.barBand[0] = 0x39393C, c.barBand[1] = 0x2F2F3C, c.barBand[2] = 0x19191C;
            c.statusBand[0] = 0x111114, c.statusBand[1] = 0x909099, c.statusBand[2] = 0x2F2F32;
            c.ribbonBand[0] = 0x000000, c.ribbonBand[1] = 0x48484D, c.ribbonBand[2] = 0x1B1B1E;
            c.shade = 0;
            break;
        case VQLookKind::aqua:
            c.background = system.barFace, c.backgroundBottom = system.activeCaption;
            break;
        case VQLookKind::silver:
            c.face = 0xFFAC42, c.darkShadow = 0x183050, c.shadow = 0xFFD364;
            c.progress[0] = 0xFFBD69, c.progress[1] = 0xFFAC42, c.progress[2] = 0xFB8C3C, c.progress[3] = 0xFFD364;
            c.background = system.inactiveCaption, c.backgroundBottom = system.activeCaption;
            break;
        default: break;
    }
}

void VQVisualManager::CopyPicture(VQLookSurface& surface, const Place& place) const {
    // The place's frame position picks the part of the buffer to copy, so bars at different
    // positions show different parts of one picture. With no buffer at all the bar gets the same
    // plain colour that a missing picture gives.
    const VQLookSurface* buffer = m_state.picture ? m_state.picture->GetBuffer(BufferWidth(), BufferHeight()) : nullptr;
    if (buffer) surface.CopyFrom(*buffer, place.rect, place.frameX, place.frameY);
    else surface.FillRect(place.rect, kLookMissingPictureRgb);
}

void VQVisualManager::FillBar(VQLookSurface& surface, Bar bar, const Place& place) const {
    switch (m_kind) {
        case VQLookKind::system: surface.FillRect(place.rect, m_system.barFace); return;
        case VQLookKind::aqua:
        case VQLookKind::silver:
            // Floating bars take the picture path with the Blue gradients.
            if (place.floating) FillOwnBar(surface, bar, place);
            else FillStyledBar(surface, bar, place);
            return;
        default: FillOwnBar(surface, bar, place); return;
    }
}

void VQVisualManager::FillOwnBar(VQLookSurface& surface, Bar bar, const Place& place) const {
    // The picture has to go down first, because the gradients are blended over it. At opacity 128
    // about half of it shows through; at 255 the gradient hides it completely.
    CopyPicture(surface, place);
    const VQRect& r = place.rect;
    const bool stainless = m_state.stainless;
    if (m_kind == VQLookKind::black) {
        switch (bar) {
            case Bar::ribbon: ThreeBands(surface, r, 0x909099, 0x2F2F32, 0x000000, 20, stainless ? 128 : 200); break;
            case Bar::status: ThreeBands(surface, r, 0x48484D, 0x1B1B1E, 0x000000, 20, 255); break;
            case Bar::toolbar:
                // Two bands: 0x39393C to 0x2F2F3C over the upper 45 percent, then 0x19191C to
                // 0x111114 down to the bottom.
                VQDrawBandGradient(surface, r, 0x39393C, 0x2F2F3C, 0x111114, 0x19191C, 45, stainless ? 128 : 255, true);
                break;
        }
        return;
    }
    switch (bar) {
        case Bar::ribbon:
            if (stainless) ThreeBands(surface, r, 0x3A66C8, 0x31558F, 0x111D35, 20, 128);
            else ThreeBands(surface, r, 0x273878, 0x192B60, 0x090F24, 20, 160);
            break;
        case Bar::status:
            // Tints the picture a fifth of the way to the system's bar colour before the
            // half-opaque bands cover it. The order matters, since tinting afterwards would change
            // the bands too.
            VQHighlightRect(surface, r, 20, m_system.barFace);
            ThreeBands(surface, r, 0x315599, 0x182B4D, 0x0A111F, 20, 128);
            break;
        case Bar::toolbar:
            ThreeBands(surface, r, 0x3A66C8, 0x31558F, 0x111D35, stainless ? 20 : 15, stainless ? 128 : 255);
            break;
    }
}

void VQVisualManager::FillStyledBar(VQLookSurface& surface, Bar bar, const Place& place) const {
    // FillBar sends only Aqua and Silver here, so whatever is not Aqua is Silver.
    const StyledColors& style = m_kind == VQLookKind::aqua ? kAquaStyle : kSilverStyle;
    switch (bar) {
        case Bar::ribbon:
            VQDrawBandGradient(surface, place.rect, style.ribbon[0], style.ribbon[1], style.ribbon[2], style.ribbon[3],
                               45, 255, true);
            break;
        case Bar::status: VQGradientFillRect(surface, style.status[0], style.status[1], place.rect); break;
        case Bar::toolbar: VQGradientFillRect(surface, style.toolbar[0], style.toolbar[1], place.rect); break;
    }
}

void VQVisualManager::FillBackground(VQLookSurface& surface, const Place& place, int shade, bool edge,
                                     uint32_t blendRgb) const {
    const VQRect& r = place.rect;
    if (m_kind == VQLookKind::system) {
        surface.FillRect(r, m_system.barFace);
        return;
    }
    // These two looks have a flat background; shade, edge and blendRgb have no effect on them.
    if (m_kind == VQLookKind::aqua || m_kind == VQLookKind::silver) {
        surface.FillRect(r, m_colors.background);
        return;
    }
    const bool stainless = m_state.stainless;
    if (stainless) CopyPicture(surface, place);
    else VQGradientFillRect(surface, m_colors.background, m_colors.backgroundBottom, r);
    // A stainless background goes on even at shade 0, because with edge set its border rows are
    // still blended by 10 to 40 percent.
    if (shade == 0 && !stainless) return;
    if (!edge) {
        VQHighlightRect(surface, r, shade, blendRgb);
        return;
    }
    // Blends one row, and skips it when it lies outside the rectangle, as the top row of an empty
    // one does.
    const auto row = [&](int32_t y, int percent) {
        if (y >= r.top && y < r.bottom) VQHighlightRect(surface, VQRect(r.left, y, r.right, y + 1), percent, blendRgb);
    };
    const int32_t last = r.bottom - 1;
    // For 10 rows at shade 20, row 0 is blended at 35 percent, row 1 at 60, rows 2 to 8 at 20 and
    // row 9 at 30. The conditions keep a row from being blended twice in a low rectangle: two rows
    // get only the first and last steps, one row only the first. The cap of 99 leaves a trace of
    // the background.
    row(r.top, std::min(shade + 15, 99));
    if (r.top + 1 < last) row(r.top + 1, std::min(shade + 40, 99));
    if (r.top + 2 < last) VQHighlightRect(surface, VQRect(r.left, r.top + 2, r.right, last), std::min(shade, 99), blendRgb);
    if (last > r.top) row(last, std::min(shade + 10, 99));
}

VQRect VQVisualManager::ProgressChunk(const VQRect& bar, int32_t minimum, int32_t maximum, int32_t position) {
    // For a bar 110 wide from 0, with range 0 to 100 and position 50, the inner part is 5 to 105,
    // done is 50 and the chunk first ends at 55; the one-pixel inset leaves 6 to 54.
    VQRect inner(bar.left + 5, bar.top + 5, bar.right - 5, bar.bottom - 5);
    VQRect chunk = inner;
    const int64_t range = int64_t(maximum) - minimum;
    const int64_t width = std::max<int64_t>(0, int64_t(inner.right) - inner.left);
    // An empty range has no chunk to show.
    const int64_t done = range == 0 ? 0 : width * (int64_t(position) - minimum) / range;
    // A position far outside the range is held here so that the cast to 32 bits fits; the clip to
    // the bar below then limits what is drawn.
    chunk.right = int32_t(std::clamp<int64_t>(inner.left + done, INT32_MIN / 2, INT32_MAX / 2));
    // The chunk lies one pixel inside, clipped to the bar.
    chunk = VQRect(std::max(chunk.left + 1, bar.left), std::max(chunk.top + 1, bar.top),
                   std::min(chunk.right - 1, bar.right), std::min(chunk.bottom - 1, bar.bottom));
    // At the minimum the inset would put the right edge before the left, so the chunk is made
    // empty. It takes a done of at least 3 to leave a visible pixel column.
    if (chunk.right < chunk.left) chunk.right = chunk.left;
    if (chunk.bottom < chunk.top) chunk.bottom = chunk.top;
    return chunk;
}

void VQVisualManager::DrawProgressBar(VQLookSurface& surface, const VQRect& bar, int32_t minimum, int32_t maximum,
                                      int32_t position, bool infinite) const {
    // Wraps an endlessly growing position back into the range, both ends included: with 0 to 100,
    // position 250 becomes 250 % 101 = 48.
    if (infinite && maximum > minimum) position = minimum + int32_t((int64_t(position) - minimum) % (int64_t(maximum) - minimum + 1));
    const VQRect chunk = ProgressChunk(bar, minimum, maximum, position);
    const bool chunkEmpty = IsEmptyRect(chunk);
    // At the minimum nothing is drawn, not even the frame. A position that has moved but is too
    // small for a chunk still gets the frame.
    if (chunkEmpty && position == minimum) return;
    if (!chunkEmpty) {
        // Only the chunk's right edge is used: the fill starts at the bar's own left edge and
        // takes its full height.
        const VQRect fill(bar.left, bar.top, chunk.right, bar.bottom);
        if (m_kind == VQLookKind::aqua || m_kind == VQLookKind::silver) {
            // Two gradients meet at this row, entries 0 and 1 above it and entries 2 and 3 from it
            // down.
            const int32_t middle = (bar.top + bar.bottom) / 2;
            VQGradientFillRect(surface, m_colors.progress[0], m_colors.progress[1],
                               VQRect(fill.left, fill.top, fill.right, middle));
            VQGradientFillRect(surface, m_colors.progress[2], m_colors.progress[3],
                               VQRect(fill.left, middle, fill.right, fill.bottom));
        } else {
            surface.FillRect(fill, m_colors.menuBarButtonBorder);
        }
    }
    const uint32_t frame = m_kind == VQLookKind::aqua     ? kAquaStyle.progressFrame
                           : m_kind == VQLookKind::silver ? kSilverStyle.progressFrame
                                                          : m_system.barShadow;
    // Drawn last, since the fill covers the bar's left, top and bottom edges.
    VQFrameRect(surface, bar, frame);
}

uint32_t VQVisualManager::GetStatusTextColor() const {
    // Aqua, Silver and the system look use black text.
    return m_kind == VQLookKind::blue || m_kind == VQLookKind::black ? m_colors.statusText : 0x000000;
}

uint32_t VQVisualManager::GetBackgroundColor() const {
    // Where FillBackground paints a gradient, this single colour is the one at its top.
    return IsOwnLook() ? m_colors.background : m_system.barFace;
}
