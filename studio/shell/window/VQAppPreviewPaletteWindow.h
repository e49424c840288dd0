#pragma once
// VQAppPreviewPaletteWindow: one page of an asset palette on the toolkit. The page's
// model (VQThumbnailPalette) holds the category's assets and their grid; this window is
// one pixel control in the parent dialog or pane that draws every thumbnail itself
// (VQPaintThumbnailPage), with a scroll strip at its right edge, and turns the mouse
// into clicks, drags and the category menu.
//
// Construction: VQAppPreviewPaletteWindow(parent dialog or pane, control id, rectangle),
// then SetSource(category or null). Load progress reaches it as a queued repaint of one
// cell (CallAfter on the dialog), never as painting from the reporting thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/VQToolkitControls.h"
#include "studio/shell/panes/VQThumbnailPalette.h"

class VQCAsset;
class VQToolkitDialog;

class VQAppPreviewPaletteWindow : public VQToolkitPixelClient, private VQThumbnailPaletteHost {
public:
    static constexpr int32_t kScrollStripWidth = 16;

    VQAppPreviewPaletteWindow(VQToolkitDialog& parent, int32_t id, VQToolkitRect rect);
    ~VQAppPreviewPaletteWindow() override;
    VQAppPreviewPaletteWindow(const VQAppPreviewPaletteWindow&) = delete;
    VQAppPreviewPaletteWindow& operator=(const VQAppPreviewPaletteWindow&) = delete;

    void SetSource(VQCAsset* category) {
        m_selected = -1;
        m_palette.SetSource(category);
    }
    VQThumbnailPalette& GetPalette() { return m_palette; }
    VQToolkitPixelControl* GetControl() const { return m_control; }

    // A thumbnail was clicked (pressed and released within 5 pixels): its asset. A drag
    // that ended reports null, as the thumbnails did.
    void SetClickHandler(std::function<void(VQCAsset*)> handler) { m_onClick = std::move(handler); }
    // A drag of a loaded thumbnail began; the handler runs it (with the asset's token).
    void SetDragHandler(std::function<void(VQCAsset*, int32_t x, int32_t y)> handler) { m_onDrag = std::move(handler); }
    // The right button's menu: its labels and what a choice does (the owner's category
    // commands); no menu without a handler.
    void SetMenu(std::vector<std::string> labels, std::function<void(int32_t index, VQCAsset* under)> handler);
    // A right click at x, y of the page (the toolkit reports it through the owner).
    void ShowMenuAt(int32_t x, int32_t y);
    // The owner's own menu for a right click (in place of SetMenu's).
    void SetContextMenuHandler(std::function<void(int32_t x, int32_t y)> handler) {
        m_onContextMenu = std::move(handler);
    }
    // The page was built again from its category (a queued rebuild ran) or scrolled.
    void SetChangedHandler(std::function<void()> handler) { m_onChanged = std::move(handler); }

    // The part of the page the cells are seen in (left of the scroll strip), from the
    // page's top left; cells may overhang it.
    void GetCellView(int32_t& width, int32_t& height) const;
    // Whether the cell's last paint showed its asset's picture, fully loaded: what a
    // user sees once the thumbnail's load is complete. The changed handler runs after a
    // paint that first showed one.
    bool IsPictureShown(int32_t index) const;

    // ---- VQToolkitPixelClient ----
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown) override;
    void OnSize(int32_t width, int32_t height) override;
    std::string TooltipAt(int32_t x, int32_t y) override;
    void OnWheel(int32_t x, int32_t y, int32_t lines) override;
    void OnContextMenu(int32_t x, int32_t y) override;

private:
    // ---- VQThumbnailPaletteHost ----
    void RepaintAll() override;
    void PostCellRepaint(int32_t index) override;
    void PostRebuild() override;

    void ShowEmptyText();
    // Records which cells of the painted band showed their loaded picture.
    void NotePicturesShown(int32_t x, int32_t y, int32_t width, int32_t height);
    void PaintScrollStrip(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride);

    VQToolkitDialog& m_parent;
    VQToolkitPixelControl* m_control = nullptr;
    VQThumbnailPalette m_palette;
    int32_t m_selected = -1;
    bool m_pressed = false;
    bool m_dragged = false;
    int32_t m_downX = 0, m_downY = 0;
    std::function<void(VQCAsset*)> m_onClick;
    std::function<void(VQCAsset*, int32_t, int32_t)> m_onDrag;
    std::vector<std::string> m_menu;
    std::function<void(int32_t, VQCAsset*)> m_onMenu;
    std::function<void(int32_t, int32_t)> m_onContextMenu;
    std::function<void()> m_onChanged;
    // Per cell, the asset whose loaded picture its last paint showed (compared, never
    // dereferenced), else null.
    std::vector<const VQCAsset*> m_picturesShown;
    // Cleared when the window goes, so that a queued repaint finds nothing to do.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
