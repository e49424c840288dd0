#include "VQFontBuilder.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "foundation/errors/VQException.h"
#include "foundation/fonts/VQFontFace.h"
#include "foundation/fonts/VQGlyphOutline.h"
#include "foundation/fonts/VQInstalledFonts.h"
#include "foundation/fonts/VQTrueTypeFile.h"
#include "render/shape/VQRenderShapeDef.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"

namespace {
constexpr int32_t kEm = 1024;

// A character of a range: a number (decimal or 0x hexadecimal) or one character.
bool ParseCode(const std::string& text, uint32_t& code) {
    if (text.empty()) return false;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        char* end = nullptr;
        unsigned long value = std::strtoul(text.c_str() + 2, &end, 16);
        if (*end || value > 0xFFFF) return false;
        code = uint32_t(value);
        return true;
    }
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

// A glyph's SHAPE record (one fill, no style arrays) from its outline in em units, y up.
std::vector<uint8_t> EncodeGlyph(const VQGlyphOutline& outline) {
    VQRenderShapeDef shape;
    shape.SetFillStyleIndex(true, 1, true);
    auto point = [](int32_t x, int32_t y) { return VQPoint(x, -y); };
    auto mid = [](int32_t a, int32_t b) { return int32_t((int64_t(a) + b) / 2); };
    for (const VQGlyphContour& contour : outline.GetContours()) {
        const std::vector<VQGlyphPoint>& p = contour.points;
        const size_t count = p.size();
        if (count == 0) continue;
        const VQGlyphPoint& first = p[0];
        const VQGlyphPoint& last = p[count - 1];
        std::optional<VQGlyphPoint> control;
        if (first.kind == 2) {
            shape.MoveTo(point(first.x, first.y));
        } else {
            // A contour starting off the curve starts at its last point, or between the two.
            if (last.kind == 2) shape.MoveTo(point(last.x, last.y));
            else shape.MoveTo(point(mid(last.x, first.x), mid(last.y, first.y)));
            control = first;
        }
        // Index count stands for the first point again, closing the contour.
        for (size_t i = 1; i <= count; ++i) {
            const VQGlyphPoint& q = p[i % count];
            if (q.kind != 2) {
                if (control)
                    shape.CurveTo(point(control->x, control->y), point(mid(control->x, q.x), mid(control->y, q.y)));
                control = q;
                continue;
            }
            if (control) shape.CurveTo(point(control->x, control->y), point(q.x, q.y));
            else shape.LineTo(point(q.x, q.y));
            control.reset();
        }
    }
    shape.EndShape();
    shape.EncodeTagBody();
    return shape.GetTagBody();
}
}  // namespace

bool VQParseGlyphRanges(const std::string& text, std::vector<std::pair<uint32_t, uint32_t>>& out) {
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string part = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        start = comma == std::string::npos ? text.size() + 1 : comma + 1;
        if (part.empty()) return false;
        // "a-b": the dash that separates two codes (a lone "-" is the character itself).
        size_t dash = part.find('-', 1);
        uint32_t first = 0, last = 0;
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
    int32_t ascent = kEm * 9 / 10, descent = kEm / 5, leading = 0;
    VQString familyName;
    if (face.GetFontData(bytes)) {
        try {
            file.LoadFromData(bytes, index, VQTrueTypeFile::namesWindows, false);
            const int32_t units = std::max<int32_t>(1, file.GetUnitsPerEm());
            const auto& os2 = file.GetOS2();
            const auto& hhea = file.GetHorizontalHeader();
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
    std::sort(ranges.begin(), ranges.end());
    uint32_t previous = 0;
    bool any = false;
    for (const auto& [first, last] : ranges) {
        for (uint32_t code = first; code <= last; ++code) {
            if (any && code <= previous) continue;  // overlapping ranges: each code once
            VQGlyphMetrics metrics;
            if (!face.GetGlyphOutline(code, buffer, &metrics)) continue;
            outline.Reset();
            outline.SetFromNativeOutline(buffer.data(), buffer.size());
            VQRect box(0, 0, 0, 0);
            if (outline.GetContourCount() > 0)
                box = VQRect(outline.GetMinX(), -outline.GetMaxY(), outline.GetMaxX(), -outline.GetMinY());
            VQRenderDefinition* glyph = VQRenderFontDef::NewGlyphShape(font->GetGlyphCount(), EncodeGlyph(outline));
            font->AddGlyph(glyph, code, metrics.cellIncX, box);
            previous = code;
            any = true;
        }
    }
    if (!font->EncodeTagBody()) {
        delete font;
        error = "the font " + name + " cannot be encoded";
        return nullptr;
    }
    dictionary->SetDefinition(id, font);
    return font;
}
