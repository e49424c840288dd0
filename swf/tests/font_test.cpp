// Font definitions: one table of tag bodies drives the reader and the writer (every
// form, wide and narrow offsets and codes, layout and kerning); font information, the
// system-font builder, and bodies that run past their tag.
#include <gtest/gtest.h>

#include <optional>

#include "foundation/fonts/VQFont.h"
#include "foundation/fonts/VQInstalledFonts.h"
#include "swf/tests/MovieFixture.h"
#include "swf/tests/TextTestSupport.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/text/VQRenderFontInfoDef.h"

namespace {

struct Layout {
    int32_t ascent, descent, leading;
    std::vector<int32_t> advances;
    std::vector<VQRect> bounds;  // expected, as read
    std::vector<VQKerningRecord> kerning;
};

struct FontCase {
    const char* what;
    int32_t tagCode;
    Bytes body;  // the whole tag body, font id first
    uint32_t fontFlags;
    const char16_t* name;
    std::vector<Bytes> glyphs;
    std::vector<uint32_t> codes;
    std::optional<Layout> layout;
    bool writerReproduces;  // the writer always writes wide codes and the narrowest offsets
};

// A DefineFont2/3 body built from its parts; layoutBytes are appended after the codes.
Bytes Font2Body(uint16_t id, uint8_t flags, const std::string& name, const std::vector<Bytes>& glyphs,
                const std::vector<uint32_t>& codes, const Bytes& layoutBytes = {}) {
    const bool wideOffsets = flags & 0x08, wideCodes = flags & 0x04;
    Bytes b;
    PutU16(b, id);
    b.push_back(flags);
    b.push_back(0);
    b.push_back(uint8_t(name.size()));
    b.insert(b.end(), name.begin(), name.end());
    PutU16(b, uint16_t(glyphs.size()));
    uint32_t position = uint32_t((glyphs.size() + 1) * (wideOffsets ? 4 : 2));
    for (const Bytes& g : glyphs) {
        wideOffsets ? PutU32(b, position) : PutU16(b, uint16_t(position));
        position += uint32_t(g.size());
    }
    wideOffsets ? PutU32(b, position) : PutU16(b, uint16_t(position));
    for (const Bytes& g : glyphs) b.insert(b.end(), g.begin(), g.end());
    for (uint32_t c : codes) wideCodes ? PutU16(b, uint16_t(c)) : b.push_back(uint8_t(c));
    b.insert(b.end(), layoutBytes.begin(), layoutBytes.end());
    return b;
}

const Bytes kEmptyGlyph = {0x10, 0x00};
const Bytes kSquare = SquareGlyph(0, -600, 500, 12);

// Layout of two glyphs in DefineFont3 units (twentieths).
Bytes Font3Layout() {
    Bytes b;
    PutU16(b, 18000);
    PutU16(b, 4000);
    PutU16(b, 36000);  // leading and the second advance above 32767: unsigned
    PutU16(b, 10000);
    PutU16(b, 35580);
    PutRect(b, 15, 0, 10000, -12000, 0);
    PutRect(b, 0, 0, 0, 0, 0);
    PutU16(b, 0);
    return b;
}

std::vector<FontCase> FontCases() {
    std::vector<FontCase> cases;
    // Byte for byte: DefineFont2, narrow offsets, wide codes, ANSI, layout and kerning.
    cases.push_back({"DefineFont2 with layout and kerning", 48,
                     {0x01, 0x00,                          // font id
                      0x94, 0x00, 0x02, 'A', 'b',          // flags, language, name
                      0x02, 0x00,                          // two glyphs
                      0x06, 0x00, 0x08, 0x00, 0x0B, 0x00,  // offsets, code table offset
                      0x10, 0x00, 0x10, 0x00, 0x00,        // glyph bodies
                      0x41, 0x00, 0x62, 0x00,              // codes
                      0x84, 0x03, 0xC8, 0x00, 0x0A, 0x00,  // ascent 900, descent 200, leading 10
                      0xF4, 0x01, 0xE8, 0x03,              // advances 500, 1000
                      0x58, 0x00, 0x3E, 0x95, 0x10, 0x00, 0x00,  // bounds (0, -700, 500, 0)
                      0x00,                                // bounds: none
                      0x01, 0x00, 0x41, 0x00, 0x62, 0x00, 0xCE, 0xFF},  // kerning A b -50
                     VQRenderFontDef::flagHasLayout | VQRenderFontDef::flagANSI | VQRenderFontDef::flagWideCodes,
                     u"Ab",
                     {{0x10, 0x00}, {0x10, 0x00, 0x00}},
                     {'A', 'b'},
                     Layout{900, 200, 10, {500, 1000}, {VQRect(0, -700, 500, 0), VQRect()}, {{'A', 'b', -50}}},
                     true});
    cases.push_back({"DefineFont2, narrow offsets and codes, no layout", 48,
                     Font2Body(2, 0x00, "Sans", {kEmptyGlyph, kSquare}, {' ', 'x'}), 0, u"Sans",
                     {kEmptyGlyph, kSquare}, {' ', 'x'}, std::nullopt, false});
    cases.push_back({"DefineFont2, wide offsets and codes", 48,
                     Font2Body(3, 0x0C, "W", {kSquare, kEmptyGlyph}, {0x4E00, 0x20AC}),
                     VQRenderFontDef::flagWideOffsets | VQRenderFontDef::flagWideCodes, u"W", {kSquare, kEmptyGlyph},
                     {0x4E00, 0x20AC}, std::nullopt, false});
    cases.push_back({"DefineFont2, bold italic small text Shift-JIS, UTF-8 name", 48,
                     Font2Body(4, 0x67, "\xC3\x9C" "ber", {kSquare}, {'U'}),
                     VQRenderFontDef::flagBold | VQRenderFontDef::flagItalic | VQRenderFontDef::flagWideCodes |
                         VQRenderFontDef::flagSmallText | VQRenderFontDef::flagShiftJIS,
                     u"\u00DCber", {kSquare}, {'U'}, std::nullopt, true});
    // Leading and advances are unsigned: read as signed values, a DefineFont3's wide glyphs
    // (over 1.6 em) stepped backwards and text laid out with them went missing.
    cases.push_back({"DefineFont3 with layout in twentieths", 75,
                     Font2Body(5, 0x84, "T3", {kSquare, kEmptyGlyph}, {'a', 'b'}, Font3Layout()),
                     VQRenderFontDef::flagHasLayout | VQRenderFontDef::flagWideCodes, u"T3", {kSquare, kEmptyGlyph},
                     {'a', 'b'}, Layout{900, 200, 1800, {500, 1779}, {VQRect(0, -600, 500, 0), VQRect()}, {}}, true});
    cases.push_back({"DefineFont2 device font: no glyphs, no code-table offset", 48,
                     {0x06, 0x00, 0x04, 0x00, 0x05, '_', 's', 'a', 'n', 's', 0x00, 0x00},
                     VQRenderFontDef::flagWideCodes, u"_sans", {}, {}, std::nullopt, false});
    Bytes defineFont;
    PutU16(defineFont, 7);
    PutU16(defineFont, 4);
    PutU16(defineFont, uint16_t(4 + kSquare.size()));
    defineFont.insert(defineFont.end(), kSquare.begin(), kSquare.end());
    defineFont.insert(defineFont.end(), kEmptyGlyph.begin(), kEmptyGlyph.end());
    cases.push_back({"DefineFont, two glyphs", 10, defineFont, VQRenderFontDef::flagDefineFont, u"",
                     {kSquare, kEmptyGlyph}, {}, std::nullopt, true});
    return cases;
}

// Not reference-counted: the test deletes it.
VQRenderFontDef* ReadFont(int32_t code, const Bytes& body) { return ReadTagAs<VQRenderFontDef>(code, body); }

void ExpectModel(const FontCase& c, VQRenderFontDef& font) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(font.GetTagCode(), c.tagCode);
    EXPECT_EQ(font.GetFontFlags(), c.fontFlags);
    EXPECT_EQ(font.GetFontName(), VQString(c.name));
    ASSERT_EQ(font.GetGlyphCount(), int32_t(c.glyphs.size()));
    for (size_t i = 0; i < c.glyphs.size(); ++i) EXPECT_EQ(font.PeekGlyph(int32_t(i))->GetTagBody(), c.glyphs[i]) << i;
    for (size_t i = 0; i < c.codes.size(); ++i) EXPECT_EQ(font.GlyphIndexOfCode(c.codes[i]), int32_t(i));
    if (!c.layout) {
        EXPECT_TRUE(font.GetAdvances().empty());
        return;
    }
    const Layout& l = *c.layout;
    EXPECT_EQ(font.GetAscent(), l.ascent);
    EXPECT_EQ(font.GetDescent(), l.descent);
    EXPECT_EQ(font.GetLeading(), l.leading);
    for (size_t i = 0; i < l.advances.size(); ++i) EXPECT_EQ(font.GetAdvance(int32_t(i)), l.advances[i]);
    for (size_t i = 0; i < l.bounds.size(); ++i) {
        VQRect r;
        font.GetGlyphBounds(r, int32_t(i));
        const VQRect expected = l.bounds[i].IsEmpty() ? VQRect(0, 0, 0, 0) : l.bounds[i];
        EXPECT_EQ(r, expected) << i;
    }
    EXPECT_EQ(font.GetKerning(), l.kerning);
}

}  // namespace

TEST(VQRenderFontDef, ReadsEveryFormFromTheTable) {
    for (const FontCase& c : FontCases()) {
        VQRenderFontDef* font = ReadFont(c.tagCode, c.body);
        ASSERT_TRUE(font) << c.what;
        // Name and style are known before the glyphs are decoded.
        EXPECT_EQ(font->GetFontName(), VQString(c.name)) << c.what;
        EXPECT_FALSE(font->IsParsed());
        font->Lock();
        ExpectModel(c, *font);
        font->Unlock();
        EXPECT_EQ(font->GetGlyphCount(), 0) << "the decoded glyphs go with the last use";
        delete font;
    }
}

TEST(VQRenderFontDef, WritesTheTableBackFromItsModel) {
    for (const FontCase& c : FontCases()) {
        VQRenderFontDef* font = ReadFont(c.tagCode, c.body);
        ASSERT_TRUE(font) << c.what;
        font->Lock();
        font->SetTagBody(nullptr, 0);  // written from the model
        const Bytes written = WrittenBody(*font);
        if (c.writerReproduces) {
            EXPECT_EQ(written, c.body) << c.what;
        }
        VQRenderFontDef* again = ReadFont(c.tagCode, written);
        again->Lock();
        FontCase expected = c;
        expected.fontFlags = c.fontFlags;
        if (c.tagCode != 10) {
            expected.fontFlags |= VQRenderFontDef::flagWideCodes;
            expected.fontFlags &= ~uint32_t(VQRenderFontDef::flagWideOffsets);
        }
        ExpectModel(expected, *again);
        again->Unlock();
        delete again;
        font->Unlock();
        delete font;
    }
}

TEST(VQRenderFontDef, OffsetsWidenOnlyWhenTheGlyphsNeedIt) {
    // Three glyphs of 100 bytes in all: 16-bit offsets, a table of 8 bytes.
    auto build = [](size_t glyphBytes) {
        auto* font = new VQRenderFontDef(1, nullptr, VQRenderFontDef::kTagFont2);
        for (int i = 0; i < 3; ++i) {
            Bytes body(glyphBytes / 3 + (i == 0 ? glyphBytes % 3 : 0), 0);
            font->AddGlyph(VQRenderFontDef::NewGlyphShape(i, std::move(body)), uint32_t('a' + i), 0, VQRect(0, 0, 0, 0));
        }
        font->EncodeTagBody();
        return font;
    };
    VQRenderFontDef* small = build(100);
    const Bytes& s = small->GetTagBody();
    EXPECT_FALSE(small->GetFontFlags() & VQRenderFontDef::flagWideOffsets);
    EXPECT_EQ(s[5] | s[6] << 8, 8);     // first glyph
    EXPECT_EQ(s[11] | s[12] << 8, 108);  // code table
    delete small;
    VQRenderFontDef* large = build(65530);
    const Bytes& l = large->GetTagBody();
    EXPECT_TRUE(large->GetFontFlags() & VQRenderFontDef::flagWideOffsets);
    EXPECT_EQ(l[5] | l[6] << 8 | l[7] << 16, 16);
    EXPECT_EQ(l[17] | l[18] << 8 | l[19] << 16, 65530 + 16);
    delete large;
}

TEST(VQRenderFontDef, LookupsOutsideTheTables) {
    VQRenderFontDef* font = ReadFont(48, FontCases()[0].body);
    font->Lock();
    EXPECT_EQ(font->GlyphIndexOfCode('z'), 0);
    EXPECT_EQ(font->GetAdvance(-1), font->GetAdvance(0));
    EXPECT_EQ(font->GetAdvance(99), font->GetAdvance(0));
    VQRect r;
    EXPECT_EQ(font->GetGlyphBounds(r, 5), VQRect(0, 0, 0, 0));
    EXPECT_EQ(font->GetGlyphShape(99), font->PeekGlyph(0));
    font->Unlock();
    delete font;
    VQRenderFontDef empty;
    EXPECT_EQ(empty.GetGlyphShape(0), nullptr);
    EXPECT_EQ(empty.GetAdvance(0), 0);
}

TEST(VQRenderFontDef, NamesLongerThan255BytesAreCutOnACharacterBoundary) {
    const VQString name(std::u16string(200, u'\u00E9'));  // two bytes each in UTF-8
    const std::string bytes = VQRenderFontDef::NameToBytes(name);
    EXPECT_EQ(bytes.size(), 254u);
    EXPECT_EQ(VQRenderFontDef::NameFromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()),
              VQString(std::u16string(127, u'\u00E9')));
    // Bytes that are no UTF-8 are one character each.
    const uint8_t latin[] = {'C', 0xE9, 'z', 0, 'x'};
    EXPECT_EQ(VQRenderFontDef::NameFromBytes(latin, sizeof latin), VQString(u"C\u00E9z"));
}

// Bodies that claim more than they hold: the font keeps what was read whole, never more.
TEST(VQRenderFontDef, BodiesThatRunPastTheirTag) {
    const Bytes good = FontCases()[0].body;
    struct Bad {
        const char* what;
        Bytes body;
        int32_t glyphs;
        bool codes, layout, kerning;
    };
    Bytes hugeCount = good;
    hugeCount[7] = 0xFF, hugeCount[8] = 0xFF;  // 65535 glyphs in a few bytes
    Bytes offsetsOut = good;
    offsetsOut[11] = 0x40;  // glyph 1 starts far past the body
    Bytes codeTableOut = good;
    codeTableOut[14] = 0x40;  // code table past the body
    Bytes shortLayout(good.begin(), good.begin() + 30);
    Bytes hugeKerning = good;
    hugeKerning[hugeKerning.size() - 8] = 0xFF;
    hugeKerning[hugeKerning.size() - 7] = 0x7F;
    const Bad cases[] = {
        {"glyph count past the body", hugeCount, 0, false, false, false},
        {"a glyph offset past the body", offsetsOut, 2, true, true, true},
        {"the code table past the body", codeTableOut, 2, false, false, false},
        {"the layout cut short", shortLayout, 2, true, false, false},
        {"more kerning pairs than bytes", hugeKerning, 2, true, true, false},
        {"nothing after the id", {0x01, 0x00}, 0, false, false, false},
    };
    for (const Bad& c : cases) {
        SCOPED_TRACE(c.what);
        VQRenderFontDef* font = ReadFont(48, c.body);
        ASSERT_TRUE(font);
        font->Lock();
        EXPECT_EQ(font->GetGlyphCount(), c.glyphs);
        EXPECT_EQ(font->HasCode('b'), c.codes);
        EXPECT_EQ(!font->GetAdvances().empty(), c.layout);
        EXPECT_EQ(!font->GetKerning().empty(), c.kerning);
        for (int32_t i = 0; i < font->GetGlyphCount(); ++i) font->GetGlyphShape(i);
        font->Unlock();
        delete font;
    }
    // A DefineFont whose first offset claims more glyphs than the body holds.
    VQRenderFontDef* define = ReadFont(10, {0x01, 0x00, 0xFE, 0xFF, 0x00});
    define->Lock();
    EXPECT_EQ(define->GetGlyphCount(), 0);
    define->Unlock();
    delete define;
}

// DefineFont + DefineFontInfo2 in a movie: the information goes to its font, supplies
// name, style, language and codes, and is written right after the font.
TEST(VQRenderFontInfoDef, SuppliesNameStyleAndCodesOfADefineFont) {
    Bytes font;
    PutU16(font, 7);
    PutU16(font, 4);
    PutU16(font, uint16_t(4 + kSquare.size()));
    font.insert(font.end(), kSquare.begin(), kSquare.end());
    font.insert(font.end(), kEmptyGlyph.begin(), kEmptyGlyph.end());
    Bytes info = {0x07, 0x00, 0x04, 'M', 'o', 'n', 'o', 0x07, 0x11};  // bold, italic, wide codes; language 17
    PutU16(info, 'M');
    PutU16(info, ' ');
    Bytes orphan = {0x63, 0x00, 0x01, 'X', 0x00};  // no font 99
    Bytes tags;
    PutTag(tags, 10, font);
    PutTag(tags, 62, info);
    PutTag(tags, 13, orphan);
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie movie;
    ASSERT_TRUE(movie.Load(MakeMovie(1, tags)));
    auto* def = VQDynamicCast<VQRenderFontDef>(movie.dictionary->GetDefinition(7));
    ASSERT_TRUE(def);
    ASSERT_TRUE(def->GetFontInfo());
    def->Lock();
    EXPECT_EQ(def->GetFontName(), u"Mono");
    EXPECT_TRUE(def->IsBold());
    EXPECT_TRUE(def->IsItalic());
    EXPECT_EQ(def->GetLanguage(), 17);
    EXPECT_EQ(def->GlyphIndexOfCode(' '), 1);
    EXPECT_EQ(def->GlyphIndexOfCode('M'), 0);
    def->Unlock();
    // The movie writes the font, then its information.
    LoadedMovie again;
    ASSERT_TRUE(again.Load(movie.Save()));
    auto* back = VQDynamicCast<VQRenderFontDef>(again.dictionary->GetDefinition(7));
    ASSERT_TRUE(back && back->GetFontInfo());
    EXPECT_EQ(back->GetFontInfo()->GetTagBody(), Bytes(info.begin() + 2, info.end()));
    // Cloning leaves the information behind.
    VQRenderDefinition* clone = def->Clone();
    EXPECT_EQ(static_cast<VQRenderFontDef*>(clone)->GetFontInfo(), nullptr);
    delete clone;
}

// Font information for a DefineFont2 with layout: it supplies name, style and codes,
// and the font keeps its layout. The information replaced every flag, so the font lost
// its layout: FindFont passed it over and encoding its model dropped the metrics.
TEST(VQRenderFontInfoDef, LeavesTheLayoutOfADefineFont2) {
    const FontCase layout = FontCases()[0];
    Bytes info = {0x01, 0x00, 0x04, 'I', 'n', 'f', 'o', 0x02, 'A', 'b'};  // bold, narrow codes
    Bytes tags;
    PutTag(tags, 48, layout.body);
    PutTag(tags, 13, info);
    PutShowFrame(tags);
    PutEnd(tags);
    LoadedMovie movie;
    ASSERT_TRUE(movie.Load(MakeMovie(1, tags)));
    auto* font = VQDynamicCast<VQRenderFontDef>(movie.dictionary->GetDefinition(1));
    ASSERT_TRUE(font && font->GetFontInfo());
    font->Lock();
    EXPECT_EQ(font->GetFontName(), u"Info");
    EXPECT_TRUE(font->IsBold());
    EXPECT_FALSE(font->IsItalic());
    EXPECT_TRUE(font->HasLayout());
    EXPECT_EQ(movie.dictionary->FindFont(u"Info", true, false), font);
    font->SetTagBody(nullptr, 0);  // written from the model
    VQRenderFontDef* again = ReadFont(48, WrittenBody(*font));
    ASSERT_TRUE(again);
    again->Lock();
    EXPECT_TRUE(again->HasLayout());
    EXPECT_EQ(again->GetAscent(), 900);
    EXPECT_EQ(again->GetAdvances(), (std::vector<int32_t>{500, 1000}));
    again->Unlock();
    delete again;
    font->Unlock();
}

TEST(VQRenderFontDef, RemappingMovesTheFontInformationWithTheFont) {
    VQRenderFontDef font(7, nullptr, VQRenderFontDef::kTagFont);
    font.SetFontInfo(new VQRenderFontInfoDef(7, 13, {0x00, 0x00}));
    font.SetRemappedId(12);
    font.AddFlags(VQRenderDefinition::flagRemapPending);
    VQMapDWordToDWord map;
    map[7] = 12;
    font.ApplyIdRemap(map);
    EXPECT_EQ(font.GetId(), 12);
    EXPECT_EQ(font.GetFontInfo()->GetFontId(), 12);
}

// An installed font becomes a DefineFont2 on a 1024-unit em: codes from the space to
// the last single-byte character that has an outline, the space without edges.
TEST(VQRenderFontDef, BuildsFromAnInstalledFont) {
    const VQInstalledFace* face = VQFindInstalledFace(VQString(u"DejaVu Sans"), false, false);
    if (!face) GTEST_SKIP() << "DejaVu Sans is not installed";
    VQFont installed(&face->logFont, &face->textMetric);
    VQRenderFontDef font(1, nullptr, VQRenderFontDef::kTagFont2);
    ASSERT_TRUE(font.BuildFromSystemFont(installed, false, true));
    EXPECT_EQ(font.GetFontName(), VQString(face->logFont.elfFullName));
    EXPECT_TRUE(font.HasLayout());
    EXPECT_FALSE(font.IsBold());
    EXPECT_GT(font.GetGlyphCount(), 150);
    EXPECT_EQ(font.GlyphIndexOfCode(' '), 0);
    VQRect space;
    EXPECT_EQ(font.GetGlyphBounds(space, 0), VQRect(0, 0, 0, 0));
    const int32_t a = font.GlyphIndexOfCode('A');
    EXPECT_GT(a, 0);
    VQRect box;
    font.GetGlyphBounds(box, a);
    EXPECT_LT(box.top, -600);  // capitals rise about three quarters of the em above the baseline
    EXPECT_GE(box.bottom, -5);
    EXPECT_GT(font.GetAdvance(a), 600);
    EXPECT_GT(font.GetAscent(), 800);
    // The bullet a list item shows is there too, after the single-byte range (without it
    // the items of a list in a device font had no bullets).
    const int32_t bullet = font.GlyphIndexOfCode(0x2022);
    EXPECT_EQ(bullet, font.GetGlyphCount() - 1);
    VQRect dot;
    font.GetGlyphBounds(dot, bullet);
    EXPECT_FALSE(dot.IsEmpty());
    // Written and read again, the font is the same.
    ASSERT_TRUE(font.EncodeTagBody());
    VQRenderFontDef* again = ReadFont(48, [&] {
        Bytes b = {0x01, 0x00};
        b.insert(b.end(), font.GetTagBody().begin(), font.GetTagBody().end());
        return b;
    }());
    again->Lock();
    EXPECT_EQ(again->GetGlyphCount(), font.GetGlyphCount());
    EXPECT_EQ(again->GlyphIndexOfCode('A'), a);
    EXPECT_EQ(again->GlyphIndexOfCode(0x2022), bullet);
    EXPECT_EQ(again->GetAdvance(a), font.GetAdvance(a));
    EXPECT_EQ(again->PeekGlyph(a)->GetTagBody(), font.PeekGlyph(a)->GetTagBody());
    again->Unlock();
    delete again;
    // Vertical-writing fonts (names starting with punctuation) are refused.
    VQEnumLogFont vertical = face->logFont;
    vertical.elfFullName[0] = u'@';
    VQFont at(&vertical, &face->textMetric);
    VQRenderFontDef refused;
    EXPECT_FALSE(refused.BuildFromSystemFont(at, false, true));
}
