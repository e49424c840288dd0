/*
 * Turns a presentation into printable pages by walking its playback chain from the head point, one
 * page for each playback point. A page gets a caption from its act and scene names and a picture
 * from the layout's preview, copied into tightly packed RGB. A page whose pixels are still empty
 * after that step becomes a blank white one.
 */
#include "studio/shell/panes/VQScenePrintout.h"

#include <algorithm>

#include "foundation/image/VQMemoryDIB.h"
#include "presentation/document/VQPresentation.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/section/VQPresentationPoint.h"
#include "presentation/section/VQPresentationSection.h"

namespace {

// Chains longer than this are damaged (a cycle the model refuses anyway).
constexpr int kMaxPages = 100000;

}  // namespace

void VQCopyScenePicture(const VQMemoryDIB& picture, VQScenePrintPage& page) {
    const int32_t bits = picture.GetBitsPerPixel();
    // Returning with rgb untouched is how the collector learns that there is no usable picture.
    if (bits != 24 && bits != 32) return;
    page.width = picture.GetWidth();
    // A DIB's height may be negative, its sign giving the row order.
    page.height = std::abs(picture.GetHeight());
    // Starts white, so a row the picture cannot supply stays white.
    page.rgb.assign(size_t(page.width) * size_t(page.height) * 3, 255);
    for (int32_t y = 0; y < page.height; ++y) {
        const uint8_t* row = picture.GetRow(y);
        if (!row) continue;
        uint8_t* out = page.rgb.data() + size_t(y) * size_t(page.width) * 3;
        for (int32_t x = 0; x < page.width; ++x, row += bits / 8, out += 3) {
            // DIB pixels are stored blue, green, red; the fourth byte of a 32-bit pixel is
            // skipped.
            out[0] = row[2];
            out[1] = row[1];
            out[2] = row[0];
        }
    }
}

std::vector<VQScenePrintPage> VQCollectScenePages(const VQPresentation& presentation) {
    std::vector<VQScenePrintPage> pages;
    const VQPoint base = presentation.GetPreviewBaseSize();
    for (VQPresentationPlaybackPoint* at = presentation.GetHeadPoint(); at && int(pages.size()) < kMaxPages;
         at = at->GetNext()) {
        VQScenePrintPage page;
        VQPresentationLayout* layout = at->GetLayout();
        VQPresentationPoint* point = at->GetPoint();
        std::string act = layout && layout->GetSection() ? layout->GetSection()->GetName().ToUtf8() : std::string();
        std::string scene = point ? point->GetName().ToUtf8() : std::string();
        page.caption = act.empty() || scene.empty() || act == scene ? act + scene : act + " - " + scene;
        if (layout && point)
            if (const VQMemoryDIB* picture = layout->GetPointPreview(point)) VQCopyScenePicture(*picture, page);
        if (page.rgb.empty()) {
            // At least 1 x 1, so even a base size of 0 yields a page with pixels.
            page.width = std::max<int32_t>(1, base.x);
            page.height = std::max<int32_t>(1, base.y);
            page.rgb.assign(size_t(page.width) * size_t(page.height) * 3, 255);
        }
        pages.push_back(std::move(page));
    }
    return pages;
}
