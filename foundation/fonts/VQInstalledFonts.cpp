#include "foundation/fonts/VQInstalledFonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cmath>
#include <mutex>

#include "foundation/fonts/VQFreeType_p.h"
#include "foundation/text/VQCharType.h"
#include "foundation/text/VQCodePage.h"

#include FT_SFNT_NAMES_H
#include FT_TRUETYPE_IDS_H
#include FT_TRUETYPE_TABLES_H

namespace {

// Windows names first (US English, then any language), then Unicode, then Macintosh.
VQString SfntName(FT_Face face, FT_UShort nameId) {
    int best = -1, bestRank = 99;
    FT_UInt count = FT_Get_Sfnt_Name_Count(face);
    for (FT_UInt i = 0; i < count; ++i) {
        FT_SfntName name;
        if (FT_Get_Sfnt_Name(face, i, &name) != 0 || name.name_id != nameId) continue;
        int rank = 99;
        if (name.platform_id == TT_PLATFORM_MICROSOFT && (name.encoding_id == TT_MS_ID_UNICODE_CS ||
                                                          name.encoding_id == TT_MS_ID_SYMBOL_CS))
            rank = name.language_id == 0x409 ? 0 : 1;
        else if (name.platform_id == TT_PLATFORM_APPLE_UNICODE)
            rank = 2;
        else if (name.platform_id == TT_PLATFORM_MACINTOSH && name.encoding_id == TT_MAC_ID_ROMAN &&
                 name.language_id == 0)
            rank = 3;
        if (rank < bestRank) {
            bestRank = rank;
            best = int(i);
        }
    }
    if (best < 0) return VQString();
    FT_SfntName name;
    FT_Get_Sfnt_Name(face, FT_UInt(best), &name);
    if (bestRank == 3)
        return VQString(VQMacRomanToUtf16(std::string_view(reinterpret_cast<const char*>(name.string), name.string_len)));
    std::u16string text;
    for (FT_UInt i = 0; i + 1 < name.string_len; i += 2) text += char16_t(name.string[i] << 8 | name.string[i + 1]);
    return VQString(text);
}

bool StartsWithPunctuation(const VQString& text) {
    char16_t c = text.IsEmpty() ? 0 : text[0];
    return (c >= u'!' && c <= u'/') || (c >= u':' && c <= u'@') || (c >= u'[' && c <= u'`') || (c >= u'{' && c <= u'~');
}

// Pitch and family bits of a LOGFONT from the face's own classification.
uint8_t PitchAndFamily(FT_Face face, const TT_OS2* os2) {
    bool fixed = FT_IS_FIXED_WIDTH(face);
    uint8_t family = 0;
    if (fixed) {
        family = 0x30;  // modern
    } else if (os2 && os2->panose[0] == 2) {
        family = (os2->panose[1] >= 11 && os2->panose[1] <= 13) ? 0x20 : 0x10;  // swiss : roman
    } else if (os2 && os2->panose[0] == 3) {
        family = 0x40;  // script
    } else if (os2 && os2->panose[0] == 4) {
        family = 0x50;  // decorative
    }
    return uint8_t((fixed ? 1 : 2) | family);
}

bool Describe(FT_Face face, const std::string& path, int32_t index, VQInstalledFace& out) {
    if (!FT_IS_SFNT(face) || !FT_IS_SCALABLE(face) || face->units_per_EM == 0) return false;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    const auto* head = static_cast<const TT_Header*>(FT_Get_Sfnt_Table(face, FT_SFNT_HEAD));
    const auto* hhea = static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA));
    if (os2 && os2->version == 0xFFFF) os2 = nullptr;
    if (!head || !hhea) return false;
    out.path = path;
    out.index = index;
    out.family = SfntName(face, TT_NAME_ID_FONT_FAMILY);
    out.style = SfntName(face, TT_NAME_ID_FONT_SUBFAMILY);
    out.fullName = SfntName(face, TT_NAME_ID_FULL_NAME);
    if (out.family.IsEmpty()) return false;
    if (out.fullName.IsEmpty()) out.fullName = out.family + u" " + out.style;
    // The legacy style bits decide the slot of a face within its family.
    if (os2) {
        out.italic = (os2->fsSelection & 0x0001) != 0;
        out.bold = (os2->fsSelection & 0x0020) != 0;
    } else {
        out.italic = (head->Mac_Style & 0x0002) != 0;
        out.bold = (head->Mac_Style & 0x0001) != 0;
    }
    out.cff = FT_Get_Sfnt_Table(face, FT_SFNT_MAXP) && !static_cast<const TT_MaxProfile*>(
                                                            FT_Get_Sfnt_Table(face, FT_SFNT_MAXP))->maxContours;
    out.cff = out.cff || FT_Load_Sfnt_Table(face, FT_MAKE_TAG('C', 'F', 'F', ' '), 0, nullptr, nullptr) == 0;

    int32_t weight = os2 && os2->usWeightClass ? os2->usWeightClass : 400;
    // The weight agrees with the slot: bold fonts at least 700, others below.
    if (out.bold && weight < 700) weight = 700;
    if (!out.bold && weight >= 700) weight = 400;
    int32_t ascent = os2 ? os2->usWinAscent : hhea->Ascender;
    int32_t descent = os2 ? os2->usWinDescent : -hhea->Descender;
    int32_t height = ascent + descent;

    VQLogFont& lf = out.logFont.elfLogFont;
    lf.lfHeight = height;
    lf.lfWidth = os2 ? os2->xAvgCharWidth : 0;
    lf.lfWeight = weight;
    lf.lfItalic = out.italic ? 255 : 0;
    lf.lfCharSet = 0;
    lf.lfOutPrecision = 3;  // outline font
    lf.lfClipPrecision = 2;
    lf.lfQuality = 1;
    lf.lfPitchAndFamily = PitchAndFamily(face, os2);
    VQCopyFontName(lf.lfFaceName, VQLogFont::kFaceNameLength, out.family.c_str());
    VQCopyFontName(out.logFont.elfFullName, VQEnumLogFont::kFullNameLength, out.fullName.c_str());
    VQCopyFontName(out.logFont.elfStyle, VQEnumLogFont::kStyleLength, out.style.c_str());

    VQNewTextMetric& tm = out.textMetric;
    tm.tmHeight = height;
    tm.tmAscent = ascent;
    tm.tmDescent = descent;
    tm.tmInternalLeading = height - face->units_per_EM;
    int32_t hheaHeight = hhea->Ascender - hhea->Descender + hhea->Line_Gap;
    tm.tmExternalLeading = std::max(0, hheaHeight - height);
    tm.tmAveCharWidth = os2 ? os2->xAvgCharWidth : 0;
    tm.tmMaxCharWidth = hhea->advance_Width_Max;
    tm.tmWeight = weight;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    uint16_t first = os2 ? os2->usFirstCharIndex : 32;
    uint16_t last = os2 ? os2->usLastCharIndex : 255;
    tm.tmFirstChar = first;
    tm.tmLastChar = last;
    tm.tmBreakChar = first <= 32 && last >= 32 ? 32 : first;
    tm.tmDefaultChar = tm.tmBreakChar > 0 ? char16_t(tm.tmBreakChar - 1) : 0;
    tm.tmItalic = out.italic ? 255 : 0;
    // Bit 0 set means a variable pitch; bit 1 vector; bit 2 TrueType outlines.
    tm.tmPitchAndFamily = uint8_t((FT_IS_FIXED_WIDTH(face) ? 0 : 1) | 2 | (out.cff ? 0 : 4) | (lf.lfPitchAndFamily & 0xF0));
    tm.tmCharSet = 0;
    tm.ntmFlags = (out.italic ? 0x1u : 0) | (out.bold ? 0x20u : 0) | (!out.italic && !out.bold ? 0x40u : 0) |
                  (out.cff ? 0x20000u : 0x40000u);
    tm.ntmSizeEM = face->units_per_EM;
    tm.ntmCellHeight = uint32_t(height);
    tm.ntmAvgWidth = uint32_t(std::max(0, tm.tmAveCharWidth));
    return true;
}

std::vector<VQInstalledFace> ListFaces() {
    std::vector<std::pair<std::string, int>> files;
    if (FcConfig* config = FcInitLoadConfigAndFonts()) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
        FcObjectSet* objects = FcObjectSetBuild(FC_FILE, FC_INDEX, nullptr);
        if (FcFontSet* set = FcFontList(config, pattern, objects)) {
            for (int i = 0; i < set->nfont; ++i) {
                FcChar8* file = nullptr;
                int index = 0;
                if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) != FcResultMatch) continue;
                FcPatternGetInteger(set->fonts[i], FC_INDEX, 0, &index);
                // Named instances of variable fonts are left out: the base face stands for them.
                if (index >> 16) continue;
                files.emplace_back(reinterpret_cast<const char*>(file), index);
            }
            FcFontSetDestroy(set);
        }
        FcObjectSetDestroy(objects);
        FcPatternDestroy(pattern);
        FcConfigDestroy(config);
    }
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());

    std::vector<VQInstalledFace> faces;
    FT_Library library = VQFreeTypeLibrary();
    if (!library) return faces;
    std::lock_guard<std::mutex> lock(VQFreeTypeMutex());
    for (const auto& [path, index] : files) {
        FT_Face face = nullptr;
        if (FT_New_Face(library, path.c_str(), index, &face) != 0) continue;
        VQInstalledFace described;
        if (Describe(face, path, index, described)) faces.push_back(std::move(described));
        FT_Done_Face(face);
    }
    return faces;
}

// A face passes when its name is not that of a vertical-writing font and it has an
// outline for "A".
bool PassesOutlineTest(const VQInstalledFace& installed) {
    if (StartsWithPunctuation(installed.fullName)) return false;
    std::lock_guard<std::mutex> lock(VQFreeTypeMutex());
    FT_Face face = nullptr;
    if (FT_New_Face(VQFreeTypeLibrary(), installed.path.c_str(), installed.index, &face) != 0) return false;
    bool ok = FT_Get_Char_Index(face, 'A') != 0 &&
              FT_Load_Char(face, 'A', FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0 &&
              face->glyph->format == FT_GLYPH_FORMAT_OUTLINE && face->glyph->outline.n_points > 0;
    FT_Done_Face(face);
    return ok;
}

const VQInstalledFace* FindInFamily(const VQString& family, bool bold, bool italic) {
    const VQInstalledFace* best = nullptr;
    int bestScore = -1;
    for (const VQInstalledFace& face : VQGetInstalledFaces()) {
        if (face.family.CompareNoCase(family.c_str()) != 0) continue;
        int score = (face.bold == bold ? 2 : 0) + (face.italic == italic ? 1 : 0);
        if (score > bestScore) {
            best = &face;
            bestScore = score;
        }
    }
    return best;
}

std::once_flag s_enumerated;

}  // namespace

// The installed faces and the family list are never destroyed: a program may end while
// its font thread, left to finish on its own after a bounded wait, still reads them, and
// the destructors of statics run as the program ends.
const std::vector<VQInstalledFace>& VQGetInstalledFaces() {
    static const std::vector<VQInstalledFace>* const faces = new std::vector<VQInstalledFace>(ListFaces());
    return *faces;
}

std::vector<VQString> VQGetFontSubstitutes(const VQString& name) {
    std::vector<VQString> result;
    FcConfig* config = FcInitLoadConfig();
    if (!config) return result;
    FcPattern* pattern = FcPatternCreate();
    std::string utf8 = name.ToUtf8();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(utf8.c_str()));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcValue value;
    FcValueBinding binding;
    // The first value is the name itself; weak ones are generic fallbacks.
    for (int i = 1; FcPatternGetWithBinding(pattern, FC_FAMILY, i, &value, &binding) == FcResultMatch; ++i)
        if (binding != FcValueBindingWeak && value.type == FcTypeString)
            result.push_back(VQString::FromUtf8(reinterpret_cast<const char*>(value.u.s)));
    FcPatternDestroy(pattern);
    FcConfigDestroy(config);
    return result;
}

const VQInstalledFace* VQFindInstalledFace(const VQString& faceName, bool bold, bool italic) {
    if (const VQInstalledFace* face = FindInFamily(faceName, bold, italic)) return face;
    for (const VQString& substitute : VQGetFontSubstitutes(faceName))
        if (const VQInstalledFace* face = FindInFamily(substitute, bold, italic)) return face;
    return nullptr;
}

VQFontFamilyList& VQGetFontFamilyList() {
    static VQFontFamilyList* const list = new VQFontFamilyList;  // never destroyed (above)
    return *list;
}

bool VQEnumerateFontFamilies(bool) {
    // Every character set is one here: the list is filled once.
    std::call_once(s_enumerated, [] {
        VQFontFamilyList& list = VQGetFontFamilyList();
        const std::vector<VQInstalledFace>& faces = VQGetInstalledFaces();
        for (const VQInstalledFace& reported : faces) {
            const char16_t* faceName = reported.logFont.elfLogFont.lfFaceName;
            if (list.FindByName(faceName) || !PassesOutlineTest(reported)) continue;
            auto family = std::make_unique<VQFontFamily>();
            family->SetName(VQString(faceName));
            family->SetDisplayName(faceName);
            VQFontFamily* added = family.get();
            if (!list.InsertSorted(family.release())) {
                delete added;
                continue;
            }
            // Its styles: every face of the same legacy family name.
            for (const VQInstalledFace& style : faces) {
                if (VQStrCmp(style.logFont.elfLogFont.lfFaceName, faceName) != 0) continue;
                VQFont font(&style.logFont, &style.textMetric);
                if (style.bold && style.italic)
                    added->SetBoldItalicFont(font);
                else if (style.bold)
                    added->SetBoldFont(font);
                else if (style.italic)
                    added->SetItalicFont(font);
                else
                    added->SetRegularFont(font);
            }
        }
    });
    return true;
}

VQFontFamily* VQFindFontFamily(const char16_t* name) {
    if (!name || !*name) return nullptr;
    VQFontFamilyList& list = VQGetFontFamilyList();
    for (VQPosition pos = list.GetHeadPosition(); pos;) {
        auto* family = static_cast<VQFontFamily*>(list.GetNext(pos));
        if (family->GetDisplayName() == name || family->GetName().CompareNoCase(name) == 0) return family;
    }
    for (VQPosition pos = list.GetHeadPosition(); pos;) {
        auto* family = static_cast<VQFontFamily*>(list.GetNext(pos));
        if (family->Matches(name)) return family;
    }
    for (const VQString& substitute : VQGetFontSubstitutes(VQString(name)))
        for (VQPosition pos = list.GetHeadPosition(); pos;) {
            auto* family = static_cast<VQFontFamily*>(list.GetNext(pos));
            if (family->GetName().CompareNoCase(substitute.c_str()) == 0) return family;
        }
    return nullptr;
}
