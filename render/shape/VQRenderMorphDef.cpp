#include "render/shape/VQRenderMorphDef.h"

#include <algorithm>

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/io/VQMemoryFile.h"
#include "render/bitmap/VQRenderBitmapDef.h"
#include "render/raster/VQRasterizer.h"
#include "render/raster/VQRenderDrawTarget.h"
#include "render/shape/VQShapeDrawing.h"
#include "render/styles/VQMorphFillStyle.h"

VQ_IMPLEMENT_CLASS(VQRenderMorphDef, VQRenderShapeDef, 46, VQSchemaDefault)
VQ_IMPLEMENT_CLASS_ALIAS(VQRenderMorphDef, 84)

namespace {

constexpr int32_t kTagMorph2 = 84;

VQRect InterpolateRect(const VQRect& a, const VQRect& b, uint32_t ratio) {
    if (a.IsEmpty() || b.IsEmpty()) return a;
    return VQRect(InterpolateValue(a.left, b.left, ratio), InterpolateValue(a.top, b.top, ratio),
                  InterpolateValue(a.right, b.right, ratio), InterpolateValue(a.bottom, b.bottom, ratio));
}

}  // namespace

VQRenderMorphDef::VQRenderMorphDef() { m_tagCode = 46; }

void VQRenderMorphDef::SetMorphBounds(const VQRect& start, const VQRect& end) {
    m_startBounds = start;
    m_endBounds = end;
    m_bounds = start;
}

// Model: while the end shape is read, points and edges go to the end arrays.

VQRenderEdgeList::Node* VQRenderMorphDef::AddEdgeRecord(const VQRenderEdge& edge) {
    if (m_addingToEnd) return m_endEdges.AddTail(edge);
    return VQRenderShapeDef::AddEdgeRecord(edge);
}

VQRenderEdgeList::Node* VQRenderMorphDef::AddEdge(VQRenderEdge& edge) {
    if (m_addingToEnd) return m_endEdges.AddTail(edge);
    return VQRenderShapeDef::AddEdge(edge);
}

int32_t VQRenderMorphDef::AddPoint(const VQPoint& point) {
    if (m_addingToEnd) return m_sharePoints ? m_endPoints.AddShared(point) : m_endPoints.Add(point);
    return VQRenderShapeDef::AddPoint(point);
}

int32_t VQRenderMorphDef::AddPoints(const VQPoint* points, int32_t count) {
    if (!m_addingToEnd) return VQRenderShapeDef::AddPoints(points, count);
    const int32_t first = m_endPoints.GetCount();
    for (int32_t i = 0; i < count; ++i) AddPoint(points[i]);
    return first;
}

void VQRenderMorphDef::Clear(bool resetBounds) {
    VQRenderShapeDef::Clear(resetBounds);
    m_endEdges.RemoveAll();
    m_endPoints.SetSize(0);
    m_endPoints.FreeHash();
}

void VQRenderMorphDef::EndShape() {
    m_endPoints.FreeHash();
    m_addingToEnd = 0;
    VQRenderShapeDef::EndShape();
}

void VQRenderMorphDef::UpdateMaxLineWidth(const VQFillStyle& lineStyle) {
    uint32_t width = 0;
    if (const auto* one = dynamic_cast<const VQMorphLineStyle*>(&lineStyle)) {
        width = std::max(one->start.GetWidth(), one->end.GetWidth());
    } else if (const auto* two = dynamic_cast<const VQMorphLineStyle2*>(&lineStyle)) {
        width = std::max(two->start.GetWidth(), two->end.GetWidth());
    }
    m_maxLineWidth = std::max(m_maxLineWidth, int32_t(std::min<uint32_t>(width, INT32_MAX)));
}

uint16_t VQRenderMorphDef::NextStyleGroup() {
    if (m_lineStyles.empty()) return uint16_t(m_currentGroup + 2);
    // As the shape's, with the line styles bucketed by their start colour.
    auto startColor = [](const VQFillStyle& style) -> uint32_t {
        if (const auto* one = dynamic_cast<const VQMorphLineStyle*>(&style)) return one->start.GetColor();
        if (const auto* two = dynamic_cast<const VQMorphLineStyle2*>(&style)) return two->start.GetColor();
        return style.GetColor();
    };
    std::vector<int> bucketOf(m_lineStyles.size(), -1);
    bool used[512] = {};
    for (size_t i = 0; i < m_lineStyles.size(); ++i) {
        if (m_lineStyles[i]->GetRenderGroup() != m_currentGroup) continue;
        const uint32_t c = startColor(*m_lineStyles[i]);
        const int bucket = int((c >> 29) * 64 + ((c >> 21) & 7) * 8 + ((c >> 13) & 7));
        bucketOf[i] = bucket;
        used[bucket] = true;
    }
    uint16_t next = uint16_t(m_currentGroup + 1);
    uint16_t numberOf[512];
    for (int b = 0; b < 512; ++b) {
        if (used[b]) numberOf[b] = next++;
    }
    for (size_t i = 0; i < m_lineStyles.size(); ++i) {
        if (bucketOf[i] >= 0) m_lineStyles[i]->SetRenderGroup(numberOf[bucketOf[i]]);
    }
    return next;
}

VQRect VQRenderMorphDef::GetBoundsAt(VQRect& out, uint32_t ratio) {
    out = InterpolateRect(m_startBounds, m_endBounds, ratio);
    if (!out.IsEmpty()) out.Inflate(m_maxLineWidth, m_maxLineWidth);
    return out;
}

VQRect VQRenderMorphDef::GetEdgeBoundsAt(VQRect& out, uint32_t ratio) {
    out = InterpolateRect(m_startBounds, m_endBounds, ratio);
    return out;
}

void VQRenderMorphDef::ForEachBitmapFill(const std::function<void(VQFillStyleBitmap&)>& visit) {
    auto visitMorph = [&](VQMorphFillStyle* style) {
        auto* bitmap = dynamic_cast<VQMorphFillStyleBitmap*>(style);
        if (!bitmap) return;
        visit(bitmap->start);
        // The id and the bound definition go to all three members.
        for (VQFillStyleBitmap* member : {&bitmap->current, &bitmap->end}) {
            member->SetBitmapId(bitmap->start.GetBitmapId());
            member->SetBitmapDef(bitmap->start.GetBitmapDef());
        }
    };
    for (auto& style : m_fillStyles) visitMorph(dynamic_cast<VQMorphFillStyle*>(style.get()));
    if (m_tagCode != kTagMorph2) return;
    for (auto& style : m_lineStyles) {
        if (auto* two = dynamic_cast<VQMorphLineStyle2*>(style.get())) visitMorph(two->GetMorphFill());
    }
}

// Reading and writing.

void VQRenderMorphDef::Serialize(VQArchive& archive) {
    SerializeHeader(archive);
    if (archive.IsLoading()) {
        archive >> m_startBounds;
        archive >> m_endBounds;
        m_bounds = m_startBounds;
        if (m_tagCode == kTagMorph2) {
            archive >> m_startEdgeBounds;
            archive >> m_endEdgeBounds;
            m_shapeFlags = archive.ReadU8();
        }
        ReadTagBody(archive);
        m_colorsHaveAlpha = 1;
        m_hasStyleArrays = 1;
        return;
    }
    archive << m_startBounds;
    archive << m_endBounds;
    if (m_tagCode == kTagMorph2) {
        archive << m_startEdgeBounds;
        archive << m_endEdgeBounds;
        archive.WriteU8(m_shapeFlags);
    }
    WriteTagBody(archive);
}

void VQRenderMorphDef::ParseTagBody() {
    Clear(false);
    VQMemoryFile file(m_tagBody.data(), uint32_t(m_tagBody.size()), false);
    VQArchive archive(&file, VQArchive::load | VQArchive::swfTagMode);
    archive.SetAlpha(true);
    const uint8_t share = m_sharePoints;
    m_sharePoints = 0;
    try {
        archive.ReadU32();  // offset of the end shape (the records are read in order)
        ReadMorphStyleArrays(archive);
        m_addingToEnd = 0;
        ReadShapeRecords(archive);
        m_addingToEnd = 1;
        ReadShapeRecords(archive);
        EndShape();
    } catch (...) {
        m_addingToEnd = 0;
        m_sharePoints = share;
        throw;
    }
    m_sharePoints = share;
    m_parsed = 1;
}

void VQRenderMorphDef::ReadMorphStyleArrays(VQArchive& archive) {
    const uint32_t fills = ReadStyleCount(archive);
    for (uint32_t i = 1; i <= fills; ++i) AddFillStyle(int32_t(i), ReadMorphFillStyle(archive));
    const uint32_t lines = ReadStyleCount(archive);
    for (uint32_t j = 1; j <= lines; ++j) {
        if (m_tagCode == kTagMorph2) {
            AddLineStyle(int32_t(j), ReadMorphLineStyle2(archive));
        } else {
            AddLineStyle(int32_t(j), ReadMorphLineStyle(archive));
        }
    }
    ForEachBitmapFill([&](VQFillStyleBitmap& fill) {
        fill.SetBitmapDef(VQDynamicCast<VQRenderBitmapDef>(FindCharacter(int32_t(fill.GetBitmapId()))));
    });
}

VQRenderDefinition* VQRenderMorphDef::Clone() const {
    auto* copy = new VQRenderMorphDef;
    copy->CopyBase(*this);
    copy->m_colorsHaveAlpha = m_colorsHaveAlpha;
    copy->m_hasStyleArrays = m_hasStyleArrays;
    copy->m_edgeBounds = m_edgeBounds;
    copy->m_shapeFlags = m_shapeFlags;
    copy->m_startBounds = m_startBounds;
    copy->m_endBounds = m_endBounds;
    copy->m_startEdgeBounds = m_startEdgeBounds;
    copy->m_endEdgeBounds = m_endEdgeBounds;
    if (m_tagBody.empty()) {
        copy->CopyModelFrom(*this);
        copy->m_endPoints = m_endPoints;
        copy->m_endEdges = m_endEdges;
    }
    copy->SetRefCounted();
    return copy;
}

// Drawing.

bool VQRenderMorphDef::Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                              const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                              VQRasterFillStyle* maskStyle) {
    if (m_points.GetCount() == 0) return false;
    VQRenderDrawTarget* target = VQRenderDrawTarget::From(displayObject);
    VQRasterizer* rasterizer = target ? target->GetActiveRasterizer() : nullptr;
    if (!rasterizer) return false;
    const VQDeviceTransform device = VQDeviceTransform::For(matrix, *target);
    const uint32_t ratio = target->GetRatio();
    const int64_t n = rasterizer->NextOrder();
    if (clip) {
        VQRasterFillStyle* renderObject = target->GetRenderObject();
        AppendRasterFillStyle(clipChain, renderObject);
        AddEdgesToRasterizer(*rasterizer, device, nullptr, nullptr, false, nullptr, renderObject, ratio);
        return true;
    }
    if (maskStyle) {
        VQRasterFillStyle* lines =
            PrepareLineStyles(*rasterizer, *target, maskStyle->owner, device, nullptr, n, clipChain, true, ratio);
        maskStyle->order = n * 65536;
        AddEdgesToRasterizer(*rasterizer, device, nullptr, lines, true, maskStyle, nullptr, ratio);
        return true;
    }
    VQRasterFillStyle* fills =
        PrepareFillStyles(*rasterizer, *target, displayObject, device, colorTransform, n, clipChain, false, ratio);
    VQRasterFillStyle* lines =
        PrepareLineStyles(*rasterizer, *target, displayObject, device, colorTransform, n, clipChain, false, ratio);
    AddEdgesToRasterizer(*rasterizer, device, fills, lines, false, nullptr, nullptr, ratio);
    return true;
}

void VQRenderMorphDef::AddEdgesToRasterizer(VQRasterizer& rasterizer, const VQDeviceTransform& device,
                                            VQRasterFillStyle* fills, VQRasterFillStyle* lines, bool nonZero,
                                            VQRasterFillStyle* oneFill, VQRasterFillStyle* byGroup, uint32_t ratio) {
    if (m_edges.IsEmpty() || m_points.GetCount() == 0 || m_endPoints.GetCount() == 0) return;
    auto transform = [&](const VQPointArray& points, std::vector<int64_t>& out) {
        out.resize(size_t(points.GetCount()) * 2);
        for (int32_t i = 0; i < points.GetCount(); ++i) {
            VQTransformToDevice(device, points[i], out[size_t(2 * i)], out[size_t(2 * i + 1)]);
        }
    };
    std::vector<int64_t> start, end;
    transform(m_points, start);
    transform(m_endPoints, end);
    const int32_t fillCount = int32_t(m_fillStyles.size()), lineCount = int32_t(m_lineStyles.size());
    auto fillRecord = [&](int32_t index, uint16_t group) -> VQRasterFillStyle* {
        if (index < 0) return nullptr;
        if (oneFill) return oneFill;
        if (byGroup) return group < m_currentGroup ? &byGroup[group] : nullptr;
        return fills && index < fillCount ? &fills[index] : nullptr;
    };
    const int64_t t = ratio;
    auto mix = [&](int64_t a, int64_t b) { return a + (((b - a) * t) >> 16); };
    VQRenderEdgeList::Node* s = m_edges.GetHead();
    VQRenderEdgeList::Node* e = m_endEdges.GetHead();
    for (; s && e; s = s->next, e = e->next) {
        const VQRenderEdge& a = s->edge;
        const VQRenderEdge& b = e->edge;
        if (!m_points.IsValidIndex(a.start) || !m_points.IsValidIndex(a.end) || !m_endPoints.IsValidIndex(b.start) ||
            !m_endPoints.IsValidIndex(b.end)) {
            continue;
        }
        const bool aCurve = a.IsCurve() && m_points.IsValidIndex(a.control);
        const bool bCurve = b.IsCurve() && m_endPoints.IsValidIndex(b.control);
        // A straight edge takes part in a curve with its midpoint as control point.
        auto control = [](const std::vector<int64_t>& p, const VQRenderEdge& edge, bool curve, int k) {
            if (curve) return p[size_t(2 * edge.control + k)];
            return (p[size_t(2 * edge.start + k)] + p[size_t(2 * edge.end + k)]) >> 1;
        };
        VQRasterWideEdge edge;
        edge.styleA = fillRecord(a.fill1, a.styleGroup);
        edge.styleB = fillRecord(a.fill0, a.styleGroup);
        if (ratio == 0 || ratio >= 65535) {
            const bool useEnd = ratio >= 65535;
            const std::vector<int64_t>& p = useEnd ? end : start;
            const VQRenderEdge& g = useEnd ? b : a;
            const bool curve = useEnd ? bCurve : aCurve;
            edge.x0 = p[2 * g.start], edge.y0 = p[2 * g.start + 1];
            edge.x1 = p[2 * g.end], edge.y1 = p[2 * g.end + 1];
            if (curve) {
                edge.cx = p[size_t(2 * g.control)], edge.cy = p[size_t(2 * g.control + 1)];
                edge.flags |= VQRasterEdge::kCurve;
            }
        } else {
            edge.x0 = mix(start[2 * a.start], end[2 * b.start]);
            edge.y0 = mix(start[2 * a.start + 1], end[2 * b.start + 1]);
            edge.x1 = mix(start[2 * a.end], end[2 * b.end]);
            edge.y1 = mix(start[2 * a.end + 1], end[2 * b.end + 1]);
            if (aCurve || bCurve) {
                edge.cx = mix(control(start, a, aCurve, 0), control(end, b, bCurve, 0));
                edge.cy = mix(control(start, a, aCurve, 1), control(end, b, bCurve, 1));
                edge.flags |= VQRasterEdge::kCurve;
            }
        }
        if (nonZero) edge.flags |= VQRasterEdge::kNonZero;
        VQRasterFillStyle* stroke = lines && a.lineStyle >= 0 && a.lineStyle < lineCount ? &lines[a.lineStyle] : nullptr;
        rasterizer.AddWideEdge(edge, stroke);
    }
}

// Encoding: start and end shapes are written edge for edge in list order, so that every
// start edge stays paired with its end edge (a long edge is cut into the same number of
// pieces in both).

namespace {

constexpr int64_t kMaxDelta = 65535;

struct PairWriter {
    VQArchive& archive;
    int fillBits, lineBits;
    int32_t lastFill0 = 0, lastFill1 = 0, lastLine = 0;
    bool haveCurrent = false;
    int64_t x = 0, y = 0;

    static int Bits(int64_t v) { return VQCountSignedBits(int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX))); }

    void StyleChange(bool moveTo, int64_t mx, int64_t my, bool styles, int32_t fill0, int32_t fill1, int32_t line) {
        fill0 = std::max(fill0, 0), fill1 = std::max(fill1, 0), line = std::max(line, 0);
        const bool f0 = styles && fill0 != lastFill0, f1 = styles && fill1 != lastFill1, l = styles && line != lastLine;
        if (!moveTo && !f0 && !f1 && !l) return;
        archive.WriteBits(0, 1);
        archive.WriteBits(0, 1);
        archive.WriteBits(l, 1);
        archive.WriteBits(f1, 1);
        archive.WriteBits(f0, 1);
        archive.WriteBits(moveTo, 1);
        if (moveTo) {
            const int bits = std::max(Bits(mx), Bits(my));
            archive.WriteBits(bits, 5);
            archive.WriteBits(int32_t(mx), bits);
            archive.WriteBits(int32_t(my), bits);
            x = mx, y = my;
            haveCurrent = true;
        }
        if (f0) archive.WriteBits(fill0, fillBits);
        if (f1) archive.WriteBits(fill1, fillBits);
        if (l) archive.WriteBits(line, lineBits);
        if (f0) lastFill0 = fill0;
        if (f1) lastFill1 = fill1;
        if (l) lastLine = line;
    }

    // One record, also for a zero-length edge (pairs must keep their count).
    void Straight(int64_t tx, int64_t ty) {
        const int64_t dx = tx - x, dy = ty - y;
        const int bits = std::max({Bits(dx), Bits(dy), 2});
        archive.WriteBits(1, 1);
        archive.WriteBits(1, 1);
        archive.WriteBits(bits - 2, 4);
        if (dx != 0 && dy != 0) {
            archive.WriteBits(1, 1);
            archive.WriteBits(int32_t(dx), bits);
            archive.WriteBits(int32_t(dy), bits);
        } else if (dy == 0) {
            archive.WriteBits(0, 1);
            archive.WriteBits(0, 1);
            archive.WriteBits(int32_t(dx), bits);
        } else {
            archive.WriteBits(0, 1);
            archive.WriteBits(1, 1);
            archive.WriteBits(int32_t(dy), bits);
        }
        x = tx, y = ty;
    }

    void Curve(int64_t cx, int64_t cy, int64_t tx, int64_t ty) {
        const int64_t d[4] = {cx - x, cy - y, tx - cx, ty - cy};
        int bits = 2;
        for (int64_t v : d) bits = std::max(bits, Bits(v));
        archive.WriteBits(1, 1);
        archive.WriteBits(0, 1);
        archive.WriteBits(bits - 2, 4);
        for (int64_t v : d) archive.WriteBits(int32_t(v), bits);
        x = tx, y = ty;
    }
};

struct Segment {
    int64_t x0, y0, cx, cy, x1, y1;
    bool curve;
};

// Halvings needed for every delta of the segment to fit one record.
int DepthNeeded(const Segment& s) {
    int depth = 0;
    int64_t span = std::max({std::llabs(s.x1 - s.x0), std::llabs(s.y1 - s.y0), std::llabs(s.cx - s.x0),
                             std::llabs(s.cy - s.y0), std::llabs(s.x1 - s.cx), std::llabs(s.y1 - s.cy)});
    while (span > kMaxDelta && depth < 20) {
        span /= 2;
        ++depth;
    }
    return depth;
}

void Split(const Segment& s, int depth, std::vector<Segment>& out) {
    if (depth == 0) {
        out.push_back(s);
        return;
    }
    Segment a = s, b = s;
    if (s.curve) {
        const int64_t ax = (s.x0 + s.cx) / 2, ay = (s.y0 + s.cy) / 2, bx = (s.cx + s.x1) / 2, by = (s.cy + s.y1) / 2;
        const int64_t mx = (ax + bx) / 2, my = (ay + by) / 2;
        a.cx = ax, a.cy = ay, a.x1 = mx, a.y1 = my;
        b.x0 = mx, b.y0 = my, b.cx = bx, b.cy = by;
    } else {
        const int64_t mx = (s.x0 + s.x1) / 2, my = (s.y0 + s.y1) / 2;
        a.x1 = mx, a.y1 = my;
        b.x0 = mx, b.y0 = my;
    }
    Split(a, depth - 1, out);
    Split(b, depth - 1, out);
}

Segment SegmentOf(const VQPointArray& points, const VQRenderEdge& e) {
    const VQPoint a = points[int32_t(e.start)], b = points[int32_t(e.end)];
    Segment s{a.x, a.y, a.x, a.y, b.x, b.y, false};
    if (e.IsCurve() && points.IsValidIndex(e.control)) {
        const VQPoint c = points[e.control];
        s.cx = c.x, s.cy = c.y, s.curve = true;
    }
    return s;
}

}  // namespace

bool VQRenderMorphDef::EncodeTagBody() {
    VQMemoryFile file(0x80000);
    {
        VQArchive archive(&file, VQArchive::store | VQArchive::swfTagMode);
        archive.SetAlpha(true);
        archive.WriteU32(0);  // offset of the end shape, patched below
        WriteStyleCount(archive, uint32_t(m_fillStyles.size()));
        for (const auto& style : m_fillStyles) {
            if (const auto* morph = dynamic_cast<const VQMorphFillStyle*>(style.get())) {
                WriteMorphFillStyle(archive, *morph);
            } else {
                archive.WriteU8(0);
                archive.WriteRGBA(style->GetColor());
                archive.WriteRGBA(style->GetColor());
            }
        }
        WriteStyleCount(archive, uint32_t(m_lineStyles.size()));
        for (const auto& style : m_lineStyles) WriteMorphLineStyle(archive, *style);

        // Pairs of pieces, start and end alike.
        std::vector<std::pair<Segment, Segment>> pieces;
        std::vector<const VQRenderEdge*> owners;
        VQRenderEdgeList::Node* s = m_edges.GetHead();
        VQRenderEdgeList::Node* e = m_endEdges.GetHead();
        for (; s && e; s = s->next, e = e->next) {
            if (!m_points.IsValidIndex(s->edge.start) || !m_points.IsValidIndex(s->edge.end) ||
                !m_endPoints.IsValidIndex(e->edge.start) || !m_endPoints.IsValidIndex(e->edge.end)) {
                continue;
            }
            const Segment a = SegmentOf(m_points, s->edge), b = SegmentOf(m_endPoints, e->edge);
            const int depth = std::max(DepthNeeded(a), DepthNeeded(b));
            std::vector<Segment> as, bs;
            Split(a, depth, as);
            Split(b, depth, bs);
            for (size_t i = 0; i < as.size(); ++i) {
                pieces.push_back({as[i], bs[i]});
                owners.push_back(&s->edge);
            }
        }

        const int fillBits = VQCountBits(uint32_t(m_fillStyles.size()));
        const int lineBits = VQCountBits(uint32_t(m_lineStyles.size()));
        auto writeShape = [&](bool startShape) {
            archive.WriteBits(fillBits, 4);
            archive.WriteBits(lineBits, 4);
            PairWriter writer{archive, fillBits, lineBits};
            for (size_t i = 0; i < pieces.size(); ++i) {
                const Segment& g = startShape ? pieces[i].first : pieces[i].second;
                const VQRenderEdge& owner = *owners[i];
                // The style indexes written are the SWF indexes the styles were read under.
                auto swf = [](int32_t index, const std::vector<int32_t>& reverse) {
                    return index >= 0 && size_t(index) < reverse.size() ? reverse[size_t(index)] : 0;
                };
                const bool move = !writer.haveCurrent || writer.x != g.x0 || writer.y != g.y0;
                writer.StyleChange(move, g.x0, g.y0, startShape, swf(owner.fill0, m_fillReverseMap),
                                   swf(owner.fill1, m_fillReverseMap), swf(owner.lineStyle, m_lineReverseMap));
                if (g.curve) {
                    writer.Curve(g.cx, g.cy, g.x1, g.y1);
                } else {
                    writer.Straight(g.x1, g.y1);
                }
            }
            archive.WriteBits(0, 6);
            archive.FlushBits();
        };
        writeShape(true);
        archive.Flush();
        const uint32_t endOffset = uint32_t(archive.GetPosition()) - 4;
        writeShape(false);
        archive.Close();
        std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetLength());
        for (int i = 0; i < 4; ++i) bytes[size_t(i)] = uint8_t(endOffset >> (8 * i));
        SetTagBody(bytes.data(), uint32_t(bytes.size()));
    }
    return true;
}
