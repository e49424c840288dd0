#pragma once
// The tab strip of a gallery palette: one tab per asset category, drawn in one pixel
// control with the names over it, all within the control's width (VQGalleryTabRow). A
// click activates a tab, the right button asks for the category menu, and, while the
// strip takes drops, a theme asset dragged over a tab activates it and dropped there is
// handed to the owner, as are files from the desktop.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/toolkit/VQToolkitControls.h"

class VQToolkitDialog;

class VQAppGalleryTabStrip : private VQToolkitPixelClient, private VQToolkitDropClient {
public:
    static constexpr int32_t kHeight = 24;

    struct Handlers {
        std::function<void(int32_t tab)> select;
        std::function<void(int32_t tab, int32_t x, int32_t y)> menu;  // tab -1: none under the pointer
        std::function<bool(int32_t tab, const std::vector<uint8_t>& payload)> dropPayload;
        std::function<bool(int32_t tab, const std::vector<std::string>& paths)> dropFiles;
    };

    VQAppGalleryTabStrip(VQToolkitDialog& parent, int32_t id, VQToolkitRect rect, Handlers handlers);
    ~VQAppGalleryTabStrip() override;
    VQAppGalleryTabStrip(const VQAppGalleryTabStrip&) = delete;
    VQAppGalleryTabStrip& operator=(const VQAppGalleryTabStrip&) = delete;

    void SetTabs(std::vector<std::string> labels, int32_t active);
    void SetActive(int32_t active);
    int32_t GetActive() const { return m_active; }
    int32_t GetCount() const { return int32_t(m_labels.size()); }
    // Drags in format (and desktop files) are taken while on.
    void AcceptDrops(const std::string& format, bool on);
    // The tab under the control's point, or -1.
    int32_t HitTest(int32_t x, int32_t y) const;
    // A tab's place in the control.
    VQToolkitRect TabRect(int32_t tab) const;
    // The control was moved or sized: the tabs are fitted to its width again.
    void OnResized();
    VQToolkitPixelControl* GetControl() const { return m_control; }

private:
    // ---- VQToolkitPixelClient ----
    void CopyPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnMouse(int32_t x, int32_t y, int event, bool leftDown) override;
    void OnContextMenu(int32_t x, int32_t y) override;
    // ---- VQToolkitDropClient ----
    bool OnDragOver(int32_t x, int32_t y, bool files) override;
    bool OnDrop(int32_t x, int32_t y, const std::vector<uint8_t>& payload) override;
    bool OnFilesDropped(int32_t x, int32_t y, const std::vector<std::string>& paths) override;

    void Measure();

    VQToolkitPixelControl* m_control = nullptr;
    Handlers m_handlers;
    std::vector<std::string> m_labels;
    std::vector<VQToolkitRect> m_tabs;
    int32_t m_active = -1;
    bool m_dropsOn = false;
    // The control's width the tabs were fitted to.
    int32_t m_laidWidth = -1;
};
