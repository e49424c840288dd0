/*
 * Draws the start page into a surface and tells which part of it a point falls on. Draw and
 * HitTest each build a fresh layout from the client size and the entry count, so they agree as
 * long as both get the same client and the page is not refreshed in between. Rectangles are laid
 * out in page coordinates: Place moves them onto the surface for drawing, while HitTest moves the
 * point the other way. For each entry Draw fills the face, writes the texts and then puts the
 * playing picture or the snapshot over them.
 */
#include "studio/shell/startpage/VQStartPageView.h"

#include <algorithm>
#include <vector>

#include "foundation/image/VQMemoryDIB.h"
#include "studio/shell/ribbon/VQRibbonText.h"
#include "studio/shell/startpage/VQStartPagePreview.h"

namespace {

// Right and bottom edges are outside, so the two wide buttons, which share an edge, cannot both
// claim a point.
bool Contains(const VQLayoutRect& r, int32_t x, int32_t y) {
    return x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height;
}

// A layout rectangle placed in the client, cut to it (right and bottom exclusive).
VQRect Place(const VQLayoutRect& r, const VQRect& client) {
    return VQRect(std::max(client.left + r.x, client.left), std::max(client.top + r.y, client.top),
                  std::min(client.left + r.x + r.width, client.right),
                  std::min(client.top + r.y + r.height, client.bottom));
}

// A picture of width x height scaled to the rectangle by nearest pixels, clipped to the
// surface and to the client; pixel gives a picture pixel's B, G, R bytes.
template <typename PixelAt>
void DrawScaled(VQLookSurface& surface, int32_t width, int32_t height, const PixelAt& pixel,
                const VQLayoutRect& target, const VQRect& client) {
    if (width <= 0 || height <= 0 || target.width <= 0 || target.height <= 0) return;
    const VQRect visible = surface.Clip(Place(target, client));
    for (int32_t y = visible.top; y < visible.bottom; ++y) {
        // Measured from the whole target, not its visible part, so clipping cuts the picture
        // instead of squeezing it. With 100 picture rows on a target 50 high, row 10 reads 20 and
        // the last row, 49, reads 98, so the index stays inside the picture.
        const int32_t sourceY = (y - client.top - target.y) * height / target.height;
        for (int32_t x = visible.left; x < visible.right; ++x) {
            const uint8_t* p = pixel((x - client.left - target.x) * width / target.width, sourceY);
            surface.PixelRef(x, y) = 0xFF000000u | VQLookRgb(p[2], p[1], p[0]);
        }
    }
}

// The snapshot (32-bit, bottom-up).
void DrawSnapshot(VQLookSurface& surface, const VQMemoryDIB& snapshot, const VQLayoutRect& target,
                  const VQRect& client) {
    // The lambda below steps four bytes a pixel, which fits no other depth; such a snapshot leaves
    // the button's face showing.
    if (snapshot.GetBitsPerPixel() != 32) return;
    DrawScaled(
        surface, snapshot.GetWidth(), snapshot.GetHeight(),
        [&snapshot](int32_t x, int32_t y) { return snapshot.GetRow(y) + 4 * x; }, target, client);
}

// The playing preview's current picture (24-bit RGB rows, top-down).
void DrawPreview(VQLookSurface& surface, const VQStartPagePreview& preview, const VQLayoutRect& target,
                 const VQRect& client) {
    // Rows are packed without padding. The buffer size, CopyPixels and the lambda below must all
    // use this same stride.
    constexpr size_t kStride = 3 * VQStartPagePreview::kWidth;
    std::vector<uint8_t> rgb(kStride * VQStartPagePreview::kHeight);
    if (!preview.CopyPixels(rgb.data(), kStride)) return;
    // Swapped to B, G, R as the snapshot's bytes are.
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) std::swap(rgb[i], rgb[i + 2]);
    DrawScaled(
        surface, VQStartPagePreview::kWidth, VQStartPagePreview::kHeight,
        [&rgb](int32_t x, int32_t y) { return rgb.data() + kStride * size_t(y) + 3 * size_t(x); }, target, client);
}

}  // namespace

VQStartPageLayout VQStartPageView::LayoutFor(const VQRect& client) const {
    return VQStartPageLayout(client.right - client.left, client.bottom - client.top,
                             int32_t(m_page.GetEntries().size()));
}

VQLayoutRect VQStartPageView::SnapshotRect(const VQLayoutRect& button) {
    const VQLayoutRect preview = VQStartPageLayout::PreviewRect(button.height);
    // The box is 220 to 170, while the snapshot has its own proportions: the width is kept and the
    // height worked out from it. A button 200 high gives a box of 248 by 192, and the picture is
    // centred in those 192 rows.
    const int32_t height = preview.width * VQRecentFileEntry::kSnapshotHeight / VQRecentFileEntry::kSnapshotWidth;
    return {button.x + preview.x, button.y + preview.y + (preview.height - height) / 2, preview.width, height};
}

void VQStartPageView::Draw(VQLookSurface& surface, const VQRect& client) const {
    const VQStartPageLayout layout = LayoutFor(client);
    const auto& entries = m_page.GetEntries();
    for (size_t i = 0; i < entries.size(); ++i) {
        // The layout was made from this page's entry count, so each entry has a button at its own
        // index.
        const VQLayoutRect& button = layout.GetButtons()[i];
        const VQRect face = Place(button, client);
        surface.FillRect(face, entries[i].CanOpen() ? kButtonFaceRgb : kProblemFaceRgb);
        VQFrameRect(surface, face, kButtonBorderRgb);
        DrawTexts(surface, entries[i], button, client);
        // With nothing playing GetPlayingEntry gives -1, which matches no index, and the snapshot
        // is drawn.
        if (m_preview && m_preview->GetPlayingEntry() == int32_t(i))
            DrawPreview(surface, *m_preview, SnapshotRect(button), client);
        else if (entries[i].snapshot)
            DrawSnapshot(surface, *entries[i].snapshot, SnapshotRect(button), client);
    }
    VQRibbonText& text = VQRibbonText::Get();
    for (const auto& [wide, label] : {std::pair{layout.GetNewButton(), m_page.GetKind().newLabel},
                                      std::pair{layout.GetOpenButton(), m_page.GetKind().openLabel}}) {
        const VQRect rect = Place(wide, client);
        surface.FillRect(rect, kWideButtonRgb);
        VQFrameRect(surface, rect, kButtonBorderRgb);
        const int32_t width = text.Measure(label);
        // Centred on the uncut rectangle, so a label keeps its place when the client cuts part of
        // the button off.
        text.Draw(surface, client.left + wide.x + (wide.width - width) / 2,
                  client.top + wide.y + (wide.height - text.GetLineHeight()) / 2, label, kTextRgb, rect);
    }
}

void VQStartPageView::DrawTexts(VQLookSurface& surface, const VQRecentFileEntry& entry, const VQLayoutRect& button,
                                const VQRect& client) const {
    VQRibbonText& text = VQRibbonText::Get();
    if (!text.HasFace()) return;
    const VQRect clip = Place(button, client);
    const VQLayoutRect preview = VQStartPageLayout::PreviewRect(button.height);
    const int32_t left = client.left + button.x + preview.x + preview.width;
    // y is the running top of the next text; each line drawn moves it on, so parts that are left
    // out leave no hole.
    int32_t y = client.top + button.y + preview.y;
    text.Draw(surface, left + 12, y, entry.title, kTextRgb, clip);
    y += text.GetLineHeight() + 10;
    // Labels in one column, their values beside it.
    const int32_t labelWidth = text.Measure("Date Last Modified: ") + 5;
    const int32_t x = left + 20;
    const auto line = [&](const char* label, const std::string& value) {
        text.Draw(surface, x + 2, y + 4, label, kTextRgb, clip);
        text.Draw(surface, x + labelWidth + 2, y + 4, value, kTextRgb, clip);
        y += text.GetLineHeight();
    };
    // The problem text takes the place of the theme's lines; the dates and the location below are
    // still drawn for such an entry.
    if (!entry.CanOpen()) {
        text.Draw(surface, x + 2, y + 4, entry.problemText, kTextRgb, clip);
        y += text.GetLineHeight() + 8;
    } else if (entry.theme) {
        line("Theme Name: ", entry.theme->name.ToUtf8());
        line("Theme Author: ", entry.theme->company.ToUtf8());
        line("Theme Designer: ", entry.theme->designerName.ToUtf8());
        line("Theme Version: ", entry.themeVersionText);
        y += 8;
    }
    // A file system that keeps no birth time has no creation date to show.
    if (!entry.createdText.empty()) line("Date Created: ", entry.createdText);
    if (!entry.modifiedText.empty()) line("Date Last Modified: ", entry.modifiedText);
    // Values start 2 pixels right of x + labelWidth, so a folder that just fits ends 18 pixels
    // before the button's right edge. On a button 658 by 200 the room is 366 less labelWidth. It
    // can fall below zero on a narrow button, and the folder is then cut as far as it goes.
    const int32_t room = client.left + button.x + button.width - x - labelWidth - 20;
    line("Location: ", ShortenFolder(entry.folder, room, [&text](const std::string& t) { return text.Measure(t); }));
}

std::string VQStartPageView::ShortenFolder(const std::string& folder, int32_t room,
                                           const std::function<int32_t(const std::string&)>& measure) {
    if (measure(folder) <= room) return folder;
    // Trailing slashes are dropped first, since they would leave an empty last component:
    // "/a/b/c/" must end in "c". The tries are then "/a/.../c" and "/.../c".
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
    const size_t last = trimmed.find_last_of('/');
    // A single component has nothing in front to cut, so the folder comes back as given, trailing
    // slashes included.
    if (last == std::string::npos || last == 0) return folder;
    std::string head = trimmed.substr(0, last);
    const std::string tail = trimmed.substr(last + 1);
    std::string shortened = folder;
    for (;;) {
        const size_t cut = head.find_last_of('/');
        // A path with no leading slash keeps its first component: "a/b/c" ends at "a/.../c", which
        // is returned even if it is still too wide.
        if (cut == std::string::npos) break;
        head.erase(cut);
        shortened = head + "/.../" + tail;
        if (measure(shortened) <= room) break;
    }
    return shortened;
}

VQStartPageView::Hit VQStartPageView::HitTest(const VQRect& client, int32_t x, int32_t y) const {
    // Tested first, because a page taller than the client has buttons in the part that is cut off,
    // and those must not be hit.
    if (x < client.left || y < client.top || x >= client.right || y >= client.bottom) return {};
    const VQStartPageLayout layout = LayoutFor(client);
    x -= client.left;
    y -= client.top;
    if (Contains(layout.GetNewButton(), x, y)) return {Hit::Kind::newPresentation, 0};
    if (Contains(layout.GetOpenButton(), x, y)) return {Hit::Kind::openPresentation, 0};
    const auto& entries = m_page.GetEntries();
    for (size_t i = 0; i < layout.GetButtons().size(); ++i) {
        if (!Contains(layout.GetButtons()[i], x, y)) continue;
        const bool onSnapshot = Contains(SnapshotRect(layout.GetButtons()[i]), x, y);
        // Where previews are off or the entry cannot open, a point on the snapshot counts as the
        // entry itself, so the whole button acts as one.
        const bool previews = m_page.GetKind().previews && i < entries.size() && entries[i].CanOpen();
        return {onSnapshot && previews ? Hit::Kind::preview : Hit::Kind::entry, i};
    }
    return {};
}
