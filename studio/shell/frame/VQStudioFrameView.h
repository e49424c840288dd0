#pragma once
// What the main frame shows below its menus, without the window: the ribbon's place
// at the top (painted as the look paints the ribbon bar), the active workspace's child
// frame in the middle, and the status bar at the bottom with the progress when shown.
// The window copies the pixels this draws; tests draw the same without a display.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "studio/shell/frame/VQStatusBar.h"
#include "studio/shell/frame/VQStatusProgress.h"
#include "studio/shell/frame/VQWorkspaceTitle.h"
#include "studio/shell/frame/VQWorkspaces.h"
#include "studio/shell/looks/VQLookSurface.h"
#include "studio/shell/looks/VQVisualManager.h"
#include "studio/shell/startpage/VQStartPageView.h"

class VQStudioFrameView {
public:
    static constexpr int32_t kRibbonHeight = 92;
    static constexpr int32_t kStatusHeight = 24;

    // Lays the parts out for a view of width x height pixels.
    void Resize(int32_t width, int32_t height);
    void SetLook(const VQVisualManager* look) { m_look = look; }
    void SetActiveFrame(VQWorkspaceFrame frame) { m_frame = frame; }
    void SetProgress(const VQStatusProgress* progress) { m_progress = progress; }
    // The status bar's elements (laid out by the view for the bar's size).
    void SetStatusBar(VQStatusBar* statusBar);
    // The workspace title movie, shown in the ribbon's caption strip.
    void SetTitle(const VQWorkspaceTitle* title) { m_title = title; }
    // The start page drawn in the Presentations workspace's client area.
    void SetStartPage(const VQStartPageView* startPage) { m_startPage = startPage; }
    static constexpr int32_t kTitleX = 8, kTitleY = 4;
    // Draws everything again.
    void Draw();

    // The ribbon's strip at the top of the view; 0 when the ribbon is a window of its own
    // above the view (which then draws the workspace title).
    void SetRibbonHeight(int32_t height) { m_ribbonHeight = std::max(0, height); }
    VQRect GetRibbonRect() const { return VQRect(0, 0, m_width, std::min(m_ribbonHeight, m_height)); }
    VQRect GetStatusRect() const { return VQRect(0, std::max(0, m_height - kStatusHeight), m_width, m_height); }
    VQRect GetClientRect() const;
    // The progress bar: at the start of the room the status bar's elements leave free.
    VQRect GetProgressRect() const;
    int32_t GetStatusFreeWidth() const;
    // An element's rectangle in the view (empty while hidden or without a status bar).
    VQRect GetStatusElementRect(uint32_t id) const;
    const VQLookSurface& GetSurface() const { return m_surface; }
    // The pixels of a rectangle of the view as 24-bit RGB rows.
    void CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) const { m_surface.CopyRgb(rect, rgb, stride); }

    // One bar as the view draws it, alone on a surface of the bar's size (the picture
    // placed where the bar lies in the frame): what a screenshot of the bar must show.
    static VQLookSurface DrawBar(const VQVisualManager& look, VQVisualManager::Bar bar, const VQRect& frameRect);

private:
    void DrawClient(const VQRect& client);
    void DrawStatusSeparators(const VQRect& status);

    const VQVisualManager* m_look = nullptr;
    const VQStatusProgress* m_progress = nullptr;
    VQStatusBar* m_statusBar = nullptr;
    const VQWorkspaceTitle* m_title = nullptr;
    const VQStartPageView* m_startPage = nullptr;
    VQWorkspaceFrame m_frame = VQWorkspaceFrame::none;
    int32_t m_width = 0, m_height = 0;
    int32_t m_ribbonHeight = kRibbonHeight;
    VQLookSurface m_surface;
};
