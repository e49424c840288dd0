#include "platform/toolkit/VQToolkitPrint.h"

#include <wx/bitmap.h>
#include <wx/cmndata.h>
#include <wx/dcps.h>
#include <wx/font.h>
#include <wx/image.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cstring>

#include "platform/toolkit/VQToolkitFrameAccess_p.h"

namespace {

// The page's texts where its picture landed (at left, top, scaled by scale).
void DrawTexts(wxDC& dc, const VQToolkitPrintPage& page, int left, int top, double scale) {
    const wxFont plain = dc.GetFont();
    for (const VQToolkitPrintText& t : page.texts) {
        if (t.text.empty() || t.clipRight <= t.clipLeft || t.clipBottom <= t.clipTop) continue;
        wxFont font(wxFontInfo(wxSize(0, std::max(1, int(t.height * scale))))
                        .Family(wxFONTFAMILY_SWISS)
                        .FaceName(wxString::FromUTF8(t.face))
                        .Bold(t.bold)
                        .Italic(t.italic)
                        .Underlined(t.underline));
        dc.SetFont(font.IsOk() ? font : plain);
        dc.SetTextForeground(wxColour((t.rgb >> 16) & 0xFF, (t.rgb >> 8) & 0xFF, t.rgb & 0xFF));
        const wxString text = wxString::FromUTF8(t.text);
        int textWidth = 0, textHeight = 0;
        dc.GetTextExtent(text, &textWidth, &textHeight);
        const int clipLeft = left + int(t.clipLeft * scale), clipRight = left + int(t.clipRight * scale);
        int x = left + int(t.x * scale) - (t.centred ? textWidth / 2 : 0);
        // A centred text wider than its band starts at the band's left.
        if (t.centred) x = std::max(clipLeft, std::min(x, clipRight - textWidth));
        dc.SetClippingRegion(clipLeft, top + int(t.clipTop * scale), clipRight - clipLeft,
                             int((t.clipBottom - t.clipTop) * scale));
        dc.DrawText(text, x, top + int(t.y * scale));
        dc.DestroyClippingRegion();
    }
    dc.SetFont(plain);
    dc.SetTextForeground(*wxBLACK);
}

// One page on a device context whose page is pageWidth x pageHeight units: the caption
// at the top margin, the picture fitted below it and centred across.
void DrawPrintPage(wxDC& dc, int pageWidth, int pageHeight, const VQToolkitPrintPage& page) {
    const int margin = std::max(1, pageWidth / 20);
    int textHeight = 0;
    if (!page.caption.empty()) {
        int textWidth = 0;
        dc.GetTextExtent(wxString::FromUTF8(page.caption), &textWidth, &textHeight);
        dc.DrawText(wxString::FromUTF8(page.caption), margin, margin);
    }
    const int top = margin + textHeight + (textHeight ? margin / 2 : 0);
    const int areaWidth = pageWidth - 2 * margin, areaHeight = pageHeight - top - margin;
    int width = areaWidth, height = int(int64_t(areaWidth) * page.height / page.width);
    if (height > areaHeight) {
        height = areaHeight;
        width = int(int64_t(areaHeight) * page.width / page.height);
    }
    wxImage image(page.width, page.height, false);
    std::memcpy(image.GetData(), page.rgb.data(), page.rgb.size());
    if (width > 0 && height > 0) {
        image.Rescale(width, height, wxIMAGE_QUALITY_HIGH);
        const int left = margin + (areaWidth - width) / 2;
        dc.DrawBitmap(wxBitmap(image), left, top);
        DrawTexts(dc, page, left, top, double(width) / page.width);
    }
}

bool PagesAreWhole(const std::vector<VQToolkitPrintPage>& pages) {
    for (const VQToolkitPrintPage& page : pages)
        if (page.width <= 0 || page.height <= 0 || page.rgb.size() != size_t(page.width) * size_t(page.height) * 3)
            return false;
    return true;
}

wxPrintData PrintDataFor(VQToolkitPaper paper, bool landscape) {
    wxPrintData data;
    data.SetPaperId(paper == VQToolkitPaper::a4 ? wxPAPER_A4 : wxPAPER_LETTER);
    data.SetOrientation(landscape ? wxLANDSCAPE : wxPORTRAIT);
    return data;
}

// The caption's font, the printer's own (a PostScript printout has no default), and its
// line height in points there.
wxFont CaptionFont() { return wxFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS)); }
constexpr double kCaptionLinePoints = 14.0;

// The pages as the toolkit's printout, for its preview: page coordinates are the
// printer's page pixels, scaled to the preview's zoom by the toolkit.
class PagesPrintout : public wxPrintout {
public:
    explicit PagesPrintout(const std::vector<VQToolkitPrintPage>& pages)
        : wxPrintout(wxString::FromUTF8("Corvantide")), m_pages(pages) {}
    bool HasPage(int page) override { return page >= 1 && page <= int(m_pages.size()); }
    void GetPageInfo(int* minPage, int* maxPage, int* fromPage, int* toPage) override {
        *minPage = *fromPage = 1;
        *maxPage = *toPage = int(m_pages.size());
    }
    bool OnPrintPage(int page) override {
        wxDC* dc = GetDC();
        if (!dc || !HasPage(page)) return false;
        int width = 0, height = 0;
        GetPageSizePixels(&width, &height);
        FitThisSizeToPage(wxSize(width, height));
        // The caption takes as much of the page as in the printed file, where a unit is a
        // point: its line scaled from the printer's points to its pixels.
        int ppiX = 0, ppiY = 0;
        GetPPIPrinter(&ppiX, &ppiY);
        wxFont font = CaptionFont();
        dc->SetFont(font);
        const int measured = dc->GetCharHeight();
        if (ppiY > 0 && measured > 0) {
            const double wanted = kCaptionLinePoints * ppiY / 72.0;
            font.SetFractionalPointSize(font.GetFractionalPointSize() * wanted / measured);
            dc->SetFont(font);
        }
        DrawPrintPage(*dc, width, height, m_pages[size_t(page - 1)]);
        return true;
    }

private:
    const std::vector<VQToolkitPrintPage>& m_pages;
};

}  // namespace

struct VQToolkitPrintPreview::Impl {
    std::vector<VQToolkitPrintPage> pages;
    std::function<void()> onChange;
    wxWeakRef<wxPreviewFrame> frame;
    wxPrintPreview* preview = nullptr;  // owned by the frame
    bool ok = false;
};

namespace {

// The preview that tells its owner of every page shown.
class ReportingPreview : public wxPrintPreview {
public:
    ReportingPreview(wxPrintout* printout, wxPrintData* data, VQToolkitPrintPreview::Impl& owner)
        : wxPrintPreview(printout, nullptr, data), m_owner(owner) {}
    bool SetCurrentPage(int page) override {
        const bool set = wxPrintPreview::SetCurrentPage(page);
        if (m_owner.onChange) m_owner.onChange();
        return set;
    }

private:
    VQToolkitPrintPreview::Impl& m_owner;
};

// The preview's window, which tells its owner when it goes.
class ReportingPreviewFrame : public wxPreviewFrame {
public:
    ReportingPreviewFrame(wxPrintPreview* preview, wxWindow* parent, const wxString& title,
                          VQToolkitPrintPreview::Impl& owner)
        : wxPreviewFrame(preview, parent, title, wxDefaultPosition, wxSize(800, 700)), m_owner(&owner) {}
    ~ReportingPreviewFrame() override {
        if (!m_owner) return;
        m_owner->preview = nullptr;
        if (m_owner->onChange) m_owner->onChange();
    }
    void Forget() { m_owner = nullptr; }

private:
    VQToolkitPrintPreview::Impl* m_owner;
};

}  // namespace

VQToolkitPrintPreview::VQToolkitPrintPreview(VQToolkitFrame* parent, const std::string& title, VQToolkitPaper paper,
                                             bool landscape, std::vector<VQToolkitPrintPage> pages)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->pages = std::move(pages);
    if (!PagesAreWhole(m_impl->pages) || m_impl->pages.empty()) return;
    wxPrintData data = PrintDataFor(paper, landscape);
    auto* preview = new ReportingPreview(new PagesPrintout(m_impl->pages), &data, *m_impl);
    if (!preview->IsOk()) {
        delete preview;
        return;
    }
    m_impl->preview = preview;
    wxWindow* owner = parent ? VQToolkitFrameAccess::Window(parent) : nullptr;
    auto* frame = new ReportingPreviewFrame(preview, owner, wxString::FromUTF8(title), *m_impl);
    frame->Initialize();
    // The toolkit counts the pages when it first draws one: show the first now, so that
    // the page count is known from the start.
    preview->RenderPage(1);
    frame->Show();
    // The page keys (Ctrl+Page Up and Down, Home, End) are the page canvas's.
    if (wxWindow* canvas = preview->GetCanvas()) canvas->SetFocus();
    m_impl->frame = frame;
    m_impl->ok = true;
}

VQToolkitPrintPreview::~VQToolkitPrintPreview() {
    if (wxPreviewFrame* frame = m_impl->frame.get()) {
        static_cast<ReportingPreviewFrame*>(frame)->Forget();
        frame->Destroy();
    }
}

bool VQToolkitPrintPreview::IsOk() const { return m_impl->ok; }
bool VQToolkitPrintPreview::IsOpen() const { return m_impl->frame.get() != nullptr && m_impl->preview; }
int32_t VQToolkitPrintPreview::GetCurrentPage() const {
    return IsOpen() ? int32_t(m_impl->preview->GetCurrentPage()) : 0;
}
int32_t VQToolkitPrintPreview::GetPageCount() const { return IsOpen() ? int32_t(m_impl->preview->GetMaxPage()) : 0; }
void VQToolkitPrintPreview::SetOnChange(std::function<void()> onChange) { m_impl->onChange = std::move(onChange); }

bool VQToolkitPrintToFile(const std::string& path, VQToolkitPaper paper, bool landscape,
                          const std::vector<VQToolkitPrintPage>& pages, std::string& error) {
    if (!PagesAreWhole(pages)) {
        error = "a page has no picture of its size";
        return false;
    }
    wxPrintData data = PrintDataFor(paper, landscape);
    data.SetFilename(wxString::FromUTF8(path));
    data.SetPrintMode(wxPRINT_MODE_FILE);
    wxPostScriptDC dc(data);
    if (!dc.IsOk() || !dc.StartDoc(wxString::FromUTF8("Corvantide"))) {
        error = "the printout could not be started";
        return false;
    }
    dc.SetFont(CaptionFont());
    int pageWidth = 0, pageHeight = 0;
    dc.GetSize(&pageWidth, &pageHeight);
    for (const VQToolkitPrintPage& page : pages) {
        dc.StartPage();
        DrawPrintPage(dc, pageWidth, pageHeight, page);
        dc.EndPage();
    }
    dc.EndDoc();
    return true;
}
