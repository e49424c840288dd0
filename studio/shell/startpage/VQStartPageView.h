#pragma once
// The start page as the frame's view draws it, without the toolkit: the recent
// documents' buttons, each with its snapshot at the left, and the two wide buttons at
// the bottom; and which of them a point hits. An entry that cannot open is drawn with a
// warning face and no snapshot. A click on a snapshot plays the document's preview there
// (or stops it); a click elsewhere on the button opens the document.

#include <cstdint>
#include <functional>
#include <string>

#include "foundation/geometry/VQRect.h"
#include "studio/shell/looks/VQLookSurface.h"
#include "studio/shell/startpage/VQStartPage.h"
#include "studio/shell/startpage/VQStartPageLayout.h"

class VQStartPagePreview;

class VQStartPageView {
public:
    static constexpr uint32_t kButtonFaceRgb = 0xF4F4F4;
    static constexpr uint32_t kButtonBorderRgb = 0x7A7A7A;
    static constexpr uint32_t kProblemFaceRgb = 0xF6D8D0;
    static constexpr uint32_t kWideButtonRgb = 0xE4E4E4;
    static constexpr uint32_t kTextRgb = 0x000000;

    struct Hit {
        enum class Kind { none, entry, preview, newPresentation, openPresentation } kind = Kind::none;
        size_t entry = 0;
    };

    explicit VQStartPageView(const VQStartPage& page) : m_page(page) {}
    // The playing preview is drawn in place of its entry's snapshot.
    void SetPreview(const VQStartPagePreview* preview) { m_preview = preview; }

    // Draws into client, a rectangle of the surface (right and bottom exclusive; the
    // page's origin at its corner). Parts of a page taller than client are cut off.
    void Draw(VQLookSurface& surface, const VQRect& client) const;
    // What a point of the surface hits on a page drawn in client.
    Hit HitTest(const VQRect& client, int32_t x, int32_t y) const;

    // Where a button shows its snapshot (page coordinates): the preview's width, centred
    // in its height.
    static VQLayoutRect SnapshotRect(const VQLayoutRect& button);
    // A folder too wide for the room shortened to its start, "/.../" and its last
    // component: the head loses components from its end until the text fits or no
    // separator is left. measure gives a text's width in pixels.
    static std::string ShortenFolder(const std::string& folder, int32_t room,
                                     const std::function<int32_t(const std::string&)>& measure);

private:
    // The title, the theme's lines, the dates and the folder right of the snapshot.
    void DrawTexts(VQLookSurface& surface, const VQRecentFileEntry& entry, const VQLayoutRect& button,
                   const VQRect& client) const;
    VQStartPageLayout LayoutFor(const VQRect& client) const;

    const VQStartPage& m_page;
    const VQStartPagePreview* m_preview = nullptr;
};
