#include "platform/toolkit/VQToolkitPrint.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <wx/bitmap.h>
#include <wx/cmndata.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/font.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/scrolwin.h>
#include <wx/weakref.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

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
        const int clipTop = top + int(t.clipTop * scale), clipHeight = int((t.clipBottom - t.clipTop) * scale);
        // A context drawn through for a file has no size of its own: the DC's clip, once
        // removed, would leave nothing drawable, so the band is the context's saved state.
        if (wxGraphicsContext* context = dc.GetGraphicsContext()) {
            context->PushState();
            context->Clip(clipLeft, clipTop, clipRight - clipLeft, clipHeight);
            dc.DrawText(text, x, top + int(t.y * scale));
            context->PopState();
            continue;
        }
        dc.SetClippingRegion(clipLeft, clipTop, clipRight - clipLeft, clipHeight);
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

// The caption's font scaled so that its line takes as much of the page as on paper, on a
// device context of that many units an inch.
void SetCaptionFont(wxDC& dc, double unitsPerInch) {
    wxFont font = CaptionFont();
    dc.SetFont(font);
    const int measured = dc.GetCharHeight();
    if (unitsPerInch <= 0 || measured <= 0) return;
    font.SetFractionalPointSize(font.GetFractionalPointSize() * kCaptionLinePoints * unitsPerInch / 72.0 / measured);
    dc.SetFont(font);
}

// The paper in points, its long side down unless landscape.
wxSize PaperPoints(VQToolkitPaper paper, bool landscape) {
    const wxSize portrait = paper == VQToolkitPaper::a4 ? wxSize(595, 842) : wxSize(612, 792);
    return landscape ? wxSize(portrait.y, portrait.x) : portrait;
}
wxSize PaperUnits(VQToolkitPaper paper, bool landscape, int unitsPerInch) {
    const wxSize points = PaperPoints(paper, landscape);
    return {points.x * unitsPerInch / 72, points.y * unitsPerInch / 72};
}

// ---- the preview window ----

// The preview draws each page at this resolution, then scaled to the zoom.
constexpr int kPreviewUnitsPerInch = 100;
constexpr int kPreviewGap = 16;  // around and between the pages shown
// Each zoom step enlarges the fitted page by half.
constexpr double kZoomFactors[VQToolkitPrintPreview::kZoomSteps] = {1.0, 1.5, 2.25};

class PreviewCanvas;

}  // namespace

struct VQToolkitPrintPreview::Impl {
    std::vector<VQToolkitPrintPage> pages;
    std::function<void()> onChange;
    wxWeakRef<wxFrame> frame;
    PreviewCanvas* canvas = nullptr;  // owned by the frame
    wxSize paper;                     // preview units
    int32_t current = 1;
    bool twoPages = false;
    int zoom = 0;
    bool ok = false;
    // The last pages drawn at the preview's resolution, and at the size shown.
    std::map<int32_t, wxImage> drawn;
    std::map<int32_t, wxBitmap> shown;
    int shownWidth = 0;
    // Where the owner wants the window (its frame's corner and outer size), and how many
    // more times a place the window manager chose instead is corrected.
    wxRect wanted;
    int corrections = 0;

    int32_t Count() const { return int32_t(pages.size()); }
    int32_t Shown() const { return twoPages && current < Count() ? 2 : 1; }
    const wxImage& Drawn(int32_t page) {
        auto found = drawn.find(page);
        if (found != drawn.end()) return found->second;
        // Only the pages near the one shown are kept.
        if (drawn.size() >= 4) drawn.clear();
        wxBitmap bitmap(paper.x, paper.y, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetTextForeground(*wxBLACK);
            SetCaptionFont(dc, kPreviewUnitsPerInch);
            DrawPrintPage(dc, paper.x, paper.y, pages[size_t(page - 1)]);
        }
        return drawn.emplace(page, bitmap.ConvertToImage()).first->second;
    }
    void Changed() {
        if (onChange) onChange();
    }
};

namespace {

// The pages shown side by side on a grey ground, scrolled when the zoom makes them larger
// than the window. The page keys move through the pages; Escape closes.
class PreviewCanvas : public wxScrolledCanvas {
public:
    PreviewCanvas(wxWindow* parent, VQToolkitPrintPreview::Impl& owner) : wxScrolledCanvas(parent), m_owner(owner) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetScrollRate(16, 16);
        Bind(wxEVT_PAINT, &PreviewCanvas::OnPaint, this);
        Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            Relayout();
            event.Skip();
        });
        Bind(wxEVT_KEY_DOWN, &PreviewCanvas::OnKey, this);
    }
    // The page width shown at the current zoom.
    int PageWidth() const {
        const wxSize client = GetClientSize();
        const int pages = m_owner.Shown();
        const double fit = std::min(double(client.x - kPreviewGap * (pages + 1)) / (pages * m_owner.paper.x),
                                    double(client.y - 2 * kPreviewGap) / m_owner.paper.y);
        return std::max(16, int(m_owner.paper.x * std::max(0.01, fit) * kZoomFactors[m_owner.zoom]));
    }
    void Relayout() {
        const int width = PageWidth(), height = int(int64_t(width) * m_owner.paper.y / m_owner.paper.x);
        const int pages = m_owner.Shown();
        SetVirtualSize(width * pages + kPreviewGap * (pages + 1), height + 2 * kPreviewGap);
        Refresh(false);
    }

private:
    void OnPaint(wxPaintEvent&) {
        wxPaintDC dc(this);
        DoPrepareDC(dc);
        const wxSize virtualSize = GetVirtualSize(), client = GetClientSize();
        dc.SetBackground(wxBrush(wxColour(128, 128, 128)));
        dc.Clear();
        const int width = PageWidth(), height = int(int64_t(width) * m_owner.paper.y / m_owner.paper.x);
        const int pages = m_owner.Shown();
        const int total = width * pages + kPreviewGap * (pages - 1);
        int x = std::max(kPreviewGap, (std::max(virtualSize.x, client.x) - total) / 2);
        const int y = std::max(kPreviewGap, (std::max(virtualSize.y, client.y) - height) / 2);
        if (m_owner.shownWidth != width) {
            m_owner.shown.clear();
            m_owner.shownWidth = width;
        }
        for (int i = 0; i < pages; ++i, x += width + kPreviewGap) {
            const int32_t page = m_owner.current + i;
            auto found = m_owner.shown.find(page);
            if (found == m_owner.shown.end()) {
                if (m_owner.shown.size() >= 4) m_owner.shown.clear();
                const wxImage scaled = m_owner.Drawn(page).Scale(width, height, wxIMAGE_QUALITY_HIGH);
                found = m_owner.shown.emplace(page, wxBitmap(scaled)).first;
            }
            dc.SetPen(*wxTRANSPARENT_PEN);
            dc.SetBrush(wxBrush(wxColour(64, 64, 64)));
            dc.DrawRectangle(x + 4, y + 4, width, height);
            dc.DrawBitmap(found->second, x, y);
        }
    }
    void OnKey(wxKeyEvent& event) {
        VQToolkitPrintPreview::Impl& o = m_owner;
        switch (event.GetKeyCode()) {
        case WXK_PAGEDOWN:
        case WXK_NUMPAD_PAGEDOWN: Go(o.current + 1); break;
        case WXK_PAGEUP:
        case WXK_NUMPAD_PAGEUP: Go(o.current - 1); break;
        case WXK_HOME: Go(1); break;
        case WXK_END: Go(o.Count()); break;
        case WXK_ESCAPE:
            if (wxFrame* frame = o.frame.get()) frame->Close();
            break;
        default: event.Skip();
        }
    }
    void Go(int32_t page) {
        page = std::clamp(page, int32_t(1), m_owner.Count());
        if (page == m_owner.current) return;
        m_owner.current = page;
        Relayout();
        m_owner.Changed();
    }

    VQToolkitPrintPreview::Impl& m_owner;
};

// The preview's window, which tells its owner when it moves and when it goes.
class PreviewFrame : public wxFrame {
public:
    PreviewFrame(wxWindow* parent, const wxString& title, VQToolkitPrintPreview::Impl& owner)
        : wxFrame(parent, wxID_ANY, title, wxDefaultPosition, wxSize(800, 700),
                  wxDEFAULT_FRAME_STYLE | (parent ? wxFRAME_FLOAT_ON_PARENT : 0)),
          m_owner(&owner) {
        Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
            event.Skip();
            if (m_owner) OnMoved();
        });
    }
    ~PreviewFrame() override {
        if (!m_owner) return;
        m_owner->canvas = nullptr;
        m_owner->Changed();
    }
    void Forget() { m_owner = nullptr; }

private:
    // A window manager may map the window at a place of its own after the one asked for
    // (over the owner's menu and ribbon): the place is asked for again, a few times at
    // most; once the window is where it was asked, a move is the user's and stays.
    void OnMoved() {
        VQToolkitPrintPreview::Impl& owner = *m_owner;
        if (GetPosition() == owner.wanted.GetPosition()) owner.corrections = 0;
        else if (owner.corrections > 0) {
            --owner.corrections;
            CallAfter([this] {
                if (m_owner) SetSize(m_owner->wanted);
            });
        }
        owner.Changed();
    }

    VQToolkitPrintPreview::Impl* m_owner;
};

}  // namespace

VQToolkitPrintPreview::VQToolkitPrintPreview(VQToolkitFrame* parent, const std::string& title, VQToolkitPaper paper,
                                             bool landscape, std::vector<VQToolkitPrintPage> pages)
    : m_impl(std::make_unique<Impl>()) {
    m_impl->pages = std::move(pages);
    if (!PagesAreWhole(m_impl->pages) || m_impl->pages.empty()) return;
    m_impl->paper = PaperUnits(paper, landscape, kPreviewUnitsPerInch);
    wxWindow* owner = parent ? VQToolkitFrameAccess::Window(parent) : nullptr;
    auto* frame = new PreviewFrame(owner, wxString::FromUTF8(title), *m_impl);
    m_impl->canvas = new PreviewCanvas(frame, *m_impl);
    m_impl->frame = frame;
    m_impl->ok = true;
}

VQToolkitPrintPreview::~VQToolkitPrintPreview() {
    if (wxFrame* frame = m_impl->frame.get()) {
        static_cast<PreviewFrame*>(frame)->Forget();
        frame->Destroy();
    }
}

bool VQToolkitPrintPreview::IsOk() const { return m_impl->ok; }
bool VQToolkitPrintPreview::IsOpen() const { return m_impl->frame.get() != nullptr && m_impl->canvas; }
int32_t VQToolkitPrintPreview::GetCurrentPage() const { return IsOpen() ? m_impl->current : 0; }
int32_t VQToolkitPrintPreview::GetPageCount() const { return IsOpen() ? m_impl->Count() : 0; }
void VQToolkitPrintPreview::SetOnChange(std::function<void()> onChange) { m_impl->onChange = std::move(onChange); }

void VQToolkitPrintPreview::Place(int32_t x, int32_t y, int32_t width, int32_t height) {
    wxFrame* frame = m_impl->frame.get();
    if (!frame) return;
    constexpr int kCorrections = 3;
    m_impl->wanted = wxRect(x, y, std::max(200, width), std::max(200, height));
    m_impl->corrections = kCorrections;
    frame->SetSize(m_impl->wanted);
    if (frame->IsShown()) return;
    // Placed before it is first shown, the window manager maps it where it is asked.
    frame->Show();
    // The page keys are the page canvas's.
    if (m_impl->canvas) m_impl->canvas->SetFocus();
}

bool VQToolkitPrintPreview::GetPagesPlace(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const {
    if (!IsOpen() || !m_impl->frame->IsShown()) return false;
    const wxRect place = m_impl->canvas->GetScreenRect();
    x = place.x;
    y = place.y;
    width = place.width;
    height = place.height;
    return true;
}

void VQToolkitPrintPreview::ShowPage(int32_t page) {
    if (!IsOpen()) return;
    page = std::clamp(page, int32_t(1), m_impl->Count());
    if (page == m_impl->current) return;
    m_impl->current = page;
    m_impl->canvas->Relayout();
    m_impl->Changed();
}

void VQToolkitPrintPreview::SetTwoPages(bool two) {
    if (!IsOpen() || two == m_impl->twoPages) return;
    m_impl->twoPages = two;
    m_impl->canvas->Relayout();
    m_impl->Changed();
}
bool VQToolkitPrintPreview::IsTwoPages() const { return m_impl->twoPages; }

void VQToolkitPrintPreview::SetZoom(int32_t step) {
    step = std::clamp(step, int32_t(0), kZoomSteps - 1);
    if (!IsOpen() || step == m_impl->zoom) return;
    m_impl->zoom = step;
    m_impl->canvas->Relayout();
    m_impl->Changed();
}
int32_t VQToolkitPrintPreview::GetZoom() const { return m_impl->zoom; }

namespace {

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && std::equal(end.rbegin(), end.rend(), text.rbegin(), [](char e, char t) {
               return e == char(std::tolower(static_cast<unsigned char>(t)));
           });
}

// A PDF file through cairo, below the toolkit's drawing: a unit is a pixel at 150 an inch,
// so that the pictures keep their resolution.
bool PrintToPdf(const std::string& path, VQToolkitPaper paper, bool landscape,
                const std::vector<VQToolkitPrintPage>& pages, std::string& error) {
    constexpr int kUnitsPerInch = 150;
    // A4 is 210 x 297 mm.
    double widthPoints = paper == VQToolkitPaper::a4 ? 210.0 / 25.4 * 72.0 : 612.0;
    double heightPoints = paper == VQToolkitPaper::a4 ? 297.0 / 25.4 * 72.0 : 792.0;
    if (landscape) std::swap(widthPoints, heightPoints);
    cairo_surface_t* surface = cairo_pdf_surface_create(path.c_str(), widthPoints, heightPoints);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        error = "the printout could not be started";
        return false;
    }
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, "Corvantide");
    cairo_t* cairo = cairo_create(surface);
    cairo_scale(cairo, 72.0 / kUnitsPerInch, 72.0 / kUnitsPerInch);
    const int width = int(widthPoints * kUnitsPerInch / 72), height = int(heightPoints * kUnitsPerInch / 72);
    // The toolkit's context may take the cairo context over: this one keeps a reference of its own.
    cairo_reference(cairo);
    {
        wxGCDC dc(wxGraphicsRenderer::GetCairoRenderer()->CreateContextFromNativeContext(cairo));
        dc.SetTextForeground(*wxBLACK);
        SetCaptionFont(dc, kUnitsPerInch);
        for (const VQToolkitPrintPage& page : pages) {
            DrawPrintPage(dc, width, height, page);
            dc.GetGraphicsContext()->Flush();
            cairo_show_page(cairo);
        }
    }
    while (cairo_get_reference_count(cairo) > 1) cairo_destroy(cairo);
    cairo_destroy(cairo);
    cairo_surface_finish(surface);
    const bool written = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!written) error = "the file could not be written";
    return written;
}

}  // namespace

bool VQToolkitPageSetup(VQToolkitFrame* parent, VQToolkitPaper& paper, bool& landscape) {
    wxPageSetupDialogData data(PrintDataFor(paper, landscape));
    wxPageSetupDialog dialog(parent ? VQToolkitFrameAccess::Window(parent) : nullptr, &data);
    if (dialog.ShowModal() != wxID_OK) return false;
    const wxPrintData& chosen = dialog.GetPageSetupDialogData().GetPrintData();
    paper = chosen.GetPaperId() == wxPAPER_LETTER ? VQToolkitPaper::letter : VQToolkitPaper::a4;
    landscape = chosen.GetOrientation() == wxLANDSCAPE;
    return true;
}

bool VQToolkitPrintToFile(const std::string& path, VQToolkitPaper paper, bool landscape,
                          const std::vector<VQToolkitPrintPage>& pages, std::string& error) {
    if (!PagesAreWhole(pages)) {
        error = "a page has no picture of its size";
        return false;
    }
    if (EndsWith(path, ".pdf")) return PrintToPdf(path, paper, landscape, pages, error);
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
