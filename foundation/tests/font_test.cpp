// Installed fonts and families, the TrueType table reader, and glyph outlines checked
// against the font engine's own outlines of the same letters.

#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <memory>

#include "foundation/errors/VQException.h"
#include "foundation/fonts/VQFontFace.h"
#include "foundation/fonts/VQFontFamily.h"
#include "foundation/fonts/VQGlyphOutline.h"
#include "foundation/fonts/VQInstalledFonts.h"
#include "foundation/fonts/VQTrueTypeFile.h"
#include "foundation/tests/image_test_util.h"

using vqtest::Load;
using vqtest::Store;

namespace {

// Looks the face up and keeps it only if its own family name equals the one asked for, ignoring
// case. The lookup itself answers Windows names with a substitute family, so a non-null result
// alone would not prove that the named font is installed. Callers assert on the null.
const VQInstalledFace* FaceOf(const char16_t* family, bool bold = false, bool italic = false) {
    const VQInstalledFace* face = VQFindInstalledFace(VQString(family), bold, italic);
    return face && face->family.CompareNoCase(family) == 0 ? face : nullptr;
}

// The fonts the project's setup installs: two TrueType families and a CFF one.
struct SampleFont {
    const char16_t* family;
    // Also chooses the contour check: cubic for CFF outlines, point for point for TrueType ones.
    bool cff;
};
const SampleFont kSampleFonts[] = {{u"DejaVu Sans", false}, {u"Liberation Serif", false}, {u"Nimbus Roman", true}};
// The space takes the branch for empty outlines. Letters with holes, such as 'o' and '0', have
// more than one contour, so the walk over contour ends gets past the first.
const char kSampleText[] = "Quick brown fox jumps; 0@&gQ%";

std::vector<uint8_t> FontBytes(const VQInstalledFace& face) { return vqtest::ReadFileBytes(face.path); }

// Owns a FreeType library and one face opened from the same file and index as the installed face,
// as a reference to compare with. The handles are raw and freed in the destructor, so an object of
// this type must not be copied.
struct FtFace {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    explicit FtFace(const VQInstalledFace& installed) {
        FT_Init_FreeType(&library);
        FT_New_Face(library, installed.path.c_str(), installed.index, &face);
    }
    ~FtFace() {
        // The face goes first: FT_Done_FreeType also destroys the faces still open in its library,
        // so the opposite order would release the face twice.
        if (face) FT_Done_Face(face);
        FT_Done_FreeType(library);
    }
};

struct P {
    double x, y;
};

double Distance(P a, P b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Bernstein form of a cubic: t = 0 gives c[0] and t = 1 gives c[3]. At t = 0.5 the four points
// weigh 1/8, 3/8, 3/8 and 1/8.
P Cubic(const P c[4], double t) {
    double u = 1 - t;
    return {u * u * u * c[0].x + 3 * u * u * t * c[1].x + 3 * u * t * t * c[2].x + t * t * t * c[3].x,
            u * u * u * c[0].y + 3 * u * u * t * c[1].y + 3 * u * t * t * c[2].y + t * t * t * c[3].y};
}

// The quadratic counterpart, with a and c on the curve and b as the control. At t = 0.5 the
// weights are 1/4, 1/2 and 1/4.
P Quad(P a, P b, P c, double t) {
    double u = 1 - t;
    return {u * u * a.x + 2 * u * t * b.x + t * t * c.x, u * u * a.y + 2 * u * t * b.y + t * t * c.y};
}

// Checks a TrueType contour point for point: the first on-curve point starts it, the
// points follow in order, and a contour that ends in control points is closed by its
// start point repeated.
void CheckQuadraticContour(const FT_Outline& o, int first, int last, const VQGlyphContour& got, const char* what) {
    int n = last - first + 1;
    int start = -1;
    for (int k = 0; k < n; ++k)
        if (FT_CURVE_TAG(o.tags[first + k]) == FT_CURVE_TAG_ON) {
            start = k;
            break;
        }
    ASSERT_GE(start, 0) << what;
    std::vector<VQGlyphPoint> expected;
    for (int k = 0; k < n; ++k) {
        // Rotates the contour so that it begins at start: with n = 5 and start = 2, the points are
        // taken in the order 2, 3, 4, 0, 1.
        int i = first + (start + k) % n;
        bool on = FT_CURVE_TAG(o.tags[i]) == FT_CURVE_TAG_ON;
        // Kind 2 is a point on the curve and kind 1 a control point. Two controls in a row stay
        // neighbours: the midpoint that TrueType implies between them is not expected as a point
        // of its own.
        expected.push_back({0, int16_t(on ? 2 : 1), int16_t(o.points[i].x), int16_t(o.points[i].y)});
    }
    // A contour of on, off, on, off therefore expects five points, the fifth equal to the first.
    // One that ends on the curve gets no repeat, because its closing line is implied.
    if (expected.back().kind == 1) expected.push_back(expected.front());
    // Must be fatal, since the loop below indexes got.points by the expected size.
    ASSERT_EQ(got.points.size(), expected.size()) << what;
    for (size_t k = 0; k < expected.size(); ++k) {
        EXPECT_EQ(got.points[k].kind, expected[k].kind) << what << " point " << k;
        EXPECT_EQ(got.points[k].x, expected[k].x) << what << " point " << k;
        EXPECT_EQ(got.points[k].y, expected[k].y) << what << " point " << k;
    }
}

// Checks a cubic contour: its on-curve points come through in order, and every
// quadratic piece between two of them stays on the cubic.
void CheckCubicContour(const FT_Outline& o, int first, int last, const VQGlyphContour& got, const char* what) {
    int n = last - first + 1;
    // The index wraps, so the last segment finds the contour's first point as its end: with n = 6
    // and k = 3, pt(k + 3) is pt(0).
    auto pt = [&](int k) {
        const FT_Vector& v = o.points[first + k % n];
        return P{double(v.x), double(v.y)};
    };
    auto on = [&](int k) { return FT_CURVE_TAG(o.tags[first + k % n]) == FT_CURVE_TAG_ON; };
    // The walk steps from one on-curve point to the next, so it has to begin on one.
    ASSERT_TRUE(on(0)) << what;
    size_t g = 0;  // position in the decoded contour
    ASSERT_EQ(got.points[0].x, int16_t(pt(0).x)) << what;
    ASSERT_EQ(got.points[0].y, int16_t(pt(0).y)) << what;
    // k moves by 1 over a line and by 3 over a cubic, inside the body, and so rests on an on-curve
    // point at the top of every round.
    for (int k = 0; k < n;) {
        if (on(k + 1)) {
            // A straight edge: the next decoded point is its end (or, closing, none).
            if (k + 1 < n) {
                ++g;
                ASSERT_LT(g, got.points.size()) << what;
                EXPECT_EQ(got.points[g].kind, 2) << what;
                EXPECT_EQ(got.points[g].x, int16_t(pt(k + 1).x)) << what;
                EXPECT_EQ(got.points[g].y, int16_t(pt(k + 1).y)) << what;
            }
            k += 1;
            continue;
        }
        P c[4] = {pt(k), pt(k + 1), pt(k + 2), pt(k + 3)};
        std::vector<P> samples;
        // The distance to the curve is taken as the distance to the nearest of 401 samples. On a
        // curve 800 units long they lie about 2 units apart on average, so the spacing accounts
        // for up to about half of the tolerance of 2.0 below.
        for (int s = 0; s <= 400; ++s) samples.push_back(Cubic(c, s / 400.0));
        // Starts from the decoded point, and later from each decoded end, so that the pieces are
        // measured as they are chained in the output.
        P from{double(got.points[g].x), double(got.points[g].y)};
        // Quadratic pieces (control, end) until the cubic's end point.
        for (;;) {
            // Guards the two reads below and also ends the loop if no decoded end ever equals the
            // end of the cubic.
            ASSERT_LT(g + 2, got.points.size()) << what;
            const VQGlyphPoint& control = got.points[g + 1];
            const VQGlyphPoint& end = got.points[g + 2];
            EXPECT_EQ(control.kind, 1) << what;
            EXPECT_EQ(end.kind, 2) << what;
            P b{double(control.x), double(control.y)}, e{double(end.x), double(end.y)};
            // Only the inside of each piece is measured. Joints between pieces are not, while the
            // final end must match exactly for the loop to stop.
            for (double t : {0.25, 0.5, 0.75}) {
                P q = Quad(from, b, e, t);
                double best = 1e9;
                for (const P& s : samples) best = std::min(best, Distance(q, s));
                EXPECT_LE(best, 2.0) << what << " segment at point " << g;
            }
            g += 2;
            from = e;
            if (end.x == int16_t(c[3].x) && end.y == int16_t(c[3].y)) break;
        }
        k += 3;
    }
    // g is the index of the last point used, so nothing may follow it. A closing cubic ends on a
    // repeat of the start point, while a closing line adds no point.
    EXPECT_EQ(g + 1, got.points.size()) << what;
}

}  // namespace

// Most later tests look up these same families, so a failure here points to the machine's fonts
// rather than to the code those tests exercise.
TEST(VQInstalledFonts, SetupFontsAreInstalled) {
    for (const SampleFont& font : kSampleFonts) {
        const VQInstalledFace* face = FaceOf(font.family);
        ASSERT_NE(face, nullptr) << VQString(font.family).ToUtf8();
        EXPECT_EQ(face->cff, font.cff);
        EXPECT_FALSE(face->bold);
        EXPECT_FALSE(face->italic);
        EXPECT_EQ(face->logFont.elfLogFont.lfOutPrecision, 3);
        EXPECT_GT(face->textMetric.ntmSizeEM, 0u);
    }
}

// The family list is shared by the whole process. Each test that calls VQFindFontFamily fills the
// list first, and may find it already filled by another test; the end of this one shows that a
// second filling does no harm.
TEST(VQInstalledFonts, FamiliesHaveTheirFourStyles) {
    ASSERT_TRUE(VQEnumerateFontFamilies(true));
    struct Case {
        const char16_t* family;
        const char* regular;
        const char* bold;
        const char* italic;
        const char* boldItalic;
    } cases[] = {
        {u"DejaVu Sans", "DejaVu Sans", "DejaVu Sans Bold", "DejaVu Sans Oblique", "DejaVu Sans Bold Oblique"},
        {u"Liberation Serif", "Liberation Serif", "Liberation Serif Bold", "Liberation Serif Italic",
         "Liberation Serif Bold Italic"},
        {u"Liberation Sans", "Liberation Sans", "Liberation Sans Bold", "Liberation Sans Italic",
         "Liberation Sans Bold Italic"},
        // The full names this font's own name table gives.
        {u"Nimbus Roman", "NimbusRoman-Regular", "NimbusRoman-Bold", "NimbusRoman-Italic", "NimbusRoman-BoldItalic"},
    };
    for (const Case& c : cases) {
        VQFontFamily* family = VQFindFontFamily(c.family);
        ASSERT_NE(family, nullptr) << VQString(c.family).ToUtf8();
        EXPECT_EQ(family->GetName(), c.family);
        EXPECT_EQ(family->GetDisplayName(), c.family);
        // Any slot may be null in a family that lacks the style, so all four are checked before
        // they are dereferenced below.
        ASSERT_TRUE(family->GetRegular() && family->GetBold() && family->GetItalic() && family->GetBoldItalic());
        EXPECT_EQ(family->GetRegular()->GetFullName().ToUtf8(), c.regular);
        EXPECT_EQ(family->GetBold()->GetFullName().ToUtf8(), c.bold);
        EXPECT_EQ(family->GetItalic()->GetFullName().ToUtf8(), c.italic);
        EXPECT_EQ(family->GetBoldItalic()->GetFullName().ToUtf8(), c.boldItalic);
        EXPECT_TRUE(family->GetBold()->IsBold());
        EXPECT_FALSE(family->GetBold()->IsItalic());
        EXPECT_TRUE(family->GetBoldItalic()->IsBold() && family->GetBoldItalic()->IsItalic());
        EXPECT_FALSE(family->GetRegular()->IsBold() || family->GetRegular()->IsItalic());
        // Each style opens the file of that style.
        VQFontFace face;
        ASSERT_TRUE(face.Open(*family->GetBoldItalic()));
        // Two routes have to meet at one file: the font record in the family's slot, and the
        // family name with both style flags set.
        EXPECT_EQ(VQFindInstalledFace(family->GetName(), true, true)->path, face.GetPath());
    }
    // Wider and narrower faces form families of their own, as do the monospaced ones.
    EXPECT_NE(VQFindFontFamily(u"DejaVu Sans Mono"), VQFindFontFamily(u"DejaVu Sans"));
    VQFontFamily* condensed = VQFindFontFamily(u"DejaVu Sans Condensed");
    ASSERT_NE(condensed, nullptr);
    // The name is compared as well because the lookup also accepts full names of single faces; a
    // non-null result could otherwise be the plain DejaVu Sans family.
    EXPECT_EQ(condensed->GetName(), u"DejaVu Sans Condensed");
    // The list is sorted by name and holds each family once.
    VQString previous;
    int count = 0;
    // GetNamedAt reads the entry without moving and GetNext then advances pos, which becomes null
    // after the last entry and ends the loop.
    for (VQPosition pos = VQGetFontFamilyList().GetHeadPosition(); pos; ++count) {
        VQNamedObject* family = VQGetFontFamilyList().GetNamedAt(pos);
        VQGetFontFamilyList().GetNext(pos);
        // Strictly less, so a duplicate fails just like a wrong order. The first name is compared
        // with the empty string and so must not be empty itself.
        EXPECT_LT(previous, family->GetDisplayName());
        previous = family->GetDisplayName();
    }
    // Only a lower bound, since the exact number depends on the fonts of the machine.
    EXPECT_GT(count, 5);
    // Filling twice adds nothing.
    VQEnumerateFontFamilies(true);
    EXPECT_EQ(VQGetFontFamilyList().GetCount(), count);
}

// Covers the ways a name can match: the family name in any case, the full name of one of its
// faces, and a Windows name with an installed substitute. An unknown or empty name gives null.
TEST(VQInstalledFonts, LookupByNameFullNameAndWindowsNames) {
    VQEnumerateFontFamilies(true);
    VQFontFamily* dejavu = VQFindFontFamily(u"DejaVu Sans");
    ASSERT_NE(dejavu, nullptr);
    EXPECT_EQ(VQFindFontFamily(u"dejavu sans"), dejavu);
    // The full name of one style returns the whole family, not that style.
    EXPECT_EQ(VQFindFontFamily(u"DejaVu Sans Bold Oblique"), dejavu);
    EXPECT_EQ(VQFindFontFamily(u"No Such Font Anywhere"), nullptr);
    EXPECT_EQ(VQFindFontFamily(u""), nullptr);
    // Windows names find an installed metric-compatible family.
    struct Case {
        const char16_t* windows;
        const char16_t* installed;
    } cases[] = {{u"Arial", u"Liberation Sans"},
                 {u"Times New Roman", u"Liberation Serif"},
                 {u"Courier New", u"Liberation Mono"}};
    for (const Case& c : cases) {
        VQFontFamily* family = VQFindFontFamily(c.windows);
        ASSERT_NE(family, nullptr) << VQString(c.windows).ToUtf8();
        EXPECT_EQ(family->GetName(), c.installed) << VQString(c.windows).ToUtf8();
        // The face lookup makes the same substitution, and the style flags apply to the
        // substitute: Arial with bold set gives the bold face of Liberation Sans.
        const VQInstalledFace* bold = VQFindInstalledFace(VQString(c.windows), true, false);
        ASSERT_NE(bold, nullptr);
        EXPECT_EQ(bold->family, c.installed);
        EXPECT_TRUE(bold->bold);
        // Same advance widths is what metric-compatible means: the em square agrees.
        EXPECT_EQ(bold->textMetric.ntmSizeEM, 2048u);
    }
}

// Results are compared with the pointers the setters returned, so what counts is which slot
// answers, not whether two fonts have equal contents.
TEST(VQFontFamily, FallbackGetters) {
    VQEnumLogFont elf;
    VQNewTextMetric tm;
    VQCopyFontName(elf.elfFullName, 64, u"Regular");
    VQFont regular(&elf, &tm);
    // The one record is rewritten between the constructors, so each font has to take its values
    // while it is constructed. If the fonts kept a pointer to it, all three would end up named
    // Italic and the match on Bold below would fail.
    VQCopyFontName(elf.elfFullName, 64, u"Bold");
    VQFont bold(&elf, &tm);
    VQCopyFontName(elf.elfFullName, 64, u"Italic");
    VQFont italic(&elf, &tm);

    VQFontFamily onlyRegular;
    VQFont* r = onlyRegular.SetRegularFont(regular);
    // With the argument true, a getter whose style is absent falls back to another font, here the
    // only one there is.
    EXPECT_EQ(onlyRegular.GetBoldFont(true), r);
    EXPECT_EQ(onlyRegular.GetPlainFont(true), r);
    EXPECT_EQ(onlyRegular.GetItalicFont(true), r);
    EXPECT_EQ(onlyRegular.GetUprightFont(true), r);

    VQFontFamily three;
    three.SetRegularFont(regular);
    VQFont* b = three.SetBoldFont(bold);
    VQFont* i = three.SetItalicFont(italic);
    EXPECT_EQ(three.GetItalicFont(true), i);
    EXPECT_EQ(three.GetBoldFont(true), b);
    // The names can mislead: although the regular font is present, the plain getter gives the
    // italic font and the upright getter gives the bold one.
    EXPECT_EQ(three.GetPlainFont(true), i);
    EXPECT_EQ(three.GetUprightFont(true), b);
    // Matches answers for the family by the name of a member font. It distinguishes case, unlike
    // VQFindFontFamily, which finds "dejavu sans" in an earlier test.
    EXPECT_TRUE(three.Matches(u"Bold"));
    EXPECT_FALSE(three.Matches(u"bold"));  // exact comparison
    // With false and no font in the slot there is no fallback, and the result is null.
    EXPECT_EQ(VQFontFamily().GetBoldFont(false), nullptr);
}

// Fills two of the four slots and expects the other two to be null after loading, so the stored
// form has to record which slots are present.
TEST(VQFontFamily, StoredFormRoundTripsPresentSlotsOnly) {
    VQEnumerateFontFamilies(true);
    VQFontFamily* installed = VQFindFontFamily(u"Liberation Serif");
    ASSERT_NE(installed, nullptr);
    VQFontFamily family;
    family.SetName(installed->GetName());
    family.SetDisplayName(installed->GetDisplayName().c_str());
    family.SetFlags(7);
    // SetStyle goes through the pointer that the setter returns, so the 3 belongs to the font this
    // family is about to store.
    family.SetRegularFont(*installed->GetRegular())->SetStyle(3);
    family.SetBoldItalicFont(*installed->GetBoldItalic());
    auto bytes = Store([&](VQArchive& ar) { ar.WriteObject(&family); });
    Load(bytes, [&](VQArchive& ar) {
        // The caller owns the object read from the archive, hence the unique_ptr.
        std::unique_ptr<VQFontFamily> loaded(ar.ReadObjectOf<VQFontFamily>());
        ASSERT_TRUE(loaded);
        EXPECT_EQ(loaded->GetFlags(), 7u);
        EXPECT_EQ(loaded->GetName(), u"Liberation Serif");
        EXPECT_EQ(loaded->GetBold(), nullptr);
        EXPECT_EQ(loaded->GetItalic(), nullptr);
        ASSERT_NE(loaded->GetRegular(), nullptr);
        ASSERT_NE(loaded->GetBoldItalic(), nullptr);
        EXPECT_EQ(loaded->GetRegular()->GetStyle(), 3u);
        EXPECT_EQ(loaded->GetBoldItalic()->GetFullName(), u"Liberation Serif Bold Italic");
        EXPECT_EQ(loaded->GetBoldItalic()->GetLogFont().lfWeight, 700);
        EXPECT_EQ(loaded->GetBoldItalic()->GetTextMetric().ntmSizeEM, 2048u);
    });
}

// Pins the byte layout of the two records at the end of a stored font, so that a change of field
// order, width or padding shows up even when the code could still read its own output.
TEST(VQFont, StoredRecordsAreRawAndVersioned) {
    VQEnumLogFont elf;
    elf.elfLogFont.lfHeight = -1234;
    elf.elfLogFont.lfWeight = 700;
    elf.elfLogFont.lfItalic = 255;
    VQCopyFontName(elf.elfLogFont.lfFaceName, 32, u"Face");
    VQCopyFontName(elf.elfFullName, 64, u"Face Bold Italic");
    VQCopyFontName(elf.elfStyle, 32, u"Bold Italic");
    VQNewTextMetric tm;
    tm.tmAscent = 1900;
    tm.tmBreakChar = 32;
    tm.tmCharSet = 1;
    tm.ntmFlags = 0x21;
    tm.ntmAvgWidth = 99;
    VQFont font(&elf, &tm);
    font.SetStyle(5);
    auto bytes = Store([&](VQArchive& ar) { font.Serialize(ar); });
    // version, names and value, style, then 284 + 76 bytes.
    size_t records = bytes.size() - 284 - 76;
    // Le32 gives an unsigned value, so the negative height is compared in two's complement, as
    // 0xFFFFFB2E.
    EXPECT_EQ(vqtest::Le32(bytes, records), uint32_t(-1234));
    EXPECT_EQ(vqtest::Le32(bytes, records + 16), 700u);
    EXPECT_EQ(bytes[records + 20], 255);
    // The low byte of the first UTF-16 character, which comes first in little-endian order.
    EXPECT_EQ(bytes[records + 28], 'F');
    EXPECT_EQ(bytes[records + 92], 'F');          // full name
    EXPECT_EQ(vqtest::Le32(bytes, records + 284 + 4), 1900u);
    EXPECT_EQ(bytes[records + 284 + 50], 32);     // tmBreakChar
    EXPECT_EQ(bytes[records + 284 + 56], 1);      // tmCharSet
    // The character set at 56 is a single byte, and padding fills the three bytes up to this
    // aligned field.
    EXPECT_EQ(vqtest::Le32(bytes, records + 284 + 60), 0x21u);
    // The last field of the record: 72 + 4 = 76.
    EXPECT_EQ(vqtest::Le32(bytes, records + 284 + 72), 99u);
    VQFont loaded;
    Load(bytes, [&](VQArchive& ar) { loaded.Serialize(ar); });
    EXPECT_EQ(loaded.GetStyle(), 5u);
    // The font's name is taken from the full name, not from the shorter face name checked next.
    EXPECT_EQ(loaded.GetName(), u"Face Bold Italic");
    EXPECT_EQ(loaded.GetFaceName(), u"Face");
    EXPECT_EQ(loaded.GetLogFont().lfHeight, -1234);
    EXPECT_EQ(loaded.GetTextMetric().ntmAvgWidth, 99u);

    // The version comes first in the stored form, so this turns it into 2, which the loader has to
    // refuse. FAIL ends the test if nothing is thrown.
    bytes[0] = 2;
    try {
        Load(bytes, [&](VQArchive& ar) { loaded.Serialize(ar); });
        FAIL();
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::badSchema);
    }
    // A record cut short is the end of the data.
    auto cut = Store([&](VQArchive& ar) { font.Serialize(ar); });
    cut.resize(cut.size() - 10);
    EXPECT_THROW(Load(cut, [&](VQArchive& ar) { loaded.Serialize(ar); }), VQArchiveException);
}

// ---- outlines ----

TEST(VQGlyphOutline, OutlinesMatchTheFontEngine) {
    for (const SampleFont& sample : kSampleFonts) {
        const VQInstalledFace* installed = FaceOf(sample.family);
        ASSERT_NE(installed, nullptr);
        VQFontFace face;
        // No em size is given, so the coordinates are in font units, the same units that
        // FT_LOAD_NO_SCALE gives on the reference side.
        ASSERT_TRUE(face.OpenFile(installed->path, installed->index));
        FtFace reference(*installed);
        ASSERT_NE(reference.face, nullptr);
        for (const char* c = kSampleText; *c; ++c) {
            std::string what = VQString(sample.family).ToUtf8() + " '" + *c + "'";
            std::vector<uint8_t> buffer;
            VQGlyphMetrics metrics;
            ASSERT_TRUE(face.GetGlyphOutline(uint8_t(*c), buffer, &metrics)) << what;
            VQGlyphOutline outline;
            ASSERT_EQ(outline.SetFromNativeOutline(buffer.data(), buffer.size()), 1) << what;
            ASSERT_EQ(FT_Load_Char(reference.face, FT_ULong(uint8_t(*c)), FT_LOAD_NO_SCALE), 0);
            // Refers to the face's glyph slot, which the next FT_Load_Char overwrites, so it holds
            // for this letter only.
            const FT_Outline& o = reference.face->glyph->outline;
            EXPECT_EQ(metrics.cellIncX, reference.face->glyph->metrics.horiAdvance) << what;
            ASSERT_EQ(outline.GetContourCount(), o.n_contours) << what;
            // A space succeeds with an empty buffer, an advance width and no contours. Its minimum
            // stays at the starting value, so there are no bounds to compare.
            if (*c == ' ') {
                EXPECT_TRUE(buffer.empty());
                EXPECT_EQ(outline.GetMinX(), VQGlyphOutline::kEmptyMin);
                continue;
            }
            int first = 0;
            // Started the wrong way round so that the first point replaces both. Control points
            // count too, so the bounds may reach beyond the drawn curve.
            int16_t minX = 32767, maxY = -32768;
            for (int k = 0; k < o.n_contours; ++k) {
                const VQGlyphContour& contour = outline.GetContours()[size_t(k)];
                EXPECT_EQ(contour.pointCount, contour.points.size());
                if (sample.cff)
                    CheckCubicContour(o, first, o.contours[k], contour, what.c_str());
                else
                    CheckQuadraticContour(o, first, o.contours[k], contour, what.c_str());
                for (const VQGlyphPoint& p : contour.points) {
                    minX = std::min(minX, p.x);
                    maxY = std::max(maxY, p.y);
                }
                // Contour ends are inclusive: with ends 11 and 23, the second contour runs from 12
                // to 23.
                first = o.contours[k] + 1;
            }
            EXPECT_EQ(outline.GetMinX(), minX) << what;
            EXPECT_EQ(outline.GetMaxY(), maxY) << what;
        }
        // A character the font lacks has no outline.
        std::vector<uint8_t> buffer;
        EXPECT_FALSE(face.GetGlyphOutline(0xE000, buffer));
    }
}

TEST(VQGlyphOutline, ScaledOutlinesFollowTheEmSize) {
    const VQInstalledFace* installed = FaceOf(u"DejaVu Sans");
    ASSERT_NE(installed, nullptr);
    VQFontFace design, scaled;
    ASSERT_TRUE(design.OpenFile(installed->path, installed->index));
    // The third argument sets the em size. Half of the design size of 2048 makes the expected
    // values simple halves.
    ASSERT_TRUE(scaled.OpenFile(installed->path, installed->index, 1024));
    EXPECT_EQ(design.GetEmSize(), 2048);
    std::vector<uint8_t> a, b;
    VQGlyphMetrics ma, mb;
    ASSERT_TRUE(design.GetGlyphOutline('H', a, &ma));
    ASSERT_TRUE(scaled.GetGlyphOutline('H', b, &mb));
    VQGlyphOutline oa, ob;
    oa.SetFromNativeOutline(a.data(), a.size());
    ob.SetFromNativeOutline(b.data(), b.size());
    EXPECT_EQ(ob.GetMaxX(), oa.GetMaxX() / 2);
    // Advances round to the nearest unit, whereas the coordinate above rounds down: 1541 becomes
    // 771 as an advance but 770 as a coordinate.
    EXPECT_EQ(mb.cellIncX, (ma.cellIncX + 1) / 2);
    // One past the limit is refused, also on a face object that already has a font open.
    EXPECT_FALSE(scaled.OpenFile(installed->path, installed->index, VQFontFace::kMaxEmSize + 1));
}

namespace {

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
// Writes a 16.16 fixed-point number. 10.75 becomes 0x000AC000 and -10.25 becomes 0xFFF5C000, whose
// upper half is -11; this is why dropping the fraction rounds negative values down too.
void PutFixed(std::vector<uint8_t>& b, double v) { Put32(b, uint32_t(int32_t(std::lround(v * 65536)))); }

}  // namespace

TEST(VQGlyphOutline, DecodesNativeRecords) {
    // One polygon: a line record of 3 points and a spline record of 3 points.
    std::vector<uint8_t> buffer;
    // The polygon's size counts everything in it: a 16-byte header, then two curve records, each
    // with a 4-byte head and three points of 8 bytes, 72 in all.
    Put32(buffer, 16 + 4 + 24 + 4 + 24);
    Put32(buffer, 24);
    PutFixed(buffer, 10.75);
    PutFixed(buffer, -10.25);
    Put16(buffer, 1);
    Put16(buffer, 3);
    // The six values are x and y in turn: (20, 21), (22, 23), (24, 25).
    for (int i = 0; i < 6; ++i) PutFixed(buffer, 20 + i);
    Put16(buffer, 2);
    Put16(buffer, 3);
    // Likewise (-5, -6), (-7, -8), (-9, -10); the first two are controls and the last lies on the
    // curve.
    for (int i = 0; i < 6; ++i) PutFixed(buffer, -5 - i);
    VQGlyphOutline outline;
    ASSERT_EQ(outline.SetFromNativeOutline(buffer.data(), buffer.size()), 1);
    ASSERT_EQ(outline.GetContourCount(), 1);
    const VQGlyphContour& contour = outline.GetContours()[0];
    // The start point from the header counts as a point, so there are 1 + 3 + 3.
    ASSERT_EQ(contour.pointCount, 7);
    const int16_t kinds[] = {2, 2, 2, 2, 1, 1, 2};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(contour.points[size_t(i)].kind, kinds[i]) << i;
    EXPECT_EQ(contour.points[0].x, 10);   // 10.75 rounds down
    EXPECT_EQ(contour.points[0].y, -11);  // -10.25 rounds down
    EXPECT_EQ(outline.GetMaxX(), 24);
    // The lowest y comes from the start point, since the spline only reaches -10. The bounds
    // therefore have to include the header's point.
    EXPECT_EQ(outline.GetMinY(), -11);
    EXPECT_EQ(outline.GetMinX(), -9);

    VQGlyphOutline empty;
    // Null with size 0 is valid input: an outline without contours, with its bounds left at their
    // starting extremes. Reset differs and sets them to 0.
    EXPECT_EQ(empty.SetFromNativeOutline(nullptr, 0), 1);
    EXPECT_EQ(empty.GetContourCount(), 0);
    EXPECT_EQ(empty.GetMinX(), 32767);
    EXPECT_EQ(empty.GetMaxY(), -32768);
    empty.Reset();
    EXPECT_EQ(empty.GetMinX(), 0);

    // Records that run past their polygon or the buffer are refused whole.
    auto zeroCb = buffer;
    // The polygon size becomes 0, with which a reader would never move on.
    zeroCb[0] = zeroCb[1] = 0;
    auto bigCb = buffer;
    // The size becomes 0x7F48, or 32584 bytes, in a buffer of 72.
    bigCb[1] = 0x7F;
    auto bigCount = buffer;
    // Changes the low byte of the first curve's point count, just after the 16-byte header and the
    // 2-byte type. 255 points would need 2040 bytes.
    bigCount[16 + 2] = 0xFF;
    for (auto* bad : {&zeroCb, &bigCb, &bigCount}) {
        VQGlyphOutline o;
        EXPECT_EQ(o.SetFromNativeOutline(bad->data(), bad->size()), 0);
        EXPECT_EQ(o.GetContourCount(), 0);
    }
    VQGlyphOutline cut;
    // The header still says 72 bytes but only 69 are passed, so the last coordinate is incomplete.
    EXPECT_EQ(cut.SetFromNativeOutline(buffer.data(), buffer.size() - 3), 0);
}

// ---- TrueType tables ----

TEST(VQTrueTypeFile, ReadsTablesNamesAndMetrics) {
    struct Case {
        const char16_t* family;
        // shift is the base-2 logarithm of unitsPerEm: 2048 is 2 to the power 11.
        uint16_t unitsPerEm, shift;
    } cases[] = {{u"DejaVu Sans", 2048, 11}, {u"Liberation Serif", 2048, 11}};
    for (const Case& c : cases) {
        const VQInstalledFace* installed = FaceOf(c.family);
        ASSERT_NE(installed, nullptr);
        FtFace reference(*installed);
        VQTrueTypeFile file;
        file.LoadFromData(FontBytes(*installed), installed->index, VQTrueTypeFile::namesWindows, false);
        ASSERT_TRUE(file.IsLoaded());
        EXPECT_GE(file.GetRecognisedTableCount(), 8);
        EXPECT_EQ(file.GetUnitsPerEm(), c.unitsPerEm);
        EXPECT_EQ(file.GetUnitsPerEmShift(), c.shift);
        EXPECT_EQ(file.GetName(1), c.family);
        EXPECT_EQ(file.GetNumGlyphs(), reference.face->num_glyphs);
        // One entry per glyph, although the loca table itself holds one offset more than there are
        // glyphs.
        EXPECT_EQ(file.GetGlyphLocations().size(), size_t(reference.face->num_glyphs));
        // The hmtx table has full entries only for the first numberOfHMetrics glyphs. Indexing
        // this list by glyph, as done for "A" below, is valid only within that count.
        EXPECT_EQ(file.GetHorizontalMetrics().size(), file.GetHorizontalHeader().numberOfHMetrics);
        EXPECT_EQ(file.GetHorizontalHeader().ascender, reference.face->ascender);
        EXPECT_EQ(file.GetOS2().usWeightClass, 400);
        EXPECT_EQ(file.GetXMin(), reference.face->bbox.xMin);
        // The advance of "A" agrees with the engine's.
        FT_UInt glyph = FT_Get_Char_Index(reference.face, 'A');
        FT_Load_Glyph(reference.face, glyph, FT_LOAD_NO_SCALE);
        EXPECT_EQ(file.GetHorizontalMetrics()[glyph].advanceWidth, reference.face->glyph->metrics.horiAdvance);
        VQString version, notice;
        file.GetVersion(version);
        file.GetNotice(notice);
        EXPECT_EQ(version.Left(8), u"Version ");
        EXPECT_FALSE(notice.IsEmpty());
        // The name table directory entry is found by its tag.
        const VQTrueTypeTable* name = file.FindTable(0x6E616D65);
        ASSERT_NE(name, nullptr);
        // The length is rounded up to a multiple of four and the data is kept at that size: a
        // table of 1001 bytes occupies 1004.
        EXPECT_EQ(name->paddedLength % 4, 0u);
        EXPECT_EQ(name->data.size(), name->paddedLength);
    }
}

// The last argument of LoadFromData and Load asks for names only. The same CFF font fails the full
// reading for want of glyph tables and passes with that argument set.
TEST(VQTrueTypeFile, MacintoshNamesAndCFFFontsLoadNamesOnly) {
    const VQInstalledFace* cff = FaceOf(u"Nimbus Roman");
    ASSERT_NE(cff, nullptr);
    VQTrueTypeFile file;
    file.LoadFromData(FontBytes(*cff), cff->index, VQTrueTypeFile::namesWindows, false);
    EXPECT_FALSE(file.IsLoaded());  // no glyf and loca: seven tables
    EXPECT_EQ(file.GetRecognisedTableCount(), 7);
    file.LoadFromData(FontBytes(*cff), cff->index, VQTrueTypeFile::namesWindows, true);
    EXPECT_TRUE(file.IsLoaded());
    EXPECT_EQ(file.GetName(1), u"Nimbus Roman");
    EXPECT_EQ(file.GetUnitsPerEm(), 1000);
    // 1000 is not a power of two, so there is no shift to give and the value is 0.
    EXPECT_EQ(file.GetUnitsPerEmShift(), 0);

    // Through the installed font itself, the way the font builder asks.
    VQEnumerateFontFamilies(true);
    VQFontFamily* dejavu = VQFindFontFamily(u"DejaVu Sans");
    ASSERT_NE(dejavu, nullptr);
    VQTrueTypeFile names;
    // Load returns 0 for success, the opposite of SetFromNativeOutline, which returns 1.
    ASSERT_EQ(names.Load(*dejavu->GetBold(), VQTrueTypeFile::namesMacintosh, true), 0);
    EXPECT_EQ(names.GetName(4), u"DejaVu Sans Bold");
    VQString trademark;
    names.GetTrademark(trademark);
    VQTrueTypeFile full;
    EXPECT_EQ(full.Load(*dejavu->GetRegular(), VQTrueTypeFile::namesWindows, false), 0);
    VQTrueTypeFile cffFull;
    VQFontFamily* nimbus = VQFindFontFamily(u"Nimbus Roman");
    ASSERT_NE(nimbus, nullptr);
    // A font without the needed tables is reported by the return value 1, not by an exception.
    EXPECT_EQ(cffFull.Load(*nimbus->GetRegular(), VQTrueTypeFile::namesWindows, false), 1);
}

// Each case damages one place in a copy of a good font. The probe reads the undamaged font first,
// to tell where its tables and directory entries lie.
TEST(VQTrueTypeFile, CorruptFontsRaiseInvalidFile) {
    const VQInstalledFace* installed = FaceOf(u"DejaVu Sans");
    ASSERT_NE(installed, nullptr);
    const std::vector<uint8_t> good = FontBytes(*installed);
    VQTrueTypeFile probe;
    probe.LoadFromData(good, 0, 2, false);
    // TrueType numbers are big-endian, so the high byte comes first.
    auto setU16 = [](std::vector<uint8_t>& b, size_t at, uint16_t v) {
        b[at] = uint8_t(v >> 8);
        b[at + 1] = uint8_t(v);
    };
    // Directory records are 16 bytes each after a 12-byte header, so the third one is at 44. This
    // relies on GetTables keeping the order of the directory. 0 means the tag was not found, as no
    // record can start there.
    auto directoryEntry = [&](uint32_t tag) {
        for (size_t i = 0; i < probe.GetTables().size(); ++i)
            if (probe.GetTables()[i].tag == tag) return 12 + 16 * i;
        return size_t(0);
    };
    const VQTrueTypeTable& hhea = *probe.FindTable(0x68686561);
    const VQTrueTypeTable& loca = *probe.FindTable(0x6C6F6361);

    auto shortHead = good;
    // A record's length is a 32-bit number at offset 12, so offset 14 is its lower half.
    setU16(shortHead, directoryEntry(0x68656164) + 14, 20);  // head length 20
    auto manyMetrics = good;
    // Sets numberOfHMetrics. 65535 entries of 4 bytes would need 262140 bytes of hmtx data.
    setU16(manyMetrics, hhea.offset + 34, 0xFFFF);
    auto shortLoca = good;
    // Claims a quarter of the real length, too little for the glyph count. Only the lower half is
    // written, so this counts on the original length being below 65536.
    setU16(shortLoca, directoryEntry(0x6C6F6361) + 14, uint16_t(loca.length / 4));
    auto manyTables = good;
    // Sets the number of tables; 65535 directory records would take over a million bytes.
    setU16(manyTables, 4, 0xFFFF);
    auto collection = good;
    // With the collection tag in front, the bytes after it are read as a collection header, which
    // they are not.
    collection[0] = 't', collection[1] = 't', collection[2] = 'c', collection[3] = 'f';

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        // Text that the exception has to contain. It names the part being read, so a case cannot
        // pass because some other check fired.
        const char* mention;
    } cases[] = {
        {"cut in the directory", {good.begin(), good.begin() + 40}, "table directory"},
        {"cut after the directory", {good.begin(), good.begin() + 400}, "head"},
        {"short head", shortHead, "head table"},
        {"too many metrics", manyMetrics, "hmtx table"},
        {"short loca", shortLoca, "loca table"},
        {"too many tables", manyTables, "table directory"},
        {"bad collection", collection, "offset table"},
        {"empty", {}, "offset table"},
    };
    for (const Case& c : cases) {
        VQTrueTypeFile file;
        try {
            file.LoadFromData(c.bytes, 0, 2, false);
            // Not fatal, unlike FAIL, so the remaining cases still run.
            ADD_FAILURE() << c.what;
        } catch (const VQFileException& e) {
            EXPECT_EQ(e.m_cause, VQFileException::invalidFile) << c.what;
            // The exception carries the description of the damaged part in its file name field.
            EXPECT_NE(e.m_fileName.ToUtf8().find(c.mention), std::string::npos) << c.what << ": " << e.m_fileName.ToUtf8();
        }
        EXPECT_FALSE(file.IsLoaded());
        // The font engine refuses them or reads them without harm.
        VQFontFace face;
        if (face.OpenMemory(c.bytes, 0)) {
            std::vector<uint8_t> buffer;
            face.GetGlyphOutline('A', buffer);
        }
    }
}

// The OS/2 table is optional even for a full reading: with it hidden, eight recognised tables are
// enough.
TEST(VQTrueTypeFile, FontWithoutOS2TakesItsMetricsFromTheHorizontalHeader) {
    auto bytes = vqtest::ReadFileBytes(vqtest::DataDir() / "fonts/minimal.ttf");
    ASSERT_GT(bytes.size(), 16u);
    ASSERT_EQ(std::string(bytes.begin() + 12, bytes.begin() + 16), "OS/2");  // first directory entry
    bytes[15] = '3';  // the tag no longer names a recognised table
    VQTrueTypeFile file;
    file.LoadFromData(bytes, 0, VQTrueTypeFile::namesMacintosh, false);
    ASSERT_TRUE(file.IsLoaded());
    EXPECT_EQ(file.GetRecognisedTableCount(), 8);
    const VQTrueTypeFile::HorizontalHeader& hhea = file.GetHorizontalHeader();
    EXPECT_NE(hhea.ascender, 0);
    EXPECT_EQ(file.GetOS2().usWinAscent, uint16_t(hhea.ascender));
    EXPECT_EQ(file.GetOS2().sTypoAscender, hhea.ascender);
    // The descender is normally negative and is taken over bit for bit, so -200 would appear here
    // as 65336.
    EXPECT_EQ(file.GetOS2().usWinDescent, uint16_t(hhea.descender));
    EXPECT_EQ(file.GetOS2().sTypoDescender, hhea.descender);
    EXPECT_EQ(file.GetOS2().sTypoLineGap, hhea.lineGap);
    // The horizontal header has no weight to offer, so this field stays 0.
    EXPECT_EQ(file.GetOS2().usWeightClass, 0);
}

TEST(VQTrueTypeFile, WindowsNamesKeepEveryCharacter) {
    // A font of a name table only: one Windows (US English) record and one Macintosh
    // record for the family name. Without the mend, only the low byte of each UTF-16
    // character was kept, so the Greek capital omega (U+03A9) came out as the
    // copyright sign (0xA9).
    auto be16 = [](std::vector<uint8_t>& b, uint16_t v) {
        b.push_back(uint8_t(v >> 8));
        b.push_back(uint8_t(v));
    };
    const std::u16string windows = u"\u03A9mega \u00C9";
    const std::string mac = "Caf\x8E";  // Mac Roman e acute
    std::vector<uint8_t> name;
    be16(name, 0);
    be16(name, 2);
    // Where the strings begin: a 6-byte header and two records of 12 bytes make 30.
    be16(name, 6 + 2 * 12);
    // Platform, encoding, language, name id, then length and offset in bytes. The Windows name has
    // 7 characters and takes 14 bytes, so the Macintosh one starts at offset 14.
    const uint16_t records[2][6] = {{3, 1, 1033, 1, uint16_t(2 * windows.size()), 0},
                                    {1, 0, 0, 1, uint16_t(mac.size()), uint16_t(2 * windows.size())}};
    for (const auto& record : records)
        for (uint16_t v : record) be16(name, v);
    for (char16_t c : windows) be16(name, c);
    name.insert(name.end(), mac.begin(), mac.end());
    std::vector<uint8_t> font;
    // Offset table (version 1.0, one table), then the name table's directory record.
    for (uint16_t v : {1, 0, 1, 16, 0, 0}) be16(font, v);
    for (char c : std::string("name")) font.push_back(uint8_t(c));
    // Checksum, offset and length. The table follows the 12-byte header and this single 16-byte
    // record, hence 28. The checksum is left 0 and the font still loads.
    for (uint32_t v : {0u, 28u, uint32_t(name.size())}) {
        be16(font, uint16_t(v >> 16));
        be16(font, uint16_t(v));
    }
    font.insert(font.end(), name.begin(), name.end());

    VQTrueTypeFile file;
    file.LoadFromData(font, 0, VQTrueTypeFile::namesWindows, true);
    ASSERT_TRUE(file.IsLoaded());
    EXPECT_EQ(file.GetName(1), VQString(windows));
    file.LoadFromData(font, 0, VQTrueTypeFile::namesMacintosh, true);
    ASSERT_TRUE(file.IsLoaded());
    EXPECT_EQ(file.GetName(1), u"Caf\u00E9");
    // Not enough tables for the full reading.
    file.LoadFromData(font, 0, VQTrueTypeFile::namesWindows, false);
    EXPECT_FALSE(file.IsLoaded());
}

TEST(VQTrueTypeFile, MinimalFontExactly) {
    auto bytes = vqtest::ReadFileBytes(vqtest::DataDir() / "fonts/minimal.ttf");
    ASSERT_FALSE(bytes.empty());
    VQTrueTypeFile file;
    file.LoadFromData(bytes, 0, VQTrueTypeFile::namesMacintosh, false);
    ASSERT_TRUE(file.IsLoaded());
    EXPECT_EQ(file.GetRecognisedTableCount(), 9);
    // Counts the directory's tables, including the one the reader does not recognise.
    EXPECT_EQ(file.GetTables().size(), 10u);
    EXPECT_EQ(file.GetUnitsPerEm(), 1024);
    EXPECT_EQ(file.GetUnitsPerEmShift(), 10);
    EXPECT_EQ(file.GetName(1), u"Seed Sans");
    EXPECT_EQ(file.GetName(5), u"Version 1.0");
    EXPECT_EQ(file.GetName(3), u"");  // not in the font
    EXPECT_EQ(file.GetNumGlyphs(), 2);
    ASSERT_EQ(file.GetGlyphLocations().size(), 2u);
    // A glyph of length 0 is valid and has no outline data.
    EXPECT_EQ(file.GetGlyphLocations()[0].length, 0u);
    EXPECT_EQ(file.GetGlyphLocations()[1].length, 40u);
    EXPECT_EQ(file.GetHorizontalMetrics()[1].advanceWidth, 800);
    EXPECT_EQ(file.GetOS2().usLastCharIndex, 65);
    EXPECT_EQ(file.GetOS2().achVendID[0], 'N');
    // The character map's header is in host order after loading.
    const VQTrueTypeTable* cmap = file.FindTable(0x636D6170);
    ASSERT_NE(cmap, nullptr);
    // Bytes 2 and 3 hold the number of subtables. In the file a 1 is stored as 00 01; here the low
    // byte comes first, so the check assumes a little-endian host.
    EXPECT_EQ(cmap->data[2] | cmap->data[3] << 8, 1);

    VQFontFace face;
    ASSERT_TRUE(face.OpenMemory(bytes, 0));
    std::vector<uint8_t> native;
    ASSERT_TRUE(face.GetGlyphOutline('A', native));
    VQGlyphOutline outline;
    ASSERT_EQ(outline.SetFromNativeOutline(native.data(), native.size()), 1);
    ASSERT_EQ(outline.GetContourCount(), 1);
    // Starts at the first point on the curve; the control point before it closes the contour.
    const int16_t expected[][3] = {{2, 300, 700}, {1, 500, 1400}, {2, 700, 700}, {2, 500, 0}, {1, 100, 0}, {2, 300, 700}};
    const VQGlyphContour& contour = outline.GetContours()[0];
    ASSERT_EQ(contour.points.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(contour.points[i].kind, expected[i][0]) << i;
        EXPECT_EQ(contour.points[i].x, expected[i][1]) << i;
        EXPECT_EQ(contour.points[i].y, expected[i][2]) << i;
    }
    // The maximum comes from the control point at (500, 1400). The curve itself only rises to 700
    // / 4 + 1400 / 2 + 700 / 4 = 1050.
    EXPECT_EQ(outline.GetMaxY(), 1400);
    EXPECT_FALSE(face.GetGlyphOutline('B', native));
}
