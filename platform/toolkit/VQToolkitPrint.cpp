#include "platform/toolkit/VQToolkitPrint.h"

#include <wx/bitmap.h>
#include <wx/cmndata.h>
#include <wx/dcps.h>
#include <wx/font.h>
#include <wx/image.h>

#include <algorithm>
#include <cstring>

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

}  // namespace

bool VQToolkitPrintToFile(const std::string& path, VQToolkitPaper paper, bool landscape,
                          const std::vector<VQToolkitPrintPage>& pages, std::string& error) {
    for (const VQToolkitPrintPage& page : pages)
        if (page.width <= 0 || page.height <= 0 || page.rgb.size() != size_t(page.width) * size_t(page.height) * 3) {
            error = "a page has no picture of its size";
            return false;
        }
    wxPrintData data;
    data.SetFilename(wxString::FromUTF8(path));
    data.SetPrintMode(wxPRINT_MODE_FILE);
    data.SetPaperId(paper == VQToolkitPaper::a4 ? wxPAPER_A4 : wxPAPER_LETTER);
    data.SetOrientation(landscape ? wxLANDSCAPE : wxPORTRAIT);
    wxPostScriptDC dc(data);
    if (!dc.IsOk() || !dc.StartDoc(wxString::FromUTF8("Corvantide"))) {
        error = "the printout could not be started";
        return false;
    }
    // The printer's own font for the captions (a PostScript printout has no default).
    dc.SetFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS)));
    int pageWidth = 0, pageHeight = 0;
    dc.GetSize(&pageWidth, &pageHeight);
    const int margin = std::max(1, pageWidth / 20);
    for (const VQToolkitPrintPage& page : pages) {
        dc.StartPage();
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
        dc.EndPage();
    }
    dc.EndDoc();
    return true;
}
