#pragma once
// The font list worker: listing the installed fonts is slow, so a worker thread fills
// the engine's font family list and builds the items of the ribbon's font box while
// the Studio starts. The UI thread takes the box when it builds its font controls (and
// copies it for further boxes); only the UI thread ever turns the items into widgets.
//
// One lock serialises the worker's building with the UI thread's taking: taking waits
// for a build in progress. A request to build again does nothing while a built box is
// still waiting to be taken. Stopping asks the worker to end and waits for it a bounded
// time, so closing the Studio while fonts are still listed never hangs.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "studio/shell/commands/VQCommandIds.h"

// One item of a font box: the font's description.
struct VQFontBoxItem {
    std::string name;
    uint8_t charSet = 1;         // default character set
    uint8_t pitchAndFamily = 0;  // default pitch
    int fontType = 4;            // outline (TrueType) fonts
    bool operator==(const VQFontBoxItem& other) const = default;
};

// The items of the font box: the Font command, every font type, the default character set
// and pitch. Copies are deep: a copy outlives its source and the other way round.
struct VQFontBox {
    static constexpr uint32_t kCommandId = VQTextCommands::kFont;
    std::vector<VQFontBoxItem> items;
    int selected = -1;
    std::string editText;
};

class VQFontListThread {
public:
    // Lists the fonts (fills the engine's list) and makes the box's items. Tests give
    // their own; the default lists the installed families.
    struct Work {
        std::function<void()> enumerate;
        std::function<std::unique_ptr<VQFontBox>()> buildBox;
    };
    static Work InstalledFonts();

    explicit VQFontListThread(Work work = InstalledFonts());
    // Stops the worker (bounded wait, see Stop).
    ~VQFontListThread();
    VQFontListThread(const VQFontListThread&) = delete;
    VQFontListThread& operator=(const VQFontListThread&) = delete;

    // Starts the worker, or when it runs, asks it to build a box again (nothing while
    // one waits to be taken).
    void Start();
    // The built box, waiting for a build in progress; the caller owns it and the next
    // take gives null until a new box is built. Null before any build or without a worker.
    std::unique_ptr<VQFontBox> TakeFontBox();
    // A copy of the box built last (kept after it was taken); null when none.
    std::unique_ptr<VQFontBox> CopyFontBoxTemplate();
    // Waits for the worker to go idle with a box built (tests and the benchmark).
    bool WaitUntilBuilt(std::chrono::milliseconds timeout);

    // Asks the worker to end and waits up to timeout: true when it ended. A worker still
    // inside the system's font listing after that is left to finish on its own; it
    // touches only state it shares with this object's remains, never the UI.
    bool Stop(std::chrono::milliseconds timeout = kStopTimeout);
    bool IsRunning() const;
    int GetBuildCount() const;

    static constexpr std::chrono::milliseconds kStopTimeout{2000};

private:
    struct Shared;
    static void Run(std::shared_ptr<Shared> shared);

    std::shared_ptr<Shared> m_shared;
    std::thread m_thread;
};
