/*
 * Builds a docked pane with two tab buttons over two text views, of which one is shown at a time.
 * The views hold no lines: their callbacks ask the tab's state for the list attached at that
 * moment, so changing the design means attaching other lists and refreshing. New reports arrive
 * through OnReport, which refreshes the tab concerned and can bring the errors forward. The button
 * ids, states and views are all indexed by tab number and must keep the same order.
 */
#include "designer/window/VQAppOutputToolbar.h"

#include "designer/document/VQDesignerDoc.h"
#include "designer/settings/VQDesignerStrings.h"
#include "platform/toolkit/VQToolkit.h"

namespace {

constexpr int32_t kTabHeight = 26;
constexpr int32_t kTabWidth = 150;
// The tab buttons' ids.
constexpr int32_t kTabIds[2] = {1, 2};
constexpr const char* kTextFilter = "Text Files (*.txt)|*.txt";

std::string Text(uint32_t id) { return VQDesignerString(id).ToUtf8(); }

// 0x00BBGGRR to 0xRRGGBB.
uint32_t Rgb(uint32_t colour) { return ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF); }

}  // namespace

VQAppOutputToolbar::VQAppOutputToolbar(VQToolkitDockFrame& dock, int32_t width, int32_t height)
    : m_dock(dock),
      m_pane(dock.AddPane(VQToolkitDockPaneLayout{.name = kPaneName,
                                                  .caption = Text(VQDesignerText::kOutput),
                                                  .side = VQToolkitDockSide::bottom,
                                                  .width = width,
                                                  .height = height,
                                                  .row = 1})) {
    m_pane.AddButton(kTabIds[kTraceTab], Text(VQDesignerText::kMovieTrace), {0, 0, kTabWidth, kTabHeight});
    m_pane.AddButton(kTabIds[kErrorsTab], Text(VQDesignerText::kErrorsAndWarnings),
                     {kTabWidth, 0, kTabWidth, kTabHeight});
    for (int tab : {kTraceTab, kErrorsTab}) {
        // The toolkit measures and scrolls; the state keeps the commands and the list.
        m_states[tab] = std::make_unique<VQAppTextWindowState>(1, 1, VQAppTextWindowState::MeasureText{});
        VQToolkitTextLines::Source source;
        // With no design attached the count is 0. The text and colour callbacks use the list
        // without a check, so they rely on being asked only for lines below this count.
        source.count = [this, tab] { return ListOf(tab) ? int32_t(ListOf(tab)->GetCount()) : 0; };
        source.text = [this, tab](int32_t line) { return ListOf(tab)->GetText(line).ToUtf8(); };
        source.colour = [this, tab](int32_t line) { return Rgb(ListOf(tab)->GetLine(line).colour); };
        m_windows[tab] = std::make_unique<VQToolkitTextLines>(m_pane, VQToolkitRect{0, kTabHeight, 10, 10}, source);
        // The reference captured by the menu stays valid because the state lives on the heap and
        // is not replaced after construction; attaching a design changes only the list inside it.
        VQAppTextWindowState& state = *m_states[tab];
        m_windows[tab]->SetContextMenu({
            {"Clear", [] { return true; },
             [this, tab, &state] {
                 state.Clear();
                 m_windows[tab]->Refresh(true);
             }},
            {"Save To File...", [&state] { return state.IsCommandEnabled(VQAppTextWindowState::kCommandSaveToFile); },
             [this, tab] { SaveToFile(tab); }},
        });
    }
    m_pane.SetCommandHandler([this](int32_t id, int32_t) {
        for (int tab : {kTraceTab, kErrorsTab})
            if (id == kTabIds[tab]) SelectTab(tab);
    });
    m_pane.SetSizeHandler([this](int32_t w, int32_t h) { Layout(w, h); });
    int32_t w = 0, h = 0;
    m_pane.GetClientSize(w, h);
    // The views were made with a placeholder size of 10 x 10, so the first layout is done by hand
    // with the pane's present size.
    Layout(w, h);
    // Comes last, as it shows one view and hides the other and so needs both to exist.
    SelectTab(kTraceTab);
}

VQAppOutputToolbar::~VQAppOutputToolbar() {
    // The views go before the states, which their callbacks read.
    for (auto& window : m_windows) window.reset();
}

VQAppOutputLineList* VQAppOutputToolbar::ListOf(int tab) const { return m_states[tab]->GetList(); }

void VQAppOutputToolbar::Layout(int32_t width, int32_t height) {
    // A pane of 300 x 200 leaves each view 300 x 174 below the 26 pixel tab row; one lower than
    // the tab row still gives a height of 1, never zero or less.
    for (auto& window : m_windows)
        if (window) window->SetRect({0, kTabHeight, std::max(1, width), std::max(1, height - kTabHeight)});
}

void VQAppOutputToolbar::Attach(VQDesignerDoc* design) {
    m_design = design;
    // The tab number is not the report level: tab 0 shows level 0, but tab 1 shows level 2.
    m_states[kTraceTab]->Attach(design ? &design->GetOutput(0) : nullptr);
    m_states[kErrorsTab]->Attach(design ? &design->GetOutput(2) : nullptr);
    SetBaseFileName(design ? design->GetOutputBaseName() : std::string());
    for (auto& window : m_windows) window->Refresh(true);
}

void VQAppOutputToolbar::OnReport(int level, bool raise) {
    // Any level other than 2 counts as trace and never raises the pane, whatever raise says.
    if (level == 2) {
        ShowErrors(raise);
        return;
    }
    m_windows[kTraceTab]->Refresh(true);
}

void VQAppOutputToolbar::ShowErrors(bool raise) {
    if (raise) {
        SelectTab(kErrorsTab);
        if (!m_dock.IsPaneShown(kPaneName)) {
            m_dock.ShowPane(kPaneName, true);
            m_dock.Update();
        }
    }
    // Done without raise as well, so a hidden errors tab keeps up with its list.
    m_windows[kErrorsTab]->Refresh(true);
}

void VQAppOutputToolbar::SelectTab(int tab) {
    // Any number other than the errors tab falls back to the trace tab, which keeps m_tab a valid
    // index into both arrays.
    m_tab = tab == kErrorsTab ? kErrorsTab : kTraceTab;
    m_windows[kTraceTab]->Show(m_tab == kTraceTab);
    m_windows[kErrorsTab]->Show(m_tab == kErrorsTab);
    m_windows[m_tab]->Refresh(false);
}

void VQAppOutputToolbar::SetBaseFileName(const std::string& name) {
    for (auto& state : m_states) state->SetBaseFileName(name);
}

void VQAppOutputToolbar::SaveToFile(int tab) {
    VQAppOutputLineList* list = ListOf(tab);
    if (!list || list->GetCount() == 0) return;
    // The path goes in as the proposed name and is then used as the place to write to.
    std::string path = m_states[tab]->DefaultSaveName();
    if (!VQToolkitChooseSaveFile(nullptr, "Save To File", kTextFilter, path)) return;
    std::string error;
    if (!list->SaveToFile(path, error))
        VQToolkitMessageBox(nullptr, "The output could not be saved: " + error, "Corvantide Designer",
                            VQToolkitMessageKind::error);
}

void VQAppOutputToolbar::Toggle() {
    m_dock.ShowPane(kPaneName, !m_dock.IsPaneShown(kPaneName));
    m_dock.Update();
}

bool VQAppOutputToolbar::IsShown() const { return m_dock.IsPaneShown(kPaneName); }

void VQAppOutputToolbar::WriteState(std::ostream& out) const {
    out << "output-shown " << (IsShown() ? 1 : 0) << "\n"
        << "output-tab " << m_tab << "\n";
    for (int tab : {kTraceTab, kErrorsTab}) {
        const VQAppOutputLineList* list = ListOf(tab);
        const int count = list ? list->GetCount() : 0;
        out << "output-lines-" << tab << " " << count << "\n"
            << "output-save-name-" << tab << " " << m_states[tab]->DefaultSaveName() << "\n";
        // The last line with text (the current line is often empty).
        for (int line = count - 1; line >= 0; --line) {
            if (list->GetLine(line).length == 0) continue;
            out << "output-last-" << tab << " " << list->GetText(line).ToUtf8() << "\n";
            break;
        }
    }
}
