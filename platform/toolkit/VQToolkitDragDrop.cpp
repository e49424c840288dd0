// Drags between the pixel controls of this process and files dropped on them from the
// desktop. A drag carries the bytes its source gave under the program's format name and
// nothing else; the receiving client decides what they mean. Windows that take no drag
// at all refuse them here too.
#include <gtk/gtk.h>
#include <wx/dataobj.h>
#include <wx/dnd.h>
#include <wx/utils.h>

#include <memory>

#include "platform/toolkit/VQToolkitControls_p.h"
#include "platform/toolkit/VQToolkitDialogs.h"
#include "platform/toolkit/VQToolkitInputEvent_p.h"

namespace {

// The drag this process runs, if any: a target of this process sees its bytes on entering,
// where the toolkit gives them only on the drop.
struct OwnDrag {
    bool running = false;
    wxDataFormat format;
    std::vector<uint8_t> payload;
};

OwnDrag& CurrentOwnDrag() {
    static OwnDrag drag;
    return drag;
}

// The keys held now: the drag runs inside the pointer event that started it, whose keys
// would otherwise be the ones the drop's client hears.
wxKeyboardState KeysHeldNow() {
    return wxKeyboardState(wxGetKeyState(WXK_CONTROL), wxGetKeyState(WXK_SHIFT), false, false);
}

// A drag that is taken answers what the source suggests for the keys held (Ctrl leaves
// the source only a copy): another answer would be refused at the drop.
wxDragResult Taken(wxDragResult suggested) {
    return suggested == wxDragCopy || suggested == wxDragMove || suggested == wxDragLink ? suggested : wxDragMove;
}

class PixelDropTarget : public wxDropTarget {
public:
    PixelDropTarget(const std::vector<std::string>& formats, bool files, VQToolkitDropClient& client)
        : m_client(client) {
        auto* composite = new wxDataObjectComposite;
        for (const std::string& name : formats) {
            auto* bytes = new wxCustomDataObject(wxDataFormat(wxString::FromUTF8(name)));
            composite->Add(bytes, m_formats.empty());
            m_formats.push_back({bytes->GetFormat(), name, bytes});
        }
        if (files) {
            m_files = new wxFileDataObject;
            composite->Add(m_files);
        }
        m_composite = composite;
        SetDataObject(composite);
    }

    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override {
        const VQToolkitInputEventScope keys(KeysHeldNow());
        const OwnDrag& own = CurrentOwnDrag();
        if (const Format* format = Find(GetMatchingPair()); own.running && format && own.format == format->format) {
            m_client.OnDragFormat(format->name);
            return m_client.OnOwnDragEnter(x, y, own.payload) ? Taken(def) : wxDragNone;
        }
        return OnDragOver(x, y, def);
    }
    void OnLeave() override { m_client.OnDragLeave(); }
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override {
        const VQToolkitInputEventScope keys(KeysHeldNow());
        const wxDataFormat offered = GetMatchingPair();
        const bool files = m_files && offered.GetType() == wxDF_FILENAME;
        if (!files && !Find(offered)) return wxDragNone;
        return m_client.OnDragOver(x, y, files) ? (files ? wxDragCopy : Taken(def)) : wxDragNone;
    }
    bool OnDrop(wxCoord, wxCoord) override { return true; }
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override {
        const VQToolkitInputEventScope keys(KeysHeldNow());
        if (!GetData()) return wxDragNone;
        const wxDataFormat received = m_composite->GetReceivedFormat();
        if (m_files && received.GetType() == wxDF_FILENAME) {
            std::vector<std::string> paths;
            for (const wxString& name : m_files->GetFilenames()) paths.push_back(name.utf8_string());
            return m_client.OnFilesDropped(x, y, paths) ? wxDragCopy : wxDragNone;
        }
        const Format* format = Find(received);
        if (!format) return wxDragNone;
        const auto* data = static_cast<const uint8_t*>(format->bytes->GetData());
        const std::vector<uint8_t> payload(data, data + format->bytes->GetSize());
        m_client.OnDragFormat(format->name);
        return m_client.OnDrop(x, y, payload) ? Taken(def) : wxDragNone;
    }

private:
    struct Format {
        wxDataFormat format;
        std::string name;
        wxCustomDataObject* bytes;  // owned by the composite
    };
    const Format* Find(const wxDataFormat& format) const {
        for (const Format& f : m_formats)
            if (f.format == format) return &f;
        return nullptr;
    }

    std::vector<Format> m_formats;
    VQToolkitDropClient& m_client;
    wxDataObjectComposite* m_composite = nullptr;  // owned by the target
    wxFileDataObject* m_files = nullptr;
};

// The toolkit's own targets cannot refuse a drag: one that declines answers that the
// pointer is in no drop site, and the drag goes on to the windows around it (the frame
// takes files anywhere); at the drop it even ends the drag as failed before the frame
// sees it, so the pointer promised a drop that did nothing. A window that takes drags of
// its own, or none at all, claims every drag it declines and answers that it takes none
// of it: the pointer shows no drop there.
gboolean DeclineMotion(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer) {
    gdk_drag_status(context, GdkDragAction(0), time);
    return TRUE;
}

// finish: no target of the toolkit's ended the drag before.
gboolean DeclineDrop(GtkWidget*, GdkDragContext* context, gint, gint, guint time, gpointer finish) {
    if (finish) gtk_drag_finish(context, FALSE, FALSE, time);
    return TRUE;
}

// After the toolkit's own handlers (those of a target set later too), once per widget.
void ClaimDeclinedDrags(GtkWidget* widget, bool finish) {
    static const char* const kMark = "vq-claims-declined-drags";
    if (!widget || g_object_get_data(G_OBJECT(widget), kMark)) return;
    g_object_set_data(G_OBJECT(widget), kMark, widget);
    g_signal_connect_after(widget, "drag-motion", G_CALLBACK(DeclineMotion), nullptr);
    g_signal_connect_after(widget, "drag-drop", G_CALLBACK(DeclineDrop), finish ? widget : nullptr);
}

}  // namespace

void VQToolkitDialog::RefuseDrops() {
    wxWindow* window = VQToolkitDialogWindow(*this);
    GtkWidget* widget = window ? window->GetHandle() : nullptr;
    if (!widget) return;
    gtk_drag_dest_set(widget, GtkDestDefaults(0), nullptr, 0, GdkDragAction(0));
    ClaimDeclinedDrags(widget, true);
}

void VQToolkitPixelControl::AcceptDrops(const std::string& format, bool files, VQToolkitDropClient& client) {
    AcceptDrops(std::vector<std::string>{format}, files, client);
}

void VQToolkitPixelControl::AcceptDrops(const std::vector<std::string>& formats, bool files,
                                        VQToolkitDropClient& client) {
    m_impl->SetDropTarget(new PixelDropTarget(formats, files, client));
    // What the control declines goes nowhere else: files dragged over a control that
    // takes none are refused there, not imported by the frame.
    ClaimDeclinedDrags(m_impl->GetConnectWidget(), false);
}

void VQToolkitPixelControl::StopDrops() { m_impl->SetDropTarget(nullptr); }

bool VQToolkitPixelControl::StartDrag(const std::string& format, const std::vector<uint8_t>& payload) {
    // The drag takes the pointer from the control's own capture.
    if (m_impl->HasCapture()) m_impl->ReleaseMouse();
    wxCustomDataObject data{wxDataFormat(wxString::FromUTF8(format))};
    data.SetData(payload.size(), payload.data());
    wxDropSource source(data, m_impl);
    OwnDrag& own = CurrentOwnDrag();
    own = OwnDrag{true, data.GetFormat(), payload};
    const wxDragResult result = source.DoDragDrop(wxDrag_DefaultMove);
    own = OwnDrag();
    // Taken as a copy (Ctrl held) or a move alike.
    return result == wxDragMove || result == wxDragCopy || result == wxDragLink;
}
