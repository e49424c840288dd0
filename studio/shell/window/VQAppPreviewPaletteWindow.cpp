/*
 * Shows a palette of asset thumbnails in a pixel control, with a scroll strip of its own at the
 * right edge. CopyPixels prepares the cells of the wanted band, paints the page, paints the strip
 * over it and then notes which finished pictures were shown. A press selects a loaded cell and
 * ends as a click or a drag, while the wheel and the strip scroll the grid. Cell repaints,
 * rebuilds and the notice after a paint are put off with the parent's CallAfter, guarded by the
 * m_alive flag that the destructor clears.
 */
#include "studio/shell/window/VQAppPreviewPaletteWindow.h"

#include <algorithm>
#include <cstdlib>

#include "assets/core/VQCAsset.h"
#include "foundation/image/VQMemoryDIB.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "studio/shell/panes/VQPaneStrings.h"
#include "studio/shell/panes/VQThumbnailPainter.h"

namespace {
constexpr int32_t kDragDistance = 5;
constexpr uint32_t kStripColour = 0xE0E0E0;
constexpr uint32_t kThumbColour = 0xA0A0A0;
}  // namespace

VQAppPreviewPaletteWindow::VQAppPreviewPaletteWindow(VQToolkitDialog& parent, int32_t id, VQToolkitRect rect)
    : m_parent(parent), m_palette(this) {
    m_palette.SetScrollBarWidth(kScrollStripWidth);
    m_control = parent.AddPixels(id, rect, *this);
    m_palette.Resize(rect.width, rect.height);
    ShowEmptyText();
}

VQAppPreviewPaletteWindow::~VQAppPreviewPaletteWindow() {
    *m_alive = false;
    // The flag is already cleared here, so a repaint or rebuild posted by this call does nothing
    // when it runs.
    m_palette.SetSource(nullptr);
}

void VQAppPreviewPaletteWindow::SetMenu(std::vector<std::string> labels,
                                        std::function<void(int32_t, VQCAsset*)> handler) {
    m_menu = std::move(labels);
    m_onMenu = std::move(handler);
}

void VQAppPreviewPaletteWindow::ShowMenuAt(int32_t x, int32_t y) {
    if (!m_control || !m_onMenu || m_menu.empty()) return;
    // Looked up before the menu opens, so that the handler gets the asset that was under the
    // pointer at the click, even if the cells move meanwhile.
    VQCAsset* under = m_palette.AssetAt(x, y);
    const int chosen = m_control->ShowPopupMenu(x, y, m_menu);
    if (chosen >= 0) m_onMenu(chosen, under);
}

void VQAppPreviewPaletteWindow::ShowEmptyText() {
    if (!m_control) return;
    if (m_palette.GetItemCount() > 0) {
        // Without this the text would stay on top of the pictures that have arrived.
        m_control->SetOverlayText(std::string(), 0, 0, 0);
        return;
    }
    const std::string text = VQPaneString(VQPaneText::kNoPreviews).ToUtf8();
    int32_t textWidth = 0, textHeight = 0, width = 0, height = 0;
    m_control->MeasureText(text, textWidth, textHeight);
    m_control->GetSize(width, height);
    m_control->SetOverlayText(text, (width - textWidth) / 2, (height - textHeight) / 2, 0x000000);
}

void VQAppPreviewPaletteWindow::PaintScrollStrip(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                                 size_t stride) {
    int32_t controlWidth = 0, controlHeight = 0;
    m_control->GetSize(controlWidth, controlHeight);
    const VQPaneScroll& scroll = m_palette.GetGrid().Scroll();
    const int32_t stripLeft = controlWidth - kScrollStripWidth;
    int32_t thumbTop = 0, thumbHeight = controlHeight;
    if (scroll.IsScrollable() && scroll.GetExtent() > 0) {
        // The thumb takes the visible share of the strip, at least 8 pixels so that it can be
        // seen. With a control 300 high, a client length of 300 and an extent of 1200 it is 75
        // high; at position 450 of a limit of 900 its top is 225 * 450 / 900 = 112. The products
        // are 64-bit, as a long page could overflow 32 bits.
        thumbHeight = std::max(8, int32_t(int64_t(controlHeight) * scroll.GetClientLength() / scroll.GetExtent()));
        thumbTop = int32_t(int64_t(controlHeight - thumbHeight) * scroll.GetPosition() / std::max(1, scroll.GetLimit()));
    }
    // Only the part of the strip inside the wanted rectangle is painted; rgb starts at x, y, hence
    // the subtractions below.
    for (int32_t row = std::max(y, 0); row < y + height; ++row)
        for (int32_t column = std::max(x, stripLeft); column < x + width; ++column) {
            // The thumb leaves 3 columns of the strip free on its left and 2 on its right.
            const bool onThumb = scroll.IsScrollable() && row >= thumbTop && row < thumbTop + thumbHeight &&
                                 column > stripLeft + 2 && column < controlWidth - 2;
            const uint32_t colour = onThumb ? kThumbColour : kStripColour;
            uint8_t* p = rgb + size_t(row - y) * stride + size_t(column - x) * 3;
            p[0] = uint8_t(colour >> 16), p[1] = uint8_t(colour >> 8), p[2] = uint8_t(colour);
        }
}

void VQAppPreviewPaletteWindow::CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                           size_t stride) {
    m_palette.PrepareCells(y, y + height);
    VQPaintThumbnailPage(m_palette, x, y, width, height, rgb, stride, m_selected);
    if (m_control) PaintScrollStrip(x, y, width, height, rgb, stride);
    NotePicturesShown(x, y, width, height);
}

void VQAppPreviewPaletteWindow::NotePicturesShown(int32_t x, int32_t y, int32_t width, int32_t height) {
    // The toolkit may paint a repaint in bands: the changed handler runs once it is done.
    const VQThumbnailGrid& grid = m_palette.GetGrid();
    // Entries added here are null, so their pictures count as new when first painted.
    m_picturesShown.resize(size_t(m_palette.GetItemCount()), nullptr);
    bool newlyShown = false;
    int32_t first = 0, end = 0;
    grid.CellsInBand(y, y + height, first, end);
    for (int32_t index = first; index < end; ++index) {
        const VQPaneRect cell = grid.CellRect(index);
        // CellsInBand chooses by height alone; cells to the left or right of the painted rectangle
        // were not shown.
        if (cell.x >= x + width || cell.x + cell.width <= x) continue;
        const VQThumbnailPalette::Cell& item = m_palette.GetCells()[size_t(index)];
        const VQMemoryDIB* picture = item.asset ? item.asset->GetPreviewImage() : nullptr;
        // A cell counts as shown only with its loading finished and real pixels in its picture.
        const VQCAsset* shown = picture && picture->GetBits() && item.GetProgress() >= 100 ? item.asset : nullptr;
        // Only an asset that differs from the one noted for this cell counts. Otherwise a handler
        // that causes a repaint would be called again after every paint, without end.
        newlyShown |= shown && m_picturesShown[size_t(index)] != shown;
        m_picturesShown[size_t(index)] = shown;
    }
    if (!newlyShown) return;
    // Told after the paint: the handler may lay the pane out again.
    std::weak_ptr<bool> alive = m_alive;
    m_parent.CallAfter([this, alive] {
        if (!alive.expired() && *alive.lock() && m_onChanged) m_onChanged();
    });
}

void VQAppPreviewPaletteWindow::GetCellView(int32_t& width, int32_t& height) const {
    width = height = 0;
    if (m_control) m_control->GetSize(width, height);
    // The strip takes no cells, and a control narrower than the strip gives 0 and not a negative
    // width.
    width = std::max(0, width - kScrollStripWidth);
}

bool VQAppPreviewPaletteWindow::IsPictureShown(int32_t index) const {
    // m_picturesShown gets its length during a paint, so it can be shorter than the item count
    // after new items arrive.
    if (index < 0 || index >= m_palette.GetItemCount() || size_t(index) >= m_picturesShown.size()) return false;
    const VQCAsset* asset = m_palette.GetCells()[size_t(index)].asset;
    // Compared with the asset the cell holds now: after a rebuild an entry may still name the
    // cell's former asset.
    return asset && m_picturesShown[size_t(index)] == asset;
}

// Event 4 is a press, 3 a move and 5 a release. A press on a loaded cell sets m_pressed, and the
// moves and the release after it count only while that is set.
void VQAppPreviewPaletteWindow::OnMouse(int32_t x, int32_t y, int event, bool leftDown) {
    int32_t width = 0, height = 0;
    if (m_control) m_control->GetSize(width, height);
    VQThumbnailGrid& grid = m_palette.GetGrid();
    // The scroll strip: a press above the middle pages up, below it pages down.
    if (event == 4 && x >= width - kScrollStripWidth) {
        const auto step = y < height / 2 ? VQPaneScroll::Step::kPageBack : VQPaneScroll::Step::kPageForward;
        // Zero means that the position did not change, as at either end, so there is nothing to
        // repaint or report.
        if (grid.Scroll().Scroll(step, grid.GetPitch().height) == 0) return;
        RepaintAll();
        if (m_onChanged) m_onChanged();
        return;
    }
    const int32_t index = grid.HitTest(x, y);
    const bool loaded = index >= 0 && m_palette.GetCells()[size_t(index)].GetProgress() >= 100;
    if (event == 4) {
        m_pressed = loaded;
        m_dragged = false;
        m_downX = x, m_downY = y;
        if (loaded && index != m_selected) {
            m_selected = index;
            RepaintAll();
        }
    } else if (event == 3 && m_pressed && leftDown && !m_dragged) {
        // The distance is the sum of both directions: 3 across and 2 down is still a click, 3 and
        // 3 starts a drag.
        if (std::abs(x - m_downX) + std::abs(y - m_downY) > kDragDistance) {
            // Set before the drag handler runs, so that a move or release delivered during it
            // neither starts a second drag nor counts as a click.
            m_dragged = true;
            // The dragged asset is the one at the press, as the pointer may be over another cell
            // by now.
            const int32_t from = grid.HitTest(m_downX, m_downY);
            VQCAsset* asset = from >= 0 ? m_palette.GetCells()[size_t(from)].asset : nullptr;
            if (asset && m_onDrag) m_onDrag(asset, m_downX, m_downY);
            m_pressed = false;
            if (m_onClick) m_onClick(nullptr);
        }
    } else if (event == 5 && m_pressed) {
        m_pressed = false;
        // Reports the asset under the release, or null when it falls between or beside the cells.
        if (!m_dragged && m_onClick) m_onClick(index >= 0 ? m_palette.GetCells()[size_t(index)].asset : nullptr);
    }
}

void VQAppPreviewPaletteWindow::OnSize(int32_t width, int32_t height) {
    if (m_palette.Resize(width, height)) m_palette.Rebuild();
    ShowEmptyText();
    RepaintAll();
}

std::string VQAppPreviewPaletteWindow::TooltipAt(int32_t x, int32_t y) {
    const int32_t index = m_palette.GetGrid().HitTest(x, y);
    if (index < 0) return std::string();
    const VQThumbnailPalette::Cell& cell = m_palette.GetCells()[size_t(index)];
    if (!cell.asset) return std::string();
    // The caption, at most 80 characters, then the description.
    std::u16string caption(cell.asset->GetNameRef().View().substr(0, 80));
    std::string text = VQString(caption.c_str()).ToUtf8();
    const std::string description = cell.asset->GetDescription().ToUtf8();
    if (!description.empty()) text += "\n" + description;
    return text;
}

void VQAppPreviewPaletteWindow::OnWheel(int32_t /*x*/, int32_t /*y*/, int32_t lines) {
    VQThumbnailGrid& grid = m_palette.GetGrid();
    // Each line moves by one row of cells, and positive lines go towards the top: from position
    // 300 with a pitch of 100, 2 lines ask for 100.
    if (grid.Scroll().ScrollTo(grid.Scroll().GetPosition() - lines * grid.GetPitch().height) == 0) return;
    RepaintAll();
    if (m_onChanged) m_onChanged();
}

void VQAppPreviewPaletteWindow::OnContextMenu(int32_t x, int32_t y) {
    // A handler set by the owner takes the place of the built-in menu.
    if (m_onContextMenu) m_onContextMenu(x, y);
    else ShowMenuAt(x, y);
}

void VQAppPreviewPaletteWindow::RepaintAll() {
    ShowEmptyText();
    if (m_control) m_control->RepaintAll();
}

void VQAppPreviewPaletteWindow::PostCellRepaint(int32_t index) {
    std::weak_ptr<bool> alive = m_alive;
    m_parent.CallAfter([this, alive, index] {
        if (alive.expired() || !*alive.lock() || !m_control) return;
        // The place is looked up when the call runs, so that it fits any scrolling since the post;
        // a cell without width is left alone.
        const VQPaneRect cell = m_palette.GetGrid().CellRect(index);
        if (cell.width > 0) m_control->Repaint(cell.x, cell.y, cell.width, cell.height);
    });
}

void VQAppPreviewPaletteWindow::PostRebuild() {
    std::weak_ptr<bool> alive = m_alive;
    m_parent.CallAfter([this, alive] {
        if (alive.expired() || !*alive.lock()) return;
        // The index could name another asset once the cells are rebuilt, so the selection is
        // dropped first.
        m_selected = -1;
        if (m_palette.RunRequestedRebuild() && m_onChanged) m_onChanged();
    });
}
