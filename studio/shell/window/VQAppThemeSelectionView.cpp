/*
 * Shows the installed themes as a scrolling column of tiles and hands a clicked Apply button to
 * the callback the page was made with. The constructor makes one tile per index record, and the
 * list isn't rebuilt afterwards. OnSize stores the page's size and runs Layout, which places the
 * strip, the bar and the tiles from the one scroll position in m_scroll; OnScroll and Refresh
 * change that position and run Layout again. Until OnSize has brought a size above zero no tile is
 * placed, and Refresh only sets marks and buttons.
 */
#include "studio/shell/window/VQAppThemeSelectionView.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "foundation/image/VQMemoryDIB.h"
#include "studio/shell/app/VQStudioDocumentSlot.h"
#include "studio/shell/frame/VQTitleStrip.h"
#include "studio/shell/looks/VQVisualManager.h"
#include "studio/shell/startpage/VQRecentFileEntry.h"
#include "studio/shell/themes/VQThemeIndex.h"
#include "studio/shell/themes/VQThemeTileLayout.h"

namespace {

// The tile's controls.
enum : int32_t { kPreviewId = 10, kNameId, kVersionId, kDesignerId, kCompanyId, kNotesId };
constexpr int32_t kLineHeight = 20;
// The page's own controls.
constexpr int32_t kTitleStripId = 1, kScrollBarId = 2;
// A preview-less tile's picture.
constexpr uint32_t kNoPreview = 0xC0C0C0;

// An empty field stays an empty string, which the tile's constructor takes as the sign to leave
// out the row's label as well.
std::string TextOr(const VQString& text) { return text.IsEmpty() ? std::string() : text.ToUtf8(); }

}  // namespace

// One installed theme: its preview, its record's texts and the two buttons.
class VQAppThemeSelectionView::Tile : public VQToolkitPixelClient {
public:
    // Makes the controls with empty rectangles; Place gives them their positions later. The tile
    // keeps its own copy of the record.
    Tile(VQToolkitDialog& page, const ThemeInfoRecord& record, std::function<void(bool)> apply)
        : m_record(record), m_window(page, VQToolkitRect{}) {
        // The picture comes from the theme's file, read once here, so making the page reads one
        // file per tile. A null snapshot is allowed: CopyPixels then paints kNoPreview.
        m_snapshot = VQReadRecentFileEntry(record.filePath).snapshot;
        m_preview = m_window.AddPixels(kPreviewId, VQToolkitRect{}, *this, true);
        VQToolkitTextStyle heading;
        heading.bold = true;
        m_window.AddText(kNameId, m_record.name.IsEmpty() ? kUndefined : m_record.name.ToUtf8(), {}, heading);
        char version[64];
        // The longest text fits: three ten-digit numbers and the fixed words make 49 characters,
        // plus the terminator.
        snprintf(version, sizeof version, "Version: %u.%u  Build: %u", m_record.versionMajor, m_record.versionMinor,
                 m_record.versionBuild);
        m_window.AddText(kVersionId, version, {});
        const std::string designer = TextOr(m_record.designerName), company = TextOr(m_record.company),
                          notes = TextOr(m_record.notes);
        // An empty field still gets its control, with no text, so Place can move the same ids for
        // every tile.
        m_window.AddText(kDesignerId, designer.empty() ? std::string() : "Designer: " + designer, {});
        m_window.AddText(kCompanyId, company.empty() ? std::string() : "Company: " + company, {});
        m_window.AddText(kNotesId, notes.empty() ? std::string() : "Notes: \n\n" + notes, {});
        m_window.AddButton(kApplyId, "Apply Theme", {});
        m_window.AddButton(kApplyWithSampleId, "Apply Theme With Sample", {});
        // Both buttons end in one callback, whose argument is true for kApplyWithSampleId.
        // Notifications other than a click are dropped.
        m_window.SetCommandHandler([apply = std::move(apply)](int32_t id, int32_t code) {
            if (code == VQToolkitNotify::kClicked && (id == kApplyId || id == kApplyWithSampleId))
                apply(id == kApplyWithSampleId);
        });
    }

    const ThemeInfoRecord& GetRecord() const { return m_record; }
    VQToolkitDialog& GetWindow() { return m_window; }
    bool IsCurrent() const { return m_current; }

    void Place(const VQToolkitRect& rect) {
        m_rect = rect;
        m_window.SetPaneRect(rect);
        const int32_t w = rect.width, h = rect.height;
        const VQLayoutRect preview = VQThemeTileLayout::PreviewRect(h);
        // The text starts 8 pixels right of the preview and stops 30 short of the tile's edge:
        // with a width of 400 and a preview ending at 160 it starts at 168 and is 202 wide. In a
        // tile too narrow for that the width stays at 1.
        const int32_t textX = preview.x + preview.width + 8, textWidth = std::max(1, w - textX - 30);
        const VQLayoutRect apply = VQThemeTileLayout::ApplyButtonRect(w, h);
        const VQLayoutRect withSample = VQThemeTileLayout::ApplyWithSampleButtonRect(w, h);
        Move(kPreviewId, {preview.x, preview.y, preview.width, preview.height});
        // The rows' tops come to 6, 32, 54, 76 and 98, which leaves 2 pixels between neighbours;
        // the heading's row is 4 pixels higher than the others. A change of kLineHeight moves them
        // all.
        Move(kNameId, {textX, 6, textWidth, kLineHeight + 4});
        Move(kVersionId, {textX, 6 + kLineHeight + 6, textWidth, kLineHeight});
        Move(kDesignerId, {textX, 6 + 2 * kLineHeight + 8, textWidth, kLineHeight});
        Move(kCompanyId, {textX, 6 + 3 * kLineHeight + 10, textWidth, kLineHeight});
        // The notes take what is left above the buttons: from 98 down to 4 pixels before the Apply
        // button's top, and at least 1 pixel where the tile is too low.
        Move(kNotesId, {textX, 6 + 4 * kLineHeight + 12, textWidth, std::max(1, apply.y - (6 + 4 * kLineHeight + 16))});
        Move(kApplyId, {apply.x, apply.y, apply.width, apply.height});
        Move(kApplyWithSampleId, {withSample.x, withSample.y, withSample.width, withSample.height});
        m_window.ShowPane(true);
    }
    // The theme the open presentation is on: its buttons are off.
    void SetCurrent(bool current, bool documentOpen) {
        // With no document open both buttons are off as well, since there is nothing to bind the
        // theme to.
        m_current = current;
        m_window.Enable(kApplyId, documentOpen && !current);
        m_window.Enable(kApplyWithSampleId, documentOpen && !current);
    }
    VQToolkitRect GetRect() const { return m_rect; }

    // Paints the requested part of the preview: x and y are offsets within the control, and the
    // output is three bytes a pixel in red, green, blue order, with stride bytes from row to row.
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override {
        int32_t previewWidth = 0, previewHeight = 0;
        m_preview->GetSize(previewWidth, previewHeight);
        for (int32_t row = 0; row < height; ++row) {
            uint8_t* out = rgb + size_t(row) * stride;
            for (int32_t column = 0; column < width; ++column, out += 3) {
                uint32_t colour = kNoPreview;
                // The preview's size is a divisor below, so a control still without a size gets
                // the plain colour. With a snapshot 320 wide in a preview 160 wide, column 50
                // reads snapshot column 100.
                if (m_snapshot && previewWidth > 0 && previewHeight > 0) {
                    // The snapshot scaled to the preview, nearest pixel.
                    const int32_t sx = (x + column) * m_snapshot->GetWidth() / previewWidth;
                    const int32_t sy = (y + row) * m_snapshot->GetHeight() / previewHeight;
                    // A request reaching past the preview's edge would index outside the snapshot;
                    // those pixels keep kNoPreview.
                    if (sx >= 0 && sy >= 0 && sx < m_snapshot->GetWidth() && sy < m_snapshot->GetHeight()) {
                        const uint8_t* in = m_snapshot->GetRow(sy) + size_t(sx) * 4;
                        // The snapshot has four bytes a pixel with blue first, and the fourth
                        // isn't used. They are packed as 0xRRGGBB, the form of kNoPreview, so one
                        // piece of code writes both out.
                        colour = uint32_t(in[2]) << 16 | uint32_t(in[1]) << 8 | in[0];
                    }
                }
                out[0] = uint8_t(colour >> 16);
                out[1] = uint8_t(colour >> 8);
                out[2] = uint8_t(colour);
            }
        }
    }

private:
    void Move(int32_t id, const VQToolkitRect& rect) { m_window.SetRect(id, rect); }

    ThemeInfoRecord m_record;
    VQToolkitDialog m_window;
    VQToolkitPixelControl* m_preview = nullptr;
    std::shared_ptr<VQMemoryDIB> m_snapshot;
    VQToolkitRect m_rect;
    bool m_current = false;
};

// The gradient strip across the top, continuous with the page's own background.
class VQAppThemeSelectionView::TitleStrip : public VQToolkitPixelClient {
public:
    TitleStrip(const VQVisualManager* const& look, const int32_t& pageHeight) : m_look(look), m_pageHeight(pageHeight) {}
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override {
        // The surface runs from the strip's own origin to the far corner of the requested part, so
        // the gradient is drawn at its true place and a partial repaint matches what is already on
        // screen.
        VQLookSurface strip(x + width, y + height, 0x808080);
        if (m_look) VQDrawTitleStrip(strip, *m_look, m_pageHeight);
        strip.CopyRgb(VQRect(x, y, x + width, y + height), rgb, stride);
    }

private:
    // A reference to the owner's pointer, not a copy of it: a look set later is used at the next
    // paint, and the pointer variable must outlive the strip.
    const VQVisualManager* const& m_look;
    // Refers to the view's m_height, so OnSize has to store the new height before Layout repaints
    // the strip.
    const int32_t& m_pageHeight;
};

VQAppThemeSelectionView::VQAppThemeSelectionView(VQToolkitDialog& page, VQStudioDocumentSlot& document,
                                                 const VQThemeIndex& themes, const VQVisualManager* const& look,
                                                 std::function<void(const std::string&, bool)> applyTheme)
    : m_page(page), m_document(document), m_apply(std::move(applyTheme)) {
    m_titleStrip = std::make_unique<TitleStrip>(look, m_height);
    m_titleControl =
        m_page.AddPixels(kTitleStripId, VQToolkitRect{0, 0, 1, VQThemeTileLayout::kTitleHeight}, *m_titleStrip);
    m_page.AddScrollBar(kScrollBarId, {0, VQThemeTileLayout::kTitleHeight, VQToolkitDialog::GetScrollBarWidth(), 1});
    // The page's ids 1 and 2 have the same values as the tiles' button ids. They don't mix,
    // because each tile has a dialog and a command handler of its own.
    m_page.SetCommandHandler([this](int32_t id, int32_t code) {
        if (id == kScrollBarId) OnScroll(code);
    });
    for (const ThemeInfoRecord& record : themes.GetRecords()) {
        const std::string path = record.filePath;
        m_tiles.push_back(std::make_unique<Tile>(m_page, record, [this, path](bool withSample) {
            // The tile may go with the document's change: the path is the view's copy.
            if (m_apply) m_apply(path, withSample);
        }));
    }
    // The size is still zero here, so this sets the marks and buttons but doesn't scroll.
    Refresh();
}

VQAppThemeSelectionView::~VQAppThemeSelectionView() = default;

void VQAppThemeSelectionView::OnSize(int32_t width, int32_t height) {
    m_width = width;
    m_height = height;
    Layout();
}

void VQAppThemeSelectionView::Layout() {
    const int32_t barWidth = VQToolkitDialog::GetScrollBarWidth();
    m_page.SetRect(kTitleStripId, {0, 0, std::max(1, m_width), VQThemeTileLayout::kTitleHeight});
    m_page.SetRect(kScrollBarId, {std::max(0, m_width - barWidth), VQThemeTileLayout::kTitleHeight, barWidth,
                                  std::max(1, m_height - VQThemeTileLayout::kTitleHeight)});
    m_titleControl->RepaintAll();
    // The strip and the bar have been given at least 1 pixel above; the tiles and m_scroll stay as
    // they were until there is a real size.
    if (m_width <= 0 || m_height <= 0) return;
    const VQThemeTileLayout layout(m_width, m_height, barWidth, int32_t(m_tiles.size()));
    // A taller page can scroll less far, so the old position is brought into range before the bar
    // and the tiles use it.
    m_scroll = layout.ClampScroll(m_scroll);
    m_page.SetScrollBar(kScrollBarId, m_scroll, layout.GetPage(), layout.GetContentHeight(), layout.CanScroll());
    for (size_t index = 0; index < m_tiles.size(); ++index) {
        const VQLayoutRect rect = layout.TileAt(int32_t(index), m_scroll);
        m_tiles[index]->Place({rect.x, rect.y, rect.width, rect.height});
    }
}

void VQAppThemeSelectionView::OnScroll(int32_t code) {
    if (m_tiles.empty() || m_width <= 0 || m_height <= 0) return;
    const VQThemeTileLayout layout(m_width, m_height, VQToolkitDialog::GetScrollBarWidth(), int32_t(m_tiles.size()));
    // Lines are tiles, pages the list's height.
    const int32_t pitch = layout.GetTileHeight() + VQThemeTileLayout::kGap;
    int32_t position = m_scroll;
    switch (code) {
        case VQToolkitNotify::kScrollLineUp: position -= pitch; break;
        case VQToolkitNotify::kScrollLineDown: position += pitch; break;
        case VQToolkitNotify::kScrollPageUp: position -= layout.GetPage(); break;
        case VQToolkitNotify::kScrollPageDown: position += layout.GetPage(); break;
        // The thumb gives an absolute position read from the bar, while the other codes step from
        // m_scroll.
        case VQToolkitNotify::kScrollThumb: position = m_page.GetScrollPosition(kScrollBarId); break;
        default: return;
    }
    position = layout.ClampScroll(position);
    // A step that changes nothing after clamping ends here, without placing all the tiles again.
    if (position == m_scroll) return;
    m_scroll = position;
    Layout();
}

void VQAppThemeSelectionView::Refresh() {
    const bool open = m_document.IsOpen();
    int32_t current = -1;
    for (size_t index = 0; index < m_tiles.size(); ++index) {
        // Every tile is set, not just the matching one, so the mark of the previous theme goes
        // away too.
        const bool isCurrent = open && m_document.IsOnTheme(m_tiles[index]->GetRecord().themeId);
        m_tiles[index]->SetCurrent(isCurrent, open);
        // Should several files carry the same theme id, all of them are marked, and the first one
        // is scrolled to.
        if (isCurrent && current < 0) current = int32_t(index);
    }
    // The current theme's tile comes into view.
    if (current >= 0 && m_width > 0 && m_height > 0) {
        const VQThemeTileLayout layout(m_width, m_height, VQToolkitDialog::GetScrollBarWidth(),
                                       int32_t(m_tiles.size()));
        const int32_t scroll = layout.ScrollToShow(current, m_scroll);
        if (scroll != m_scroll) {
            m_scroll = scroll;
            Layout();
        }
    }
}

void VQAppThemeSelectionView::WriteState(std::ostream& out) const {
    out << "theme-tiles " << m_tiles.size() << " scroll " << m_scroll << "\n";
    for (const std::unique_ptr<Tile>& tile : m_tiles) {
        const VQToolkitRect rect = tile->GetRect();
        // The rectangle is the one from the last Place, so it moves with the scroll position. The
        // path comes last, so spaces in it don't shift the other fields.
        out << "theme-tile " << rect.x << " " << rect.y << " " << rect.width << " " << rect.height << " "
            << (tile->IsCurrent() ? "current" : "other") << " " << tile->GetRecord().filePath << "\n";
    }
}
