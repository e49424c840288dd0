#pragma once
// The document's view in the middle of its frame: four pages, one shown at a time (the
// stage, the installed themes, the publish preview, sharing), switched by the document's
// operating mode. The stage page shows the presentation renderer's picture at its frame
// rate in the stage rectangle (VQThemeViewLayout) until a stage editor is put in its slot.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "foundation/geometry/VQRect.h"
#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitControls.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "studio/shell/app/VQAppSlotContent.h"

class VQAppThemeSelectionView;
class VQStudioDocumentSlot;
class VQThemeIndex;
class VQVisualManager;


class VQAppThemeView {
public:
    enum Page : int32_t { kStagePage = 0, kThemeSelectionPage = 1, kPublishPage = 2, kSharingPage = 3 };
    static constexpr int32_t kPageCount = 4;

    // window: the frame's middle; look: the look drawing the background (may change).
    VQAppThemeView(VQToolkitDialog& window, VQStudioDocumentSlot& document, const VQThemeIndex& themes,
                   const VQVisualManager* const& look, std::function<void(const std::string&, bool)> applyTheme,
                   std::function<void()> stageTicked = {});
    ~VQAppThemeView();
    VQAppThemeView(const VQAppThemeView&) = delete;
    VQAppThemeView& operator=(const VQAppThemeView&) = delete;

    // ---- slots ----
    // A page's window, for what shows in it.
    VQToolkitDialog& GetPageWindow(Page page) { return *m_pages[page]; }
    // Puts a window in a page (the stage editor in the stage page, the publish preview,
    // the sharing view); the page's own drawing stops while it is there. Null gives the
    // page back its own.
    void SetPageContent(Page page, std::unique_ptr<VQAppSlotContent> content);

    void ShowPage(Page page);
    Page GetPage() const { return m_page; }
    // The stage's place in the stage page; nothing before a stage was laid out.
    std::optional<VQRect> GetStageRect() const { return m_stage; }
    // The document changed (opened, another theme): the stage follows its renderer.
    void OnDocumentChanged();
    // Whether the view is on screen: the stage's picture moves on only while it is.
    void SetActive(bool active);
    VQAppThemeSelectionView& GetThemeSelection() { return *m_selection; }
    // The stage page's picture was put on screen (ticks seen), for the window tests.
    uint64_t GetStageFrames() const { return m_stageFrames; }
    void WriteState(std::ostream& out) const;

private:
    class StagePicture;
    void Layout(int32_t width, int32_t height);
    void LayoutStage();
    // Runs the page's ticker exactly while the page shows the renderer's picture itself.
    void FollowStageRenderer();
    void OnStageTick();

    VQToolkitDialog& m_window;
    VQStudioDocumentSlot& m_document;
    const VQVisualManager* const& m_look;
    std::function<void()> m_stageTicked;
    std::unique_ptr<VQToolkitDialog> m_pages[kPageCount];
    std::unique_ptr<VQAppSlotContent> m_contents[kPageCount];
    std::unique_ptr<StagePicture> m_stagePicture;
    VQToolkitPixelControl* m_stageControl = nullptr;
    std::unique_ptr<VQToolkitTicker> m_stageTicker;
    std::unique_ptr<VQAppThemeSelectionView> m_selection;
    std::optional<VQRect> m_stage;
    Page m_page = kStagePage;
    bool m_active = false;
    int32_t m_width = 0, m_height = 0;
    uint64_t m_stageFrames = 0;
};
