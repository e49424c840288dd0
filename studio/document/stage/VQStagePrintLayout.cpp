/*
 * Turns a list of scenes into white page bitmaps with framed pictures, note lines and a list of
 * texts left for the printer. Control starts in DrawPages: Measure works out one cell for the
 * page, PlaceOf moves that cell's boxes to each scene's page, row and column, and Fill and Stretch
 * write the pixels. An empty box is the signal shared by these steps for "nothing to place here".
 * The grid and the note position both come from the layout index, so the two tables have to agree
 * on what an index means.
 */
#include "studio/document/stage/VQStagePrintLayout.h"

#include <algorithm>
#include <cmath>

namespace VQStagePrintLayout {

namespace {

// Layouts 0, 2 and 4 put note lines beside each picture, 1 and 3 below it; the others
// print pictures alone.
enum class Notes { beside, below, none };

// An index outside 0 to 14 is treated as layout 0, so it prints three scenes a page with notes
// beside them instead of failing.
int32_t KnownLayout(int32_t layout) { return layout >= 0 && layout <= 14 ? layout : 0; }

Notes NotesOf(int32_t layout) {
    switch (KnownLayout(layout)) {
    case 0:
    case 2:
    case 4: return Notes::beside;
    case 1:
    case 3: return Notes::below;
    default: return Notes::none;
    }
}

// The largest size of the proportions aspectWidth : aspectHeight inside the box.
void FitAspect(int32_t aspectWidth, int32_t aspectHeight, int32_t& width, int32_t& height) {
    // Without usable proportions or a real box the size stays as it was, which also keeps the
    // divisions below from dividing by zero.
    if (aspectWidth <= 0 || aspectHeight <= 0 || width <= 0 || height <= 0) return;
    // The ratios are compared by cross-multiplying in 64 bits, without rounding. For 4:3 in 600 x
    // 300, 600 * 3 = 1800 exceeds 300 * 4 = 1200, so the width shrinks to 300 * 4 / 3 = 400 and
    // the height stays.
    if (int64_t(width) * aspectHeight > int64_t(height) * aspectWidth)
        width = int32_t(int64_t(height) * aspectWidth / aspectHeight);
    else height = int32_t(int64_t(width) * aspectHeight / aspectWidth);
}

void Fill(PrintedPage& page, Box box, uint32_t rgb) {
    // The box is a copy and is cut to the page here, so callers may pass frames that reach over an
    // edge.
    box.left = std::max(box.left, 0);
    box.top = std::max(box.top, 0);
    box.right = std::min(box.right, page.width);
    box.bottom = std::min(box.bottom, page.height);
    for (int32_t y = box.top; y < box.bottom; ++y) {
        uint8_t* p = page.rgb.data() + (size_t(y) * size_t(page.width) + size_t(box.left)) * 3;
        for (int32_t x = box.left; x < box.right; ++x, p += 3) {
            p[0] = uint8_t(rgb >> 16);
            p[1] = uint8_t(rgb >> 8);
            p[2] = uint8_t(rgb);
        }
    }
}

// The scene's preview stretched over the box (nearest pixel); a scene without one
// leaves the box white.
void Stretch(PrintedPage& page, const Box& box, const Scene& scene) {
    if (box.IsEmpty()) return;
    const bool hasPicture = scene.rgb && scene.width > 0 && scene.height > 0;
    if (!hasPicture) {
        Fill(page, box, 0xFFFFFF);
        return;
    }
    // The source pixel is found from the whole box, not its visible part, so a picture cut by the
    // page edge keeps its scale. With 4 source pixels over a box 8 wide, offset 5 reads pixel 5 *
    // 4 / 8 = 2; an offset below w always gives a pixel below the source width.
    const int64_t w = box.right - box.left, h = box.bottom - box.top;
    for (int32_t y = std::max(box.top, 0); y < std::min(box.bottom, page.height); ++y) {
        const int64_t sy = (int64_t(y - box.top) * scene.height) / h;
        const uint8_t* row = scene.rgb + size_t(sy) * size_t(scene.width) * 3;
        uint8_t* out = page.rgb.data() + (size_t(y) * size_t(page.width)) * 3;
        for (int32_t x = std::max(box.left, 0); x < std::min(box.right, page.width); ++x) {
            const int64_t sx = (int64_t(x - box.left) * scene.width) / w;
            std::copy_n(row + size_t(sx) * 3, 3, out + size_t(x) * 3);
        }
    }
}

}  // namespace

Grid GridOf(int32_t layout) {
    switch (KnownLayout(layout)) {
    case 1:
    case 10: return {4, 2, 2};
    case 2:
    case 7: return {4, 1, 4};
    case 3:
    case 11: return {6, 2, 3};
    case 4:
    case 9: return {6, 1, 6};
    case 5: return {2, 1, 2};
    case 8: return {5, 1, 5};
    case 12: return {8, 2, 4};
    case 13: return {10, 2, 5};
    case 14: return {12, 2, 6};
    // Layouts 0 and 6 both end here: the same three rows, with and without notes.
    default: return {3, 1, 3};
    }
}

int32_t PageCount(size_t scenes, int32_t layout) {
    const size_t perPage = size_t(GridOf(layout).itemsPerPage);
    // Rounds up, so 7 scenes at 3 a page need (7 + 2) / 3 = 3 pages; no scenes give 0.
    return int32_t(std::min<size_t>((scenes + perPage - 1) / perPage, INT32_MAX));
}

// Worked example: 1200 x 1500 pixels at 144 per inch, layout 0, 4:3, title 20 points, captions 10,
// page numbers on. A point is 2 pixels, so the title is 40 high and a caption 20. The rows share
// 1500 - 60 - 30 = 1410, giving 470 each, or 450 less the caption. The picture may take 564 x 386
// and is fitted to 514 x 386.
Measures Measure(const Page& page, const Options& options) {
    Measures m;
    m.grid = GridOf(options.layout);
    m.pixelsPerPoint = page.pixelsPerInchY / 72.0;
    m.titleHeight = int32_t(options.titlePoints * m.pixelsPerPoint);
    m.captionHeight = int32_t(options.captionPoints * m.pixelsPerPoint);
    int32_t rows = page.height;
    if (options.title) rows -= m.titleHeight * 3 / 2;
    if (options.pageNumbers) rows -= m.captionHeight * 3 / 2;
    m.rowHeight = rows / m.grid.rows;
    // rowHeight is also the step from one row to the next in PlaceOf, so this shortens the step as
    // well as the cell.
    if (options.captions) m.rowHeight -= m.captionHeight;
    m.columnWidth = page.width / m.grid.columns;
    // The rows start below the title only when there is one (the rows of a page without
    // a title would otherwise end a title's height below the page).
    m.rowsTop = options.title ? m.titleHeight : 0;

    const int32_t W = m.columnWidth, H = m.rowHeight;
    const Notes notes = NotesOf(options.layout);
    // A quarter inch stays free in each direction; with notes, the picture gets half the cell on
    // the side it shares with them.
    int32_t w = W - page.pixelsPerInchX / 4, h = H - page.pixelsPerInchY / 4;
    if (notes == Notes::beside) w = W / 2 - page.pixelsPerInchX / 4;
    if (notes == Notes::below) h = H / 2 - page.pixelsPerInchY / 4;
    if (options.captions) h = int32_t(h - (4 * m.pixelsPerPoint + m.captionHeight));
    FitAspect(options.aspectWidth, options.aspectHeight, w, h);
    // Both boxes are still empty at this point, which makes DrawPages stop after the title and
    // page numbers.
    if (w <= 0 || h <= 0) return m;  // no room for a picture: nothing is placed

    switch (notes) {
    case Notes::beside: {
        // The free width is split into four: one part outside the picture, two between picture and
        // notes, one outside the notes. In the example above that is (1200 - 1028) / 4 = 43, so
        // the picture starts at 43 and the notes at 643.
        const int32_t margin = (W - 2 * w) / 4, top = (H - h) / 2;
        m.picture = {margin, top, margin + w, top + h};
        m.notes = m.picture.Moved(w + (W - 2 * w) / 2, 0);
        break;
    }
    case Notes::below: {
        const int32_t margin = (W - w) / 2, top = (H - 2 * h) / 4;
        m.picture = {margin, top, margin + w, top + h};
        m.notes = m.picture.Moved(0, h + (H - 2 * h) / 2);
        break;
    }
    case Notes::none: {
        const int32_t left = (W - w) / 2, top = (H - h) / 2;
        m.picture = {left, top, left + w, top + h};
        break;
    }
    }
    if (options.captions) {
        // Makes room above the picture for the caption band that DrawPages adds to the frame. The
        // notes move by the same amount to stay level with the picture.
        const int32_t down = int32_t(2 * m.pixelsPerPoint + m.captionHeight);
        m.picture = m.picture.Moved(0, down);
        if (!m.notes.IsEmpty()) m.notes = m.notes.Moved(0, down);
    }
    return m;
}

Place PlaceOf(const Measures& m, size_t index) {
    // Cells fill row by row from the left. In layout 1, with 4 a page in 2 columns, index 7 is on
    // page 1 as item 3, so row 1, column 1.
    const size_t perPage = size_t(m.grid.itemsPerPage), inPage = index % perPage;
    const int32_t row = int32_t(inPage / size_t(m.grid.columns)), column = int32_t(inPage % size_t(m.grid.columns));
    const int32_t dx = column * m.columnWidth, dy = m.rowsTop + row * m.rowHeight;
    Place place;
    place.page = int32_t(std::min<size_t>(index / perPage, INT32_MAX));
    place.picture = m.picture.Moved(dx, dy);
    if (!m.notes.IsEmpty()) place.notes = m.notes.Moved(dx, dy);
    return place;
}

std::vector<PrintedPage> DrawPages(const Page& page, const Options& options, const Colours& colours,
                                   const std::string& title, const std::vector<Scene>& scenes,
                                   const std::function<std::string(int32_t, int32_t)>& pageText) {
    std::vector<PrintedPage> pages;
    if (page.width <= 0 || page.height <= 0 || scenes.empty()) return pages;
    const Measures m = Measure(page, options);
    const int32_t count = PageCount(scenes.size(), options.layout);
    pages.resize(size_t(count));
    // Whole pixels for borders and pens: 300 per inch is 4.17 pixels a point and gives 4, and
    // below 72 per inch it is 0.
    const int32_t ppp = int32_t(m.pixelsPerPoint);
    for (int32_t p = 0; p < count; ++p) {
        PrintedPage& out = pages[size_t(p)];
        out.width = page.width;
        out.height = page.height;
        out.rgb.assign(size_t(page.width) * size_t(page.height) * 3, 255);
        if (options.title)
            out.texts.push_back({title, page.width / 2, m.titleHeight / 4, 0, 0, page.width, page.height, true, true,
                                 m.titleHeight, colours.title});
        // Calling an empty std::function throws, so without a pageText the line is left out.
        if (options.pageNumbers && pageText) {
            const int32_t top = page.height - m.captionHeight * 3 / 2;
            out.texts.push_back({pageText(p + 1, count), page.width / 2, top, 0, top, page.width, page.height, true,
                                 false, m.captionHeight, colours.frame});
        }
    }
    if (m.picture.IsEmpty()) return pages;
    for (size_t i = 0; i < scenes.size(); ++i) {
        const Place place = PlaceOf(m, i);
        PrintedPage& out = pages[size_t(place.page)];
        Box frame{place.picture.left - 2 * ppp, place.picture.top - 2 * ppp, place.picture.right + 2 * ppp,
                  place.picture.bottom + 2 * ppp};
        if (options.captions) frame.top -= m.captionHeight;
        // The frame is painted as a solid block and the picture over it, so what remains visible
        // is the border and the caption band. The reverse order would cover the picture.
        Fill(out, frame, colours.frame);
        Stretch(out, place.picture, scenes[i]);
        if (options.captions) {
            const int32_t top = frame.top + ppp;
            out.texts.push_back({scenes[i].name, (frame.left + frame.right) / 2, top, frame.left, top, frame.right,
                                 place.picture.top, true, false, m.captionHeight, 0xFFFFFF});
        }
        const Box& area = place.notes;
        const int32_t spacing = int32_t(18 * m.pixelsPerPoint);
        // Also guards the division below, since a spacing of 0 can come from a very low or missing
        // resolution.
        if (area.IsEmpty() || spacing <= 0) continue;
        // The line count is rounded up and the lines are centred in the area. With a height of 386
        // and a spacing of 36 there are 11 lines spanning 360, so the first lies 13 pixels below
        // the top.
        const int32_t areaHeight = area.bottom - area.top, lines = (areaHeight + spacing - 1) / spacing;
        const int32_t first = (areaHeight - spacing * (lines - 1)) / 2 + area.top, pen = std::max(ppp, 1);
        for (int32_t n = 0; n < lines; ++n) {
            const int32_t y = first + n * spacing - pen / 2;
            Fill(out, {area.left, y, area.right, y + pen}, colours.frame);
        }
    }
    return pages;
}

}  // namespace VQStagePrintLayout
