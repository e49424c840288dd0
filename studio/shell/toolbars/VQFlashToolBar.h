#pragma once
// VQFlashToolBar: the playback bar under the stage, without its window. Its whole face
// is a built-in movie with nine named button clips; a click on one posts its command to
// the owner, and the owner's command states are written back into the clips through
// their script methods Enable and SetCheck, only when a clip's state members say the
// state really changes. The toolkit side implements the host and turns events into the
// On... calls; the toolbar sets no timer (its face moves with input and state changes).
//
// The face finds its toolbar through the root's "mToolBar" member: a number looked up in
// a table of live toolbars, so a movie never holds a pointer of the program.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "foundation/geometry/VQRect.h"
#include "platform/timer/VQFrameTimer.h"
#include "players/view/VQPlaybackView.h"

class VQRenderer;
class VQRenderActionContext;
class VQRenderActionMovieClip;

class VQFlashToolBarHost {
public:
    virtual ~VQFlashToolBarHost() = default;
    // Puts this part of the window (right and bottom exclusive) on screen now.
    virtual void Repaint(const VQRect& pixels) = 0;
    // Posts the command to the owner window (or the parent frame without one).
    virtual void PostCommand(uint32_t command) = 0;
    virtual void SetCursorShape(VQCursorShape shape) = 0;
    virtual void GetClientSize(int32_t& width, int32_t& height) const = 0;
    // Sizes the pane to the face (no move, no activation).
    virtual void ResizeClient(int32_t width, int32_t height) = 0;
    // The instance under the pointer changed: the tooltip pops down to come back anew.
    virtual void PopTooltipDown() = 0;
};

struct VQFlashToolBarButton {
    uint32_t command;
    const char16_t* clipName;
    // The command's texts from the command table.
    std::string tooltip;
    std::string description;
};
// The nine buttons of the face, in order.
const std::array<VQFlashToolBarButton, 9>& VQFlashToolBarButtons();

class VQFlashToolBar;

// One command's state update for one face button.
class VQFlashToolBarCmdUI {
public:
    uint32_t GetCommand() const { return m_command; }
    // Calls the clip's Enable(on) unless its "mDisabled" already says so.
    void Enable(bool on);
    // Calls SetCheck(check != 0) unless "mToggled" (else "mPressed") already says so; a
    // check state of 2 counts as checked.
    void SetCheck(int32_t check);
    void SetRadio(bool on) { SetCheck(on ? 1 : 0); }
    // The face shows no texts.
    void SetText(const char* text);
    bool HasChanged() const { return m_changed; }

private:
    friend class VQFlashToolBar;
    VQFlashToolBarCmdUI(VQFlashToolBar& toolbar, uint32_t command, VQRenderActionMovieClip* clip)
        : m_toolbar(toolbar), m_command(command), m_clip(clip) {}
    VQFlashToolBar& m_toolbar;
    uint32_t m_command;
    VQRenderActionMovieClip* m_clip;
    bool m_changed = false;
};

class VQFlashToolBar {
public:
    static constexpr uint32_t kFaceMovie = 514;

    // versionText: what the face's scripts read as the player's version.
    VQFlashToolBar(VQFlashToolBarHost& host, const VQTimerClock& clock, std::string versionText);
    ~VQFlashToolBar();
    VQFlashToolBar(const VQFlashToolBar&) = delete;
    VQFlashToolBar& operator=(const VQFlashToolBar&) = delete;

    // Builds the player and binds the face (the built-in movie 514); false when the face
    // cannot be loaded (the toolbar stays blank).
    bool CreateRenderer();
    // The same with a face movie given as bytes.
    bool CreateRenderer(const uint8_t* movie, size_t size);
    // 0xRRGGBB; ignored when unchanged.
    void SetBackgroundColor(uint32_t rgb);

    // The idle update: for each button with a clip, update runs the owner's update
    // handler of its command. Nothing happens before CreateRenderer or when hidden. A
    // change renders the face and repaints what changed.
    void OnIdleUpdate(bool visible, const std::function<void(VQFlashToolBarCmdUI&)>& update);

    // The tooltip at a client point: the button's tooltip and description; false when no
    // button is there.
    bool GetTooltip(int32_t x, int32_t y, std::string& tooltip, std::string& description);
    // The tool rectangles (client pixels) of the bound buttons, by command.
    std::vector<std::pair<uint32_t, VQRect>> GetToolRectangles() const;

    // ---- events of the window ----
    // event: 3 move, 4 button down, 5 button up. True for the first move, which asks the
    // toolkit for the leave notification.
    bool OnMouse(int32_t x, int32_t y, int event, bool leftDown);
    void OnMouseLeave();
    void OnKey(uint16_t virtualKey, uint16_t character, bool down);
    void OnSize();
    bool CopyPixels(const VQRect& rect, uint8_t* rgb, size_t stride) const;

    VQRenderer* GetPlayer() const { return m_player.get(); }
    VQRenderActionMovieClip* GetClip(size_t row) const;
    // How often the toolbar called a script method and ticked its player (diagnostics).
    uint64_t GetScriptCallCount() const { return m_scriptCalls; }
    uint64_t GetUpdateRenderCount() const { return m_updateRenders; }
    uint32_t GetHandle() const { return m_handle; }
    // The live toolbar of a handle, or null.
    static VQFlashToolBar* FromHandle(uint32_t handle);

private:
    friend class VQFlashToolBarCmdUI;
    static void OnButtonPressed(VQRenderActionContext& context, int argumentCount);
    void NewPlayer();
    bool BindFace(bool loaded);
    void FitViewToClient();
    int64_t NowMs() const;
    bool CallClipMethod(VQRenderActionMovieClip* clip, const char16_t* method, bool argument);

    VQFlashToolBarHost& m_host;
    const VQTimerClock& m_clock;
    std::string m_versionText;
    std::unique_ptr<VQRenderer> m_player;
    uint32_t m_handle = 0;
    uint32_t m_background = 0xFFFFFFFF;  // none yet
    bool m_bound = false;
    bool m_trackingLeave = false;
    const void* m_hovered = nullptr;  // identity only, never dereferenced
    bool m_cursorVisible = true;
    uint64_t m_scriptCalls = 0;
    uint64_t m_updateRenders = 0;
};
