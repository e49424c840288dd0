#pragma once
// The stage editor in the theme view's stage page: the toolkit's side of
// VQStudioStagePaneHost. The pane fills a pixel control over the page; the control's
// pointer and keys go to the pane, the pane's pixels are painted into it, the pane's
// timer runs in the loop and its pointer images show over the control.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitControls.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "platform/toolkit/VQToolkitPopupBar.h"
#include "players/view/VQViewKeys.h"
#include "studio/shell/app/VQStudioStagePane.h"
#include "studio/shell/drop/VQStageDropBridge.h"
#include "studio/shell/window/VQAppThemeView.h"

class VQRibbonThemeCategories;

class VQStudioStagePageHost : public VQAppSlotContent, public VQStudioStagePaneHost, private VQToolkitPixelClient {
public:
    // page: the stage page's window; frame: runs the toolbar's commands; refresh: the
    // frame asks its commands' states again (and the tests' state is written).
    VQStudioStagePageHost(VQToolkitDialog& page, VQToolkitFrame& frame, std::string versionText,
                          std::function<void()> refresh);
    ~VQStudioStagePageHost() override;
    VQStudioStagePageHost(const VQStudioStagePageHost&) = delete;
    VQStudioStagePageHost& operator=(const VQStudioStagePageHost&) = delete;

    // The pane made by the document slot for this host; null takes the pane away.
    void Attach(std::unique_ptr<VQStudioStagePane> pane);
    VQStudioStagePane* GetPane() const { return m_pane.get(); }
    // The pane's top left corner on the screen.
    void GetScreenPosition(int32_t& x, int32_t& y) const;

    // ---- VQAppSlotContent ----
    void OnSlotSize(int32_t width, int32_t height) override;

    // ---- VQStudioStagePaneHost ----
    void RepaintPane(const VQRect& pixels) override;
    void StartPaneTimer(uint32_t periodMs) override;
    void StopPaneTimer() override;
    void SetPaneCursor(int32_t cursorId) override;
    bool CanWarpPanePointer() const override;
    bool WarpPanePointer(int32_t x, int32_t y) override;
    void PostCommand(uint32_t command) override;
    void RefreshCommandStates() override;
    void Beep() override;
    std::string GetPlayerVersionText() const override { return m_versionText; }
    void ShowContextCategory(int32_t id, bool show) override {
        if (m_categories) m_categories(id, show);
    }
    // The ribbon's contextual categories the stage shows and hides go to handler.
    void SetCategoryHandler(std::function<void(int32_t id, bool show)> handler) { m_categories = std::move(handler); }
    // Called once the pane has taken a new size of the page (the tests' state follows it).
    void SetLayoutHandler(std::function<void()> handler) { m_layout = std::move(handler); }
    void SetPaneText(const std::string& text, int32_t x, int32_t y, uint32_t rgb) override;
    // The theme's categories of the ribbon, for the categories and actions of what the
    // stage selects (VQStudioStagePageCategories.cpp).
    void SetThemeCategories(std::function<VQRibbonThemeCategories*()> categories) {
        m_themeCategories = std::move(categories);
    }
    bool ShowAssetCategory(VQCAsset& asset, bool show) override;
    // The Edit Aspect Ratio dialog over the frame (VQStudioStagePageCategories.cpp).
    bool EditAspect(std::string& name, int32_t& width, int32_t& height) override;
    std::vector<std::pair<int32_t, std::string>> GetCustomActionButtons(VQCAsset& designElement) override;

    // ---- text edited on the stage (VQStudioStagePageText.cpp) ----
    struct TextServices {
        std::function<void(bool show)> showTextTools;
        std::function<VQPropertyControlHost*()> ribbonControls;
        // The state of a command (enabled, checked) for the mini toolbar's buttons.
        std::function<std::pair<bool, bool>(uint32_t command)> commandState;
        std::function<void(const std::string& text)> showInformation;
    };
    void SetTextServices(TextServices services) { m_text = std::move(services); }
    void ShowTextTools(bool show) override;
    void FocusPane() override;
    void OpenMiniToolbar(int32_t x, int32_t y, std::span<const uint32_t> commands) override;
    VQPropertyControlHost* GetRibbonControls() override;
    bool HasClipboardFormat(const std::string& format) override;
    std::optional<std::vector<uint8_t>> GetClipboardData(const std::string& format, size_t maxBytes) override;
    void SetClipboardData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& formats) override;
    void ShowInformation(const std::string& text) override;
    // The mini toolbar while it shows (null otherwise), for the window tests.
    const VQToolkitPopupBar* GetMiniToolbar() const;
    // The mini toolbar's buttons take their commands' states; it closes with the edit.
    void RefreshMiniToolbar();

private:
    // ---- VQToolkitPixelClient ----
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown) override;
    void OnMouseLeave() override;
    void OnContextMenu(int32_t x, int32_t y) override;
    std::string TooltipAt(int32_t x, int32_t y) override { return m_pane ? m_pane->TooltipAt(x, y) : std::string(); }

    void OnKey(int toolkitKeyCode, bool down);
    // Cut, Copy and Paste by their keys with Ctrl (Ctrl+X, Ctrl+C, Ctrl+V, Ctrl+Ins) go
    // to the frame as its commands; false for other keys.
    bool RunClipboardKey(int toolkitKeyCode);
    bool OnDoubleClick(int32_t x, int32_t y) override;
    // Text is edited on the stage: keys wait for the characters they type.
    bool IsEditingText() const;
    // A key joined with the character it typed, to the pane.
    void OnJoinedKey(int toolkitKeyCode, uint32_t character, bool down);

    VQToolkitFrame& m_frame;
    std::string m_versionText;
    std::function<void()> m_refresh;
    std::function<void(int32_t, bool)> m_categories;
    std::function<void()> m_layout;
    std::function<VQRibbonThemeCategories*()> m_themeCategories;
    // The Studio's own drags over the control go to the pane (it outlives the control).
    void AcceptStageDrops();
    std::unique_ptr<VQStageDropBridge> m_drops;
    // The control's own window in the page: it goes with this object.
    std::unique_ptr<VQToolkitDialog> m_window;
    VQToolkitPixelControl* m_control = nullptr;
    std::unique_ptr<VQStudioStagePane> m_pane;
    int32_t m_width = 0, m_height = 0;
    VQToolkitTicker m_ticker;
    // The pointer images by the stage's cursor ids (those that have a picture).
    std::map<int32_t, std::unique_ptr<VQToolkitCursor>> m_cursors;
    int32_t m_cursor = -1;
    // Key downs wait for the character they type (the player takes both at once).
    VQViewKeyJoiner m_keys{
        [this](int keyCode, uint32_t character, bool down) { OnJoinedKey(keyCode, character, down); }};
    TextServices m_text;
    // A clipboard key went to the frame: the character it makes is dropped.
    bool m_clipboardKeyDown = false;
    std::unique_ptr<VQToolkitPopupBar> m_miniToolbar;
    std::vector<uint32_t> m_miniToolbarCommands;
};
