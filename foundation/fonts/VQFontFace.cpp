#include "foundation/fonts/VQFontFace.h"

#include <algorithm>
#include <cmath>

#include "foundation/fonts/VQFreeType_p.h"
#include "foundation/fonts/VQInstalledFonts.h"
#include "foundation/io/VQFileAccess.h"

#include FT_OUTLINE_H

FT_Library VQFreeTypeLibrary() {
    static FT_Library library = [] {
        FT_Library created = nullptr;
        if (FT_Init_FreeType(&created) != 0) created = nullptr;
        return created;
    }();
    return library;
}

std::mutex& VQFreeTypeMutex() {
    static std::mutex mutex;
    return mutex;
}

namespace {

FT_Face Face(void* handle) { return static_cast<FT_Face>(handle); }

// Native outline records (little-endian): a polygon header {cb, type 24, start
// point} and curve records {type, count, points}; points are two 16.16 values.
constexpr uint32_t kPolygonType = 24;
constexpr uint16_t kPrimLine = 1;
constexpr uint16_t kPrimQSpline = 2;

struct Point {
    double x, y;
};

class NativeWriter {
public:
    explicit NativeWriter(std::vector<uint8_t>& out, double scale) : m_out(out), m_scale(scale) {}

    void BeginPolygon(Point start) {
        m_polygonStart = m_out.size();
        Put32(0);  // cb, patched at the end
        Put32(kPolygonType);
        PutPoint(start);
        m_curveStart = SIZE_MAX;
    }
    void Line(Point to) {
        if (m_curveStart == SIZE_MAX || m_curveType != kPrimLine) Begin(kPrimLine);
        PutPoint(to);
        ++m_curveCount;
        Patch16(m_curveStart + 2, m_curveCount);
    }
    // One quadratic spline record: control points with implied midpoints, then the end.
    void QSpline(const std::vector<Point>& controls, Point end) {
        Begin(kPrimQSpline);
        for (const Point& c : controls) PutPoint(c);
        PutPoint(end);
        m_curveCount = uint16_t(controls.size() + 1);
        Patch16(m_curveStart + 2, m_curveCount);
        m_curveStart = SIZE_MAX;  // the next record starts afresh
    }
    void EndPolygon() {
        uint32_t cb = uint32_t(m_out.size() - m_polygonStart);
        for (int i = 0; i < 4; ++i) m_out[m_polygonStart + i] = uint8_t(cb >> (8 * i));
    }

private:
    void Begin(uint16_t type) {
        m_curveStart = m_out.size();
        m_curveType = type;
        m_curveCount = 0;
        Put16(type);
        Put16(0);
    }
    void Put16(uint16_t v) {
        m_out.push_back(uint8_t(v));
        m_out.push_back(uint8_t(v >> 8));
    }
    void Put32(uint32_t v) {
        Put16(uint16_t(v));
        Put16(uint16_t(v >> 16));
    }
    void Patch16(size_t at, uint16_t v) {
        m_out[at] = uint8_t(v);
        m_out[at + 1] = uint8_t(v >> 8);
    }
    void PutPoint(Point p) {
        Put32(uint32_t(ToFixed(p.x)));
        Put32(uint32_t(ToFixed(p.y)));
    }
    int32_t ToFixed(double v) const {
        double fixed = std::round(v * m_scale * 65536.0);
        return int32_t(std::clamp(fixed, -2147483648.0, 2147483647.0));
    }

    std::vector<uint8_t>& m_out;
    double m_scale;
    size_t m_polygonStart = 0;
    size_t m_curveStart = SIZE_MAX;
    uint16_t m_curveType = 0;
    uint16_t m_curveCount = 0;
};

Point Mid(Point a, Point b) { return {(a.x + b.x) / 2, (a.y + b.y) / 2}; }

Point CubicAt(const Point c[4], double t) {
    double u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return {a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x, a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y};
}

Point CubicTangent(const Point c[4], double t) {
    double u = 1 - t;
    double a = 3 * u * u, b = 6 * u * t, d = 3 * t * t;
    return {a * (c[1].x - c[0].x) + b * (c[2].x - c[1].x) + d * (c[3].x - c[2].x),
            a * (c[1].y - c[0].y) + b * (c[2].y - c[1].y) + d * (c[3].y - c[2].y)};
}

// Splits a cubic into n quadratic pieces, n chosen so that each stays within
// tolerance of the cubic (the error of one quadratic falls with n cubed).
void CubicToQuadratics(NativeWriter& writer, const Point c[4], double tolerance) {
    double dx = c[3].x - 3 * c[2].x + 3 * c[1].x - c[0].x;
    double dy = c[3].y - 3 * c[2].y + 3 * c[1].y - c[0].y;
    double error = std::sqrt(3.0) / 36.0 * std::hypot(dx, dy);
    int n = std::clamp(int(std::ceil(std::cbrt(error / tolerance))), 1, 64);
    for (int i = 0; i < n; ++i) {
        double t0 = double(i) / n, t1 = double(i + 1) / n, h = (t1 - t0) / 3;
        Point p0 = i == 0 ? c[0] : CubicAt(c, t0);
        Point p3 = i == n - 1 ? c[3] : CubicAt(c, t1);
        Point d0 = CubicTangent(c, t0), d1 = CubicTangent(c, t1);
        Point p1{p0.x + d0.x * h, p0.y + d0.y * h};
        Point p2{p3.x - d1.x * h, p3.y - d1.y * h};
        Point control{(3 * (p1.x + p2.x) - (p0.x + p3.x)) / 4, (3 * (p1.y + p2.y) - (p0.y + p3.y)) / 4};
        writer.QSpline({control}, p3);
    }
}

void WriteContour(NativeWriter& writer, const FT_Outline& outline, int first, int last, double tolerance) {
    int n = last - first + 1;
    auto point = [&](int k) {
        const FT_Vector& v = outline.points[first + ((k % n) + n) % n];
        return Point{double(v.x), double(v.y)};
    };
    auto tag = [&](int k) { return FT_CURVE_TAG(outline.tags[first + ((k % n) + n) % n]); };

    int startIndex = -1;
    for (int k = 0; k < n; ++k)
        if (tag(k) == FT_CURVE_TAG_ON) {
            startIndex = k;
            break;
        }
    Point start = startIndex >= 0 ? point(startIndex) : Mid(point(n - 1), point(0));
    writer.BeginPolygon(start);
    // Walk once round the contour back to the start, which closes it.
    std::vector<Point> conics;
    std::vector<Point> cubics;
    Point current = start;
    int begin = startIndex >= 0 ? startIndex + 1 : 0;
    int end = startIndex >= 0 ? startIndex + n : n;
    for (int k = begin; k <= end; ++k) {
        bool closing = k == end;
        Point p = closing ? start : point(k);
        int t = closing ? FT_CURVE_TAG_ON : tag(k);
        if (t == FT_CURVE_TAG_CONIC) {
            conics.push_back(p);
            continue;
        }
        if (t == FT_CURVE_TAG_CUBIC) {
            cubics.push_back(p);
            continue;
        }
        if (!cubics.empty()) {
            // Two controls make a cubic; a lone one is taken as a quadratic control.
            if (cubics.size() >= 2) {
                Point c[4] = {current, cubics[0], cubics[1], p};
                CubicToQuadratics(writer, c, tolerance);
            } else {
                writer.QSpline(cubics, p);
            }
            cubics.clear();
        } else if (!conics.empty()) {
            writer.QSpline(conics, p);
            conics.clear();
        } else if (!closing) {
            writer.Line(p);
        }
        current = p;
    }
    writer.EndPolygon();
}

}  // namespace

VQFontFace::VQFontFace() = default;

VQFontFace::~VQFontFace() { Close(); }

void VQFontFace::Close() {
    if (m_face) {
        std::lock_guard<std::mutex> lock(VQFreeTypeMutex());
        FT_Done_Face(Face(m_face));
    }
    m_face = nullptr;
    m_memory.clear();
    m_path.clear();
}

bool VQFontFace::Open(const VQFont& font, int32_t emSize) {
    const VQInstalledFace* face = VQFindInstalledFace(font.GetFaceName(), font.IsBold(), font.IsItalic());
    return face && OpenFile(face->path, face->index, emSize);
}

bool VQFontFace::OpenFile(const std::string& path, int32_t faceIndex, int32_t emSize) {
    Close();
    FT_Library library = VQFreeTypeLibrary();
    if (!library || faceIndex < 0) return false;
    FT_Face face = nullptr;
    {
        std::lock_guard<std::mutex> lock(VQFreeTypeMutex());
        if (FT_New_Face(library, path.c_str(), faceIndex, &face) != 0) return false;
    }
    m_face = face;
    m_path = path;
    m_faceIndex = faceIndex;
    return Setup(emSize);
}

bool VQFontFace::OpenMemory(std::vector<uint8_t> bytes, int32_t faceIndex, int32_t emSize) {
    Close();
    FT_Library library = VQFreeTypeLibrary();
    if (!library || faceIndex < 0 || bytes.empty() || int64_t(bytes.size()) > kMaxFontFileBytes) return false;
    m_memory = std::move(bytes);
    FT_Face face = nullptr;
    {
        std::lock_guard<std::mutex> lock(VQFreeTypeMutex());
        if (FT_New_Memory_Face(library, m_memory.data(), FT_Long(m_memory.size()), faceIndex, &face) != 0) {
            m_memory.clear();
            return false;
        }
    }
    m_face = face;
    m_faceIndex = faceIndex;
    return Setup(emSize);
}

bool VQFontFace::Setup(int32_t emSize) {
    FT_Face face = Face(m_face);
    if (!FT_IS_SCALABLE(face) || face->units_per_EM == 0 || emSize < 0 || emSize > kMaxEmSize) {
        Close();
        return false;
    }
    m_emSize = emSize == 0 ? face->units_per_EM : emSize;
    return true;
}

int32_t VQFontFace::GetUnitsPerEm() const { return m_face ? Face(m_face)->units_per_EM : 0; }

bool VQFontFace::HasGlyph(uint32_t code) const { return m_face && FT_Get_Char_Index(Face(m_face), code) != 0; }

bool VQFontFace::GetFontData(std::vector<uint8_t>& bytes) const {
    bytes.clear();
    if (!m_face) return false;
    if (!m_memory.empty()) {
        bytes = m_memory;
        return true;
    }
    return VQReadRegularFile(m_path, uint64_t(kMaxFontFileBytes), bytes) && !bytes.empty();
}

bool VQFontFace::GetGlyphOutline(uint32_t code, std::vector<uint8_t>& buffer, VQGlyphMetrics* metrics) const {
    buffer.clear();
    if (!m_face) return false;
    FT_Face face = Face(m_face);
    FT_UInt glyph = FT_Get_Char_Index(face, code);
    if (glyph == 0) return false;
    // Unscaled design units; scaled to the em asked for while writing.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING) != 0) return false;
    FT_GlyphSlot slot = face->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    double scale = double(m_emSize) / face->units_per_EM;
    const FT_Outline& outline = slot->outline;
    NativeWriter writer(buffer, scale);
    // Half an output unit, in design units.
    double tolerance = 0.5 / scale;
    int first = 0;
    for (int c = 0; c < outline.n_contours; ++c) {
        int last = outline.contours[c];
        if (last < first || last >= outline.n_points) return false;
        WriteContour(writer, outline, first, last, tolerance);
        first = last + 1;
    }
    if (metrics) {
        FT_BBox box;
        FT_Outline_Get_CBox(&outline, &box);
        *metrics = VQGlyphMetrics{};
        if (outline.n_points > 0) {
            metrics->blackBoxX = uint32_t(std::lround((box.xMax - box.xMin) * scale));
            metrics->blackBoxY = uint32_t(std::lround((box.yMax - box.yMin) * scale));
            metrics->originX = int32_t(std::lround(box.xMin * scale));
            metrics->originY = int32_t(std::lround(box.yMax * scale));
        }
        metrics->cellIncX = int16_t(std::clamp(std::lround(slot->metrics.horiAdvance * scale), -32768L, 32767L));
    }
    return true;
}
