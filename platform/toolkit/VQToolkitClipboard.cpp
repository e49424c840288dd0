#include "platform/toolkit/VQToolkitClipboard.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include <memory>

namespace {

bool IsPlainText(const std::string& format) { return format == VQToolkitClipboard::kPlainText; }

wxDataFormat FormatOf(const std::string& format) {
    return IsPlainText(format) ? wxDataFormat(wxDF_UNICODETEXT) : wxDataFormat(wxString::FromUTF8(format));
}

// Opens the clipboard for the scope of a call. Reading waits for the program that holds
// the clipboard in a loop of events; a call from an event of that loop finds it open and
// answers nothing.
class OpenClipboard {
public:
    OpenClipboard() : m_open(!wxTheClipboard->IsOpened() && wxTheClipboard->Open()) {}
    ~OpenClipboard() {
        if (m_open) wxTheClipboard->Close();
    }
    OpenClipboard(const OpenClipboard&) = delete;
    OpenClipboard& operator=(const OpenClipboard&) = delete;
    explicit operator bool() const { return m_open; }

private:
    bool m_open;
};

}  // namespace

namespace VQToolkitClipboard {

bool HasFormat(const std::string& format) {
    const OpenClipboard clipboard;
    return clipboard && wxTheClipboard->IsSupported(FormatOf(format));
}

std::optional<std::vector<uint8_t>> GetData(const std::string& format, size_t maxBytes) {
    const OpenClipboard clipboard;
    if (!clipboard || !wxTheClipboard->IsSupported(FormatOf(format))) return std::nullopt;
    if (IsPlainText(format)) {
        wxTextDataObject text;
        if (!wxTheClipboard->GetData(text)) return std::nullopt;
        // The string is kept: its UTF-8 buffer may be the string's own storage. Every
        // character takes a byte at least.
        const wxString value = text.GetText();
        if (value.length() > maxBytes) return std::nullopt;
        const wxScopedCharBuffer utf8 = value.utf8_str();
        if (utf8.length() > maxBytes) return std::nullopt;
        return std::vector<uint8_t>(utf8.data(), utf8.data() + utf8.length());
    }
    wxCustomDataObject custom(FormatOf(format));
    if (!wxTheClipboard->GetData(custom) || custom.GetSize() > maxBytes) return std::nullopt;
    const auto* bytes = static_cast<const uint8_t*>(custom.GetData());
    return bytes ? std::vector<uint8_t>(bytes, bytes + custom.GetSize()) : std::vector<uint8_t>();
}

bool SetData(const std::vector<std::pair<std::string, std::vector<uint8_t>>>& formats) {
    const OpenClipboard clipboard;
    if (!clipboard) return false;
    auto composite = std::make_unique<wxDataObjectComposite>();
    for (const auto& [name, bytes] : formats) {
        if (IsPlainText(name)) {
            composite->Add(
                new wxTextDataObject(wxString::FromUTF8(reinterpret_cast<const char*>(bytes.data()), bytes.size())));
            continue;
        }
        auto* custom = new wxCustomDataObject(FormatOf(name));
        custom->SetData(bytes.size(), bytes.data());
        composite->Add(custom);
    }
    // The clipboard owns what it holds from here on.
    return wxTheClipboard->SetData(composite.release());
}

}  // namespace VQToolkitClipboard
