// Static texts and text fields drawn through the rasterizer: glyph placement and colour
// runs of static text; the box, background, palette, selection, underline, caret, line
// culling and uniform scaling of text fields; hit tests that fill the whole field.

#include <gtest/gtest.h>

#include "CorpusSupport.h"
#include "RenderTestSupport.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/text/VQTextFieldDrawState.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/text/VQRenderTextDef.h"
#include "swf/text/VQRenderTextFieldDef.h"

namespace {

constexpr VQPixel kRed(0, 0, 255, 255);
constexpr VQPixel kBlue(255, 0, 0, 255);
constexpr VQPixel kWhite(255, 255, 255, 255);
constexpr VQPixel kGreen(0, 255, 0, 255);

// A glyph that fills its em square above the baseline: x 0..1024, y -1024..0.
VQRenderShapeDef* NewSquareGlyph() {
    auto* shape = new VQRenderShapeDef;
    shape->SetRefCounted();
    shape->SetFillStyleIndex(true, 1, true);  // the glyph's single fill
    shape->MoveTo(VQPoint(0, -1024));
    shape->LineTo(VQPoint(1024, -1024));
    shape->LineTo(VQPoint(1024, 0));
    shape->LineTo(VQPoint(0, 0));
    shape->CloseShapePath();
    shape->EndShape();
    return shape;
}

// A font of one square glyph for 'A', advancing one em, ascent one em.
struct SquareFont {
    SquareFont() {
        font = new VQRenderFontDef(1, nullptr, VQRenderFontDef::kTagFont2);
        font->SetRefCounted();
        font->AddRef();
        font->SetFontFlags(VQRenderFontDef::flagHasLayout);
        font->AddGlyph(NewSquareGlyph(), 'A', 1024, VQRect(0, -1024, 1024, 0));
        font->SetStoredMetrics(1024, 0, 0);
    }
    ~SquareFont() { font->Release(); }
    VQRenderFontDef* font;
};

// A text-field display object: its box, look and laid-out lines are set by the test.
class TestTextField : public TestDrawTarget, public VQTextFieldDrawState {
public:
    TestTextField(int width, int height) : TestDrawTarget(width, height) {}

    VQRect GetFieldBox() override { return box; }
    int32_t GetScrollX() override { return scrollX; }
    int32_t GetScrollY() override { return scrollY; }
    bool IsUniformScaling() override { return uniformScaling; }
    bool HasBackground() override { return background; }
    bool HasBorder() override { return border; }
    uint32_t GetBackgroundColor() override { return backgroundColor; }
    uint32_t GetBorderColor() override { return borderColor; }
    int32_t GetColorCount() override { return int32_t(colors.size()); }
    uint32_t GetColorAt(int32_t index) override { return colors[size_t(index)]; }
    uint32_t GetCaretColor() override { return caretColor; }
    VQRasterFillStyle* GetClipRecord() override { return nullptr; }
    int32_t GetLineCount() override { return int32_t(lines.size()); }
    VQRect GetLineRect(int32_t line) override {
        VQRect r = lines[size_t(line)].box;
        r.Offset(scrollX, scrollY);
        return r;
    }
    const std::vector<VQTextGlyphRecord>& GetRunRecords(int32_t line) override { return lines[size_t(line)].runs; }
    const std::vector<VQTextGlyphRecord>& GetCharRecords(int32_t line) override { return lines[size_t(line)].chars; }
    VQRect GetCharRect(const VQTextGlyphRecord& r) override {
        return VQRect(r.x + scrollX, r.y - r.size + scrollY, r.x + r.size + scrollX, r.y + scrollY);
    }
    VQRect GetUnderlineRect(const VQTextGlyphRecord& r) override {
        const int32_t top = r.size / 2 + r.y - 10 + scrollY;
        return VQRect(r.x + scrollX, top, r.x + r.size + scrollX, top + 20);
    }
    VQRect GetCaretBox() override { return caretBox; }
    VQRect GetUpdateRect() override { return update; }
    bool IsDrawingAll() override { return drawAll; }

    struct Line {
        VQRect box;
        std::vector<VQTextGlyphRecord> runs, chars;
    };
    VQRect box{0, 0, 800, 400};
    int32_t scrollX = 0, scrollY = 0;
    bool uniformScaling = false, background = false, border = false;
    uint32_t backgroundColor = 0xFFFFFFFF, borderColor = 0x000000FF;
    std::vector<uint32_t> colors{0xFF0000FF};
    uint32_t caretColor = 0;
    VQRect caretBox;
    std::vector<Line> lines;
    VQRect update;
    bool drawAll = true;
};

// A glyph record of the square glyph at (x, baseline y), size in twips.
VQTextGlyphRecord Glyph(VQRenderShapeDef* glyph, int32_t x, int32_t y, int32_t size, int32_t colorIndex = 0) {
    VQTextGlyphRecord record;
    record.glyph = glyph;
    record.x = x;
    record.y = y;
    record.size = size;
    record.colorIndex = colorIndex;
    return record;
}

bool Draw(VQRenderTextFieldDef& field, TestDrawTarget& target, const VQRenderMatrix& matrix = VQRenderMatrix(),
          VQRasterFillStyle* mask = nullptr) {
    target.Begin();
    const bool drawn = field.Render(&target, matrix, nullptr, false, nullptr, mask);
    target.rasterizer.Render();
    return drawn;
}

}  // namespace

TEST(StaticTextDrawing, GlyphsSitOnTheirBaselineInTheirRecordsColour) {
    SquareFont square;
    TestDrawTarget target(60, 20);
    auto* text = new VQRenderTextDef(2, VQRect(), nullptr);
    text->SetRefCounted();
    text->AddRef();
    text->SetFont(square.font);
    text->m_verticalAnchor = 0;  // y is the baseline
    text->m_height = 200;        // 10 pixels
    text->m_color = 0xFF0000FF;
    ASSERT_NE(text->AddTextLine(200, 300, VQString(u"AA")), nullptr);
    text->m_color = 0x0000FFFF;
    ASSERT_NE(text->AddTextLine(800, 300, VQString(u"A")), nullptr);
    text->Lock();
    target.Begin();
    ASSERT_TRUE(text->Render(&target, VQRenderMatrix(), nullptr, false, nullptr, nullptr));
    target.rasterizer.Render();
    // Glyphs of 10 pixels from x = 10 (then 20), baseline y = 15; the third glyph blue.
    EXPECT_EQ(target.At(12, 10), kRed);
    EXPECT_EQ(target.At(27, 10), kRed);
    EXPECT_EQ(target.At(45, 10), kBlue);
    EXPECT_EQ(target.At(8, 10), VQPixel());
    EXPECT_EQ(target.At(12, 3), VQPixel());   // above the em
    EXPECT_EQ(target.At(12, 17), VQPixel());  // below the baseline
    EXPECT_EQ(target.At(35, 10), VQPixel());  // between the runs
    text->Unlock();
    text->Release();
}

TEST(TextFieldDrawing, AHitTestFillsTheWholeBox) {
    SquareFont square;
    VQRenderTextFieldDef field;
    field.SetBounds(VQRect(0, 0, 400, 200));
    // A text field display object gives its own box; anything else the definition's bounds.
    TestTextField textField(60, 30);
    textField.box = VQRect(200, 100, 1000, 500);
    TestDrawTarget other(60, 30);
    for (TestDrawTarget* target : {static_cast<TestDrawTarget*>(&textField), &other}) {
        VQRasterFillStyle mask;
        mask.fillKind = VQRasterFillStyle::kKindSolid;
        mask.SetColorWord(0x00FF00FF);
        ASSERT_TRUE(Draw(field, *target, VQRenderMatrix(), &mask));
        EXPECT_EQ(mask.order, target->rasterizer.GetOrderCounter() * 65536);
    }
    EXPECT_EQ(textField.At(12, 7), kGreen);
    EXPECT_EQ(textField.At(5, 3), VQPixel());
    EXPECT_EQ(other.At(5, 3), kGreen);
    EXPECT_EQ(other.At(25, 3), VQPixel());
}

TEST(TextFieldDrawing, BackgroundGlyphsSelectionUnderlineAndCaret) {
    SquareFont square;
    VQRenderShapeDef* glyph = static_cast<VQRenderShapeDef*>(square.font->GetGlyphShape(0));
    VQRenderTextFieldDef field;
    TestTextField target(60, 30);
    target.box = VQRect(0, 0, 1200, 500);
    target.background = true;
    target.backgroundColor = 0xFFFFFFFF;
    target.colors = {0xFF0000FF, 0x0000FFFF};
    TestTextField::Line line;
    line.box = VQRect(0, 0, 800, 300);
    line.runs.push_back(Glyph(glyph, 100, 300, 200, 0));     // red at x 5..15 px
    VQTextGlyphRecord selected = Glyph(glyph, 400, 300, 200, 1);  // blue, selected
    selected.selected = true;
    line.chars.push_back(selected);
    VQTextGlyphRecord underlined = Glyph(glyph, 700, 300, 220, 0);
    underlined.underline = true;
    line.chars.push_back(underlined);
    target.lines.push_back(line);
    target.caretColor = 0x00FF00FF;
    target.caretBox = VQRect(1000, 100, 1040, 300);
    ASSERT_TRUE(Draw(field, target));

    EXPECT_EQ(target.At(10, 10), kRed);
    // The selected glyph in the inverse of its colour (blue becomes yellow) over its box.
    EXPECT_EQ(target.At(25, 10), VQPixel(0, 255, 255, 255));
    EXPECT_EQ(target.At(40, 10), kRed);
    // The underline: a 20-twip band from half the size below the baseline less 10 twips.
    EXPECT_EQ(target.At(40, 20), kRed);
    EXPECT_EQ(target.At(10, 20), kWhite);
    EXPECT_EQ(target.At(51, 10), kGreen);  // the caret
    EXPECT_EQ(target.At(55, 10), kWhite);  // the background
    EXPECT_EQ(target.At(55, 27), VQPixel());  // below the box

    // Without a colour table nothing but the box is drawn.
    target.colors.clear();
    EXPECT_FALSE(Draw(field, target));
    EXPECT_EQ(target.At(10, 10), kWhite);
}

TEST(TextFieldDrawing, LinesOutsideTheUpdateRectangleAreSkipped) {
    SquareFont square;
    VQRenderShapeDef* glyph = static_cast<VQRenderShapeDef*>(square.font->GetGlyphShape(0));
    VQRenderTextFieldDef field;
    TestTextField target(60, 40);
    for (int i = 0; i < 2; ++i) {
        TestTextField::Line line;
        line.box = VQRect(0, i * 300, 800, i * 300 + 300);
        line.runs.push_back(Glyph(glyph, 100, i * 300 + 250, 200));
        target.lines.push_back(line);
    }
    // A colour index outside the table draws nothing of that glyph.
    target.lines[1].runs.push_back(Glyph(glyph, 400, 550, 200, 7));
    target.drawAll = false;
    target.update = VQRect(0, 0, 800, 200);
    ASSERT_TRUE(Draw(field, target));
    EXPECT_EQ(target.At(10, 8), kRed);
    EXPECT_EQ(target.At(10, 23), VQPixel());
    target.drawAll = true;
    target.update = VQRect();
    ASSERT_TRUE(Draw(field, target));
    EXPECT_EQ(target.At(10, 23), kRed);
    EXPECT_EQ(target.At(25, 23), VQPixel());
}

TEST(TextFieldDrawing, UniformScalingKeepsGlyphsSquareAndMovesRightAlignedText) {
    SquareFont square;
    VQRenderShapeDef* glyph = static_cast<VQRenderShapeDef*>(square.font->GetGlyphShape(0));
    VQRenderTextFieldDef field;
    TestTextField target(120, 20);
    target.box = VQRect(0, 0, 1000, 300);
    TestTextField::Line line;
    line.box = target.box;
    VQTextGlyphRecord right = Glyph(glyph, 800, 300, 200);
    right.alignmentCode = 1;
    line.runs.push_back(Glyph(glyph, 0, 300, 200));
    line.runs.push_back(right);
    target.lines.push_back(line);
    const VQRenderMatrix doubleWidth(2 * 65536, 0, 0, 65536, 0, 0);

    ASSERT_TRUE(Draw(field, target, doubleWidth));
    // Without uniform scaling the glyphs stretch: 20 pixels wide.
    EXPECT_EQ(target.At(15, 10), kRed);
    EXPECT_EQ(target.At(85, 10), kRed);

    target.uniformScaling = true;
    ASSERT_TRUE(Draw(field, target, doubleWidth));
    // 10 pixels wide; the right-aligned glyph moves by the box's extra 50 pixels.
    EXPECT_EQ(target.At(5, 10), kRed);
    EXPECT_EQ(target.At(15, 10), VQPixel());
    EXPECT_EQ(target.At(95, 10), kRed);
    EXPECT_EQ(target.At(85, 10), VQPixel());
}

// The corpus's static texts in their own fonts: every text whose records show a colour
// paints pixels, and only inside its bounds (TextBounds under the text matrix, give or
// take a pixel of anti-aliasing).
TEST(StaticTextDrawing, CorpusTextsPaintInsideTheirBounds) {
    const auto movies = CorpusMovies();
    if (movies.empty()) GTEST_SKIP() << "no corpus at " << VQ_CORPUS_DIR;
    int drawn = 0;
    for (const auto& movie : movies) {
        ForEachCorpusDefinition(movie, [&](VQRenderDefinition* definition) {
            auto* text = VQDynamicCast<VQRenderTextDef>(definition);
            if (!text) return;
            text->Lock();
            bool visible = false;
            // Visible: an opaque record with a glyph that has edges (not a space).
            for (const VQTextRecord& record : text->GetRecords()) {
                if (!record.font || (record.color & 0xFF) != 0xFF) continue;
                for (int32_t glyph : record.glyphs) {
                    auto* shape = VQDynamicCast<VQRenderShapeDef>(record.font->GetGlyphShape(glyph));
                    if (shape && shape->GetEdges().GetCount() > 0) visible = true;
                }
            }
            const VQRect bounds = text->GetBoundsField();
            if (visible && !bounds.IsEmpty() && bounds.right - bounds.left < 20 * 180 && bounds.bottom - bounds.top < 20 * 180) {
                // The bounds' corner 10 pixels in from the target's.
                TestDrawTarget target(200, 200);
                const VQRenderMatrix place(65536, 0, 0, 65536, 200 - bounds.left, 200 - bounds.top);
                target.Begin();
                ASSERT_TRUE(text->Render(&target, place, nullptr, false, nullptr, nullptr)) << movie;
                target.rasterizer.Render();
                const int right = (bounds.right - bounds.left) / 20 + 10, bottom = (bounds.bottom - bounds.top) / 20 + 10;
                int inside = 0, outside = 0;
                for (int y = 0; y < 200; ++y) {
                    for (int x = 0; x < 200; ++x) {
                        if (target.At(x, y).a == 0) continue;
                        const bool within = x >= 9 && y >= 9 && x <= right + 1 && y <= bottom + 1;
                        (within ? inside : outside) += 1;
                    }
                }
                EXPECT_GT(inside, 0) << movie << " text " << text->GetId();
                EXPECT_EQ(outside, 0) << movie << " text " << text->GetId();
                ++drawn;
            }
            text->Unlock();
        });
    }
    EXPECT_GT(drawn, 4);
    RecordProperty("texts_drawn", drawn);
}
