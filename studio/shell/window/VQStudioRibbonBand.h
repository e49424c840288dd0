#pragma once
// The Studio's ribbon on the screen: the ribbon built in code, the caption movie that is
// its first paint layer and its first mouse target, and the band window above the main
// frame's view that shows them and places the native controls of edits, combos and
// spinners. Elements and caption buttons send their commands back through the frame's
// loop; their states come from the program's command conditions.
//
// The caption movie ticks only while it has something to play: a tick that changes
// nothing (no state reached a clip, nothing was drawn) puts it to sleep, and input on the
// bar or a change of the commands' states wakes it.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitBandWindow.h"
#include "studio/shell/ribbon/VQRibbonCaptionMovie.h"
#include "studio/shell/ribbon/VQRibbonView.h"
#include "studio/shell/ribbon/VQStudioRibbon.h"

class VQFontListThread;
class VQVisualManager;
class VQWorkspaceTitle;

class VQStudioRibbonBand : public VQToolkitBandClient {
public:
    struct Services {
        // The state an element or a caption button shows (enabled, checked); nothing
        // leaves its own.
        std::function<std::optional<std::pair<bool, bool>>(int32_t command)> commandState;
        // The bar changed in a way the window tests look at.
        std::function<void()> changed;
        // A slider's thumb moved while held, or was let go: its command runs from the
        // loop with the thumb's state (none: a slider posts its command when let go).
        std::function<void(int32_t command, bool thumbHeld)> sliderChanged;
        // Builds another program's ribbon in place of the Studio's (the plug-in's editor).
        std::function<void(VQStudioRibbon&)> build;
        // The Studio's caption movie with its workspace buttons; off where they mean nothing.
        bool captionMovie = true;
    };

    // Builds the ribbon (with the font worker its font boxes wait for), loads the caption
    // movie and puts the band above the frame's view.
    VQStudioRibbonBand(VQToolkitFrame& frame, VQToolkitCommandTable& commands, VQFontListThread* fonts,
                       const VQVisualManager* look, VQWorkspaceTitle* title, Services services);
    ~VQStudioRibbonBand() override;
    VQStudioRibbonBand(const VQStudioRibbonBand&) = delete;
    VQStudioRibbonBand& operator=(const VQStudioRibbonBand&) = delete;

    VQStudioRibbon& GetRibbon() { return m_ribbon; }
    // The look changed: the bar is laid out and drawn again.
    void SetLook(const VQVisualManager* look);
    // Of the main categories only the one at the index shows (-1: none).
    void SelectMainCategory(int index);
    // Shows the categories a window test names (main category indices below 6, context
    // ids above), separated by commas; none is active until its tab is pressed.
    void ShowCategories(const std::string& list);
    // One contextual category shown (and made active) or hidden.
    void ShowContextCategory(int32_t id, bool show);
    // The ribbon was laid out again: the band's height, native controls and pixels follow.
    void Relayout();
    // The commands' states may have changed, or the movie has input to answer: it ticks
    // again until it has nothing left to play.
    void WakeCaption();
    bool IsCaptionTicking() const;
    // The frame closes: the caption stops; the windows go (the ribbon stays for the
    // document's categories until the document has gone).
    void StopCaption();
    void CloseWindows();
    // The caption's buttons pressable or not (off during the sharing steps).
    void EnableCaptionButtons(bool enable);
    // Lines "key value" the window tests read.
    void WriteState(std::ostream& out) const;
    // An element of the shown categories on the screen (x, y, width, height); false when
    // none shows that command.
    bool GetElementScreenRect(int32_t command, int32_t rect[4]) const;
    // The same for a button of the tab row, by its index in the ribbon's tab buttons.
    bool GetTabButtonScreenRect(size_t index, int32_t rect[4]) const;
    // A main category's tab on the screen (x, y, width, height); false when it shows none.
    bool GetTabScreenRect(const std::string& category, int32_t rect[4]) const;

    // ---- VQToolkitBandClient ----
    void OnBandSize(int32_t width, int32_t height) override;
    void OnBandMouse(int32_t x, int32_t y, int event, bool leftDown) override;
    void OnBandMouseLeave() override;
    void OnBandRightClick(int32_t x, int32_t y) override;
    std::string BandTooltipAt(int32_t x, int32_t y) override;
    void CopyBandPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb, size_t stride) override;
    void OnBandControlChanged(uint32_t command, const std::string& value) override;

private:
    // The open theme's categories changed: the bar is laid out again once the loop is
    // idle, once for all the changes of one document event.
    void ThemeCategoriesChanged();
    void SetCursor(int kind);
    // The caption movie's tick: it advances, and the caption buttons take the commands'
    // states (only changed states reach the movie).
    void TickCaption();
    void PostCommand(int32_t command);
    // A place on the bar as x, y, width, height on the screen; false for an empty one.
    bool ToScreen(const VQRect& element, int32_t rect[4]) const;

    VQToolkitFrame& m_frame;
    VQToolkitCommandTable& m_commands;
    const VQVisualManager* m_look;
    Services m_services;
    VQStudioRibbon m_ribbon;
    std::unique_ptr<VQRibbonCaptionMovie> m_caption;
    std::unique_ptr<VQRibbonView> m_view;
    VQRibbonView::NativeMetrics m_metrics;  // as the band's toolkit measured them
    std::unique_ptr<VQToolkitBandWindow> m_band;
    std::unique_ptr<VQToolkitTicker> m_captionTicker;
    bool m_layoutPending = false;
    // A test's sign that its click arrived: the left-button releases the band received, and
    // the command the last one posted (0 for none).
    uint64_t m_releases = 0;
    int32_t m_releaseCommand = 0;
    int32_t m_lastPosted = 0;
    bool m_captionStopped = false;  // the frame closes: nothing wakes the movie again
    std::array<std::unique_ptr<VQToolkitCursor>, 3> m_cursors;  // hand, open hand, text
    // The main category that was in front when the stage showed a contextual one.
    std::string m_mainBeforeContext;
};
