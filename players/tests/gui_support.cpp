/*
 * Runs real programs on a private X server and reads back what they drew. A Display starts Xvfb,
 * then a window manager on it, and sends its window searches, keys and screen dumps through Run,
 * which starts a command-line tool as a Process and collects its output from a log file. Process
 * handles the spawning, the waiting and the ending of each program. Results come late on a loaded
 * machine, so waits are polls with a bound, many of them through WaitUntil. Pictures from X dumps
 * or PPM files end up as plain RGB bytes, which Compare and Crop work on.
 */
#include "players/tests/gui_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <thread>

// POSIX leaves this declaration to the program. Process's constructor walks the list to hand the
// inherited variables on.
extern char** environ;

namespace gui_test {

namespace {

// Reads four bytes, most significant first: 00 00 00 64 gives 100. It checks no bounds, so the
// caller must know that at + 3 lies inside the bytes; ReadXwd tests for 100 bytes first and reads
// no further than offset 76.
uint32_t XwdBig(const std::vector<uint8_t>& bytes, size_t at) {
    return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The 8-bit value of a channel under its mask.
uint8_t XwdChannel(uint32_t pixel, uint32_t mask) {
    // The loop below looks for the lowest set bit, so a mask without one has to leave here.
    if (mask == 0) return 0;
    int shift = 0;
    while (!((mask >> shift) & 1)) ++shift;
    // The mask shifted down to bit 0 is also the channel's largest value: 0xF800 has shift 11 and
    // gives 31.
    const uint32_t max = mask >> shift;
    const uint32_t value = (pixel & mask) >> shift;
    // Narrow channels are stretched to the full range, rounding down: with a maximum of 31, the
    // value 16 becomes 16 * 255 / 31 = 131, and 31 becomes 255.
    return uint8_t(max == 255 ? value : value * 255 / max);
}

// How long a key waits for its window to become the active one: a loaded machine's
// window manager can take seconds.
constexpr int kActivationMs = 15000;

// The steady clock does not jump when the system time is set, so deadlines built on it hold. Only
// differences between two readings mean anything.
int64_t GuiNowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// The condition is tested before the clock, so it runs at least once even with a timeout of 0, and
// once more after the last pause. A condition that itself takes long can overrun the timeout,
// since the clock is read only between tests.
bool WaitUntil(const std::function<bool()>& condition, int timeoutMs) {
    const int64_t end = GuiNowMs() + timeoutMs;
    for (;;) {
        if (condition()) return true;
        if (GuiNowMs() >= end) return false;
        Pause(50);
    }
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadFileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The result has the size asked for even where the rectangle leaves the picture; those pixels stay
// black. Crop(-2, 0, 4, 1) gives two black pixels, then the first two of the top row. Width and
// height must not be negative, as they are turned into an unsigned size.
Picture Picture::Crop(int32_t x, int32_t y, int32_t w, int32_t h) const {
    Picture out;
    out.width = w;
    out.height = h;
    out.rgb.assign(size_t(w) * size_t(h) * 3, 0);
    for (int32_t row = 0; row < h; ++row)
        for (int32_t column = 0; column < w; ++column) {
            if (x + column < 0 || y + row < 0 || x + column >= width || y + row >= height) continue;
            std::memcpy(out.rgb.data() + (size_t(row) * size_t(w) + size_t(column)) * 3, At(x + column, y + row), 3);
        }
    return out;
}

// Checks the whole header against the byte count before it touches the output, so a false answer
// leaves the picture as it was and sets the error.
bool ReadXwd(const std::vector<uint8_t>& bytes, Picture& out, std::string& error) {
    if (bytes.size() < 100) {
        error = "an X window dump has a header of 100 bytes";
        return false;
    }
    // The header is a row of big-endian 32-bit fields, whatever byte order the pixels have; that
    // order is a field of its own, at offset 28.
    const uint32_t headerSize = XwdBig(bytes, 0), version = XwdBig(bytes, 4), format = XwdBig(bytes, 8);
    const uint32_t width = XwdBig(bytes, 16), height = XwdBig(bytes, 20), byteOrder = XwdBig(bytes, 28);
    const uint32_t bitsPerPixel = XwdBig(bytes, 44), bytesPerLine = XwdBig(bytes, 48);
    const uint32_t redMask = XwdBig(bytes, 56), greenMask = XwdBig(bytes, 60), blueMask = XwdBig(bytes, 64);
    const uint32_t colours = XwdBig(bytes, 76);
    // The size limit also keeps the later arithmetic in range: a row of 16384 pixels at 4 bytes is
    // 65536 bytes, far inside 32 bits.
    if (version != 7 || format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 ||
        width > 16384 || height > 16384 || headerSize < 100) {
        error = "not a 24- or 32-bit Z-format X window dump";
        return false;
    }
    // The pixels follow the header and a colour table of 12 bytes an entry: a header of 104 bytes
    // and 256 colours put them at 104 + 3072 = 3176. The sum is made in 64 bits so that a huge
    // count in the header cannot wrap round and pass the next test.
    const uint64_t start = uint64_t(headerSize) + uint64_t(colours) * 12;
    if (bytesPerLine < width * (bitsPerPixel / 8) || start + uint64_t(bytesPerLine) * height > bytes.size()) {
        error = "the X window dump is shorter than its header says";
        return false;
    }
    out.width = int32_t(width);
    out.height = int32_t(height);
    out.rgb.resize(size_t(width) * height * 3);
    const size_t step = bitsPerPixel / 8;
    for (uint32_t y = 0; y < height; ++y) {
        // Rows are bytesPerLine apart, which may be more than the pixels need; stepping by the
        // width would slant the picture when rows are padded.
        const uint8_t* row = bytes.data() + start + size_t(y) * bytesPerLine;
        for (uint32_t x = 0; x < width; ++x) {
            const uint8_t* p = row + x * step;
            uint32_t pixel = 0;
            // Puts the pixel together in the dump's byte order. The three bytes 11 22 33 give
            // 0x332211 for order 0 and 0x112233 otherwise; the channel masks apply to that number.
            for (size_t i = 0; i < step; ++i)
                pixel |= uint32_t(p[i]) << (byteOrder == 0 ? 8 * i : 8 * (step - 1 - i));
            uint8_t* o = out.rgb.data() + (size_t(y) * width + x) * 3;
            o[0] = XwdChannel(pixel, redMask);
            o[1] = XwdChannel(pixel, greenMask);
            o[2] = XwdChannel(pixel, blueMask);
        }
    }
    return true;
}

// Writes the binary PPM form that ReadPpm takes back: a text header with a maximum of 255, then
// the RGB bytes as Picture holds them. The rgb array must match the width and height, which are
// not checked against it.
bool WritePpm(const std::string& path, const Picture& picture) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << picture.width << " " << picture.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
    return bool(out);
}

// The output changes only after every pixel byte has been read. A caller that polls a file still
// being written therefore gets false for a short one and can simply try again.
bool ReadPpm(const std::string& path, Picture& out) {
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    int32_t width = 0, height = 0, maximum = 0;
    // The size is bounded before it decides an allocation. A header with comment lines is refused,
    // because the number expected there does not parse.
    if (!(in >> magic >> width >> height >> maximum) || magic != "P6" || maximum != 255 || width <= 0 ||
        height <= 0 || width > 16384 || height > 16384)
        return false;
    in.get();  // the one white-space character before the pixels
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    if (!in.read(reinterpret_cast<char*>(rgb.data()), std::streamsize(rgb.size()))) return false;
    out.width = width;
    out.height = height;
    out.rgb = std::move(rgb);
    return true;
}

// Pictures of different sizes, or an empty one, return the Difference as it is first constructed,
// with nothing measured.
Difference Compare(const Picture& a, const Picture& b, int tolerance) {
    Difference d;
    if (a.width != b.width || a.height != b.height || a.rgb.empty()) return d;
    size_t differing = 0;
    uint64_t sum = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        bool differs = false;
        for (size_t c = 0; c < 3; ++c) {
            const int delta = std::abs(int(a.rgb[i + c]) - int(b.rgb[i + c]));
            // Each difference enters the sum, even one within the tolerance, which only decides
            // whether the pixel counts as differing. With tolerance 5, the pixels 10 20 30 and 12
            // 20 40 differ by 2, 0 and 10: one differing pixel, and 12 added to the sum.
            sum += uint64_t(delta);
            if (delta > tolerance) differs = true;
        }
        if (differs) ++differing;
    }
    d.differingPixels = differing;
    // The share is taken over pixels, the mean below over single channel values, three to a pixel.
    d.differingShare = double(differing) / double(a.rgb.size() / 3);
    d.meanDifference = double(sum) / double(a.rgb.size());
    return d;
}

// ---- processes ----
Process::Process(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                 const std::string& logPath, const std::string& workingFolder)
    : m_logPath(logPath) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child carries these actions out in the order they are added, so a relative log path
    // below is taken from this folder.
    if (!workingFolder.empty()) posix_spawn_file_actions_addchdir_np(&actions, workingFolder.c_str());
    // A program that reads its standard input meets the end of file at once instead of waiting for
    // the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The log is appended to, not emptied, so programs started one after another with the same
    // path add to one file. A caller that wants only the new output removes the file first, as
    // Display::Run does.
    posix_spawn_file_actions_addopen(&actions, 1, logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
    // This must come after the log is opened as descriptor 1, or errors would go to the parent's
    // output.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    // The child gets the inherited variables except those the caller sets itself, then the
    // caller's, so no inherited value competes with one given here.
    std::vector<std::string> merged;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The comparison below includes the equals sign, so an entry HOME=/x replaces HOME but
        // leaves a variable such as HOMEPAGE alone.
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        for (const std::string& mine : environment)
            if (mine.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
        if (!replaced) merged.push_back(entry);
    }
    merged.insert(merged.end(), environment.begin(), environment.end());
    // The pointers are taken only once the merged list is complete: adding to it later could move
    // the strings they point into.
    std::vector<char*> env;
    for (const std::string& entry : merged) env.push_back(const_cast<char*>(entry.c_str()));
    env.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), env.data()) == 0) m_pid = pid;
    posix_spawn_file_actions_destroy(&actions);
}

Process::~Process() { Kill(); }

// Answers the exit status, or -1 when the program is still running at the end of the timeout. Once
// the end has been seen, later calls return the kept status at once. A timeout of 0 makes it a
// single look, which Running relies on.
int Process::Wait(int timeoutMs) {
    if (m_pid <= 0) return m_status;
    const int64_t end = GuiNowMs() + timeoutMs;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            // The child has been collected, so the system may give its number to another process;
            // forgetting it keeps a later kill from reaching that one.
            m_pid = -1;
            // A program ended by a signal reports 128 plus the signal's number, as shells do:
            // SIGTERM, 15, gives 143.
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
            return m_status;
        }
        if (GuiNowMs() >= end) return -1;
        Pause(20);
    }
}

// The look collects a child that has just ended and clears m_pid, so the last test tells a running
// program from one whose end was seen during this call.
bool Process::Running() { return m_pid > 0 && Wait(0) == -1 && m_pid > 0; }

bool Process::Signal(int signal) { return Running() && kill(m_pid, signal) == 0; }

// Asks with SIGTERM first, so the program can shut down, and forces the end only after two
// seconds. The call can therefore take about four seconds at worst.
void Process::Kill() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    if (Wait(2000) == -1 && m_pid > 0) {
        kill(m_pid, SIGKILL);
        Wait(2000);
    }
    m_pid = -1;
}

// Reads the file afresh on each call, so it also serves while the program runs and then gives what
// has been written so far.
std::string Process::Log() const {
    std::ifstream in(m_logPath);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// ---- the display ----
// Starts Xvfb on a display number it chooses and returns that number, or "" when the
// server ended (or hung) without one.
std::string Display::StartServer(const std::string& screen, const std::string& log) {
    // Xvfb writes the display number it chose to the descriptor given.
    int fds[2];
    if (pipe(fds) != 0) return "";
    // The write end must stay open in the child: clear close-on-exec (pipe() leaves it clear).
    m_server = new Process({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen, "-nolisten", "tcp",
                            "-noreset"},
                           {}, log);
    // This process must give up its own copy of the write end: while it stays open, a server that
    // dies would not show as the end of the pipe in the read below.
    close(fds[1]);
    std::string number;
    pollfd waiting{fds[0], POLLIN, 0};
    // The number comes once the server is up; a server that fails closes the pipe, so the
    // bound only matters for a server that hangs (a loaded machine can take seconds).
    const int64_t end = GuiNowMs() + 60000;
    while (GuiNowMs() < end) {
        // Waits in slices of 100 ms so that the deadline is looked at even if nothing arrives.
        if (poll(&waiting, 1, 100) > 0) {
            char buffer[32];
            const ssize_t n = read(fds[0], buffer, sizeof buffer);
            // Zero bytes mean the server closed its end without a complete number. Otherwise the
            // digits may come in pieces, and the newline marks the last one.
            if (n <= 0) break;
            number.append(buffer, size_t(n));
            if (number.find('\n') != std::string::npos) break;
        }
    }
    close(fds[0]);
    while (!number.empty() && (number.back() == '\n' || number.back() == '\r')) number.pop_back();
    return number;
}

Display::Display(int width, int height, const std::string& folder) : m_folder(folder) {
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    const std::string log = folder + "/xvfb.log";
    // Two servers started at once can choose the same free number; the second then ends
    // ("server already running") and is started again.
    std::string number;
    for (int attempt = 0; attempt < 3 && number.empty(); ++attempt) {
        // Only a server that gave no number gets here. The last one to fail is kept, since its log
        // goes into the error message.
        delete m_server;
        m_server = nullptr;
        number = StartServer(screen, log);
    }
    if (number.empty()) {
        m_error = "Xvfb did not start: " + (m_server ? m_server->Log() : std::string("no pipe"));
        return;
    }
    // Environment() builds DISPLAY from this, so it must be set before the window manager or a
    // command starts.
    m_display = ":" + number;
    std::filesystem::create_directories(folder + "/home/.config");
    m_windowManager = new Process({"openbox", "--sm-disable"}, Environment(), folder + "/openbox.log");
    // The window manager is ready when it has claimed the screen.
    std::string output;
    for (int i = 0; i < 100; ++i) {
        // Answered only once a window manager keeps desktops.
        if (Run({"xdotool", "get_num_desktops"}, output, 2000) && std::atoi(output.c_str()) > 0) break;
        Pause(50);
    }
    m_ready = true;
}

// The window manager is a client of the server, so it ends first.
Display::~Display() {
    delete m_windowManager;
    delete m_server;
}

// Home and configuration folders lie in the test's own folder, so programs neither read nor change
// the user's settings. Process lets these entries replace inherited ones of the same name.
std::vector<std::string> Display::Environment() const {
    return {"DISPLAY=" + m_display,
            "HOME=" + m_folder + "/home",
            "XDG_CONFIG_HOME=" + m_folder + "/home/.config",
            "XDG_DATA_HOME=" + m_folder + "/home/.local/share",
            "XDG_RUNTIME_DIR=" + m_folder,
            "NO_AT_BRIDGE=1",
            "GTK_A11Y=none",
            "GDK_BACKEND=x11",
            "ASAN_OPTIONS=detect_leaks=0",
            "SDL_AUDIODRIVER=dummy"};
}

bool Display::Run(const std::vector<std::string>& argv, std::string& output, int timeoutMs) const {
    const std::string log = m_folder + "/command.out";
    // Process appends to its log, so the previous command's output must go first. All commands of
    // a display share this file, which means two must not run at the same time.
    std::remove(log.c_str());
    Process process(argv, Environment(), log);
    if (!process.Started()) return false;
    // A command still running after the timeout gives -1 and so counts as failed; Process's
    // destructor then ends it on return.
    const int status = process.Wait(timeoutMs);
    output = process.Log();
    return status == 0;
}

// Returns the first match listed, or 0 when none shows up in time. The pattern is a regular
// expression, hence the anchors and escaped dots in callers' titles. The search runs at least
// once, and one search may take up to 5 seconds of its own.
unsigned long Display::WaitForWindow(const std::string& namePattern, int timeoutMs) const {
    const int64_t end = GuiNowMs() + timeoutMs;
    do {
        std::string output;
        if (Run({"xdotool", "search", "--onlyvisible", "--name", namePattern}, output, 5000)) {
            std::istringstream lines(output);
            unsigned long window = 0;
            if (lines >> window) return window;
        }
        Pause(100);
    } while (GuiNowMs() < end);
    return 0;
}

bool Display::WaitForNoWindow(const std::string& namePattern, int timeoutMs) const {
    const int64_t end = GuiNowMs() + timeoutMs;
    do {
        std::string output;
        // The result of Run is not used, because xdotool reports a search without matches as a
        // failure. What counts is whether the output starts with a window number.
        Run({"xdotool", "search", "--onlyvisible", "--name", namePattern}, output, 5000);
        std::istringstream lines(output);
        unsigned long window = 0;
        if (!(lines >> window)) return true;
        Pause(100);
    } while (GuiNowMs() < end);
    return false;
}

size_t Display::CountVisibleWindows() const {
    std::string output;
    // Depth 1 keeps the search to the direct children of the root window, so the windows inside a
    // program's window do not add to the count.
    Run({"xdotool", "search", "--onlyvisible", "--maxdepth", "1", "--name", ""}, output, 5000);
    std::istringstream lines(output);
    size_t count = 0;
    for (unsigned long window = 0; lines >> window;) ++count;
    return count;
}

std::string Display::WindowName(unsigned long window) const {
    std::string output;
    Run({"xdotool", "getwindowname", std::to_string(window)}, output);
    while (!output.empty() && output.back() == '\n') output.pop_back();
    return output;
}

// Reads the NAME=value lines of the shell form and skips other names. True needs all four values;
// after false, some of the arguments may already have been changed.
bool Display::Geometry(unsigned long window, int& x, int& y, int& width, int& height) const {
    std::string output;
    if (!Run({"xdotool", "getwindowgeometry", "--shell", std::to_string(window)}, output)) return false;
    std::istringstream lines(output);
    std::string line;
    int found = 0;
    while (std::getline(lines, line)) {
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string name = line.substr(0, equals);
        const int value = std::atoi(line.c_str() + equals + 1);
        if (name == "X") x = value, ++found;
        else if (name == "Y") y = value, ++found;
        else if (name == "WIDTH") width = value, ++found;
        else if (name == "HEIGHT") height = value, ++found;
    }
    return found == 4;
}

bool Display::ClientPlace(unsigned long window, int& x, int& y, int& width, int& height) const {
    std::string output;
    if (!Run({"xwininfo", "-id", std::to_string(window)}, output)) return false;
    std::istringstream lines(output);
    int found = 0;
    for (std::string line; std::getline(lines, line);) {
        const size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        // Cuts the indentation off the label: a line "  Absolute upper-left X:  120" gives the
        // name "Absolute upper-left X" and the value 120, the blanks before the number being
        // skipped by atoi.
        const std::string name = line.substr(line.find_first_not_of(' '), colon - line.find_first_not_of(' '));
        const int value = std::atoi(line.c_str() + colon + 1);
        if (name == "Absolute upper-left X") x = value, ++found;
        else if (name == "Absolute upper-left Y") y = value, ++found;
        else if (name == "Width") width = value, ++found;
        else if (name == "Height") height = value, ++found;
    }
    return found == 4;
}

// With --sync the command ends only after the window has moved, so a caller can go on to use the
// new position.
bool Display::Move(unsigned long window, int x, int y) const {
    std::string output;
    return Run({"xdotool", "windowmove", "--sync", std::to_string(window), std::to_string(x), std::to_string(y)},
               output);
}

bool Display::Activate(unsigned long window, int timeoutMs) const {
    // Counts the rounds of the poll: the request goes out in rounds 1, 21, 41 and so on, at least
    // a second apart with 50 ms pauses, while the active window is checked in every round.
    int asked = 0;
    return WaitUntil(
        [&] {
            std::string output;
            // Asked again now and then: a request that came before the manager took the
            // window on is dropped.
            if (asked++ % 20 == 0) Run({"xdotool", "windowactivate", std::to_string(window)}, output);
            return Run({"xdotool", "getactivewindow"}, output) && std::strtoul(output.c_str(), nullptr, 10) == window;
        },
        timeoutMs);
}

bool Display::Key(unsigned long window, const std::string& keys) const {
    std::string output;
    // A window the manager will not make active (one under a modal dialog, which takes
    // the activation) gets the keys after the bound, as the focus then stands.
    Activate(window, kActivationMs);
    // Several keys go in one command, so nothing comes between them (a menu that the
    // first opens stays open for the next).
    std::vector<std::string> command{"xdotool", "key", "--clearmodifiers", "--delay", "300"};
    // Blanks separate key strokes and a plus sign joins a chord: "Down Return" becomes two
    // arguments, "alt+F4" stays one.
    std::istringstream words(keys);
    for (std::string word; words >> word;) command.push_back(word);
    // The bounds are for a failure only: a command cut short leaves keys untyped.
    return Run(command, output, 60000);
}

// The text goes as one argument, so its blanks are typed too, unlike in Key. True says that
// xdotool finished, not that the program has handled the characters; a caller has to wait for
// their effect.
bool Display::Type(unsigned long window, const std::string& text) const {
    std::string output;
    Activate(window, kActivationMs);
    return Run({"xdotool", "type", "--delay", "20", text}, output, 60000);
}

// Without a window, given as 0, the whole screen is taken.
bool Display::Screenshot(Picture& out, std::string& error, unsigned long window) const {
    const std::string path = m_folder + "/screen.xwd";
    std::string output;
    std::vector<std::string> command{"xwd", "-silent", "-out", path};
    if (window) command.insert(command.end(), {"-id", std::to_string(window)});
    else command.push_back("-root");
    // xwd reads the windows under the one it is given as well; one that goes while it
    // reads fails the request, so a failed read is tried again.
    bool read = false;
    for (int attempt = 0; attempt < 3 && !read; ++attempt) read = Run(command, output);
    if (!read) {
        error = "xwd failed: " + output;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ReadXwd(bytes, out, error);
}

// The first blank ends the key and the rest of the line is the value: "size 640 480" gives "640
// 480" under "size". A key that appears twice keeps its last value, and a file that cannot be
// opened gives an empty map.
std::map<std::string, std::string> ReadStateFile(const std::string& path) {
    std::map<std::string, std::string> state;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t space = line.find(' ');
        if (space != std::string::npos) state[line.substr(0, space)] = line.substr(space + 1);
        else state[line] = "";
    }
    return state;
}

// Takes a count, a one-character kind and a position, as in "7 d 40 25". An empty line leaves the
// fields as PointerSeen first sets them, so it can be used before the program has reported
// anything.
PointerSeen ParsePointerSeen(const std::string& line) {
    PointerSeen seen;
    std::istringstream(line) >> seen.count >> seen.kind >> seen.x >> seen.y;
    return seen;
}

bool PointerStep(const Display& display, const std::function<std::string()>& pointerLine,
                 const std::vector<std::string>& step, char kind, int x, int y, int timeoutMs, std::string& error) {
    // The count is read before the step is sent, so an earlier event of the same kind at the same
    // place is not taken for this one: after a count of 7, only 8 or more will do.
    const long long before = ParsePointerSeen(pointerLine()).count;
    std::vector<std::string> argv{"xdotool"};
    argv.insert(argv.end(), step.begin(), step.end());
    std::string output;
    if (!display.Run(argv, output)) {
        error = output;
        return false;
    }
    if (WaitUntil(
            [&] {
                const PointerSeen seen = ParsePointerSeen(pointerLine());
                return seen.count > before && seen.kind == kind && seen.x == x && seen.y == y;
            },
            timeoutMs))
        return true;
    // Asks for the line once more, so the message shows what the program last took instead.
    error = std::string("the program never took '") + kind + "' at " + std::to_string(x) + " " + std::to_string(y) +
            "; it took " + pointerLine();
    return false;
}

}  // namespace gui_test
