/*
 * Works out the print preview's page and zoom changes as plain values. After copies the state and
 * steps the copy only if IsEnabled allows the command, so the limits are kept in one place. A
 * separate process-wide counter reports the first preview opened and the last one closed.
 */
#include "studio/shell/panes/VQPrintPreviewState.h"

#include <algorithm>

#include "studio/shell/commands/VQCommandIds.h"

bool VQPrintPreviewState::IsEnabled(uint32_t command) const {
    switch (command) {
    // Of 5 pages shown in pairs, page 4 gives 4 + 2 - 1 = 5, so there is no next.
    case VQPrintPreviewCommands::kNextPage: return current + Shown() - 1 < count;
    case VQPrintPreviewCommands::kPreviousPage: return current > 1;
    // Two pages only when there are two.
    case VQPrintPreviewCommands::kPages: return count > 1;
    case VQPrintPreviewCommands::kZoomIn: return zoom < zoomSteps - 1;
    case VQPrintPreviewCommands::kZoomOut: return zoom > 0;
    case VQPrintPreviewCommands::kPrint:
    case VQPrintPreviewCommands::kClose: return true;
    default: return false;
    }
}

VQPrintPreviewState VQPrintPreviewState::After(uint32_t command) const {
    VQPrintPreviewState next = *this;
    if (!IsEnabled(command)) return next;
    switch (command) {
    case VQPrintPreviewCommands::kNextPage: ++next.current; break;
    case VQPrintPreviewCommands::kPreviousPage: --next.current; break;
    case VQPrintPreviewCommands::kPages: next.twoPages = !twoPages; break;
    case VQPrintPreviewCommands::kZoomIn: ++next.zoom; break;
    case VQPrintPreviewCommands::kZoomOut: --next.zoom; break;
    default: break;
    }
    return next;
}

namespace {
int32_t g_openPreviews = 0;
}  // namespace

bool VQPrintPreviewCount::Opened() { return ++g_openPreviews == 1; }

bool VQPrintPreviewCount::Closed() {
    // A close without an open must not take the count below 0, or the next Opened would miss the
    // first preview.
    if (g_openPreviews == 0) return false;
    return --g_openPreviews == 0;
}

int32_t VQPrintPreviewCount::Get() { return g_openPreviews; }
