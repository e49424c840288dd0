#pragma once
// The Designer's "Output" pane at the bottom of the theme-design frame: two tabs, "Movie
// Trace" (level 0) and "Errors and Warnings" (level 2), each a text window over the
// active design's own line list, with a context menu to clear it or save it as a text
// file. The lines belong to the design; the pane only shows those of the active one.

#include <cstdint>
#include <memory>
#include <ostream>

#include "designer/output/VQAppTextWindowState.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "platform/toolkit/VQToolkitDocking.h"
#include "platform/toolkit/VQToolkitTextLines.h"

class VQDesignerDoc;

class VQAppOutputToolbar {
public:
    static constexpr const char* kPaneName = "output";
    static constexpr int kTraceTab = 0;
    static constexpr int kErrorsTab = 1;

    // Added to the dock along the bottom, width x height.
    VQAppOutputToolbar(VQToolkitDockFrame& dock, int32_t width, int32_t height);
    ~VQAppOutputToolbar();
    VQAppOutputToolbar(const VQAppOutputToolbar&) = delete;
    VQAppOutputToolbar& operator=(const VQAppOutputToolbar&) = delete;

    // The active design's lists and the file its output is named after (null: none, both
    // tabs blank).
    void Attach(VQDesignerDoc* design);
    // A report was filed at level; raise: an error, the pane comes with its errors tab.
    void OnReport(int level, bool raise);
    // Refreshes "Errors and Warnings" to its end; with raise the pane is shown and the
    // tab brought to the front.
    void ShowErrors(bool raise);
    void SelectTab(int tab);
    int GetTab() const { return m_tab; }
    // The base file name "Save To File..." proposes (the design's or an imported file's
    // path).
    void SetBaseFileName(const std::string& name);

    void Toggle();
    bool IsShown() const;
    void WriteState(std::ostream& out) const;

private:
    void Layout(int32_t width, int32_t height);
    void SaveToFile(int tab);
    VQAppOutputLineList* ListOf(int tab) const;

    VQToolkitDockFrame& m_dock;
    VQToolkitDialog& m_pane;
    VQDesignerDoc* m_design = nullptr;
    std::unique_ptr<VQAppTextWindowState> m_states[2];
    std::unique_ptr<VQToolkitTextLines> m_windows[2];
    int m_tab = kTraceTab;
};
