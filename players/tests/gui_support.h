#pragma once
// What the window tests need: a virtual X server with a window manager, the programs run
// in it with a time limit, xdotool to find windows and to type, xwd to read the screen
// (with a reader of its file format here), and a picture comparison with a tolerance.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gui_test {

// An RGB picture, rows from the top.
struct Picture {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* At(int32_t x, int32_t y) const { return rgb.data() + (size_t(y) * size_t(width) + size_t(x)) * 3; }
    Picture Crop(int32_t x, int32_t y, int32_t w, int32_t h) const;
};

// Reads an X window dump (the "xwd" format: a big-endian header, the window name, the
// colour map, then the pixels in Z format with 24 or 32 bits a pixel and the masks of
// the header). False with a message for anything else.
bool ReadXwd(const std::vector<uint8_t>& bytes, Picture& out, std::string& error);

// Writes the picture as a binary PPM file (for looking at a failed comparison).
bool WritePpm(const std::string& path, const Picture& picture);
// Reads a binary PPM file of 8 bits a channel (as the programs write their pictures for
// the tests). False when it is missing or not such a file.
bool ReadPpm(const std::string& path, Picture& out);

// How far two pictures of the same size differ: the pixels whose channels differ by
// more than the tolerance (their number and their share), and the mean difference of
// all channels. Pictures of different sizes differ everywhere.
struct Difference {
    size_t differingPixels = SIZE_MAX;
    double differingShare = 1.0;
    double meanDifference = 255.0;
};
Difference Compare(const Picture& a, const Picture& b, int tolerance);

// The sanitizer's options for a program whose toolkit must not read freed memory (in
// place of the display's). The toolkit's libraries are not built with the address
// sanitizer: a read of freed memory there goes unseen while the memory still holds what
// it held. Filled when freed, it makes such a read fail at once.
constexpr const char* kFillFreedMemory = "ASAN_OPTIONS=detect_leaks=0:max_free_fill_size=4096:free_fill_byte=190";

// A program started with its own output files; killed by the destructor when it still runs.
// workingFolder: where it starts (empty: the test's own).
class Process {
public:
    Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
            const std::string& logPath, const std::string& workingFolder = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    bool Started() const { return m_pid > 0; }
    // Waits up to timeoutMs; the exit status, or -1 when it still runs (or was killed).
    int Wait(int timeoutMs);
    bool Running();
    void Kill();
    // Sends the signal to the running program; false when it has ended.
    bool Signal(int signal);
    std::string Log() const;

private:
    pid_t m_pid = -1;
    int m_status = -1;
    std::string m_logPath;
};

// A virtual X server (Xvfb, 24 bits) on a free display with openbox, for one test.
class Display {
public:
    Display(int width, int height, const std::string& folder);
    ~Display();
    bool Ready() const { return m_ready; }
    const std::string& Error() const { return m_error; }
    // The environment for programs shown on this display: DISPLAY, a home and settings
    // folder of the test's own, no leak report at exit (the toolkit keeps caches).
    std::vector<std::string> Environment() const;

    // Runs a command to its end (at most timeoutMs) and gives its standard output.
    bool Run(const std::vector<std::string>& argv, std::string& output, int timeoutMs = 10000) const;
    // The first visible window whose name matches the regular expression, waiting up to
    // timeoutMs; 0 when none appeared.
    unsigned long WaitForWindow(const std::string& namePattern, int timeoutMs) const;
    // True once no visible window matches.
    bool WaitForNoWindow(const std::string& namePattern, int timeoutMs) const;
    // How many windows are shown (popup menus and drag pictures included): a menu or a
    // drag has begun when the count grows, and ended when it is back.
    size_t CountVisibleWindows() const;
    std::string WindowName(unsigned long window) const;
    bool Geometry(unsigned long window, int& x, int& y, int& width, int& height) const;
    // Where the window's client area lies on the screen, as the X server has it now (the
    // geometry above may count a frame's border and title).
    bool ClientPlace(unsigned long window, int& x, int& y, int& width, int& height) const;
    // Moves the window (its frame's top left corner) to x, y of the screen.
    bool Move(unsigned long window, int x, int y) const;
    // Activates the window and waits until the window manager has made it the active
    // one (a key sent before goes to the window that had the focus); false when it was
    // not within timeoutMs.
    bool Activate(unsigned long window, int timeoutMs) const;
    // Activates the window and types keys ("space", "Escape", "ctrl+o"; several apart
    // by spaces: "alt+f x") into it.
    bool Key(unsigned long window, const std::string& keys) const;
    bool Type(unsigned long window, const std::string& text) const;
    // The screen, or one window's own content (a window of another depth than the
    // screen's, as toolkit dialogs may be, reads as undefined from the screen).
    bool Screenshot(Picture& out, std::string& error, unsigned long window = 0) const;

private:
    std::string StartServer(const std::string& screen, const std::string& log);

    Process* m_server = nullptr;
    Process* m_windowManager = nullptr;
    std::string m_display;
    std::string m_folder;
    std::string m_error;
    bool m_ready = false;
};

// Sleeps for ms milliseconds (the step of a wait for an event; never a wait of its own).
void Pause(int ms);

// Looks at the condition again and again until it holds (true) or timeoutMs has passed
// (false): how a test waits for what a program does. The bound is for a failure only.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs);

// A file's whole content; empty when it cannot be read.
std::string ReadFileText(const std::string& path);

// A program's state file for its window test: one "key value" a line (a line without a
// space is a key with an empty value).
std::map<std::string, std::string> ReadStateFile(const std::string& path);

// The last pointer event a program handled, from its state line "pointer count kind x y"
// (kind d: a press, m: a move, u: a release; x and y on the screen).
struct PointerSeen {
    long long count = 0;
    char kind = 0;
    int x = 0, y = 0;
};
PointerSeen ParsePointerSeen(const std::string& line);
// One step of a drag: runs xdotool with the step's arguments, then waits until the
// program (pointerLine reads its "pointer" state line) has handled an event of that kind
// at that place after those it had handled before. A busy program otherwise takes a
// press before it saw the pointer arrive, or merges moves. False, with what the program
// took last in error, when it never does in timeoutMs.
bool PointerStep(const Display& display, const std::function<std::string()>& pointerLine,
                 const std::vector<std::string>& step, char kind, int x, int y, int timeoutMs, std::string& error);

}  // namespace gui_test
