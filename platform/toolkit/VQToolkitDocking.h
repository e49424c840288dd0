#pragma once
// A window of docking panes around a centre, inside the frame's view (the toolkit's
// docking manager behind it, not named here). Each pane and the centre are pane windows
// (VQToolkitDialog) that the program fills; the panes dock on a side of the centre, and
// the author moves, floats and closes them. The arrangement is a text the program keeps
// (one per workspace) and gives back to restore it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/VQToolkitControls.h"

class VQToolkitDialog;
class VQToolkitFrame;

enum class VQToolkitDockSide { left, right, top, bottom };

struct VQToolkitDockPaneLayout {
    std::string name;     // stable: the saved arrangements name the pane by it
    std::string caption;  // the pane's title bar
    VQToolkitDockSide side = VQToolkitDockSide::left;
    int32_t width = 200, height = 200;  // the size it docks with
    // Panes on one side stack in rows away from the centre (row 0 next to it) and, in
    // one row, by position.
    int32_t row = 0, position = 0;
};

// A pane's size as it docks (see VQToolkitDockPaneLayout).
struct VQToolkitDockPaneSize {
    std::string name;
    int32_t width = 200, height = 200;
};

class VQToolkitDockFrame {
public:
    // At rect of the frame's view, hidden until Show. It must go before the frame's
    // window closes.
    VQToolkitDockFrame(VQToolkitFrame& frame, VQToolkitRect rect);
    ~VQToolkitDockFrame();
    VQToolkitDockFrame(const VQToolkitDockFrame&) = delete;
    VQToolkitDockFrame& operator=(const VQToolkitDockFrame&) = delete;

    // The window in the middle.
    VQToolkitDialog& GetCentre();
    // Adds a pane, shown, and answers its window (owned here).
    VQToolkitDialog& AddPane(const VQToolkitDockPaneLayout& pane);
    // The pane's window; null for a name no pane has.
    VQToolkitDialog* FindPane(const std::string& name) const;
    // Shows or hides a pane (Update puts it on screen).
    void ShowPane(const std::string& name, bool on);
    bool IsPaneShown(const std::string& name) const;
    // Applies what changed to the screen.
    void Update();
    // Gives panes the sizes they dock with and has each side's docks take their sizes
    // from their panes again, as when the panes were added (the docks otherwise keep the
    // sizes of their first layout, whatever room the window had then); at most a third
    // of the window each. Where the panes dock and which show stays. Update puts it on
    // screen.
    void SetPaneSizes(const std::vector<VQToolkitDockPaneSize>& sizes);

    // The arrangement of the panes as a text, and an arrangement applied (false when the
    // text is none this frame wrote; nothing changes then).
    std::string SaveLayout() const;
    bool LoadLayout(const std::string& layout);

    // Told after the author closed a pane with its close button.
    void SetPaneClosedHandler(std::function<void(const std::string& name)> handler);

    void SetRect(VQToolkitRect rect);
    void Show(bool on);
    bool IsShown() const;
    // A shown pane's place in the frame's view (empty when hidden or floating).
    VQToolkitRect GetPaneRect(const std::string& name) const;
    // The centre's place in the frame's view.
    VQToolkitRect GetCentreRect() const;
    // The whole docking window's size (panes and centre).
    void GetSize(int32_t& width, int32_t& height) const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
