/*
 * Keeps a stack of page dialogs over one window, shows one of them at a time and runs the stage's
 * picture on the stage page. A page can be given outside content; on the stage page that replaces
 * the built-in picture and its ticker. The renderer is asked of the document whenever it is needed
 * and isn't kept, so OnDocumentChanged must be called after the document changes to fit the stage
 * rectangle, the ticker and the theme list to it. Layout passes a new size to the pages, their
 * contents and the stage.
 */
#include "studio/shell/window/VQAppThemeView.h"

#include <algorithm>
#include <utility>

#include "player/core/VQRenderer.h"
#include "players/view/VQPlaybackView.h"
#include "studio/shell/app/VQStudioDocumentSlot.h"
#include "studio/shell/frame/VQThemeViewLayout.h"
#include "studio/shell/looks/VQVisualManager.h"
#include "studio/shell/window/VQAppThemeSelectionView.h"

namespace {

// The view's face where nothing else draws, when no look is set.
constexpr uint32_t kPlainFace = 0x808080;

// Fills a block of three-byte pixels from a 0xRRGGBB colour; stride is the distance between rows
// in bytes and may be larger than three times the width.
void FillRgb(uint8_t* rgb, size_t stride, int32_t width, int32_t height, uint32_t colour) {
    for (int32_t row = 0; row < height; ++row) {
        uint8_t* out = rgb + size_t(row) * stride;
        for (int32_t column = 0; column < width; ++column, out += 3) {
            out[0] = uint8_t(colour >> 16);
            out[1] = uint8_t(colour >> 8);
            out[2] = uint8_t(colour);
        }
    }
}

}  // namespace

// The stage page's own picture: the view's background with the renderer's picture in
// the stage rectangle.
class VQAppThemeView::StagePicture : public VQToolkitPixelClient {
public:
    explicit StagePicture(VQAppThemeView& view) : m_view(view) {}
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override {
        const uint32_t face = m_view.m_look ? m_view.m_look->GetBackgroundColor() : kPlainFace;
        // The whole request is filled first, so what lies outside the stage, or all of it when
        // there is no renderer or stage rectangle, shows the face colour.
        FillRgb(rgb, stride, width, height, face);
        const VQRenderer* renderer = m_view.m_document.GetStageRenderer();
        if (!renderer || !m_view.m_stage) return;
        const VQRect& stage = *m_view.m_stage;
        // The request is cut to the stage, then moved into stage coordinates for the source and
        // request coordinates for the target. Asked for 400 by 300 at 0, 0 with a stage from 50,
        // 20 to 350, 220, it copies 0, 0 to 300, 200 of the picture, starting 20 rows down and 150
        // bytes in.
        const int32_t left = std::max(x, stage.left), top = std::max(y, stage.top);
        const int32_t right = std::min(x + width, stage.right), bottom = std::min(y + height, stage.bottom);
        if (right <= left || bottom <= top) return;
        VQCopyViewPixels(&renderer->GetMainRasterizer(),
                         VQRect(left - stage.left, top - stage.top, right - stage.left, bottom - stage.top),
                         rgb + size_t(top - y) * stride + size_t(left - x) * 3, stride);
    }

private:
    VQAppThemeView& m_view;
};

VQAppThemeView::VQAppThemeView(VQToolkitDialog& window, VQStudioDocumentSlot& document, const VQThemeIndex& themes,
                               const VQVisualManager* const& look,
                               std::function<void(const std::string&, bool)> applyTheme,
                               std::function<void()> stageTicked)
    : m_window(window), m_document(document), m_look(look), m_stageTicked(std::move(stageTicked)) {
    // The pages come first, because the stage control and the theme list are made inside them.
    for (auto& page : m_pages) page = std::make_unique<VQToolkitDialog>(m_window, VQToolkitRect{});
    m_stagePicture = std::make_unique<StagePicture>(*this);
    m_stageControl = m_pages[kStagePage]->AddPixels(1, VQToolkitRect{}, *m_stagePicture);
    m_stageTicker = std::make_unique<VQToolkitTicker>([this] { OnStageTick(); });
    m_selection = std::make_unique<VQAppThemeSelectionView>(*m_pages[kThemeSelectionPage], document, themes, look,
                                                            std::move(applyTheme));
    // Set only now, since Layout uses the stage control and the theme list. The window already has
    // a size, so the first layout is run by hand below.
    m_window.SetSizeHandler([this](int32_t width, int32_t height) { Layout(width, height); });
    int32_t width = 0, height = 0;
    m_window.GetClientSize(width, height);
    Layout(width, height);
    m_pages[m_page]->ShowPane(true);
}

VQAppThemeView::~VQAppThemeView() {
    // The ticker stops before anything is taken down, so no tick reaches a half-destroyed view.
    // The contents then go while the pages still exist.
    m_stageTicker->Stop();
    for (auto& content : m_contents) content.reset();
}

// Takes ownership of the content and drops the page's previous one; null gives the page back
// without content. The closing Layout tells the new content its size.
void VQAppThemeView::SetPageContent(Page page, std::unique_ptr<VQAppSlotContent> content) {
    m_contents[page] = std::move(content);
    // The stage editor draws the stage itself: the page's own picture ticks only without it.
    if (page == kStagePage) {
        // Control 1 is the stage picture made in the constructor; it returns when the content is
        // taken out.
        m_pages[kStagePage]->Show(1, !m_contents[page]);
        FollowStageRenderer();
    }
    Layout(m_width, m_height);
}

void VQAppThemeView::ShowPage(Page page) {
    if (page == m_page) return;
    m_pages[m_page]->ShowPane(false);
    m_page = page;
    m_pages[m_page]->ShowPane(true);
    // The ticker depends on which page is shown, so changing the page has to start or stop it.
    OnDocumentChanged();
}

void VQAppThemeView::OnDocumentChanged() {
    // The renderer gets its view rectangle before the ticker can start.
    LayoutStage();
    FollowStageRenderer();
    m_selection->Refresh();
    m_stageControl->RepaintAll();
}

void VQAppThemeView::FollowStageRenderer() {
    // The picture follows the renderer at its frame rate while the stage page shows it.
    VQRenderer* renderer = m_document.GetStageRenderer();
    if (renderer && m_active && m_page == kStagePage && !m_contents[kStagePage]) {
        // The rate is held to at least one frame a second, which also keeps a zero out of the
        // division. 25 frames a second are 6400, giving 256000 / 6400 = 40 milliseconds.
        const int32_t rate = std::max(256, renderer->GetFrameRate());  // 8.8 frames a second
        m_stageTicker->Start(uint32_t(std::max(1, 1000 * 256 / rate)));
    } else {
        m_stageTicker->Stop();
    }
}

void VQAppThemeView::SetActive(bool active) {
    m_active = active;
    OnDocumentChanged();
}

void VQAppThemeView::Layout(int32_t width, int32_t height) {
    m_width = width;
    m_height = height;
    // Hidden pages are sized too, so ShowPage needs no layout of the pages.
    for (int32_t page = 0; page < kPageCount; ++page) {
        m_pages[page]->SetPaneRect({0, 0, width, height});
        if (m_contents[page]) m_contents[page]->OnSlotSize(width, height);
    }
    m_stageControl->SetSize(width, height);
    m_selection->OnSize(width, height);
    LayoutStage();
}

void VQAppThemeView::LayoutStage() {
    VQRenderer* renderer = m_document.GetStageRenderer();
    int32_t aspectWidth = VQThemeViewLayout::kDefaultAspectWidth, aspectHeight = VQThemeViewLayout::kDefaultAspectHeight;
    if (renderer) {
        const VQRect movie = renderer->GetMovieFrameRect();
        aspectWidth = movie.right - movie.left;
        aspectHeight = movie.bottom - movie.top;
    }
    // When no rectangle comes back for this size, m_stage keeps the last one.
    if (const std::optional<VQRect> stage = VQThemeViewLayout::StageRect(m_width, m_height, aspectWidth, aspectHeight))
        m_stage = stage;
    // A stage editor in the page lays the renderer out itself.
    if (renderer && m_stage && !m_contents[kStagePage])
        renderer->SetViewRect(VQRect(0, 0, m_stage->right - m_stage->left, m_stage->bottom - m_stage->top), true);
    m_stageControl->RepaintAll();
}

void VQAppThemeView::OnStageTick() {
    VQRenderer* renderer = m_document.GetStageRenderer();
    if (!renderer || !m_stage || m_page != kStagePage) return;
    const VQRect dirty = renderer->Tick(renderer->GetTime(), true);
    // Counts ticks, including those that changed nothing on the picture; the callback below is
    // told of them as well.
    ++m_stageFrames;
    if (m_stageTicked) m_stageTicked();
    // The changed part is in stage coordinates and is moved by the stage's corner. With the
    // stage's left at 50 and a change from 10 to 20, the repaint starts at 59 and is 12 wide.
    if (dirty.IsEmpty()) return;
    // One pixel more covers the rasterizer's last column and row.
    m_stageControl->Repaint(m_stage->left + dirty.left - 1, m_stage->top + dirty.top - 1,
                            dirty.right - dirty.left + 2, dirty.bottom - dirty.top + 2);
}

void VQAppThemeView::WriteState(std::ostream& out) const {
    out << "theme-view-page " << int32_t(m_page) << "\n";
    // A stage editor in the page says where its stage is.
    if (m_stage && !m_contents[kStagePage])
        out << "stage-rect " << m_stage->left << " " << m_stage->top << " " << m_stage->right - m_stage->left << " "
            << m_stage->bottom - m_stage->top << "\n";
    out << "stage-frames " << m_stageFrames << "\n";
    // The publish preview and the sharing view say what they show.
    for (const Page page : {kPublishPage, kSharingPage})
        if (m_contents[page]) m_contents[page]->WriteState(out);
    m_selection->WriteState(out);
}
