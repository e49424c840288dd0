// The docking window: the toolkit's docking manager over a pane of the frame's view.
#include <gtk/gtk.h>
#include <wx/aui/framemanager.h>

#include <memory>
#include <utility>
#include <vector>

#include "platform/toolkit/VQToolkitControls_p.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "platform/toolkit/VQToolkitDocking.h"
#include "platform/toolkit/VQToolkitFrameAccess_p.h"

struct VQToolkitDockFrame::Impl {
    VQToolkitFrame& frame;
    std::unique_ptr<VQToolkitDialog> host;    // the managed window
    std::unique_ptr<VQToolkitDialog> centre;  // a child of host
    struct Pane {
        std::string name;
        std::unique_ptr<VQToolkitDialog> window;
    };
    std::vector<Pane> panes;
    wxAuiManager manager;
    std::function<void(const std::string&)> closed;

    Impl(VQToolkitFrame& f, VQToolkitRect rect) : frame(f) {
        host = std::make_unique<VQToolkitDialog>(frame, rect);
        centre = std::make_unique<VQToolkitDialog>(*host, VQToolkitRect{});
        wxWindow* hostWindow = VQToolkitDialogWindow(*host);
        manager.SetManagedWindow(hostWindow);
        // Transparent hints need a compositor the tests' display does not have.
        manager.SetFlags(wxAUI_MGR_ALLOW_FLOATING | wxAUI_MGR_RECTANGLE_HINT | wxAUI_MGR_LIVE_RESIZE);
        // A dock sized from its panes takes at most a third of the window; the manager's
        // own limit (three tenths) kept panes from the third of the width they ask for.
        manager.SetDockSizeConstraint(1.0 / 3, 1.0 / 3);
        manager.AddPane(VQToolkitDialogWindow(*centre), wxAuiPaneInfo().Name("centre").CenterPane().PaneBorder(false));
        hostWindow->Bind(wxEVT_AUI_PANE_CLOSE, [this](wxAuiManagerEvent& event) {
            const std::string name = event.GetPane() ? event.GetPane()->name.utf8_string() : std::string();
            event.Skip();
            // Told once the pane is hidden.
            if (closed && !name.empty())
                VQToolkitDialogWindow(*host)->CallAfter([this, name] {
                    if (closed) closed(name);
                });
        });
    }
    ~Impl() {
        manager.UnInit();
        // The panes' windows are children of the host: they go before it.
        for (Pane& pane : panes) pane.window.reset();
        centre.reset();
    }
    // Lays the panes out and has their windows take the new places at once. The toolkit
    // leaves that to a later pass of the loop, and until then the mouse still finds the
    // windows at their old places: a press on a sash that a pane's old place covers
    // goes to that pane's window, and the sash never moves.
    void Layout() {
        manager.Update();
        auto* widget = static_cast<GtkWidget*>(VQToolkitDialogWindow(*host)->GetHandle());
        if (!widget) return;
        gtk_widget_queue_resize(widget);
        GtkWidget* top = gtk_widget_get_toplevel(widget);
        if (GTK_IS_CONTAINER(top)) gtk_container_check_resize(GTK_CONTAINER(top));
    }
    wxAuiPaneInfo* Info(const std::string& name) {
        wxAuiPaneInfo& info = manager.GetPane(wxString::FromUTF8(name.c_str()));
        return info.IsOk() ? &info : nullptr;
    }
};

VQToolkitDockFrame::VQToolkitDockFrame(VQToolkitFrame& frame, VQToolkitRect rect)
    : m_impl(std::make_unique<Impl>(frame, rect)) {
    m_impl->manager.Update();
}

VQToolkitDockFrame::~VQToolkitDockFrame() = default;

VQToolkitDialog& VQToolkitDockFrame::GetCentre() { return *m_impl->centre; }

VQToolkitDialog& VQToolkitDockFrame::AddPane(const VQToolkitDockPaneLayout& pane) {
    auto window = std::make_unique<VQToolkitDialog>(*m_impl->host, VQToolkitRect{0, 0, pane.width, pane.height});
    wxAuiPaneInfo info;
    info.Name(wxString::FromUTF8(pane.name.c_str()))
        .Caption(wxString::FromUTF8(pane.caption.c_str()))
        .BestSize(pane.width, pane.height)
        .MinSize(40, 40)
        .Row(pane.row)
        .Position(pane.position)
        .Gripper(true)
        .CloseButton(true)
        .Dockable(true)
        .Show();
    switch (pane.side) {
    case VQToolkitDockSide::left: info.Left(); break;
    case VQToolkitDockSide::right: info.Right(); break;
    case VQToolkitDockSide::top: info.Top(); break;
    case VQToolkitDockSide::bottom: info.Bottom(); break;
    }
    m_impl->manager.AddPane(VQToolkitDialogWindow(*window), info);
    m_impl->panes.push_back({pane.name, std::move(window)});
    return *m_impl->panes.back().window;
}

VQToolkitDialog* VQToolkitDockFrame::FindPane(const std::string& name) const {
    for (const Impl::Pane& pane : m_impl->panes)
        if (pane.name == name) return pane.window.get();
    return nullptr;
}

void VQToolkitDockFrame::ShowPane(const std::string& name, bool on) {
    if (wxAuiPaneInfo* info = m_impl->Info(name)) info->Show(on);
}

bool VQToolkitDockFrame::IsPaneShown(const std::string& name) const {
    const wxAuiPaneInfo* info = m_impl->Info(name);
    return info && info->IsShown();
}

void VQToolkitDockFrame::Update() { m_impl->Layout(); }

void VQToolkitDockFrame::SetPaneSizes(const std::vector<VQToolkitDockPaneSize>& sizes) {
    // The manager keeps each dock's size from the layout that made it, and has no call
    // to forget it: the arrangement goes back in without its docks' sizes ("dock_size"
    // entries), which makes the next layout size them from their panes.
    const std::string layout = SaveLayout();
    std::string kept;
    for (size_t start = 0; start < layout.size();) {
        size_t end = layout.find('|', start);
        if (end == std::string::npos) end = layout.size();
        const std::string entry = layout.substr(start, end - start);
        if (entry.rfind("dock_size(", 0) != 0) kept += entry + "|";
        start = end + 1;
    }
    m_impl->manager.LoadPerspective(wxString::FromUTF8(kept.c_str()), false);
    for (const VQToolkitDockPaneSize& size : sizes)
        if (wxAuiPaneInfo* info = m_impl->Info(size.name)) info->BestSize(size.width, size.height);
}

std::string VQToolkitDockFrame::SaveLayout() const { return m_impl->manager.SavePerspective().utf8_string(); }

bool VQToolkitDockFrame::LoadLayout(const std::string& layout) {
    if (layout.rfind("layout2|", 0) != 0) return false;
    return m_impl->manager.LoadPerspective(wxString::FromUTF8(layout.c_str()), true);
}

void VQToolkitDockFrame::SetPaneClosedHandler(std::function<void(const std::string&)> handler) {
    m_impl->closed = std::move(handler);
}

void VQToolkitDockFrame::SetRect(VQToolkitRect rect) { m_impl->host->SetPaneRect(rect); }

void VQToolkitDockFrame::Show(bool on) {
    m_impl->host->ShowPane(on);
    if (on) m_impl->Layout();
}

bool VQToolkitDockFrame::IsShown() const { return m_impl->host->IsPaneShown(); }

namespace {
VQToolkitRect RectInView(VQToolkitFrame& frame, wxWindow* window) {
    wxWindow* view = VQToolkitFrameAccess::View(&frame);
    if (!window || !view || !window->IsShownOnScreen()) return {};
    const wxPoint at = window->GetScreenPosition() - view->GetScreenPosition();
    const wxSize size = window->GetSize();
    return {at.x, at.y, size.x, size.y};
}
}  // namespace

VQToolkitRect VQToolkitDockFrame::GetPaneRect(const std::string& name) const {
    const wxAuiPaneInfo* info = m_impl->Info(name);
    if (!info || !info->IsShown() || info->IsFloating()) return {};
    return RectInView(m_impl->frame, info->window);
}

void VQToolkitDockFrame::GetSize(int32_t& width, int32_t& height) const { m_impl->host->GetClientSize(width, height); }

VQToolkitRect VQToolkitDockFrame::GetCentreRect() const {
    return RectInView(m_impl->frame, VQToolkitDialogWindow(*m_impl->centre));
}
