/*
 * Ties a toolkit preview window to the host's print-preview mode for as long as the view object
 * lives. Start makes and checks the window before any view exists, so a window that fails leaves
 * the mode alone. Afterwards the window holds the page, spread and zoom, and RunCommand reads them
 * through GetState.
 */
#include "studio/shell/window/VQAppPrintPreviewView.h"

std::unique_ptr<VQAppPrintPreviewView> VQAppPrintPreviewView::Start(Host& host, VQToolkitFrame* parent,
                                                                    std::vector<VQToolkitPrintPage> pages,
                                                                    VQToolkitPaper paper, bool landscape) {
    auto preview = std::make_unique<VQToolkitPrintPreview>(parent, "Print Preview", paper, landscape, std::move(pages));
    if (!preview->IsOk()) return nullptr;
    return std::unique_ptr<VQAppPrintPreviewView>(new VQAppPrintPreviewView(host, std::move(preview)));
}

VQAppPrintPreviewView::VQAppPrintPreviewView(Host& host, std::unique_ptr<VQToolkitPrintPreview> preview)
    : m_host(host), m_preview(std::move(preview)) {
    // The count is shared by all views, and the host is told only when Opened returns true, so
    // further previews don't switch the mode again.
    if (VQPrintPreviewCount::Opened()) m_host.SetPrintPreviewMode(true);
}

VQAppPrintPreviewView::~VQAppPrintPreviewView() {
    // The window goes first, telling nobody: its owner is going too.
    m_preview->SetOnChange(nullptr);
    m_preview.reset();
    if (VQPrintPreviewCount::Closed()) m_host.SetPrintPreviewMode(false);
}

VQPrintPreviewState VQAppPrintPreviewView::GetState() const {
    VQPrintPreviewState state;
    state.current = m_preview->GetCurrentPage();
    state.count = m_preview->GetPageCount();
    state.twoPages = m_preview->IsTwoPages();
    state.zoom = m_preview->GetZoom();
    state.zoomSteps = VQToolkitPrintPreview::kZoomSteps;
    return state;
}

void VQAppPrintPreviewView::RunCommand(uint32_t command) {
    // Both states are taken before any setter runs, so a command that changes nothing makes no
    // call on the window.
    const VQPrintPreviewState now = GetState(), next = now.After(command);
    if (next.twoPages != now.twoPages) m_preview->SetTwoPages(next.twoPages);
    if (next.zoom != now.zoom) m_preview->SetZoom(next.zoom);
    if (next.current != now.current) m_preview->ShowPage(next.current);
}
