#pragma once
// VQAppThemeAssetWindow: the theme asset pane's content on the toolkit, the preview's
// toolbar over the preview of the shown asset (VQThemeAssetPreview draws it in its own
// renderer; this window shows the renderer's picture and runs its timers). Built from a
// parent window (a pane's dialog) and the document's theme; the gallery tells it the
// asset to show.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/toolkit/VQToolkitControls.h"
#include "studio/document/assetwindow/VQThemeAssetPreview.h"

class VQAppIntegratedToolBar;
class VQCAsset;
class VQCAssetTheme;
class VQToolkitDialog;
class VQToolkitTicker;

class VQAppThemeAssetWindow : public VQToolkitPixelClient, private VQThemeAssetPreviewHost {
public:
    // The toolbar's and the preview's control ids within the parent.
    static constexpr int32_t kToolbarId = 59999;
    static constexpr int32_t kPreviewId = 2;

    VQAppThemeAssetWindow(VQToolkitDialog& parent, VQToolkitRect rect);
    ~VQAppThemeAssetWindow() override;
    VQAppThemeAssetWindow(const VQAppThemeAssetWindow&) = delete;
    VQAppThemeAssetWindow& operator=(const VQAppThemeAssetWindow&) = delete;

    void SetTheme(VQCAssetTheme* theme) { m_preview.SetTheme(theme); }
    bool SetAsset(VQCAsset* asset) { return m_preview.SetAsset(asset); }
    VQThemeAssetPreview& GetPreview() { return m_preview; }
    VQAppIntegratedToolBar& GetToolBar() { return *m_toolbar; }
    // Places the toolbar and the preview in rect of the parent.
    void Resize(VQToolkitRect rect);
    // The import command (media into the gallery's current folder) is the owner's.
    void SetImportHandler(std::function<void()> onImport) { m_onImport = std::move(onImport); }
    // Told after each toolbar command has run (the owner shows what changed).
    void SetCommandDoneHandler(std::function<void()> onDone) { m_onCommandDone = std::move(onDone); }
    // A toolbar command (the toolbar posts them; tests call it).
    void OnCommand(uint32_t command);
    // How many toolbar commands have run, for the window tests' state.
    uint32_t GetCommandCount() const { return m_commandCount; }
    // For the window tests: told after each frame the preview draws that differs from the
    // frame before, so that a change shorter than a screenshot is still seen. Without a
    // handler no frame is hashed.
    void SetFrameChangedHandler(std::function<void()> onChanged) { m_onFrameChanged = std::move(onChanged); }
    // How many drawn frames differed from the one before, and a hash of the last one's pixels.
    uint32_t GetFrameChanges() const { return m_frameChanges; }
    uint64_t GetFrameHash() const { return m_frameHash; }

    // ---- VQToolkitPixelClient (the preview) ----
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnSize(int32_t width, int32_t height) override;

private:
    // ---- VQThemeAssetPreviewHost ----
    void StartFrameTimer(int32_t intervalMs) override;
    void StopFrameTimer() override;
    void StartRestartTimer(int32_t ms) override;
    void Repaint() override;
    void SetLabelText(const VQString& text) override;
    void PostProgress() override;
    int64_t Now() const override;
    void HashFrame();

    VQToolkitDialog& m_parent;
    VQThemeAssetPreview m_preview;
    std::unique_ptr<VQAppIntegratedToolBar> m_toolbar;
    VQToolkitPixelControl* m_control = nullptr;
    std::unique_ptr<VQToolkitTicker> m_frameTicker;
    std::unique_ptr<VQToolkitTicker> m_restartTicker;
    std::function<void()> m_onImport;
    std::function<void()> m_onCommandDone;
    uint32_t m_commandCount = 0;
    std::function<void()> m_onFrameChanged;
    int32_t m_viewWidth = 0, m_viewHeight = 0;
    uint32_t m_frameChanges = 0;
    uint64_t m_frameHash = 0;
    std::vector<uint8_t> m_framePixels;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
