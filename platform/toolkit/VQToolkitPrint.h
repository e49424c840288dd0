#pragma once
// Printing through the toolkit's printing to a PostScript file, and its on-screen preview:
// each page one picture, fitted into the printable area with its aspect kept and centred,
// under a caption. The file and the preview draw their pages with the same code. The
// printout is the toolkit's own; what reads it back (a test) is another program.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// A text drawn over a page's picture, in the picture's pixels: its top at y, starting at
// x or centred on it, cut to the band given, in a font of that pixel height.
struct VQToolkitPrintText {
    std::string text;
    int32_t x = 0, y = 0;
    int32_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    bool centred = false;
    int32_t height = 0;
    std::string face;  // empty: the printer's own
    bool bold = false, italic = false, underline = false;
    uint32_t rgb = 0;
};

struct VQToolkitPrintPage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;  // rows from the top, 3 bytes a pixel
    std::string caption;
    std::vector<VQToolkitPrintText> texts;
};

enum class VQToolkitPaper { a4, letter };

// Needs the toolkit running (VQToolkitRun). False with error when the file could not be
// written or a page has no picture of its stated size.
bool VQToolkitPrintToFile(const std::string& path, VQToolkitPaper paper, bool landscape,
                          const std::vector<VQToolkitPrintPage>& pages, std::string& error);

class VQToolkitFrame;

// The toolkit's print preview window of the pages, over parent: the page at the chosen
// zoom with the toolkit's page buttons. The window goes when the user closes it or this
// object goes.
class VQToolkitPrintPreview {
public:
    VQToolkitPrintPreview(VQToolkitFrame* parent, const std::string& title, VQToolkitPaper paper, bool landscape,
                          std::vector<VQToolkitPrintPage> pages);
    ~VQToolkitPrintPreview();
    VQToolkitPrintPreview(const VQToolkitPrintPreview&) = delete;
    VQToolkitPrintPreview& operator=(const VQToolkitPrintPreview&) = delete;

    // False when the toolkit could not prepare the preview (no window was shown).
    bool IsOk() const;
    // While the window is open: the page shown (from 1) and the number of pages.
    bool IsOpen() const;
    int32_t GetCurrentPage() const;
    int32_t GetPageCount() const;
    // Called when the page shown changes and when the window closes.
    void SetOnChange(std::function<void()> onChange);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
