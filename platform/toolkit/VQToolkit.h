#pragma once
// The window toolkit as the players use it (wxWidgets 3.2 on GTK 3 behind it; nothing
// here names it): the application's event loop, a main frame with menus and one view
// that shows a program's pixels, the frame timer's ticks and readable descriptors (the
// live presentation's socket) brought into the loop, pointer images, message boxes, the
// Open dialog and a picture box for the About box.
//
// Everything runs on the loop's thread. The loop sleeps until an event, a due tick or a
// readable descriptor wakes it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/toolkit/VQToolkitCommands.h"
#include "platform/toolkit/VQToolkitMessageBoxRequest.h"

// ---- the application ----
// Makes a failed assertion inside the toolkit a line on standard error (file, line,
// function, condition and message) after which the toolkit goes on: its own handler asks
// in a modal dialog, which holds the program (and the user's unsaved work) until it is
// answered, and whose Stop ends the program. VQToolkitRun and VQToolkitStartInLibrary
// call it before the toolkit starts, so every program that shows a window has it.
void VQToolkitLogAssertions();
// Starts the toolkit, calls init (false: the program ends at once with status 1), runs
// the event loop until the last frame is gone, calls exit and returns its status.
int VQToolkitRun(int argc, char** argv, const std::string& appName, const std::function<bool()>& init,
                 const std::function<int()>& exit);
// Runs the function on the loop's thread once the current event is done.
void VQToolkitCallAfter(std::function<void()> function);

// ---- the toolkit inside another program ----
// Starts the toolkit on the calling thread for a library loaded by a program that runs
// no loop of ours (the plug-in's editor): once per process; later calls answer as the
// first did. False when the toolkit cannot start (no display).
bool VQToolkitStartInLibrary(const std::string& appName);
// A loop nested on the calling thread: Run handles events until Exit, and returns the
// code given to Exit.
class VQToolkitNestedLoop {
public:
    VQToolkitNestedLoop();
    ~VQToolkitNestedLoop();
    VQToolkitNestedLoop(const VQToolkitNestedLoop&) = delete;
    VQToolkitNestedLoop& operator=(const VQToolkitNestedLoop&) = delete;
    int Run();
    void Exit(int code);
    bool IsRunning() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// ---- menus ----
struct VQToolkitMenuItem {
    std::string label;     // with "&" before the mnemonic and "\tCtrl+O" for the shortcut
    uint32_t command = 0;  // 0: a separator
    bool checkable = false;  // shows the mark the client's IsCommandChecked gives
};
struct VQToolkitMenu {
    std::string title;
    std::vector<VQToolkitMenuItem> items;
};

// A keyboard shortcut of a command that no menu item shows: Ctrl (when ctrl) and a
// letter or digit key, or any key by its Windows virtual-key code (F1, Delete, Page Up)
// with Shift and Alt as well.
struct VQToolkitShortcut {
    bool ctrl = true;
    char key = 0;
    uint32_t command = 0;
    uint16_t virtualKey = 0;  // in place of key when set
    bool shift = false;
    bool alt = false;
};

// ---- pointer images ----
class VQToolkitCursor {
public:
    // A PNG picture whose magenta (#FF00FF) pixels are transparent; null when it cannot
    // be read.
    static std::unique_ptr<VQToolkitCursor> FromPng(const uint8_t* data, size_t size, int hotX, int hotY);
    ~VQToolkitCursor();
    struct Impl;
    Impl& GetImpl() const { return *m_impl; }

private:
    explicit VQToolkitCursor(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m_impl;
};

// ---- the main frame and its view ----
class VQToolkitFrameClient {
public:
    virtual ~VQToolkitFrameClient() = default;
    virtual void OnCommand(uint32_t command) = 0;
    virtual bool IsCommandEnabled(uint32_t /*command*/) { return true; }
    // The mark of a checkable menu item.
    virtual bool IsCommandChecked(uint32_t /*command*/) { return false; }
    // Whether the window may close when the user asks (false keeps it).
    virtual bool CanFrameClose() { return true; }
    // The user closes the window: the frame goes after this returns.
    virtual void OnFrameClosing() = 0;
    virtual void OnViewSize(int32_t width, int32_t height) = 0;
    // The view has the size the window keeps: told once, after the window is on the
    // screen and the window manager has given it the size asked for (sizes before that
    // are the toolkit's start-up guesses). What is laid out once for the window's room
    // waits for this.
    virtual void OnViewSettled(int32_t /*width*/, int32_t /*height*/) {}
    // The window manager gave the size asked for only after the frame stopped waiting and
    // told OnViewSettled at the start-up size: told once, with the size it gave. The view
    // counts as unsettled from that size until this is told. What was laid out for the
    // start-up room and not changed since may be laid out again.
    virtual void OnViewSettledLate(int32_t /*width*/, int32_t /*height*/) {}
    // The window manager gave the size asked for after the frame stopped waiting, and the
    // view kept the size it settled at: nothing to lay out again (IsViewSizeFinal is now true).
    virtual void OnViewSizeFinal() {}
    // The window moved on the screen, and the view with it.
    virtual void OnFrameMoved() {}
    // event: 3 move, 4 button down (doubleClick for the second press), 5 button up.
    virtual void OnViewMouse(int32_t x, int32_t y, int event, bool leftDown, bool doubleClick) = 0;
    // A key goes down or up (the toolkit's key code; menuModifier: Alt or Ctrl held), and
    // the character typed, which follows the key's going down when the key makes one and
    // the menus did not take the key.
    virtual void OnViewKeyDown(int keyCode, bool menuModifier) = 0;
    virtual void OnViewKeyUp(int keyCode) = 0;
    virtual void OnViewChar(uint32_t character) = 0;
    // The view's pixels of a rectangle as 24-bit RGB rows, stride bytes apart.
    virtual void CopyViewPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgb,
                                size_t stride) = 0;
    // Files dropped on the window (when accepted).
    virtual void OnFilesDropped(const std::vector<std::string>& /*paths*/) {}
    // A menu item of the command is highlighted; 0 when none is (a separator, a menu
    // that closed).
    virtual void OnMenuHighlight(uint32_t /*command*/) {}
};

class VQToolkitFrame {
public:
    VQToolkitFrame(VQToolkitFrameClient& client, VQToolkitCommandTable& commands, const std::string& title,
                   const std::vector<VQToolkitMenu>& menus);
    // Destroys the window when it is still there.
    ~VQToolkitFrame();
    VQToolkitFrame(const VQToolkitFrame&) = delete;
    VQToolkitFrame& operator=(const VQToolkitFrame&) = delete;

    bool Exists() const;
    void Show();
    // Closes the window as the user would (OnFrameClosing, then it goes).
    void Close();
    void SetTitle(const std::string& title);
    void SetMenus(const std::vector<VQToolkitMenu>& menus);
    // Shortcuts besides those of the menu items.
    void SetShortcuts(const std::vector<VQToolkitShortcut>& shortcuts);
    // Files dropped anywhere on the frame's client area (the view and the windows beside
    // it) reach OnFilesDropped.
    void AcceptDroppedFiles();
    // Makes the frame the active window (files dropped on it bring it forward).
    void Raise();

    // The view: paints this rectangle from CopyViewPixels now.
    void RepaintView(int32_t x, int32_t y, int32_t width, int32_t height);
    void GetViewSize(int32_t& width, int32_t& height) const;
    // Whether OnViewSettled was told, and no late size waits to be told
    // (OnViewSettledLate).
    bool IsViewSettled() const;
    // Whether the view settled and its size is the lasting one: false while a settle the
    // wait forced still waits for the window manager's size.
    bool IsViewSizeFinal() const;
    // Sizes the frame so that the view is width x height pixels.
    void SetViewSize(int32_t width, int32_t height);
    // The pointer in view pixels.
    void GetPointer(int32_t& x, int32_t& y) const;
    void SetViewCursorArrow();
    void SetViewCursorNone();
    void SetViewCursor(const VQToolkitCursor& cursor);

    // Real full screen: the view covers the monitor, menus and borders go.
    // The view's top left corner in screen pixels.
    void GetViewScreenPosition(int32_t& x, int32_t& y) const;
    void SetFullScreen(bool on);
    bool IsFullScreen() const;
    // The menus stay at the keyboard's reach in full screen: Alt and a menu's letter opens
    // that menu at the view's corner (off by default: full screen has no menus then).
    void KeepMenusInFullScreen(bool keep);

    // The frame's place on the screen (outer rectangle).
    void GetPlacement(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
    void SetPlacement(int32_t x, int32_t y, int32_t width, int32_t height);

    // Runs the command later from the loop.
    void PostCommand(uint32_t command);

    struct Impl;

private:
    friend struct VQToolkitFrameAccess;
    std::unique_ptr<Impl> m_impl;
};

// ---- the frame timer in the loop ----
// Ticks every period on the monotonic clock (VQFrameTimer), unless the next one is put
// off or brought forward; each tick reaches onTick on the loop's thread, never more than
// one pending (ticks that fall due meanwhile are coalesced). The loop's own timeout runs
// to the next due tick: no thread of its own, no waking in between.
class VQToolkitTicker {
public:
    explicit VQToolkitTicker(std::function<void()> onTick);
    ~VQToolkitTicker();
    VQToolkitTicker(const VQToolkitTicker&) = delete;
    VQToolkitTicker& operator=(const VQToolkitTicker&) = delete;
    void Start(uint32_t periodMs);
    void Stop();
    // While running: the next tick comes at this time of the monotonic clock (ns).
    void SetNextDue(int64_t nanoseconds);
    bool IsRunning() const;
    uint64_t GetCoalescedCount() const;
    // How many tickers of the program run: none while the program sits idle.
    static size_t CountRunning();

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// ---- descriptors in the loop ----
// Calls onReadable on the loop's thread whenever the descriptor has something to read
// (again while something is left), until the watch goes; the descriptor must stay open
// as long as the watch.
class VQToolkitReadWatch {
public:
    VQToolkitReadWatch(int descriptor, std::function<void()> onReadable);
    ~VQToolkitReadWatch();
    VQToolkitReadWatch(const VQToolkitReadWatch&) = delete;
    VQToolkitReadWatch& operator=(const VQToolkitReadWatch&) = delete;
    // False when the loop could not take the descriptor.
    bool IsWatching() const;

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// ---- dialogs ----
// A modal message box over the frame (or none), with the icon of its kind; for a
// question, true on Yes.
bool VQToolkitMessageBox(VQToolkitFrame* parent, const std::string& text, const std::string& caption,
                         VQToolkitMessageKind kind);
// The Open dialog; filter: "Name (*.ext)|*.ext|...". False when cancelled.
bool VQToolkitChooseOpenFile(VQToolkitFrame* parent, const std::string& title, const std::string& filter,
                             std::string& path);
// The Open dialog choosing several files at once, in folder (when not empty), starting
// on the filter's pair filterIndex (-1: its last pair). False when cancelled.
bool VQToolkitChooseOpenFiles(VQToolkitFrame* parent, const std::string& title, const std::string& filter,
                              const std::string& folder, int filterIndex, std::vector<std::string>& paths);
// The Save dialog, starting at path (a proposed name); asks before replacing a file.
// False when cancelled.
bool VQToolkitChooseSaveFile(VQToolkitFrame* parent, const std::string& title, const std::string& filter,
                             std::string& path);
// A modal box showing a picture of width x height pixels (drawn by copyPixels: x, y,
// width, height, RGB rows, stride) above an OK button the picture's width.
void VQToolkitShowPictureBox(VQToolkitFrame* parent, const std::string& title, int32_t width, int32_t height,
                             const std::function<void(int32_t, int32_t, int32_t, int32_t, uint8_t*, size_t)>& copyPixels);

// ---- the screen ----
// The screen's size, and the part of it windows may cover (without the desktop's panels).
void VQToolkitGetScreenSize(int32_t& width, int32_t& height);
void VQToolkitGetWorkArea(int32_t& width, int32_t& height);
// Handles the events waiting in the loop (start-up work lets a window paint between steps).
void VQToolkitYield();
// The Shift (0x4) and Ctrl (0x8) keys, as the pointer messages' key flags: those the
// input event being handled was sent with, else those held now.
uint32_t VQToolkitHeldModifierKeys();

// ---- a picture in the middle of the screen ----
// A borderless window without a title, above the others, showing a picture of width x
// height pixels (RGB rows) until it is destroyed; onFirstPaint (if any) runs once the
// picture has been drawn on the screen the first time.
class VQToolkitSplashWindow {
public:
    VQToolkitSplashWindow(int32_t width, int32_t height, std::vector<uint8_t> rgb,
                          std::function<void()> onFirstPaint = {});
    ~VQToolkitSplashWindow();
    VQToolkitSplashWindow(const VQToolkitSplashWindow&) = delete;
    VQToolkitSplashWindow& operator=(const VQToolkitSplashWindow&) = delete;
    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

// ---- a message box of the program's own buttons (VQToolkitMessageBoxRequest.h) ----
// Runs the box modally over the frame (or none): a window-coloured box with the icon, a
// read-only text box (scrolling when the layout says so), the check box when shown and
// the buttons; no close box.
VQToolkitMessageBoxResult VQToolkitRunMessageBox(VQToolkitFrame* parent, const VQToolkitMessageBoxRequest& request);
