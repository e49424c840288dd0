#pragma once
// Printing through the toolkit's printing to a PostScript or PDF file, and its on-screen
// preview: each page one picture, fitted into the printable area with its aspect kept and
// centred, under a caption. The files and the preview draw their pages with the same
// code. What reads a printout back (a test) is another program.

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

// A path ending in ".pdf" writes a PDF file, any other PostScript. Needs the toolkit
// running (VQToolkitRun). False with error when the file could not be
// written or a page has no picture of its stated size.
bool VQToolkitPrintToFile(const std::string& path, VQToolkitPaper paper, bool landscape,
                          const std::vector<VQToolkitPrintPage>& pages, std::string& error);

class VQToolkitFrame;

// The system's page setup dialog over parent, on a paper and an orientation; true (with
// the choice) on OK. A paper other than Letter counts as A4, the paper the printouts know.
bool VQToolkitPageSetup(VQToolkitFrame* parent, VQToolkitPaper& paper, bool& landscape);

// The print preview window of the pages, over parent: one or two pages side by side at
// the chosen zoom, moved through by the page keys (Page Up and Down, Home, End). Its
// buttons are its owner's (the ribbon's print-preview category). The window shows once it
// is first placed, and goes when the user closes it (Escape too) or this object goes.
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
    // Puts the window at x, y of the screen with that outer size (shown the first time);
    // a place the window manager gives it instead is corrected.
    void Place(int32_t x, int32_t y, int32_t width, int32_t height);
    // Where the pages are shown on the screen; false while the window is not shown.
    bool GetPagesPlace(int32_t& x, int32_t& y, int32_t& width, int32_t& height) const;
    // The page shown first (clamped to the pages).
    void ShowPage(int32_t page);
    // Two pages side by side (the page shown and the next) or one.
    void SetTwoPages(bool two);
    bool IsTwoPages() const;
    // The zoom step: 0 fits the pages into the window, each step up enlarges them by half.
    static constexpr int32_t kZoomSteps = 3;
    void SetZoom(int32_t step);
    int32_t GetZoom() const;
    // Called when the page shown, the page count shown or the zoom changes, when the
    // window moves and when it closes.
    void SetOnChange(std::function<void()> onChange);

    struct Impl;

private:
    std::unique_ptr<Impl> m_impl;
};
