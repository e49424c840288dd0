/*
 * Joins a toolbar and a pixel control in a parent dialog to one theme asset preview, and serves as
 * the preview's host. Commands come from the toolbar into OnCommand, which hands them to the
 * preview, or to the owner for an import. The preview calls back to start timers, repaint, set the
 * toolbar's description and post progress. Pixels are pulled: Repaint marks the control, and
 * CopyPixels then copies from the preview's renderer. Callbacks that can arrive late hold a shared
 * flag that the destructor clears.
 */
#include "studio/shell/assetwindows/VQAppThemeAssetWindow.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "players/view/VQPlaybackView.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "studio/document/assetwindow/VQThemeAssetWindowLayout.h"
#include "studio/shell/commands/VQCommandIds.h"
#include "studio/shell/window/VQAppIntegratedToolBar.h"

namespace {

// The preview's toolbar, in order (0: a separator).
constexpr uint32_t kButtons[] = {VQPreviewCommands::kAddActor,
                                 VQPreviewCommands::kRemoveActor,
                                 0,
                                 VQPreviewCommands::kExchangeContent,
                                 VQPreviewCommands::kAddContent,
                                 VQPreviewCommands::kNextCustomAction,
                                 0,
                                 VQPreviewCommands::kImportMedia,
                                 0,
                                 VQPreviewCommands::kToggleSound,
                                 VQPreviewCommands::kClear};

// The panel colour behind the preview while no theme is shown.
constexpr uint8_t kPanel[3] = {0xF0, 0xF0, 0xF0};

// Turns edges relative to the pane into a position and size in the parent: left 10 and right 110
// with an origin x of 5 give x 15 and width 100.
VQToolkitRect ToolkitRect(const VQRect& r, const VQToolkitRect& origin) {
    return {origin.x + r.left, origin.y + r.top, r.right - r.left, r.bottom - r.top};
}

}  // namespace

VQAppThemeAssetWindow::VQAppThemeAssetWindow(VQToolkitDialog& parent, VQToolkitRect rect)
    : m_parent(parent), m_preview(*this) {
    const VQThemeAssetWindowLayout layout = VQThemeAssetWindowLayout::For(rect.width, rect.height);
    // The callback holds its own reference to the flag, so it can still read it after this window
    // is gone.
    std::shared_ptr<bool> alive = m_alive;
    m_toolbar = std::make_unique<VQAppIntegratedToolBar>(parent, kToolbarId, ToolkitRect(layout.toolbar, rect),
                                                         [this, alive](uint32_t command) {
                                                             if (*alive) OnCommand(command);
                                                         });
    std::vector<VQToolButton> buttons;
    for (uint32_t command : kButtons) {
        VQToolButton button;
        button.command = command;
        buttons.push_back(button);
    }
    m_toolbar->SetButtons(std::move(buttons), {});
    // The buttons' states are the preview's.
    m_toolbar->SetUpdateHandler(
        [this](VQToolCmdUI& ui) {
            // Import belongs to the owner, so its button depends on whether a handler is set, not
            // on the preview.
            if (ui.GetCommand() == VQPreviewCommands::kImportMedia) {
                ui.Enable(m_onImport != nullptr);
                return true;
            }
            ui.Enable(m_preview.IsCommandEnabled(ui.GetCommand()));
            return true;
        },
        true);
    m_control = parent.AddPixels(kPreviewId, ToolkitRect(layout.preview, rect), *this);
    // StartFrameTimer and StartRestartTimer use the tickers without a null check, so both must
    // exist before the preview asks for a timer.
    m_frameTicker = std::make_unique<VQToolkitTicker>([this] { m_preview.OnFrameTimer(); });
    m_restartTicker = std::make_unique<VQToolkitTicker>([this] {
        // Stopping first makes this a single shot. Stopping after OnRestartTimer would cancel a
        // restart that the call itself had asked for.
        m_restartTicker->Stop();
        m_preview.OnRestartTimer();
    });
    m_viewWidth = layout.preview.right - layout.preview.left;
    m_viewHeight = layout.preview.bottom - layout.preview.top;
    m_preview.SetViewSize(m_viewWidth, m_viewHeight);
}

// The flag is cleared first, so that commands and progress still queued do nothing. The tickers go
// before the theme is taken away, so no tick reaches the preview in between; StopFrameTimer checks
// for the missing ticker in case the preview stops its timer while letting the theme go.
VQAppThemeAssetWindow::~VQAppThemeAssetWindow() {
    *m_alive = false;
    m_frameTicker.reset();
    m_restartTicker.reset();
    m_preview.SetTheme(nullptr);
}

// Moves the two controls only; the preview's view size changes in OnSize.
void VQAppThemeAssetWindow::Resize(VQToolkitRect rect) {
    const VQThemeAssetWindowLayout layout = VQThemeAssetWindowLayout::For(rect.width, rect.height);
    m_parent.SetRect(kToolbarId, ToolkitRect(layout.toolbar, rect));
    m_parent.SetRect(kPreviewId, ToolkitRect(layout.preview, rect));
}

void VQAppThemeAssetWindow::OnCommand(uint32_t command) {
    ++m_commandCount;
    if (command == VQPreviewCommands::kImportMedia) {
        if (m_onImport) m_onImport();
    } else {
        m_preview.RunCommand(command);
        // The command may have changed what the preview allows, so the buttons ask for their
        // states again.
        m_toolbar->OnIdleUpdate();
    }
    // Runs after an import command too, even when no import handler is set.
    if (m_onCommandDone) m_onCommandDone();
}

void VQAppThemeAssetWindow::CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                       size_t stride) {
    VQPresentationRenderer* renderer = m_preview.GetRenderer();
    // The rectangle takes edges, not a size: x 10 and width 20 give a right edge of 30. With no
    // renderer, or when the copy fails, the panel colour fills the area instead.
    if (renderer && VQCopyViewPixels(&renderer->GetMainRasterizer(), VQRect(x, y, x + width, y + height), rgb, stride))
        return;
    for (int32_t row = 0; row < height; ++row)
        for (int32_t column = 0; column < width; ++column)
            std::memcpy(rgb + size_t(row) * stride + size_t(column) * 3, kPanel, 3);
}

void VQAppThemeAssetWindow::OnSize(int32_t width, int32_t height) {
    m_viewWidth = width;
    m_viewHeight = height;
    m_preview.SetViewSize(width, height);
}

void VQAppThemeAssetWindow::StartFrameTimer(int32_t intervalMs) {
    // Raised to 1 before the cast, because a negative interval would become a huge unsigned one:
    // -1 would turn into 4294967295.
    m_frameTicker->Start(uint32_t(std::max(1, intervalMs)));
}

void VQAppThemeAssetWindow::StopFrameTimer() {
    if (m_frameTicker) m_frameTicker->Stop();
}

void VQAppThemeAssetWindow::StartRestartTimer(int32_t ms) { m_restartTicker->Start(uint32_t(std::max(1, ms))); }

void VQAppThemeAssetWindow::Repaint() {
    if (m_control) m_control->RepaintAll();
    // The hash reads the renderer's picture through CopyPixels, so it does not wait for the
    // control to be painted.
    if (m_onFrameChanged) HashFrame();
}

// FNV-1a over the whole preview's pixels: cheap enough for the tests, and any change of
// a pixel changes it.
void VQAppThemeAssetWindow::HashFrame() {
    // A view without area has no pixels to hash, and a negative size would turn huge in the size_t
    // conversions below.
    if (m_viewWidth <= 0 || m_viewHeight <= 0) return;
    const size_t stride = size_t(m_viewWidth) * 3;
    m_framePixels.resize(stride * size_t(m_viewHeight));
    CopyPixels(0, 0, m_viewWidth, m_viewHeight, m_framePixels.data(), stride);
    uint64_t hash = 14695981039346656037ull;
    for (uint8_t byte : m_framePixels) hash = (hash ^ byte) * 1099511628211ull;
    // m_frameHash starts at 0, so the first frame hashed normally counts as a change.
    if (hash == m_frameHash) return;
    m_frameHash = hash;
    ++m_frameChanges;
    // Called without a check because Repaint has tested the handler. The count and hash are
    // already updated, so the handler can read them.
    m_onFrameChanged();
}

void VQAppThemeAssetWindow::SetLabelText(const VQString& text) {
    if (m_toolbar) m_toolbar->SetDescriptionText(text.ToUtf8().c_str());
}

void VQAppThemeAssetWindow::PostProgress() {
    std::shared_ptr<bool> alive = m_alive;
    // The preview takes its progress in a later toolkit call, not within this one, and the window
    // may have been destroyed by then.
    VQToolkitCallAfter([this, alive] {
        if (*alive) m_preview.TakePostedProgress();
    });
}

// The steady clock does not jump when the system time is set; only differences between two results
// have a meaning.
int64_t VQAppThemeAssetWindow::Now() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
