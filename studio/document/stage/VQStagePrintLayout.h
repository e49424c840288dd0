#pragma once
// The printout of a presentation's scene previews from the stage: several scenes a page
// in one of fifteen layouts (one or two columns, with or without note lines beside or
// below each picture), under an optional title and over optional page numbers. The page
// is measured and drawn here as plain pixels at the printer's resolution; the texts
// (title, scene names, page numbers) are handed on with their places for the printer
// to draw.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace VQStagePrintLayout {

// A rectangle of page pixels (right and bottom outside).
struct Box {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
    Box Moved(int32_t dx, int32_t dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    bool operator==(const Box&) const = default;
};

// How many scenes a page holds for a layout index, and in how many columns and rows.
struct Grid {
    int32_t itemsPerPage = 3, columns = 1, rows = 3;
};
Grid GridOf(int32_t layout);
// Pages for a number of scenes (at least 1 when there are scenes).
int32_t PageCount(size_t scenes, int32_t layout);

// The printed page and what is printed on it.
struct Page {
    int32_t width = 0, height = 0;  // printable pixels
    int32_t pixelsPerInchX = 0, pixelsPerInchY = 0;
};
struct Options {
    int32_t layout = 0;
    bool captions = false, title = false, pageNumbers = false;
    int32_t titlePoints = 0, captionPoints = 0;  // font sizes
    int32_t aspectWidth = 4, aspectHeight = 3;   // the presentation's proportions
};
// The print options' bits of the presentation.
constexpr uint32_t kPrintCaptions = 0x1000, kPrintTitle = 0x4000, kPrintPageNumbers = 0x8000;

// A page's measures: cells in rows and columns below the title, and within each cell
// the picture and the note-line area (empty for the layouts without notes).
struct Measures {
    Grid grid;
    double pixelsPerPoint = 0;
    int32_t titleHeight = 0, captionHeight = 0;
    int32_t rowHeight = 0, columnWidth = 0;
    // Where the first row starts: below the title when the title is printed, else at the
    // page's top.
    int32_t rowsTop = 0;
    Box picture, notes;  // relative to the cell's top-left
};
Measures Measure(const Page& page, const Options& options);

// The scene at index of the list: its page (from 0) and its picture and note-line
// rectangles on that page.
struct Place {
    int32_t page = 0;
    Box picture, notes;
};
Place PlaceOf(const Measures& measures, size_t index);

// A text for the printer to draw, at page pixels, in one of the two fonts.
struct Text {
    std::string text;
    int32_t x = 0, y = 0;
    // The band the text may take; what lies outside is cut.
    int32_t clipLeft = 0, clipTop = 0, clipRight = 0, clipBottom = 0;
    bool centred = false;    // x is the middle of the text
    bool titleFont = false;  // else the caption font
    int32_t height = 0;      // the font's height in page pixels
    uint32_t rgb = 0;
};

// One scene to print: its name and its preview (rows from the top, 3 bytes a pixel).
struct Scene {
    std::string name;
    int32_t width = 0, height = 0;
    const uint8_t* rgb = nullptr;
};

// A printed page: its pixels (white, the frames, the pictures stretched into place, the
// note lines) and its texts.
struct PrintedPage {
    int32_t width = 0, height = 0;
    std::vector<uint8_t> rgb;
    std::vector<Text> texts;
};

struct Colours {
    uint32_t title = 0, frame = 0;  // 0xRRGGBB
};

// The pages of the scenes. pageText gives the page number line (page from 1, count).
std::vector<PrintedPage> DrawPages(const Page& page, const Options& options, const Colours& colours,
                                   const std::string& title, const std::vector<Scene>& scenes,
                                   const std::function<std::string(int32_t page, int32_t count)>& pageText);

}  // namespace VQStagePrintLayout
