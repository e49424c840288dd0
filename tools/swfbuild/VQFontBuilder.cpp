/*
 * Parses character ranges and turns a font face into a stored font definition. VQBuildFont settles
 * on a path and face index, opens the face, takes its line metrics from the font tables where they
 * can be read, then walks the sorted ranges and adds a glyph for each new code the face has. The
 * definition goes into the dictionary only after its tag body is encoded, so a failed build leaves
 * the dictionary as it was. Failures are reported by return value and text, not by exception.
 */
#include "VQFontBuilder.h"

#include <algorithm>
#include <cstdlib>

#include "foundation/errors/VQException.h"
#include "foundation/fonts/VQFontFace.h"
#include "foundation/fonts/VQGlyphOutline.h"
#include "foundation/fonts/VQInstalledFonts.h"
#include "foundation/fonts/VQTrueTypeFile.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"

namespace {
// Outlines, advances, ascent, descent and leading must share this scale, or lines and glyphs would
// not fit together.
constexpr int32_t kEm = 1024;

// A character of a range: a number (decimal or 0x hexadecimal) or one character.
bool ParseCode(const std::string& text, uint32_t& code) {
    if (text.empty()) return false;
    // A bare "0x" is too short for this branch and is refused further down as two characters.
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        char* end = nullptr;
        unsigned long value = std::strtoul(text.c_str() + 2, &end, 16);
        if (*end || value > 0xFFFF) return false;
        code = uint32_t(value);
        return true;
    }
    // A single digit is a character, not a number: "7" gives code 55, while "65" gives code 65,
    // the letter A.
    if (text.size() > 1 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        unsigned long value = std::strtoul(text.c_str(), nullptr, 10);
        if (value > 0xFFFF) return false;
        code = uint32_t(value);
        return true;
    }
    VQString character = VQString::FromUtf8(text);
    if (character.GetLength() != 1) return false;
    code = character.View()[0];
    return true;
}

}  // namespace

// On failure `out` may already hold the ranges before the faulty part. An empty part is refused,
// so "" and "A,,B" fail; a comma itself has to be written as a number, 44 or 0x2C.
bool VQParseGlyphRanges(const std::string& text, std::vector<std::pair<uint32_t, uint32_t>>& out) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        // After the last part, start passes the end and stops the loop. A trailing comma leaves
        // start equal to the size instead, so one more round finds the empty part and refuses it.
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
        if (part.empty()) return false;
        // "a-b": the dash that separates two codes (a lone "-" is the character itself).
        size_t dash = part.find('-', 1);
        uint32_t first = 0, last = 0;
        // "--0" splits into "-" and "0", codes 45 to 48. With nothing after the dash, as in "A-",
        // the whole part goes to ParseCode, which refuses it. A reversed range such as "Z-A" fails
        // too.
        if (dash != std::string::npos && dash + 1 < part.size()) {
            if (!ParseCode(part.substr(0, dash), first) || !ParseCode(part.substr(dash + 1), last) || last < first)
                return false;
        } else {
            if (!ParseCode(part, first)) return false;
            last = first;
        }
        out.push_back({first, last});
    }
    return !out.empty();
}

// A file in the request wins over the family; bold and italic then no longer choose a face and
// only set the font's flags.
VQRenderFontDef* VQBuildFont(const VQFontRequest& request, int32_t id, VQRenderDictionary* dictionary,
                             std::string& error) {
    std::string path = request.file;
    int32_t index = request.faceIndex;
    if (path.empty()) {
        const VQInstalledFace* installed =
            VQFindInstalledFace(VQString::FromUtf8(request.family), request.bold, request.italic);
        if (!installed) {
            error = "no installed font of the family " + request.family;
            return nullptr;
        }
        path = installed->path;
        index = installed->index;
    }
    VQFontFace face;
    if (!face.OpenFile(path, index, kEm)) {
        error = "cannot read the font " + path;
        return nullptr;
    }
    VQTrueTypeFile file;
    std::vector<uint8_t> bytes;
    // Fallback metrics of 921 and 204 units.
    int32_t ascent = kEm * 9 / 10, descent = kEm / 5, leading = 0;
    VQString familyName;
    if (face.GetFontData(bytes)) {
        try {
            file.LoadFromData(bytes, index, VQTrueTypeFile::namesWindows, false);
            // At least 1, because the metrics below are divided by it.
            const int32_t units = std::max<int32_t>(1, file.GetUnitsPerEm());
            const auto& os2 = file.GetOS2();
            const auto& hhea = file.GetHorizontalHeader();
            // A font without Windows metrics uses the horizontal header, whose descender is
            // negative below the baseline and so changes sign. With 2048 units per em, an ascent
            // of 1854 becomes 927.
            if (os2.usWinAscent > 0) {
                ascent = int32_t(int64_t(os2.usWinAscent) * kEm / units);
                descent = int32_t(int64_t(os2.usWinDescent) * kEm / units);
            } else {
                ascent = int32_t(int64_t(hhea.ascender) * kEm / units);
                descent = int32_t(-int64_t(hhea.descender) * kEm / units);
            }
            leading = std::max(0, int32_t(int64_t(hhea.lineGap) * kEm / units));
            familyName = file.GetName(1);
        } catch (const VQException&) {
            // A face whose tables cannot be read keeps the default metrics.
        }
    }
    auto* font = new VQRenderFontDef(id, dictionary, VQRenderFontDef::kTagFont2);
    font->SetRefCounted();
    std::string name = !request.name.empty() ? request.name : !request.family.empty() ? request.family : familyName.ToUtf8();
    font->SetFontName(VQString::FromUtf8(name));
    uint32_t flags = VQRenderFontDef::flagHasLayout;
    if (request.bold) flags |= VQRenderFontDef::flagBold;
    if (request.italic) flags |= VQRenderFontDef::flagItalic;
    font->SetFontFlags(flags);
    font->SetStoredMetrics(ascent, descent, leading);
    std::vector<uint8_t> buffer;
    VQGlyphOutline outline;
    std::vector<std::pair<uint32_t, uint32_t>> ranges = request.ranges;
    // The duplicate test below needs ascending order: after 65-70, the range 68-72 adds just 71
    // and 72.
    std::sort(ranges.begin(), ranges.end());
    uint32_t previous = 0;
    // Without this flag, code 0 would count as a repeat of the initial `previous`.
    bool any = false;
    for (const auto& [first, last] : ranges) {
        for (uint32_t code = first; code <= last; ++code) {
            if (any && code <= previous) continue;  // overlapping ranges: each code once
            VQGlyphMetrics metrics;
            if (!face.GetGlyphOutline(code, buffer, &metrics)) continue;
            outline.Reset();
            outline.SetFromNativeOutline(buffer.data(), buffer.size());
            // The outline's y axis points up and the movie's points down, so top and bottom swap
            // with their signs: -200 to 700 becomes -700 to 200. A glyph without contours, such as
            // a space, keeps the empty box but still has its advance.
            VQRect box(0, 0, 0, 0);
            if (outline.GetContourCount() > 0)
                box = VQRect(outline.GetMinX(), -outline.GetMaxY(), outline.GetMaxX(), -outline.GetMinY());
            VQRenderDefinition* glyph = VQRenderFontDef::NewGlyphShape(font->GetGlyphCount(), VQRenderFontDef::EncodeGlyphOutline(outline, kEm));
            font->AddGlyph(glyph, code, metrics.cellIncX, box);
            previous = code;
            any = true;
        }
    }
    // Until SetDefinition the font belongs to this function, which is why a failed encoding
    // deletes it here.
    if (!font->EncodeTagBody()) {
        delete font;
        error = "the font " + name + " cannot be encoded";
        return nullptr;
    }
    dictionary->SetDefinition(id, font);
    return font;
}
