// The shape tag encoder: the SWF SHAPEWITHSTYLE body from the model, group by group, with
// the edges chained into paths through the edge map so that consecutive edges share their
// end points, a style change only where a style differs from the last one written, and
// every delta in the fewest bits.

#include <algorithm>
#include <cstdlib>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "render/shape/VQRenderEdgeMap.h"
#include "render/shape/VQRenderShapeDef.h"

namespace {

// The largest delta one edge record can hold: NumBits - 2 is a 4-bit field.
constexpr int64_t kMaxDelta = 65535;

int SignedBits(int64_t v) { return VQCountSignedBits(int32_t(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX))); }

}  // namespace

void VQRenderShapeDef::WriteStyleArrays(VQArchive& archive, const std::vector<const VQFillStyle*>& lines,
                                        const std::vector<const VQFillStyle*>& fills) {
    WriteStyleCount(archive, uint32_t(fills.size()));
    for (const VQFillStyle* fill : fills) WriteFillStyle(archive, *fill);
    WriteStyleCount(archive, uint32_t(lines.size()));
    for (const VQFillStyle* line : lines) {
        if (const auto* line2 = dynamic_cast<const VQLineStyle2*>(line); line2 && m_tagCode == 83) {
            WriteLineStyle2(archive, *line2);
        } else if (const auto* plain = dynamic_cast<const VQLineStyle*>(line)) {
            WriteLineStyle(archive, *plain);
        } else {
            VQLineStyle fallback(line->GetColor(), 1);
            WriteLineStyle(archive, fallback);
        }
    }
    m_fillBits = VQCountBits(uint32_t(fills.size()));
    m_lineBits = VQCountBits(uint32_t(lines.size()));
    if (fills.empty() && lines.empty()) m_fillBits = 1;
    archive.WriteBits(m_fillBits, 4);
    archive.WriteBits(m_lineBits, 4);
    m_lastFill0 = m_lastFill1 = m_lastLine = 0;
}

namespace {

struct RecordWriter {
    VQArchive& archive;
    const VQPointArray& points;
    int fillBits;
    int lineBits;
    int32_t& lastFill0;
    int32_t& lastFill1;
    int32_t& lastLine;

    // Written style values: -1 (none) as 0.
    static int32_t Written(int32_t v) { return v < 0 ? 0 : v; }

    void StyleChange(bool moveTo, const VQPoint& to, int32_t fill0, int32_t fill1, int32_t line) {
        fill0 = Written(fill0), fill1 = Written(fill1), line = Written(line);
        const bool f0 = fill0 != lastFill0, f1 = fill1 != lastFill1, l = line != lastLine;
        if (!moveTo && !f0 && !f1 && !l) return;
        archive.WriteBits(0, 1);
        archive.WriteBits(0, 1);  // no new styles
        archive.WriteBits(l ? 1 : 0, 1);
        archive.WriteBits(f1 ? 1 : 0, 1);
        archive.WriteBits(f0 ? 1 : 0, 1);
        archive.WriteBits(moveTo ? 1 : 0, 1);
        if (moveTo) {
            const int bits = std::max(VQCountSignedBits(to.x), VQCountSignedBits(to.y));
            archive.WriteBits(bits, 5);
            archive.WriteBits(to.x, bits);
            archive.WriteBits(to.y, bits);
        }
        if (f0) archive.WriteBits(fill0, fillBits);
        if (f1) archive.WriteBits(fill1, fillBits);
        if (l) archive.WriteBits(line, lineBits);
        lastFill0 = fill0, lastFill1 = fill1, lastLine = line;
    }

    void Straight(int64_t dx, int64_t dy) {
        if (dx == 0 && dy == 0) return;
        // Deltas beyond one record's reach go in as several collinear pieces.
        const int64_t pieces = std::max(std::llabs(dx), std::llabs(dy)) / kMaxDelta + 1;
        int64_t doneX = 0, doneY = 0;
        for (int64_t i = 1; i <= pieces; ++i) {
            const int64_t x = dx * i / pieces, y = dy * i / pieces;
            StraightRecord(x - doneX, y - doneY);
            doneX = x, doneY = y;
        }
    }

    void StraightRecord(int64_t dx, int64_t dy) {
        if (dx == 0 && dy == 0) return;
        const int bits = std::max({SignedBits(dx), SignedBits(dy), 2});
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
    }

    // A curve from the current point p0 through c to p1 (absolute twips).
    void Curve(int64_t x0, int64_t y0, int64_t cx, int64_t cy, int64_t x1, int64_t y1, int depth = 0) {
        const int64_t d[4] = {cx - x0, cy - y0, x1 - cx, y1 - cy};
        if (d[0] == 0 && d[1] == 0 && d[2] == 0 && d[3] == 0) return;
        const bool fits = std::all_of(std::begin(d), std::end(d), [](int64_t v) { return std::llabs(v) <= kMaxDelta; });
        if (!fits && depth < 24) {
            // Halved until each half fits one record.
            const int64_t ax = (x0 + cx) / 2, ay = (y0 + cy) / 2, bx = (cx + x1) / 2, by = (cy + y1) / 2;
            const int64_t mx = (ax + bx) / 2, my = (ay + by) / 2;
            Curve(x0, y0, ax, ay, mx, my, depth + 1);
            Curve(mx, my, bx, by, x1, y1, depth + 1);
            return;
        }
        if (!fits) {
            Straight(x1 - x0, y1 - y0);
            return;
        }
        int bits = 2;
        for (int64_t v : d) bits = std::max(bits, SignedBits(v));
        archive.WriteBits(1, 1);
        archive.WriteBits(0, 1);
        archive.WriteBits(bits - 2, 4);
        for (int64_t v : d) archive.WriteBits(int32_t(v), bits);
    }
};

}  // namespace

void VQRenderShapeDef::WriteShapeRecords(VQArchive& archive, VQRenderEdgeList& edges) {
    archive.FlushBits();
    VQRenderEdgeMap::ComputeAngles(edges, m_points);
    VQRenderEdgeMap map;
    map.Build(edges);
    edges.ClearMarks();
    RecordWriter writer{archive, m_points, m_fillBits, m_lineBits, m_lastFill0, m_lastFill1, m_lastLine};
    auto pointAt = [&](uint32_t index) { return m_points[int32_t(index)]; };
    auto writeEdge = [&](const VQRenderEdge& e, bool forward) {
        const VQPoint from = pointAt(forward ? e.start : e.end);
        const VQPoint to = pointAt(forward ? e.end : e.start);
        if (e.IsCurve() && m_points.IsValidIndex(e.control)) {
            const VQPoint c = m_points[e.control];
            writer.Curve(from.x, from.y, c.x, c.y, to.x, to.y);
        } else {
            writer.Straight(int64_t(to.x) - from.x, int64_t(to.y) - from.y);
        }
    };
    for (VQRenderEdgeList::Node* node = edges.GetHead(); node; node = node->next) {
        VQRenderEdge* current = &node->edge;
        if (current->IsFullyMarked()) continue;
        current->marks |= 3;
        if (!m_points.IsValidIndex(current->start) || !m_points.IsValidIndex(current->end)) continue;
        if (current->fill0 == current->fill1 && current->lineStyle < 0) continue;
        // A new path: move to its start.
        writer.StyleChange(true, pointAt(current->start), current->fill0, current->fill1, current->lineStyle);
        writeEdge(*current, true);
        current->direction = 1;
        uint32_t at = current->end;
        int32_t travelFill0 = current->fill0, travelFill1 = current->fill1;
        for (;;) {
            VQRenderEdge* next = map.FindNext(at, current, travelFill0, travelFill1);
            if (!next) break;
            next->marks |= 3;
            bool forward;
            if (next->start == at) {
                forward = true;
            } else if (next->end == at) {
                forward = false;
            } else {
                continue;
            }
            if (next->fill0 == next->fill1 && next->lineStyle < 0) continue;
            const int32_t fill0 = forward ? next->fill0 : next->fill1;
            const int32_t fill1 = forward ? next->fill1 : next->fill0;
            const uint32_t far = forward ? next->end : next->start;
            if (!m_points.IsValidIndex(far)) continue;
            next->direction = int16_t(forward ? 1 : -1);
            if (!(pointAt(far) == pointAt(at))) {
                writer.StyleChange(false, VQPoint(), fill0, fill1, next->lineStyle);
                writeEdge(*next, forward);
            }
            at = far;
            current = next;
            travelFill0 = fill0;
            travelFill1 = fill1;
        }
    }
}

bool VQRenderShapeDef::EncodeTagBody() {
    VQMemoryFile file(0x80000);
    {
        VQArchive archive(&file, VQArchive::store | VQArchive::swfTagMode);
        // DefineShape3 and DefineShape4 carry RGBA colours whatever the shape was made
        // with: a reader takes the tag's word for it.
        archive.SetAlpha(m_colorsHaveAlpha != 0 || m_tagCode == 32 || m_tagCode == 83);
        bool first = true;
        for (uint32_t group = 0; group <= m_currentGroup; ++group) {
            // The group's arrays: the styles defined in it, then any other style its edges
            // use (a shape built by drawing calls may draw later paths with earlier styles).
            std::vector<const VQFillStyle*> fills, lines;
            std::vector<int32_t> fillPosition(m_fillStyles.size(), 0), linePosition(m_lineStyles.size(), 0);
            for (size_t i = 0; i < m_fillStyles.size(); ++i) {
                if (m_fillStyles[i]->GetDefinitionGroup() != group) continue;
                fills.push_back(m_fillStyles[i].get());
                fillPosition[i] = int32_t(fills.size());
            }
            for (size_t i = 0; i < m_lineStyles.size(); ++i) {
                if (m_lineStyles[i]->GetDefinitionGroup() != group) continue;
                lines.push_back(m_lineStyles[i].get());
                linePosition[i] = int32_t(lines.size());
            }
            if (m_hasStyleArrays) {
                auto take = [](int32_t index, const StyleArray& styles, std::vector<const VQFillStyle*>& written,
                               std::vector<int32_t>& positions) {
                    if (index < 0 || size_t(index) >= styles.size() || positions[size_t(index)] > 0) return;
                    written.push_back(styles[size_t(index)].get());
                    positions[size_t(index)] = int32_t(written.size());
                };
                for (VQRenderEdgeList::Node* n = m_edges.GetHead(); n; n = n->next) {
                    if (n->edge.styleGroup != group) continue;
                    take(n->edge.fill0, m_fillStyles, fills, fillPosition);
                    take(n->edge.fill1, m_fillStyles, fills, fillPosition);
                    take(n->edge.lineStyle, m_lineStyles, lines, linePosition);
                }
            }
            // The group's edges with their styles as positions in the group's arrays (+1).
            VQRenderEdgeList edges;
            auto translate = [&](int32_t index, const std::vector<int32_t>& positions) -> int32_t {
                if (index < 0) return -1;
                if (!m_hasStyleArrays) return index + 1;
                return size_t(index) < positions.size() && positions[size_t(index)] > 0 ? positions[size_t(index)] : -1;
            };
            for (VQRenderEdgeList::Node* n = m_edges.GetHead(); n; n = n->next) {
                if (n->edge.styleGroup != group) continue;
                VQRenderEdge e = n->edge;
                e.fill0 = translate(e.fill0, fillPosition);
                e.fill1 = translate(e.fill1, fillPosition);
                e.lineStyle = translate(e.lineStyle, linePosition);
                e.marks = 0;
                edges.AddTail(e);
            }
            const bool write = !m_hasStyleArrays || (!edges.IsEmpty() && (!fills.empty() || !lines.empty()));
            if (!write) continue;
            if (!first) {
                // A style change whose only flag is new styles.
                archive.WriteBits(0, 1);
                archive.WriteBits(0x10, 5);
            }
            if (m_hasStyleArrays) {
                WriteStyleArrays(archive, lines, fills);
            } else {
                m_fillBits = 1;
                m_lineBits = 0;
                archive.WriteBits(m_fillBits, 4);
                archive.WriteBits(m_lineBits, 4);
                m_lastFill0 = m_lastFill1 = m_lastLine = 0;
            }
            first = false;
            WriteShapeRecords(archive, edges);
        }
        if (first) {
            if (m_hasStyleArrays) {
                WriteStyleArrays(archive, {}, {});
            } else {
                archive.WriteBits(1, 4);
                archive.WriteBits(0, 4);
            }
        }
        archive.WriteBits(0, 6);  // end of shape
        archive.FlushBits();
        archive.Close();
    }
    SetTagBody(file.GetData(), uint32_t(file.GetLength()));
    return true;
}
