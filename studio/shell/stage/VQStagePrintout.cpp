/*
 * Turns a presentation's printing list into finished pages for the toolkit. PrintedScenes gathers
 * a caption and an RGB picture for each entry, the print layout arranges them on page bitmaps, and
 * the last step copies each page and adds font face and style to its texts. Texts stay separate
 * from the bitmap, as strings with a position, clip and colour.
 */
#include "studio/shell/stage/VQStagePrintout.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "foundation/image/VQMemoryDIB.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/studio/VQCPresentation.h"
#include "presentation/studio/VQPresentationOrderPoint.h"
#include "studio/document/stage/VQStagePrintLayout.h"
#include "studio/shell/panes/VQScenePrintout.h"

namespace {

constexpr int32_t kPixelsPerInch = 150;
// The option word's font style bits: bold, italic, underline of the title from bit 16,
// of the captions from bit 24.
constexpr int kTitleStyleShift = 16, kCaptionStyleShift = 24;

// Drops the lowest byte: 0x11223344 becomes 0x112233.
uint32_t RgbOf(uint32_t rgba) { return rgba >> 8; }

// The presentation's printing list with a picture for each entry: the playback point's
// own preview, else its act's preview of the scene, else white at the preview size.
std::vector<VQScenePrintPage> PrintedScenes(VQCPresentation& presentation, VQPresentationRenderer* renderer) {
    VQPresentationOrderPointList list;
    // Has to come before the loop, as it fills the list and the loop then looks for the previews
    // on the playback points.
    presentation.RenderPointPreviews(renderer, list, VQString(kStagePrintLabelFormat));
    std::vector<VQScenePrintPage> pages;
    const VQPoint base = presentation.GetPreviewBaseSize();
    VQPresentationPlaybackPoint* head = presentation.GetHeadPoint();
    for (int i = 0; i < list.GetCount(); ++i) {
        const VQPresentationOrderPoint& entry = list.GetAt(i);
        VQScenePrintPage page;
        page.caption = entry.label.ToUtf8();
        // Without a head point, or with an id that is not found, the entry still gets its page,
        // with the white picture.
        VQPresentationPlaybackPoint* point = head ? head->FindById(entry.pointId) : nullptr;
        const VQMemoryDIB* picture = point && point->HasPreview() ? &point->GetPreview() : nullptr;
        if (!picture && point && point->GetLayout() && point->GetPoint())
            picture = point->GetLayout()->GetPointPreview(point->GetPoint());
        if (picture) VQCopyScenePicture(*picture, page);
        // Also catches a picture whose copy left no pixels. The size is held to at least 1 x 1, so
        // the page has pixels even when the base size is zero.
        if (page.rgb.empty()) {
            page.width = std::max<int32_t>(1, base.x);
            page.height = std::max<int32_t>(1, base.y);
            page.rgb.assign(size_t(page.width) * size_t(page.height) * 3, 255);
        }
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace

std::vector<VQToolkitPrintPage> VQStagePrintPages(VQCPresentation& presentation, VQPresentationRenderer* renderer,
                                                  VQToolkitPaper paper, bool landscape) {
    namespace Layout = VQStagePrintLayout;
    // A4 is 8.27 x 11.69 inches, Letter 8.5 x 11.
    Layout::Page page;
    // At 150 pixels an inch A4 comes to 1240.5 x 1753.5, held as 1240 x 1754, and Letter to
    // exactly 1275 x 1650.
    page.width = paper == VQToolkitPaper::a4 ? 1240 : 1275;
    page.height = paper == VQToolkitPaper::a4 ? 1754 : 1650;
    if (landscape) std::swap(page.width, page.height);
    page.pixelsPerInchX = page.pixelsPerInchY = kPixelsPerInch;

    // One word carries both the print options and, in its upper half, the font styles read further
    // down.
    const uint32_t flags = presentation.GetPrintFlags();
    Layout::Options options;
    options.layout = presentation.GetPrintLayout();
    options.captions = (flags & Layout::kPrintCaptions) != 0;
    options.title = (flags & Layout::kPrintTitle) != 0;
    options.pageNumbers = (flags & Layout::kPrintPageNumbers) != 0;
    options.titlePoints = presentation.GetTitleFontSize();
    options.captionPoints = presentation.GetBodyFontSize();
    options.aspectWidth = presentation.GetAspect().GetWidth();
    options.aspectHeight = presentation.GetAspect().GetHeight();
    const Layout::Colours colours{RgbOf(presentation.GetTitleColor()), RgbOf(presentation.GetBodyColor())};

    const std::vector<VQScenePrintPage> pictures = PrintedScenes(presentation, renderer);
    std::vector<Layout::Scene> scenes;
    // The scenes point into the pixels of the pictures, so that list must stay alive and unchanged
    // until DrawPages has returned.
    for (const VQScenePrintPage& picture : pictures)
        scenes.push_back({picture.caption, picture.width, picture.height, picture.rgb.data()});
    const std::vector<Layout::PrintedPage> drawn = Layout::DrawPages(
        page, options, colours, presentation.GetPrintTitle().ToUtf8(), scenes, [](int32_t number, int32_t count) {
            char text[64];
            std::snprintf(text, sizeof text, "Page %d of %d", int(number), int(count));
            return std::string(text);
        });

    std::vector<VQToolkitPrintPage> pages;
    for (const Layout::PrintedPage& d : drawn) {
        VQToolkitPrintPage out;
        out.width = d.width;
        out.height = d.height;
        out.rgb = d.rgb;
        for (const Layout::Text& t : d.texts) {
            // A title text reads bold, italic and underline from bits 16, 17 and 18, a caption
            // text from bits 24, 25 and 26. Texts that do not use the title font take the
            // caption's style and the body font's face.
            const int shift = t.titleFont ? kTitleStyleShift : kCaptionStyleShift;
            VQToolkitPrintText text;
            text.text = t.text;
            text.x = t.x;
            text.y = t.y;
            text.clipLeft = t.clipLeft;
            text.clipTop = t.clipTop;
            text.clipRight = t.clipRight;
            text.clipBottom = t.clipBottom;
            text.centred = t.centred;
            text.height = t.height;
            text.face = (t.titleFont ? presentation.GetTitleFontFace() : presentation.GetBodyFontFace()).ToUtf8();
            text.bold = (flags >> shift) & 1;
            text.italic = (flags >> (shift + 1)) & 1;
            text.underline = (flags >> (shift + 2)) & 1;
            text.rgb = t.rgb;
            out.texts.push_back(std::move(text));
        }
        pages.push_back(std::move(out));
    }
    return pages;
}
