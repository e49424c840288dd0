#include "studio/document/stage/VQStagePrintLayout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace VQStagePrintLayout;

// An A4 page at 150 pixels an inch, less margins.
constexpr Page kPage{1180, 1690, 150, 150};

Options OptionsOf(int32_t layout, bool captions, bool title, bool pageNumbers) {
    Options o;
    o.layout = layout;
    o.captions = captions;
    o.title = title;
    o.pageNumbers = pageNumbers;
    o.titlePoints = 36;
    o.captionPoints = 12;
    o.aspectWidth = 4;
    o.aspectHeight = 3;
    return o;
}

TEST(StagePrintLayout, GridsOfTheLayouts) {
    struct Case {
        int32_t layout, items, columns, rows;
    };
    const Case cases[] = {{0, 3, 1, 3},  {1, 4, 2, 2},   {2, 4, 1, 4},   {3, 6, 2, 3},  {4, 6, 1, 6},  {5, 2, 1, 2},
                          {6, 3, 1, 3},  {7, 4, 1, 4},   {8, 5, 1, 5},   {9, 6, 1, 6},  {10, 4, 2, 2}, {11, 6, 2, 3},
                          {12, 8, 2, 4}, {13, 10, 2, 5}, {14, 12, 2, 6}, {15, 3, 1, 3}, {-1, 3, 1, 3}};
    for (const Case& c : cases) {
        const Grid g = GridOf(c.layout);
        EXPECT_EQ(g.itemsPerPage, c.items) << c.layout;
        EXPECT_EQ(g.columns, c.columns) << c.layout;
        EXPECT_EQ(g.rows, c.rows) << c.layout;
    }
}

TEST(StagePrintLayout, TwelveScenesGiveTwoPagesOfSixOrFourOfThree) {
    EXPECT_EQ(PageCount(12, 4), 2);
    EXPECT_EQ(PageCount(12, 0), 4);
    EXPECT_EQ(PageCount(13, 14), 2);
    EXPECT_EQ(PageCount(1, 14), 1);
    EXPECT_EQ(PageCount(0, 4), 0);
    // Six rows of one column: the seventh scene starts the second page at the first row.
    const Measures m = Measure(kPage, OptionsOf(4, false, false, false));
    EXPECT_EQ(PlaceOf(m, 5).page, 0);
    EXPECT_EQ(PlaceOf(m, 6).page, 1);
    EXPECT_EQ(PlaceOf(m, 6).picture, PlaceOf(m, 0).picture);
    EXPECT_EQ(PlaceOf(m, 5).picture, PlaceOf(m, 0).picture.Moved(0, 5 * m.rowHeight));
}

// Every picture and note area of a full page lies on the page, below the title when one
// is printed and above the page numbers when they are.
TEST(StagePrintLayout, EveryRowStaysOnThePageWithAndWithoutTitle) {
    for (int32_t layout = 0; layout <= 14; ++layout) {
        for (int bits = 0; bits < 8; ++bits) {
            const Options o = OptionsOf(layout, bits & 1, bits & 2, bits & 4);
            const Measures m = Measure(kPage, o);
            const std::string what = "layout " + std::to_string(layout) + ", options " + std::to_string(bits);
            ASSERT_FALSE(m.picture.IsEmpty()) << what;
            // Without a title the rows start at the page's top (a title's height lower
            // pushed the last row off the page).
            EXPECT_EQ(m.rowsTop, o.title ? m.titleHeight : 0) << what;
            const int32_t top = o.title ? m.titleHeight : 0;
            const int32_t bottom = kPage.height - (o.pageNumbers ? m.captionHeight * 3 / 2 : 0);
            for (int32_t i = 0; i < m.grid.itemsPerPage; ++i) {
                const Place p = PlaceOf(m, size_t(i));
                for (const Box& b : {p.picture, p.notes}) {
                    if (b.IsEmpty()) continue;
                    EXPECT_GE(b.left, 0) << what << ", scene " << i;
                    EXPECT_LE(b.right, kPage.width) << what << ", scene " << i;
                    EXPECT_GE(b.top, top) << what << ", scene " << i;
                    EXPECT_LE(b.bottom, bottom) << what << ", scene " << i;
                }
            }
        }
    }
}

TEST(StagePrintLayout, PicturesKeepTheAspectAndNotesLieBesideOrBelow) {
    const Measures beside = Measure(kPage, OptionsOf(0, false, false, false));
    const Box& p = beside.picture;
    EXPECT_NEAR(double(p.right - p.left) / (p.bottom - p.top), 4.0 / 3.0, 0.01);
    EXPECT_EQ(beside.notes, p.Moved((p.right - p.left) + (beside.columnWidth - 2 * (p.right - p.left)) / 2, 0));
    const Measures below = Measure(kPage, OptionsOf(1, false, false, false));
    EXPECT_EQ(below.notes.left, below.picture.left);
    EXPECT_GT(below.notes.top, below.picture.bottom);
    EXPECT_TRUE(Measure(kPage, OptionsOf(14, false, false, false)).notes.IsEmpty());
    // A page too small for a picture places none.
    EXPECT_TRUE(Measure(Page{40, 40, 150, 150}, OptionsOf(14, true, true, true)).picture.IsEmpty());
}

TEST(StagePrintLayout, PagesCarryThePicturesFramesNoteLinesAndTexts) {
    // Twelve scenes, each a colour of its own, in six rows beside note lines.
    std::vector<std::vector<uint8_t>> pictures;
    std::vector<Scene> scenes;
    for (int i = 0; i < 12; ++i) pictures.emplace_back(size_t(8 * 6 * 3), uint8_t(10 * i + 5));
    for (int i = 0; i < 12; ++i) scenes.push_back({"Scene " + std::to_string(i + 1), 8, 6, pictures[size_t(i)].data()});
    const Options o = OptionsOf(4, true, true, true);
    const Colours colours{0x112233, 0x445566};
    const std::vector<PrintedPage> pages = DrawPages(
        kPage, o, colours, "Talk", scenes,
        [](int32_t page, int32_t count) { return "Page " + std::to_string(page) + " of " + std::to_string(count); });
    ASSERT_EQ(pages.size(), 2u);
    const Measures m = Measure(kPage, o);
    const auto pixel = [&](const PrintedPage& page, int32_t x, int32_t y) {
        const uint8_t* p = page.rgb.data() + (size_t(y) * size_t(page.width) + size_t(x)) * 3;
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    };
    for (size_t i = 0; i < scenes.size(); ++i) {
        const Place place = PlaceOf(m, i);
        const PrintedPage& page = pages[size_t(place.page)];
        const uint32_t shade = uint32_t(10 * i + 5);
        EXPECT_EQ(
            pixel(page, (place.picture.left + place.picture.right) / 2, (place.picture.top + place.picture.bottom) / 2),
            shade << 16 | shade << 8 | shade)
            << i;
        // The frame around the picture, in the frame's colour.
        EXPECT_EQ(pixel(page, place.picture.left - 1, place.picture.bottom), 0x445566u) << i;
        // The note lines cross the middle of the area somewhere.
        int lines = 0;
        for (int32_t y = place.notes.top; y < place.notes.bottom; ++y)
            lines += pixel(page, (place.notes.left + place.notes.right) / 2, y) == 0x445566u;
        EXPECT_GT(lines, 0) << i;
    }
    // Title, six scene names and the page number on each page.
    ASSERT_EQ(pages[1].texts.size(), 8u);
    EXPECT_EQ(pages[1].texts[0].text, "Talk");
    EXPECT_TRUE(pages[1].texts[0].titleFont);
    EXPECT_EQ(pages[1].texts[1].text, "Page 2 of 2");
    EXPECT_EQ(pages[1].texts[2].text, "Scene 7");
    EXPECT_EQ(pages[1].texts[2].rgb, 0xFFFFFFu);
    EXPECT_EQ(pages[1].texts[2].clipBottom, PlaceOf(m, 6).picture.top);
}

}  // namespace
