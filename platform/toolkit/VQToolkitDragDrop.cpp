// Drags between the pixel controls of this process and files dropped on them from the
// desktop. A drag carries the bytes its source gave under the program's format name and
// nothing else; the receiving client decides what they mean.
#include <wx/dataobj.h>
#include <wx/dnd.h>

#include <memory>

#include "platform/toolkit/VQToolkitControls_p.h"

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

class PixelDropTarget : public wxDropTarget {
public:
    PixelDropTarget(const std::string& format, bool files, VQToolkitDropClient& client)
        : m_format(wxString::FromUTF8(format)), m_client(client) {
        auto* composite = new wxDataObjectComposite;
        m_bytes = new wxCustomDataObject(m_format);
        composite->Add(m_bytes, true);
        if (files) {
            m_files = new wxFileDataObject;
            composite->Add(m_files);
        }
        m_composite = composite;
        SetDataObject(composite);
    }

    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override {
        const OwnDrag& own = CurrentOwnDrag();
        if (own.running && own.format == m_format && GetMatchingPair() == m_format)
            return m_client.OnOwnDragEnter(x, y, own.payload) ? wxDragMove : wxDragNone;
        return OnDragOver(x, y, def);
    }
    void OnLeave() override { m_client.OnDragLeave(); }
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult) override {
        const wxDataFormat offered = GetMatchingPair();
        const bool files = m_files && offered.GetType() == wxDF_FILENAME;
        if (!files && offered != m_format) return wxDragNone;
        return m_client.OnDragOver(x, y, files) ? (files ? wxDragCopy : wxDragMove) : wxDragNone;
    }
    bool OnDrop(wxCoord, wxCoord) override { return true; }
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult) override {
        if (!GetData()) return wxDragNone;
        const wxDataFormat received = m_composite->GetReceivedFormat();
        if (m_files && received.GetType() == wxDF_FILENAME) {
            std::vector<std::string> paths;
            for (const wxString& name : m_files->GetFilenames()) paths.push_back(name.utf8_string());
            return m_client.OnFilesDropped(x, y, paths) ? wxDragCopy : wxDragNone;
        }
        if (received != m_format) return wxDragNone;
        const auto* data = static_cast<const uint8_t*>(m_bytes->GetData());
        const std::vector<uint8_t> payload(data, data + m_bytes->GetSize());
        return m_client.OnDrop(x, y, payload) ? wxDragMove : wxDragNone;
    }

private:
    wxDataFormat m_format;
    VQToolkitDropClient& m_client;
    wxDataObjectComposite* m_composite = nullptr;  // owned by the target
    wxCustomDataObject* m_bytes = nullptr;         // owned by the composite
    wxFileDataObject* m_files = nullptr;
};

}  // namespace

void VQToolkitPixelControl::AcceptDrops(const std::string& format, bool files, VQToolkitDropClient& client) {
    m_impl->SetDropTarget(new PixelDropTarget(format, files, client));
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
    const bool moved = source.DoDragDrop(wxDrag_DefaultMove) == wxDragMove;
    own = OwnDrag();
    return moved;
}
