// The status bar's native parts over the program's painted bar.
#include "platform/toolkit/VQToolkitStatusBar.h"

#include <wx/button.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/window.h>

#include "platform/toolkit/VQToolkit.h"
#include "platform/toolkit/VQToolkitFrameAccess_p.h"

namespace {

// Unpacks 0xRRGGBB: 0x3366CC gives red 0x33, green 0x66 and blue 0xCC.
wxColour StatusColour(uint32_t rgb) { return wxColour((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

// Keeps one native child window of the frame's view for each control id. Set matches a new list
// against this map, Make creates what is new, and Update brings a window in line with its
// description. The event handlers hold a pointer to this object, so the windows must not outlive
// it while the view exists.
struct VQToolkitStatusControls::Impl {
    struct Control {
        VQToolkitStatusControl::Kind kind;
        wxWindow* window;
    };
    // Held by reference and asked again on each use, so the frame object must outlive this one,
    // even when its window is already gone.
    VQToolkitFrame& frame;
    std::function<void(uint32_t, int32_t)> onChange;
    std::map<uint32_t, Control> controls;

    Impl(VQToolkitFrame& f, std::function<void(uint32_t, int32_t)> change) : frame(f), onChange(std::move(change)) {}

    wxWindow* View() const { return frame.Exists() ? VQToolkitFrameAccess::View(&frame) : nullptr; }

    // Makes the bare window only; Set calls Update right after, which gives it its place, colour
    // and state.
    wxWindow* Make(wxWindow* view, const VQToolkitStatusControl& control) {
        const uint32_t id = control.id;
        switch (control.kind) {
            case VQToolkitStatusControl::Kind::button: {
                auto* button = new wxButton(view, wxID_ANY, wxString::FromUTF8(control.text.c_str()));
                button->Bind(wxEVT_BUTTON, [this, id](wxCommandEvent&) { onChange(id, 0); });
                return button;
            }
            case VQToolkitStatusControl::Kind::slider: {
                auto* slider = new wxSlider(view, wxID_ANY, control.position, control.minimum, control.maximum);
                slider->Bind(wxEVT_SLIDER, [this, id, slider](wxCommandEvent&) { onChange(id, slider->GetValue()); });
                return slider;
            }
            default:
                // Without auto-resize a new label text leaves the size alone, so the rectangle
                // from Update holds and a longer text ends in an ellipsis.
                return new wxStaticText(view, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                        wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
        }
    }

    void Update(wxWindow* window, const VQToolkitStatusControl& control) {
        const wxString text = wxString::FromUTF8(control.text.c_str());
        if (control.kind == VQToolkitStatusControl::Kind::text) {
            auto* label = static_cast<wxStaticText*>(window);
            label->SetForegroundColour(StatusColour(control.textRgb));
            if (label->GetLabel() != text) label->SetLabel(text);
        } else if (control.kind == VQToolkitStatusControl::Kind::button) {
            if (window->GetLabel() != text) window->SetLabel(text);
        } else {
            auto* slider = static_cast<wxSlider*>(window);
            // The range goes first, because a position outside the old range would be clamped to
            // it.
            if (slider->GetMin() != control.minimum || slider->GetMax() != control.maximum)
                slider->SetRange(control.minimum, control.maximum);
            if (slider->GetValue() != control.position) slider->SetValue(control.position);
        }
        // A control without room is hidden where it was: the toolkit refuses sizes below 0.
        const bool shown = control.visible && control.width > 0 && control.height > 0;
        wxRect rect(control.x, control.y, control.width, control.height);
        // The toolkit draws nothing of a button or slider given less height than it
        // needs: it gets its height, centred on the rectangle (the view clips what
        // lies beyond the bar).
        const int needed = control.kind == VQToolkitStatusControl::Kind::text ? 0 : window->GetBestSize().y;
        // For example, a bar rectangle at y 100 of height 20 and a button needing 34 give y 93 and
        // height 34. Shown was settled before this, so a control of height 0 stays hidden although
        // its rectangle grows here.
        if (needed > rect.height) {
            rect.y -= (needed - rect.height) / 2;
            rect.height = needed;
        }
        if (shown && window->GetRect() != rect) window->SetSize(rect);
        if (window->IsEnabled() != control.enabled) window->Enable(control.enabled);
        window->Show(shown);
    }
};

VQToolkitStatusControls::VQToolkitStatusControls(VQToolkitFrame& frame, std::function<void(uint32_t, int32_t)> onChange)
    : m_impl(std::make_unique<Impl>(frame, std::move(onChange))) {}

VQToolkitStatusControls::~VQToolkitStatusControls() {
    // Without a view the child windows went with it, and the stored pointers must not be touched.
    if (!m_impl->View()) return;
    for (auto& [id, control] : m_impl->controls) control.window->Destroy();
}

void VQToolkitStatusControls::Set(const std::vector<VQToolkitStatusControl>& controls) {
    wxWindow* view = m_impl->View();
    if (!view) return;
    std::map<uint32_t, Impl::Control> kept;
    for (const VQToolkitStatusControl& control : controls) {
        auto found = m_impl->controls.find(control.id);
        Impl::Control entry{control.kind, nullptr};
        // A window is reused only for the same id and kind, as Update casts by kind. Taking it out
        // of the old map saves it from the destruction below.
        if (found != m_impl->controls.end() && found->second.kind == control.kind) {
            entry = found->second;
            m_impl->controls.erase(found);
        } else {
            entry.window = m_impl->Make(view, control);
        }
        m_impl->Update(entry.window, control);
        kept[control.id] = entry;
    }
    // What is left was dropped from the list or replaced by another kind.
    for (auto& [id, control] : m_impl->controls) control.window->Destroy();
    m_impl->controls = std::move(kept);
}
