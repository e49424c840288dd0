// Reads untrusted bytes as a document on the Studio's recent list: its start-page entry
// (the snapshot, the theme record, the dates) and the preview presentation the page plays
// in place of the snapshot. The document is a file in memory, named through /proc. An
// entry that opens has no problem text and a snapshot of the page's size or none; a
// preview that plays runs a few frames and gives its picture; the page draws the entry
// (and the playing preview) whatever was read.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/image/VQMemoryDIB.h"
#include "platform/timer/VQFrameTimer.h"
#include "player/headless/VQEngineSession.h"
#include "resources/VQBuiltinMovies.h"
#include "studio/shell/looks/VQLookSurface.h"
#include "studio/shell/startpage/VQRecentFileEntry.h"
#include "studio/shell/startpage/VQRecentFileList.h"
#include "studio/shell/startpage/VQStartPage.h"
#include "studio/shell/startpage/VQStartPagePreview.h"
#include "studio/shell/startpage/VQStartPageView.h"

namespace {

struct Setup {
    Setup() { VQBuiltinMovies::Register(); }
};

// The file the document is written into for each input.
const std::string& DocumentPath() {
    static const std::string path = [] {
        const int fd = ::memfd_create("recent-document", 0);
        if (fd < 0) __builtin_trap();
        return "/proc/self/fd/" + std::to_string(fd);
    }();
    return path;
}

bool WriteDocument(const uint8_t* data, size_t size) {
    const int fd = std::stoi(DocumentPath().substr(sizeof "/proc/self/fd/" - 1));
    if (::ftruncate(fd, 0) != 0) return false;
    size_t done = 0;
    while (done < size) {
        const ssize_t written = ::pwrite(fd, data + done, size - done, off_t(done));
        if (written <= 0) return false;
        done += size_t(written);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    static VQEngineSession engine(VQBuiltinMovies::kDefaultFontsId, VQBuiltinMovies::kSupportShapesId,
                                  VQBuiltinMovies::kType, 1);
    if (!WriteDocument(data, size)) return 0;
    const std::string& path = DocumentPath();
    const VQRecentFileEntry entry = VQReadRecentFileEntry(path, "C");
    if (entry.CanOpen() != entry.problemText.empty()) __builtin_trap();
    if (entry.snapshot && (entry.snapshot->GetWidth() != VQRecentFileEntry::kSnapshotWidth ||
                           entry.snapshot->GetHeight() != VQRecentFileEntry::kSnapshotHeight))
        __builtin_trap();

    VQRecentFileList list;
    list.Add(path);
    VQStartPage page(list, "C");
    page.Refresh();
    if (page.GetEntries().size() != 1) __builtin_trap();
    VQManualTimerClock clock;
    clock.Set(int64_t(1000) * 1000000);
    VQStartPagePreview preview(page, clock, {}, {});
    if (preview.Play(0)) {
        for (int i = 0; i < 3; ++i) {
            clock.AdvanceMilliseconds(40);
            preview.OnTick();
        }
        constexpr size_t kStride = size_t{3} * VQStartPagePreview::kWidth;
        std::vector<uint8_t> rgb(kStride * VQStartPagePreview::kHeight);
        if (!preview.CopyPixels(rgb.data(), kStride)) __builtin_trap();
    }
    VQStartPageView view(page);
    view.SetPreview(&preview);
    VQLookSurface surface(640, 420, 0);
    view.Draw(surface, VQRect(0, 0, 640, 420));
    preview.Stop();
    return 0;
}
