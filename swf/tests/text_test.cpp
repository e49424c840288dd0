// Static text: one table of DefineText and DefineText2 bodies drives the reader and the
// writer (records with font, colour, offsets, height and glyph entries); layout of new
// lines; font remapping; bodies that run past their tag.
#include <gtest/gtest.h>

#include "swf/tests/MovieFixture.h"
#include "swf/tests/TextTestSupport.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/text/VQRenderTextDef.h"

namespace {

struct Record {
    int32_t fontId;
    uint32_t color;
    int32_t x, y, height;
    std::vector<int32_t> glyphs, advances;
    int32_t fontIdPosition;
};

struct TextCase {
    const char* what;
    int32_t tagCode;
    Bytes body;
    VQRenderMatrix matrix;
    std::vector<Record> records;
};

// Glyph entries of one record, each field of the given bits, then byte-aligned.
void PutEntries(Bytes& b, int glyphBits, int advanceBits, std::initializer_list<std::pair<int32_t, int32_t>> entries) {
    b.push_back(uint8_t(entries.size()));
    BitBytes w(b);
    for (const auto& [glyph, advance] : entries) {
        w.Put(glyph, glyphBits);
        w.Put(advance, advanceBits);
    }
}

std::vector<TextCase> TextCases() {
    std::vector<TextCase> cases;
    {
        // DefineText: a first record with everything, one that changes only y (x goes
        // on after the advances), one with nothing but glyphs, one that changes height.
        Bytes b;
        PutU16(b, 3);
        PutRect(b, 12, 0, 2000, -300, 100);
        b.insert(b.end(), {0x02, 0x00});  // identity matrix (translation fields of 1 bit)
        b.push_back(2);           // glyph bits
        b.push_back(9);           // advance bits
        b.push_back(0x8F);        // font, colour, y, x
        PutU16(b, 1);             // font id at offset 5 of the raw body
        b.insert(b.end(), {0xFF, 0x00, 0x00});
        PutU16(b, 20);
        PutU16(b, 240);
        PutU16(b, 240);
        PutEntries(b, 2, 9, {{0, 100}, {1, 120}});
        b.push_back(0x82);
        PutU16(b, 500);
        PutEntries(b, 2, 9, {{2, 90}});
        b.push_back(0x80);
        PutEntries(b, 2, 9, {{3, 200}});
        b.push_back(0x88);
        PutU16(b, 1);  // font id at offset 31 of the raw body
        PutU16(b, 360);
        PutEntries(b, 2, 9, {{0, -100}});
        b.push_back(0);
        cases.push_back({"DefineText", 11, b, VQRenderMatrix(),
                         {{1, 0xFF0000FF, 20, 240, 240, {0, 1}, {100, 120}, 5},
                          {1, 0xFF0000FF, 240, 500, 240, {2}, {90}, 0},
                          {1, 0xFF0000FF, 330, 500, 240, {3}, {200}, 0},
                          {1, 0xFF0000FF, 530, 500, 360, {0}, {-100}, 31}}});
    }
    {
        // DefineText2: colours with alpha, a moved text matrix, wide glyph indexes.
        Bytes b;
        PutU16(b, 4);
        PutRect(b, 12, 0, 2000, -300, 100);
        {
            BitBytes m(b);
            m.Put(0, 1);
            m.Put(0, 1);
            m.Put(8, 5);
            m.Put(100, 8);
            m.Put(-50, 8);
        }
        b.push_back(9);  // glyph bits
        b.push_back(8);  // advance bits
        b.push_back(0x8F);
        PutU16(b, 2);
        b.insert(b.end(), {0x11, 0x22, 0x33, 0x80});
        PutU16(b, uint16_t(-40));
        PutU16(b, 0);
        PutU16(b, 65535);  // the largest height
        PutEntries(b, 9, 8, {{300, 120}, {7, 0}});
        b.push_back(0x85);
        b.insert(b.end(), {0x11, 0x22, 0x33, 0xFF});
        PutU16(b, 1000);
        PutEntries(b, 9, 8, {{511, -128}});
        b.push_back(0);
        cases.push_back({"DefineText2", 33, b, VQRenderMatrix(65536, 0, 0, 65536, 100, -50),
                         {{2, 0x11223380, -40, 0, 65535, {300, 7}, {120, 0}, 6},
                          {2, 0x112233FF, 1000, 0, 65535, {511}, {-128}, 0}}});
    }
    return cases;
}

VQRenderTextDef* ReadText(int32_t code, const Bytes& body) { return ReadTagAs<VQRenderTextDef>(code, body); }

void ExpectRecords(const TextCase& c, VQRenderTextDef& text) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(text.GetTextMatrix(), c.matrix);
    ASSERT_EQ(text.GetRecords().size(), c.records.size());
    for (size_t i = 0; i < c.records.size(); ++i) {
        const VQTextRecord& r = text.GetRecords()[i];
        const Record& e = c.records[i];
        EXPECT_EQ(r.fontId, e.fontId) << i;
        EXPECT_EQ(r.color, e.color) << i;
        EXPECT_EQ(r.x, e.x) << i;
        EXPECT_EQ(r.y, e.y) << i;
        EXPECT_EQ(r.height, e.height) << i;
        EXPECT_EQ(r.glyphs, e.glyphs) << i;
        EXPECT_EQ(r.advances, e.advances) << i;
        EXPECT_EQ(r.fontIdPosition, e.fontIdPosition) << i;
    }
}

// A font of three glyphs in memory: 'a' half an em wide, 'b' a quarter, 'c' a whole em.
VQRenderFontDef* LayoutFont(int32_t id = 1, std::vector<int32_t> advances = {512, 256, 1024}) {
    auto* font = new VQRenderFontDef(id, nullptr, VQRenderFontDef::kTagFont2);
    for (int i = 0; i < 3; ++i)
        font->AddGlyph(VQRenderFontDef::NewGlyphShape(i, {0x10, 0x00}), uint32_t('a' + i), advances[size_t(i)],
                       VQRect(0, -700, advances[size_t(i)], 0));
    font->SetStoredMetrics(800, 200, 0);
    font->SetFontFlags(VQRenderFontDef::flagHasLayout);
    return font;
}

}  // namespace

TEST(VQRenderTextDef, ReadsTheTable) {
    for (const TextCase& c : TextCases()) {
        VQRenderTextDef* text = ReadText(c.tagCode, c.body);
        ASSERT_TRUE(text) << c.what;
        EXPECT_EQ(text->HasAlpha(), c.tagCode == 33);
        EXPECT_EQ(text->GetBoundsField(), VQRect(0, -300, 2000, 100));
        text->Lock();
        ExpectRecords(c, *text);
        text->Unlock();
        EXPECT_TRUE(text->GetRecords().empty()) << "the records go with the last use";
        delete text;
    }
}

TEST(VQRenderTextDef, WritesTheTableBackFromItsRecords) {
    for (const TextCase& c : TextCases()) {
        VQRenderTextDef* text = ReadText(c.tagCode, c.body);
        text->Lock();
        text->SetTagBody(nullptr, 0);
        EXPECT_EQ(WrittenBody(*text), c.body) << c.what;
        text->Unlock();
        delete text;
    }
}

TEST(VQRenderTextDef, ADefineTextColourReadsBackOpaque) {
    VQRenderTextDef text;
    VQTextRecord record;
    record.fontId = 1;
    record.color = 0x11223380;
    record.height = 200;
    record.glyphs = {1};
    record.advances = {10};
    text.GetRecords().push_back(record);
    ASSERT_TRUE(text.EncodeTagBody());
    VQRenderTextDef back;
    back.SetTagBody(text.GetTagBody().data(), uint32_t(text.GetTagBody().size()));
    back.Lock();
    ASSERT_EQ(back.GetRecords().size(), 1u);
    EXPECT_EQ(back.GetRecords()[0].color, 0x112233FFu);
    back.Unlock();
}

TEST(VQRenderTextDef, RecordsOfMoreThan255GlyphsAreWrittenInPieces) {
    VQRenderTextDef text;
    text.SetHasAlpha(true);
    VQTextRecord record;
    record.fontId = 1;
    record.color = 0x000000FF;
    record.height = 200;
    record.x = 10;
    for (int i = 0; i < 300; ++i) {
        record.glyphs.push_back(i % 7);
        record.advances.push_back(30);
    }
    text.GetRecords().push_back(record);
    ASSERT_TRUE(text.EncodeTagBody());
    VQRenderTextDef back;
    back.SetHasAlpha(true);
    back.SetTagBody(text.GetTagBody().data(), uint32_t(text.GetTagBody().size()));
    back.Lock();
    ASSERT_EQ(back.GetRecords().size(), 2u);
    EXPECT_EQ(back.GetRecords()[0].GetGlyphCount(), 255);
    EXPECT_EQ(back.GetRecords()[1].GetGlyphCount(), 45);
    EXPECT_EQ(back.GetRecords()[1].x, 10 + 255 * 30);
    EXPECT_EQ(back.GetRecords()[1].glyphs[0], 255 % 7);
    back.Unlock();
}

TEST(VQRenderTextDef, RemappingPatchesOnlyTheRecordsThatNameTheFont) {
    const TextCase c = TextCases()[0];
    VQRenderTextDef* text = ReadText(c.tagCode, c.body);
    text->AddFlags(VQRenderDefinition::flagRemapPending);
    VQMapDWordToDWord map;
    map[1] = 9;
    text->ApplyIdRemap(map);
    const Bytes& body = text->GetTagBody();
    EXPECT_EQ(body[5] | body[6] << 8, 9);
    EXPECT_EQ(body[31] | body[32] << 8, 9);
    Bytes expected(c.body.begin() + 2 + 7, c.body.end());  // the raw body: after id and bounds
    expected[5] = 9, expected[31] = 9;
    EXPECT_EQ(body, expected);
    text->Lock();
    for (const VQTextRecord& r : text->GetRecords()) EXPECT_EQ(r.fontId, 9);
    text->Unlock();
    delete text;
}

TEST(VQRenderTextDef, LayoutTabsAndAdvances) {
    VQRenderFontDef* font = LayoutFont();
    VQRenderTextDef text;
    text.SetFont(font);
    text.m_height = 1024;  // font units are twips at this height
    text.m_verticalAnchor = 0;  // y is the baseline
    text.m_tabInterval = 400;
    const char16_t line[] = {'a', 'b', 9, 'c'};
    VQTextRecord* record = text.LayoutText(0, 0, line, 4);
    ASSERT_TRUE(record);
    EXPECT_EQ(record->glyphs, (std::vector<int32_t>{0, 1, 2}));
    // a + b = 768; the tab moves the pen to 800 and widens b's advance by 32.
    EXPECT_EQ(record->advances, (std::vector<int32_t>{512, 288, 1024}));
    EXPECT_EQ(record->fontId, 1);
    // A font whose advances are 0: every glyph advances by the height.
    VQRenderFontDef* flat = LayoutFont(2, {0, 0, 0});
    text.SetFont(flat);
    text.m_height = 300;
    VQTextRecord* plain = text.AddTextLine(0, 0, u"ab");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->advances, (std::vector<int32_t>{300, 300}));
    delete flat;
    delete font;
}

TEST(VQRenderTextDef, LayoutAlignmentAnchorsAndLines) {
    VQRenderFontDef* font = LayoutFont();
    VQRenderTextDef text;
    text.SetFont(font);
    text.m_height = 1000;
    text.m_alignment = VQRenderTextDef::kAlignRight;
    text.m_verticalAnchor = 0;
    // "cc" at height 1000: 2000 twips; ending at 5000 it starts at 3000.
    EXPECT_EQ(text.AddTextLine(5000, 0, u"cc")->x, 3000);
    text.m_alignment = VQRenderTextDef::kAlignCenter;
    EXPECT_EQ(text.AddTextLine(5000, 0, u"cc")->x, 4000);
    text.m_alignment = VQRenderTextDef::kAlignLeft;
    text.m_verticalAnchor = VQRenderTextDef::kAnchorTop;
    EXPECT_EQ(text.AddTextLine(0, 100, u"a")->y, 100 + (800 * 1000 >> 10));
    text.GetRecords().clear();
    // Two line feeds make one line break; a trailing one an empty last line.
    text.m_verticalAnchor = 0;
    text.AddTextLine(0, 0, u"ab\n\nba");
    ASSERT_EQ(text.GetRecords().size(), 2u);
    EXPECT_EQ(text.GetRecords()[1].y - text.GetRecords()[0].y, (800 + 200) * 1000 >> 10);
    text.GetRecords().clear();
    text.AddTextLine(0, 0, u"ab\r");
    ASSERT_EQ(text.GetRecords().size(), 2u);
    EXPECT_EQ(text.GetRecords()[1].GetGlyphCount(), 0);
    // Bounds: from the baseline ascent up to descent down, left at x.
    VQRect box;
    text.GetRecordBounds(box, text.GetRecords()[0]);
    EXPECT_EQ(box, VQRect(0, -(800 * 1000 >> 10), (512 + 256) * 1000 / 1024, 200 * 1000 >> 10));
    EXPECT_EQ(text.GetBoundsField(), box);
    // Nothing without a font, a height or a text.
    VQRenderTextDef none;
    EXPECT_EQ(none.AddTextLine(0, 0, u"ab"), nullptr);
    none.SetFont(font);
    EXPECT_EQ(none.AddTextLine(0, 0, u"ab"), nullptr);
    none.m_height = 100;
    EXPECT_EQ(none.AddTextLine(0, 0, u""), nullptr);
    EXPECT_TRUE(none.GetRecords().empty());
    delete font;
}

// A text locks the fonts its records name while it is locked, once each.
TEST(VQRenderTextDef, LocksItsFontsWhileLocked) {
    const TextCase c = TextCases()[0];
    Bytes tags;
    Bytes fontBody = {0x01, 0x00, 0x04, 0x00, 0x01, 'F', 0x01, 0x00, 0x04, 0x00, 0x06, 0x00, 0x10, 0x00, 0x41, 0x00};
    PutTag(tags, 48, fontBody);
    PutTag(tags, 11, c.body);
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie movie;
    ASSERT_TRUE(movie.Load(MakeMovie(1, tags)));
    auto* font = VQDynamicCast<VQRenderFontDef>(movie.dictionary->GetDefinition(1));
    auto* text = VQDynamicCast<VQRenderTextDef>(movie.dictionary->GetDefinition(3));
    ASSERT_TRUE(font && text);
    text->Lock();
    EXPECT_EQ(font->GetUseCount(), 1);
    EXPECT_EQ(text->GetRecords()[3].font, font);
    text->Unlock();
    EXPECT_EQ(font->GetUseCount(), 0);
    EXPECT_FALSE(font->IsParsed());
}

TEST(VQRenderTextDef, BodiesThatRunPastTheirTag) {
    const Bytes good = TextCases()[0].body;
    Bytes manyGlyphs = good;
    manyGlyphs[25] = 200;  // first record's glyph count: 200 entries in 3 bytes
    Bytes wideFields = good;
    wideFields[11] = 200;  // glyph bits
    Bytes cut(good.begin(), good.begin() + 31);
    Bytes stray = good;
    stray.insert(stray.begin() + 29, 0x05);  // a byte that starts no record, between records
    const struct {
        const char* what;
        Bytes body;
        size_t records;
    } cases[] = {{"more glyphs than bytes", manyGlyphs, 0},
                 {"fields wider than 32 bits", wideFields, 0},
                 {"cut inside the second record", cut, 1},
                 {"a stray byte between records", stray, 4}};
    for (const auto& c : cases) {
        VQRenderTextDef* text = ReadText(11, c.body);
        ASSERT_TRUE(text) << c.what;
        text->Lock();
        EXPECT_EQ(text->GetRecords().size(), c.records) << c.what;
        text->Unlock();
        delete text;
    }
}
