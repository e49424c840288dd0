// Text layout: measuring a record from its format and font, building the records from
// the "text" value, the horizontal pass (lines, wrapping, bullets, tabs, margins and
// alignment), the vertical pass (line heights, leading, baselines), auto-size, the
// scroll limits, repainting, and mapping a point back to a record.

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "player/core/VQRenderer.h"
#include "player/display/VQRectMath.h"
#include "player/display/VQRenderActionButton.h"
#include "player/text/VQRenderActionTextField.h"
#include "player/text/VQTextFormatOps_p.h"
#include "render/shape/VQRenderShapeDef.h"
#include "swf/text/VQRenderFontDef.h"

using F = VQRenderActionTextFormat;

namespace {
// Twips from a format value in pixels.
int32_t Twips(const VQRenderActionTextFormat& format, F::Property p) {
    const int64_t twips = int64_t(VQTextFormatInteger(format, p)) * 20;
    return int32_t(std::clamp<int64_t>(twips, -kMaxFormatTwips, kMaxFormatTwips));
}

// A glyph whose shape has no edges is a blank.
bool IsBlankGlyph(const VQRenderDefinition* glyph) {
    auto* shape = dynamic_cast<const VQRenderShapeDef*>(glyph);
    return shape && shape->GetEdges().IsEmpty();
}
// A record with a glyph that draws nothing.
bool IsBlank(const VQRenderCharacterRecord& record) { return record.HasBlankGlyph(); }

int32_t Width(const VQRect& rect) {
    return rect.IsEmpty() ? 0 : VQClampFieldPosition(int64_t(rect.right) - rect.left);
}
int32_t Height(const VQRect& rect) {
    return rect.IsEmpty() ? 0 : VQClampFieldPosition(int64_t(rect.bottom) - rect.top);
}

// What a run's format gives the layout: the record's format over the default format,
// read property by property (a merged copy would copy the tab stops of every run, and a
// format may carry many thousands).
struct LayoutRunValues {
    int32_t alignment = 0, leftMargin = 0, rightMargin = 0, leading = 0, indent = 0, blockIndent = 0;
    bool bullet = false;
    uint32_t color = 0;
    const std::vector<int32_t>* tabStops = nullptr;

    LayoutRunValues(const VQRenderActionTextFormat& base, const VQRenderActionTextFormat* format) {
        auto pick = [&](F::Property p) -> const VQRenderActionTextFormat& {
            return format && VQTextFormatHas(*format, p) ? *format : base;
        };
        const VQRenderActionObject* align = pick(F::kAlign).GetProperty(F::kAlign).Dereference();
        if (align->IsString()) {
            const VQString& text = align->GetString();
            if (text.CompareNoCase(u"right") == 0)
                alignment = 1;
            else if (text.CompareNoCase(u"center") == 0)
                alignment = 2;
            else if (text.CompareNoCase(u"justify") == 0)
                alignment = 3;
        }
        leftMargin = Twips(pick(F::kLeftMargin), F::kLeftMargin);
        rightMargin = Twips(pick(F::kRightMargin), F::kRightMargin);
        indent = Twips(pick(F::kIndent), F::kIndent);
        blockIndent = Twips(pick(F::kBlockIndent), F::kBlockIndent);
        // Leading kept as a ratio of the size follows the size in effect.
        const VQRenderActionObject* ratio = format ? format->GetLeadingRatio().Dereference() : nullptr;
        const double r = ratio && ratio->IsNumber() ? ratio->ToNumber() : 0.0;
        if (r != 0 && std::isfinite(r)) {
            const double pixels = std::trunc(r * VQTextFormatInteger(pick(F::kSize), F::kSize));
            leading = int32_t(std::clamp(pixels * 20.0, -double(kMaxFormatTwips), double(kMaxFormatTwips)));
        } else {
            leading = Twips(pick(F::kLeading), F::kLeading);
        }
        bullet = pick(F::kBullet).GetProperty(F::kBullet).Dereference()->ToBoolean();
        color = pick(F::kColor).GetColorWord();
        tabStops = format && !format->GetTabStops().empty() ? &format->GetTabStops() : &base.GetTabStops();
    }
};
}  // namespace

// ---- measuring ----

namespace {
// The advance of a font's glyph at a size (twips) with a format's letter spacing, and the
// width of its ink: the larger of the advance and the glyph's right edge.
void MeasureGlyphWidths(const VQRenderFontDef& font, int32_t index, const VQRenderDefinition* glyph,
                        const VQRenderActionTextFormat& format, int32_t size, int32_t& advance, int32_t& ink) {
    // Sizes and spacing are held to ranges whose sums stay far inside 32 bits.
    const int64_t spacing = std::clamp<int64_t>(VQTextFormatInteger(format, F::kLetterSpacing), -kMaxFormatTwips,
                                                kMaxFormatTwips);
    const int64_t measured = int64_t(font.GetAdvance(index)) * size / 1024 + spacing;
    advance = ink = int32_t(std::clamp<int64_t>(measured, -kMaxFormatTwips, kMaxFormatTwips));
    if (!glyph) return;
    const VQRect& bounds = glyph->GetBoundsField();
    if (bounds.IsEmpty()) return;
    const int64_t right = int64_t(bounds.right / font.UnitsPerTwentieth()) * size / 1024;
    ink = int32_t(std::clamp<int64_t>(std::max<int64_t>(right, advance), -kMaxFormatTwips, kMaxFormatTwips));
}
}  // namespace

void VQRenderActionTextField::MeasureRecord(Record& record, bool forceFormat) {
    record.flags &= ~(Record::kGlyph | Record::kBlankGlyph | Record::kMasked | Record::kStretched | Record::kWideInk);
    record.advance = 0;
    if (!FormatOf(record) || forceFormat) SetFormatOf(record, m_currentFormat.Get());
    record.flags |= Record::kDirty;
    // The end marker is the record EndRecords makes, never a character of the text: a
    // U+FFFF in a script's or a paste's text made one in the middle of the list.
    switch (record.code) {
    case Record::kSoftBreak: record.flags |= Record::kSoftBreakFlag; break;
    case Record::kParagraph: record.flags |= Record::kParagraphBreak; break;
    case Record::kTab: record.flags |= Record::kTabFlag; break;
    default: break;
    }
    if (record.HasFlag(Record::kSoftBreakFlag | Record::kParagraphBreak | Record::kTabFlag | Record::kEndMarkerFlag))
        return;
    VQRenderActionTextFormat* format = FormatOf(record);
    if (!format) return;
    // Every format that reaches a record carries a font: one that names a font it has no
    // definition for gets it now.
    if (!format->GetFontDef()) ResolveFont(*format);
    VQRenderFontDef* font = format->GetFontDef();
    if (!font) return;
    uint32_t code = record.code;
    const bool masked = m_properties[kPassword].Dereference()->ToBoolean();
    if (masked) code = u'*';
    if (!font->HasCode(code)) return;
    const int32_t index = font->GlyphIndexOfCode(code);
    VQRenderDefinition* glyph = font->GetGlyphShape(index);
    if (glyph) {
        record.flags |= Record::kGlyph;
        if (masked) record.flags |= Record::kMasked;
        if (IsBlankGlyph(glyph)) record.flags |= Record::kBlankGlyph;
    }
    int32_t advance = 0, ink = 0;
    MeasureGlyphWidths(*font, index, glyph, *format, SizeOf(record), advance, ink);
    record.advance = advance;
    if (ink != advance) record.flags |= Record::kWideInk;
}

void VQRenderActionTextField::MeasuredWidths(const Record& record, int32_t& advance, int32_t& ink) const {
    // Breaks and the end marker take no room; a tab takes what the layout gave it.
    advance = ink = 0;
    if (record.HasFlag(Record::kSoftBreakFlag | Record::kParagraphBreak | Record::kEndMarkerFlag)) return;
    if (record.HasFlag(Record::kTabFlag)) {
        advance = ink = record.advance;
        return;
    }
    const VQRenderActionTextFormat* format = FormatOf(record);
    VQRenderFontDef* font = format ? format->GetFontDef() : nullptr;
    if (!font) return;
    const uint32_t code = m_properties[kPassword].Dereference()->ToBoolean() ? u'*' : record.code;
    if (!font->HasCode(code)) return;
    const int32_t index = font->GlyphIndexOfCode(code);
    const int32_t count = font->GetGlyphCount();
    const VQRenderDefinition* glyph =
        record.HasGlyph() && count > 0 ? font->PeekGlyph(index < 0 || index >= count ? 0 : index) : nullptr;
    MeasureGlyphWidths(*font, index, glyph, *format, SizeOf(record), advance, ink);
}

int32_t VQRenderActionTextField::InkWidthOf(const Record& record) const {
    int32_t advance = 0, ink = 0;
    MeasuredWidths(record, advance, ink);
    return ink;
}

void VQRenderActionTextField::RebuildFromText() {
    VQRenderActionObject& textValue = m_properties[kText];
    if (!textValue.Dereference()->IsString()) StoreProperty(kText, VQRenderActionObject(textValue.Dereference()->ToText()));
    // New text takes the format a script gave for new text; formats that came with the
    // old text (its htmlText tags, setTextFormat runs) stay with the old text.
    if (m_scriptNewFormat) {
        VQMergeTextFormat(m_defaultFormat, *m_scriptNewFormat.Get());
        m_scriptNewFormat.Set(nullptr);
    }
    SetNewTextFormat(&m_defaultFormat, false, true);
    m_lines.clear();
    m_caret = nullptr;
    m_chars.RemoveAll();
    m_htmlCurrent = false;
    const VQString& text = m_properties[kText].Dereference()->GetString();
    // The end marker, and room for the soft breaks of the layout to go in place.
    m_chars.Reserve(text.GetLength() + 1 + text.GetLength() / 16 + 64);
    InsertCharacters(text, nullptr);
    EndRecords();
}

void VQRenderActionTextField::EndRecords() {
    Node* end = m_chars.AddTail();
    end->record.code = Record::kEndMarker;
    end->record.flags |= Record::kEndMarkerFlag;
    MeasureRecord(end->record, false);
    SetFormatOf(end->record, nullptr);
    m_caret = m_chars.GetHead();
    m_selectionAnchor = m_selectionFocus = m_selectionBegin = m_selectionEnd = -1;
}

// ---- the colour map ----

void VQRenderActionTextField::SeedColorMap() {
    m_colorMap.clear();
    m_colors.clear();
    ColorIndexOf(m_defaultFormat.GetColorWord());
    ColorIndexOf(0x000000FFu);
}

uint16_t VQRenderActionTextField::ColorIndexOf(uint32_t color) {
    auto found = m_colorMap.find(color);
    if (found != m_colorMap.end()) return found->second;
    if (m_colors.size() >= 0xFFFE) return 0;
    const auto index = uint16_t(m_colors.size());
    m_colorMap.emplace(color, index);
    m_colors.push_back(color);
    return index;
}

int32_t VQRenderActionTextField::SizeOf(const Record& record) const {
    const VQRenderActionTextFormat* format = FormatOf(record);
    return VQTextSizeTwips(format ? *format : m_defaultFormat, m_defaultFormat);
}

uint32_t VQRenderActionTextField::FormatColor(const VQRenderActionTextFormat* format) const {
    return (format && VQTextFormatHas(*format, F::kColor) ? *format : m_defaultFormat).GetColorWord();
}

uint16_t VQRenderActionTextField::ColorIndexOf(const Record& record) const {
    const int32_t index = FindColorIndex(FormatColor(FormatOf(record)));
    return index < 0 ? 0 : uint16_t(index);
}

int32_t VQRenderActionTextField::FindColorIndex(uint32_t color) const {
    auto found = m_colorMap.find(color);
    return found == m_colorMap.end() ? -1 : found->second;
}

// ---- the horizontal pass ----

int VQRenderActionTextField::GetAutoSizeMode() const {
    const VQRenderActionObject* value = m_properties[kAutoSize].Dereference();
    if (value->IsString()) {
        const VQString& text = value->GetString();
        if (text.CompareNoCase(u"left") == 0) return 0;
        if (text.CompareNoCase(u"right") == 0) return 1;
        if (text.CompareNoCase(u"center") == 0) return 2;
        return -1;
    }
    if (value->GetType() == kActionBoolean && value->ToBoolean()) return 0;
    return -1;
}

void VQRenderActionTextField::LayoutLines() {
    const int autoSize = GetAutoSizeMode();
    const bool wrap = m_properties[kWordWrap].Dereference()->ToBoolean();
    const int32_t available = Width(m_textArea) - 80;
    int64_t contentLeft = 0;
    int64_t contentRight = wrap ? available : 2;
    // The vertical values of the lines before, which tell the vertical pass which records
    // it moves.
    m_previousLines.clear();
    m_previousLines.reserve(m_lines.size());
    for (const auto& l : m_lines) m_previousLines.push_back({l.top, l.bottom, l.baseline, l.drawnHash});
    m_justifiedX.clear();
    m_lines.clear();
    SeedColorMap();

    // Soft line breaks belong to the last pass (the caret on one goes to the record after).
    m_chars.RemoveWhere(0, [](const Record& record) { return record.IsSoftBreak(); });
    StoreProperty(kLength, VQRenderActionObject(int32_t(std::max(0, m_chars.GetCount() - 1))));

    // What the format in effect gives.
    VQRenderActionTextFormat* current = nullptr;
    uint32_t currentSlot = 0;
    bool haveCurrent = false;
    int32_t alignment = 0, leftMargin = 0, rightMargin = 0, leading = 0, indent = 0, blockIndent = 0;
    bool bullet = false;
    const std::vector<int32_t>* tabStops = &m_defaultFormat.GetTabStops();
    // Where the walk stands.
    bool newLine = true, newParagraph = true;
    int64_t x = 0, remaining = 0;
    int32_t lineLeading = 0, bulletWidth = 0, largestRightMargin = 0;
    int32_t candidate = -1;  // the blank the line would wrap at
    int64_t candidateX = 0;  // where the candidate stands before alignment
    Line* line = nullptr;
    int32_t lineFirst = 0, lineCount = 0;  // the line's records, without its soft break
    // The wraps: a soft break goes in before each index, with the format in effect, and
    // ends the line it belongs to. The records do not move until they all go in at once.
    std::vector<int32_t> breakBefore;
    std::vector<VQRenderActionTextFormat*> breakFormats;
    std::vector<size_t> breakLines;
    auto endLine = [&] {
        if (line) line->characters.Set(lineFirst, lineCount);
    };

    const int32_t count = m_chars.GetCount();
    for (int32_t i = 0; i < count; ++i) {
        Record& record = m_chars.NodeAt(i)->record;
        if (!haveCurrent || record.GetFormatSlot() != currentSlot) {
            currentSlot = record.GetFormatSlot();
            current = m_chars.FormatOf(record);
            haveCurrent = true;
            const LayoutRunValues run(m_defaultFormat, current);
            alignment = run.alignment;
            leftMargin = run.leftMargin;
            rightMargin = run.rightMargin;
            leading = run.leading;
            indent = run.indent;
            blockIndent = run.blockIndent;
            bullet = run.bullet;
            tabStops = run.tabStops;
            ColorIndexOf(run.color);  // the colour map has the run's colour
        }
        if (newLine) {
            candidate = -1;
            if (line && newParagraph) line->endsParagraph = true;
            endLine();
            m_lines.emplace_back(&m_chars);
            line = &m_lines.back();
            lineFirst = i;
            lineCount = 0;
            line->SetFormat(current);
            line->alignment = alignment;
            remaining = available;
            lineLeading = leading;
            line->leading = lineLeading;
            if (newParagraph) {
                bulletWidth = 0;
                if (bullet) {
                    // The bullet is centred 25 pixels right of the block indent.
                    auto mark = std::make_unique<VQRenderCharacterBullet>();
                    mark->code = Record::kBullet;
                    mark->format.Set(current);
                    MeasureRecord(*mark, false);
                    if (record.IsEndMarker()) mark->flags &= ~(Record::kGlyph | Record::kBlankGlyph | Record::kMasked);
                    mark->x = leftMargin + blockIndent + 500 - mark->advance / 2;
                    mark->lineIndex = uint32_t(m_lines.size() - 1);
                    bulletWidth = mark->advance + 500;
                    line->bullet = std::move(mark);
                }
                x = indent;
                remaining = available - indent;
            } else {
                x = 0;  // the indent belongs to a paragraph's first line
            }
            x += leftMargin + blockIndent + bulletWidth;
            remaining -= leftMargin + blockIndent + rightMargin + bulletWidth;
            line->startX = VQClampFieldPosition(x);
            largestRightMargin = std::max(largestRightMargin, rightMargin);
            newLine = newParagraph = false;
        }
        // A blank takes the width of its ink (a blank stretched by justification of the
        // last pass takes it back).
        if (IsBlank(record) && !record.IsZeroWidth() && record.HasFlag(Record::kStretched | Record::kWideInk)) {
            record.advance = InkWidthOf(record);
            record.flags &= ~Record::kStretched;
        }
        if (record.IsParagraphBreak()) {
            newLine = newParagraph = true;
        } else if (record.IsEndMarker()) {
            record.advance = 0;
        } else if (record.HasFlag(Record::kTabFlag)) {
            int32_t stop = 0;
            for (int32_t tab : *tabStops)
                if (tab > x) {
                    stop = tab;
                    break;
                }
            record.advance = stop > x ? int32_t(std::min<int64_t>(stop - x, 0x7FFF)) : 0;
        }
        // Wrapping. A line always takes at least one record, so a glyph wider than the
        // field stands on a line of its own instead of wrapping forever.
        if (wrap && record.advance > 0 && remaining < record.advance && lineCount > 0) {
            if (candidate >= 0) {
                // The line ends at the blank, which takes no room; the records after it
                // start the next line.
                lineCount = candidate - lineFirst + 1;
                Record& blank = m_chars.NodeAt(candidate)->record;
                blank.flags |= Record::kZeroWidth | Record::kDirty;
                blank.advance = 0;
                x = candidateX;
                breakBefore.push_back(candidate + 1);
                i = candidate;
            } else {
                // The record starts the next line.
                breakBefore.push_back(i);
                --i;
            }
            breakFormats.push_back(current);
            breakLines.push_back(m_lines.size() - 1);
            line->rightX = VQClampFieldPosition(x);
            newLine = true;
            continue;
        }
        if (record.IsZeroWidth()) {
            MeasureRecord(record, false);
            record.flags &= ~Record::kZeroWidth;
        }
        // Records keep where the last pass drew them until the line is aligned (which
        // repaints those that move); the line's start and the advances before a record
        // give its place before alignment.
        const int64_t placedX = x;
        if (!record.IsZeroWidth()) {
            remaining -= record.advance;
            x += record.advance;
        }
        ++lineCount;
        line->rightX = VQClampFieldPosition(x);
        if (IsBlank(record)) {
            candidate = i;
            candidateX = placedX;
        }
    }
    endLine();

    // The soft breaks go in, and each line that wrapped takes its own as its last record.
    m_chars.InsertBeforeEach(breakBefore);
    for (size_t k = 0; k < breakBefore.size(); ++k) {
        Record& soft = m_chars.NodeAt(breakBefore[k] + int32_t(k))->record;
        soft.code = Record::kSoftBreak;
        SetFormatOf(soft, breakFormats[k]);
        MeasureRecord(soft, false);
    }
    size_t wraps = 0;
    for (size_t l = 0; l < m_lines.size(); ++l) {
        VQLineNodes& nodes = m_lines[l].characters;
        const bool wrapped = wraps < breakLines.size() && breakLines[wraps] == l;
        nodes.Set(nodes.First() + int32_t(wraps), int32_t(nodes.size()) + (wrapped ? 1 : 0));
        if (wrapped) ++wraps;
    }
    // The lines keep storage of about their number (one more or less as typing goes).
    if (m_lines.capacity() > m_lines.size() + m_lines.size() / 8 + 16) m_lines.shrink_to_fit();

    int32_t widest = 0;
    for (const auto& l : m_lines) widest = std::max(widest, l.rightX);
    m_widestLine = widest;
    if (autoSize < 0 || wrap) {
        contentLeft = m_textArea.left;
        contentRight = m_textArea.right;
    } else {
        // The content takes the text's width at the edge (or centre) the mode keeps, so a
        // field grows and shrinks with its text the same way in every mode.
        if (autoSize == 0) {
            contentLeft = m_textArea.left;
        } else if (autoSize == 1) {
            contentLeft = m_textArea.right - widest;
        } else {
            contentLeft = int32_t((int64_t(m_definitionRect.left) + m_definitionRect.right) / 2 - widest / 2);
        }
        contentRight = contentLeft + widest;
        if (m_fieldFlags & kEditMode) contentRight += 40;
    }
    m_contentRect.left = VQClampFieldPosition(contentLeft);
    m_contentRect.right = VQClampFieldPosition(contentRight);
    if (!m_lines.empty()) m_lines.back().endsParagraph = true;
    int32_t largestRight = INT32_MIN;
    for (Line& l : m_lines) {
        AlignLine(l);
        largestRight = std::max(largestRight, l.right);
    }
    if (m_lines.empty()) largestRight = m_contentRect.left;
    StoreProperty(kTextWidth, VQRenderActionObject(int32_t((int64_t(largestRight) + 10) / 20)));
    if (autoSize >= 0 && !wrap) m_contentRect.right = VQClampFieldPosition(int64_t(m_contentRect.right) + largestRightMargin);
}

namespace {
// What a record draws, mixed into the value that tells whether a line draws what the line
// of the last pass drew.
void MixDrawnRecord(uint64_t& hash, const VQRenderCharacterRecord& record, int32_t x) {
    const uint64_t words[2] = {
        uint64_t(uint32_t(x)) | uint64_t(record.code) << 32 |
            uint64_t(uint16_t(record.flags & ~VQRenderCharacterRecord::kDirty)) << 48,
        uint64_t(uint32_t(record.advance)) | uint64_t(record.GetFormatSlot()) << 32};
    for (uint64_t word : words) {
        hash ^= word;
        hash *= 0x100000001B3ull;
        hash ^= hash >> 29;
    }
}
constexpr uint64_t kDrawnHashSeed = 0xCBF29CE484222325ull;
}  // namespace

void VQRenderActionTextField::AlignLine(Line& line) {
    const int32_t contentLeft = m_contentRect.left, contentRight = m_contentRect.right;
    int mode = line.alignment;
    if (mode == 3 && line.endsParagraph) mode = 0;
    uint64_t hash = kDrawnHashSeed;
    auto placeBullet = [&](VQRenderCharacterBullet& bullet, int64_t position) {
        const int32_t x = VQClampFieldPosition(position);
        if (bullet.x != x) {
            bullet.x = x;
            bullet.flags |= Record::kDirty;
        }
        MixDrawnRecord(hash, bullet, x);
    };
    // Where the horizontal pass put the line's records before alignment: the line's start
    // and the advances of the records before (a zero-width record takes no room).
    auto walk = [](int64_t& at, const Record& record) {
        const int64_t before = VQClampFieldPosition(at);
        if (!record.IsZeroWidth()) at += record.advance;
        return before;
    };
    int64_t advances = 0;
    Record* last = nullptr;
    line.justifiedAt = -1;
    if (mode != 3) {
        // A record's left edge is its place before alignment moved by the line's shift
        // (LineXs finds it again from the advances).
        int64_t shift = contentLeft;
        if (mode == 1) shift = int64_t(contentRight) - line.rightX;
        if (mode == 2) shift = contentLeft + (int64_t(contentRight) - line.rightX - contentLeft) / 2;
        line.shift = int32_t(std::clamp<int64_t>(shift, INT32_MIN, INT32_MAX));
        line.left = VQClampFieldPosition(line.startX + shift);
        int64_t at = line.startX;
        for (Node* node : line.characters) {
            MixDrawnRecord(hash, node->record, VQClampFieldPosition(walk(at, node->record) + shift));
            advances += node->record.advance;
            last = &node->record;
        }
        if (line.bullet) {
            placeBullet(*line.bullet, int64_t(line.bullet->x) + shift);
            line.left = std::min(line.left, line.bullet->x);
            last = line.bullet.get();
        }
    } else {
        // Justify: the room left is shared among the blanks before the trailing ones, so
        // that the line ends at the content's right. The left edges are kept, as the
        // shares do not follow from the advances alone.
        const int64_t extra = int64_t(contentRight) - contentLeft - line.rightX;
        int32_t trailing = 0;
        const Node* firstTrailing = nullptr;  // the first of the trailing blanks
        if (!line.characters.empty()) {
            for (const Node* node = line.characters.back();; node = m_chars.Prev(node)) {
                const Record& record = node->record;
                if (!record.IsSoftBreak() && !record.IsParagraphBreak()) {
                    if (!IsBlank(record)) {
                        if (record.HasGlyph()) break;
                    } else {
                        ++trailing;
                        firstTrailing = node;
                    }
                }
                if (node == line.characters.front()) break;
            }
        }
        int32_t blanks = 0;
        for (const Node* node : line.characters) blanks += IsBlank(node->record) ? 1 : 0;
        const int32_t gaps = blanks - trailing;
        const int64_t perGap = gaps > 0 ? extra * 65536 / gaps : 0;
        int64_t accumulated = 0;
        bool inTrailing = false;
        int64_t at = line.startX;
        line.justifiedAt = int32_t(m_justifiedX.size());
        for (Node* node : line.characters) {
            Record& record = node->record;
            inTrailing = inTrailing || node == firstTrailing;
            const int32_t x = VQClampFieldPosition(walk(at, record) + contentLeft + (accumulated >> 16));
            m_justifiedX.push_back(x);
            const bool blankLike = !record.HasGlyph() || IsBlank(record);
            if (blankLike && !record.IsSoftBreak() && !record.IsParagraphBreak() && !record.IsEndMarker() &&
                !record.HasFlag(Record::kTabFlag)) {
                if (!inTrailing) {
                    if (perGap > 0 && record.HasGlyph()) {
                        record.advance = int32_t(std::min<int64_t>(InkWidthOf(record) + (perGap >> 16), 0x7FFF));
                        record.flags |= Record::kStretched;
                        accumulated += perGap;
                    }
                } else {
                    record.advance = 0;
                    record.flags |= Record::kStretched;
                }
            }
            MixDrawnRecord(hash, record, x);
            advances += record.advance;
            last = &record;
        }
        line.left = VQClampFieldPosition(int64_t(line.startX) + contentLeft);
        if (line.bullet) {
            placeBullet(*line.bullet, int64_t(line.bullet->x) + contentLeft);
            line.left = std::min(line.left, line.bullet->x);
            last = line.bullet.get();
        }
        line.drawnHash = uint32_t(hash ^ hash >> 32);
        line.right = VQClampFieldPosition(int64_t(line.startX) + contentLeft + advances +
                                          (last ? int64_t(InkWidthOf(*last)) - last->advance : 0));
        return;
    }
    line.drawnHash = uint32_t(hash ^ hash >> 32);
    line.right = VQClampFieldPosition(int64_t(line.left) + advances + (last ? int64_t(InkWidthOf(*last)) - last->advance : 0));
}

void VQRenderActionTextField::LineXs(const Line& line, std::vector<int32_t>& xs) const {
    xs.clear();
    const size_t count = line.characters.size();
    if (line.justifiedAt >= 0) {
        // A line the list changed under since the layout keeps within what was kept.
        const size_t at = std::min(size_t(line.justifiedAt), m_justifiedX.size());
        const size_t kept = std::min(count, m_justifiedX.size() - at);
        xs.assign(m_justifiedX.begin() + ptrdiff_t(at), m_justifiedX.begin() + ptrdiff_t(at + kept));
        xs.resize(count, xs.empty() ? line.left : xs.back());
        return;
    }
    xs.reserve(count);
    int64_t at = line.startX;
    for (const Node* node : line.characters) {
        xs.push_back(VQClampFieldPosition(VQClampFieldPosition(at) + line.shift));
        if (!node->record.IsZeroWidth()) at += node->record.advance;
    }
}

int32_t VQRenderActionTextField::LineIndexOf(const Record& record) const {
    if (record.IsBullet()) {
        const uint32_t index = static_cast<const VQRenderCharacterBullet&>(record).lineIndex;
        return index < m_lines.size() ? int32_t(index) : -1;
    }
    const int32_t index = m_chars.IndexOfRecord(record);
    if (index < 0 || m_lines.empty()) return -1;
    // The line found last mostly holds the record again (the caret's).
    auto holds = [&](size_t l) {
        const int32_t first = m_lines[l].characters.First();
        return index >= first && (l + 1 == m_lines.size() || index < m_lines[l + 1].characters.First());
    };
    if (m_lineHint < m_lines.size() && holds(m_lineHint)) return int32_t(m_lineHint);
    // The last line that starts at or before the record.
    auto after = std::upper_bound(m_lines.begin(), m_lines.end(), index,
                                  [](int32_t i, const Line& line) { return i < line.characters.First(); });
    if (after == m_lines.begin()) return -1;
    m_lineHint = size_t(after - m_lines.begin()) - 1;
    return int32_t(m_lineHint);
}

int32_t VQRenderActionTextField::XOf(const Record& record) const {
    if (record.IsBullet()) return static_cast<const VQRenderCharacterBullet&>(record).x;
    const int32_t line = LineIndexOf(record);
    return line < 0 ? 0 : XOnLine(record, m_lines[size_t(line)]);
}

int32_t VQRenderActionTextField::XOnLine(const Record& record, const Line& l) const {
    if (record.IsBullet()) return static_cast<const VQRenderCharacterBullet&>(record).x;
    const size_t position = size_t(m_chars.IndexOfRecord(record) - l.characters.First());
    if (l.justifiedAt >= 0) {
        const size_t at = size_t(l.justifiedAt) + position;
        return at < m_justifiedX.size() ? m_justifiedX[at] : l.left;
    }
    // As LineXs finds it: the advances before it from the line's start.
    int64_t at = l.startX;
    size_t i = 0;
    for (const Node* node : l.characters) {
        if (i++ == position) break;
        if (!node->record.IsZeroWidth()) at += node->record.advance;
    }
    return VQClampFieldPosition(VQClampFieldPosition(at) + l.shift);
}

// ---- the vertical pass ----

void VQRenderActionTextField::LayoutVertical() {
    int64_t y = m_textArea.IsEmpty() ? 0 : m_textArea.top;
    m_contentRect.top = VQClampFieldPosition(y);
    m_contentRect.bottom = m_contentRect.top;
    const VQRenderActionTextFormat* previousFormat = &m_defaultFormat;
    int32_t previousSize = 0;
    // The size of the format met last (records of a run share their format).
    const VQRenderActionTextFormat* sizedFormat = nullptr;
    int32_t sizeOfFormat = 0;
    // What the record measured last gave.
    bool haveMeasured = false;
    uint32_t measuredSlot = 0;
    int32_t measuredAscent = 0, measuredDescent = 0;
    for (size_t l = 0; l < m_lines.size(); ++l) {
        Line& line = m_lines[l];
        int32_t height = 0, ascentOfTallest = 0, descentOfTallest = 0, lineLeading = 0;
        const int32_t top = VQClampFieldPosition(y);
        bool any = false;
        auto measure = [&](Record& record, int32_t& ascent, int32_t& descent) {
            // A record with the format of the one before (or with none, which takes that
            // one's) measures as that one did.
            const uint32_t slot = record.GetFormatSlot();
            if (haveMeasured && (slot == measuredSlot || slot == 0)) {
                ascent = measuredAscent;
                descent = measuredDescent;
                return;
            }
            const VQRenderActionTextFormat* format = m_chars.FormatOf(record);
            if (format && format != sizedFormat) {
                sizedFormat = format;
                sizeOfFormat = SizeOf(record);
            }
            int32_t size = sizeOfFormat;
            if (!format) {
                format = previousFormat;
                size = previousSize;
            }
            previousFormat = format;
            previousSize = size;
            VQRenderFontDef* font = format->GetFontDef();
            // A size below 0 is 0: heights never go negative.
            const int64_t scale = size != 0 ? size : VQTextSizeTwips(*format, m_defaultFormat);
            ascent = font ? VQClampFieldPosition((std::max<int64_t>(font->GetAscent(), 0) * scale) >> 10) : 0;
            descent = font ? VQClampFieldPosition((std::max<int64_t>(font->GetDescent(), 0) * scale) >> 10) : 0;
            haveMeasured = true;
            measuredSlot = slot;
            measuredAscent = ascent;
            measuredDescent = descent;
        };
        for (Node* node : line.characters) {
            int32_t ascent = 0, descent = 0;
            measure(node->record, ascent, descent);
            if (!any || VQClampFieldPosition(int64_t(ascent) + descent) > height) {
                height = VQClampFieldPosition(int64_t(ascent) + descent);
                ascentOfTallest = ascent;
                descentOfTallest = descent;
                any = true;
            }
        }
        if (!line.characters.empty()) lineLeading = line.leading;
        line.height = height;
        line.top = top;
        line.bottom = VQClampFieldPosition(int64_t(top) + height);
        line.baseline = VQClampFieldPosition(int64_t(top) + ascentOfTallest);
        line.descent = descentOfTallest;
        // A line that stands elsewhere or draws other records than the line of the last
        // pass in its place is painted again. A new record (a bullet too) is dirty already.
        const LineGeometry before = l < m_previousLines.size() ? m_previousLines[l] : LineGeometry{};
        if (l >= m_previousLines.size() || before.top != line.top || before.bottom != line.bottom ||
            before.baseline != line.baseline || before.drawnHash != line.drawnHash) {
            for (Node* node : line.characters) node->record.flags |= Record::kDirty;
            if (line.bullet) line.bullet->flags |= Record::kDirty;
        }
        if (line.bullet) line.bullet->lineIndex = uint32_t(l);
        y += height;
        if (l + 1 < m_lines.size()) y += lineLeading;
        m_contentRect.bottom = std::max(m_contentRect.bottom, VQClampFieldPosition(y));
    }
    std::vector<LineGeometry>().swap(m_previousLines);
    const int32_t top = m_textArea.IsEmpty() ? 0 : m_textArea.top;
    StoreProperty(kTextHeight, VQRenderActionObject(m_lines.empty() ? int32_t(0) : int32_t((y - top + 10) / 20)));
}

// ---- the pass ----

void VQRenderActionTextField::LayoutPass(bool repaint, bool followCaret) {
    if (m_textArea.IsEmpty()) m_textArea = VQRect(0, 0, 0, 0);
    LayoutLines();
    LayoutVertical();
    bool geometryChanged = false;
    const int mode = GetAutoSizeMode();
    if (mode < 0) {
        if ((m_requests & kAutoSizeChanged) && !m_definitionRect.IsEmpty()) {
            m_textArea = VQRect(m_definitionRect.left + 40, m_definitionRect.top + 40, m_definitionRect.right - 40,
                                m_definitionRect.bottom - 40);
            m_bounds = m_definitionRect;
            m_baseOffset = VQPoint(0, 0);
            SetTranslation();
            if (m_parent) m_parent->UpdateBounds(m_parent);
            geometryChanged = true;
        }
    } else {
        geometryChanged = ApplyAutoSize(mode);
    }
    UpdateScrollLimits();
    UpdateBottomScroll();
    if (geometryChanged)
        Invalidate(false);
    else if (repaint)
        InvalidateDirtyLines();
    // The caret is kept in view while the field has the focus (a script's scroll of a
    // field nobody types in stays where it was put).
    if (m_caret && HasFlag(kFocused) && followCaret) {
        EnsureVisible(m_caret);
        ComputeCaretBox();
    } else if (m_caret) {
        ComputeCaretBox();
    }
    SendScrollerIfDue();
    m_requests &= ~(kRebuildText | kLayout | kLayoutFormats | kAutoSizeChanged);
}

bool VQRenderActionTextField::ApplyAutoSize(int mode) {
    if (m_textArea == m_contentRect) return false;
    Invalidate(false);
    m_textArea = m_contentRect;
    m_bounds = VQRect(m_contentRect.left - 40, m_contentRect.top - 40, m_contentRect.right + 40,
                      m_contentRect.bottom + 40);
    int64_t shift = 0;
    if (mode == 1) shift = int64_t(m_definitionRect.right) - m_bounds.right;
    if (mode == 2)
        shift = (int64_t(m_definitionRect.left) + m_definitionRect.right) / 2 - (int64_t(m_bounds.left) + m_bounds.right) / 2;
    const int32_t offset = VQClampFieldPosition(shift);
    m_baseOffset = VQPoint(offset, 0);
    SetTranslation();
    m_bounds.left += offset;
    m_bounds.right += offset;
    m_textArea.left += offset;
    m_textArea.right += offset;
    ComputeCaretBox();
    UpdateAll();
    return true;
}

void VQRenderActionTextField::UpdateScrollLimits() {
    const int32_t areaHeight = Height(m_textArea);
    int32_t maxScroll = 1;
    if (!m_lines.empty()) {
        int32_t used = 0;
        int32_t topmost = -1;
        for (int32_t i = int32_t(m_lines.size()) - 1; i >= 0; --i) {
            used += m_lines[size_t(i)].height;
            if (used > areaHeight) break;
            topmost = i;
        }
        maxScroll = topmost < 0 ? int32_t(m_lines.size()) + 1 : topmost + 1;
    }
    int32_t maxHScroll = 0;
    if (!m_properties[kWordWrap].Dereference()->ToBoolean()) {
        // How far the widest line runs past the text area.
        int64_t overflow = int64_t(m_widestLine) - Width(m_textArea);
        if (IsInput()) overflow += Width(m_textArea) / 4;
        if (overflow > 20) maxHScroll = int32_t(overflow / 20);
    }
    auto update = [&](Property p, int32_t value) {
        const VQRenderActionObject* old = m_properties[p].Dereference();
        if (old->IsNumber() && old->ToNumber() == value) return;
        StoreProperty(p, VQRenderActionObject(value));
        m_scrollChanged = true;
    };
    update(kMaxScroll, maxScroll);
    update(kMaxHScroll, maxHScroll);
}

void VQRenderActionTextField::UpdateBottomScroll() {
    // The last line that shows whole below the top line (the top line counts even when
    // it is cut), one-based.
    const double scroll = m_properties[kScroll].Dereference()->ToNumber();
    size_t first = VQRenderActionObject::IsNaNValue(scroll) || scroll < 1 ? 0 : size_t(scroll) - 1;
    if (m_lines.empty()) return;
    first = std::min(first, m_lines.size() - 1);
    int32_t bottom = int32_t(first) + 1;
    for (size_t i = first + 1; i < m_lines.size(); ++i) {
        if (m_lines[i].bottom + m_translation.y > m_textArea.bottom) break;
        bottom = int32_t(i) + 1;
    }
    StoreProperty(kBottomScroll, VQRenderActionObject(bottom));
}

// ---- rectangles and hit testing ----

VQRenderDefinition* VQRenderActionTextField::GlyphOf(const Record& record) const {
    if (!record.HasGlyph()) return nullptr;
    const VQRenderActionTextFormat* format = FormatOf(record);
    VQRenderFontDef* font = format ? format->GetFontDef() : nullptr;
    if (!font) return nullptr;
    const int32_t count = font->GetGlyphCount();
    if (count <= 0) return nullptr;
    const int32_t index = font->GlyphIndexOfCode(record.HasFlag(Record::kMasked) ? u'*' : record.code);
    return font->PeekGlyph(index < 0 || index >= count ? 0 : index);
}

const VQRenderActionTextField::Line* VQRenderActionTextField::LineOf(const Record& record) const {
    const int32_t line = LineIndexOf(record);
    return line < 0 ? nullptr : &m_lines[size_t(line)];
}

VQRect VQRenderActionTextField::GetRecordRect(const Record& record, bool advance) const {
    const Line* line = LineOf(record);
    return RecordRectAt(record, line ? XOnLine(record, *line) : 0, line, advance);
}

VQRect VQRenderActionTextField::RecordRectAt(const Record& record, int32_t x, const Line* line, bool advance) const {
    const int32_t width = record.IsZeroWidth() ? 0 : (advance ? record.advance : InkWidthOf(record));
    return VQRect(x + m_translation.x, (line ? line->top : 0) + m_translation.y, x + width + m_translation.x,
                  (line ? line->bottom : 0) + m_translation.y);
}

VQRect VQRenderActionTextField::GetLineRectOf(const Line& line) const {
    return VQRect(line.left + m_translation.x, line.top + m_translation.y, line.right + m_translation.x,
                  line.bottom + m_translation.y);
}

VQRect VQRenderActionTextField::UnderlineRectAt(const Record& record, int32_t x, const Line* line) const {
    const int32_t top = (line ? line->baseline + line->descent / 2 : 0) - 10 + m_translation.y;
    return VQRect(x + m_translation.x, top, x + record.advance + m_translation.x, top + 20);
}

int32_t VQRenderActionTextField::CharIndexAtPoint(const VQPoint& point) const {
    for (size_t l = 0; l < m_lines.size(); ++l) {
        const Line& line = m_lines[l];
        const VQRect rect = GetLineRectOf(line);
        if (point.y < rect.top) return 0;
        if (point.y >= rect.bottom || line.characters.empty()) continue;
        if (point.x < rect.left) return m_chars.IndexOf(line.characters.front());
        if (point.x >= rect.right && l + 1 < m_lines.size()) return m_chars.IndexOf(line.characters.back());
        LineXs(line, m_xScratch);
        size_t at = 0;
        for (const Node* node : line.characters) {
            const Record& record = node->record;
            const int32_t left = m_xScratch[at++] + m_translation.x;
            if (record.IsZeroWidth()) continue;
            if (point.x >= left && point.x < left + record.advance) return m_chars.IndexOf(node);
        }
    }
    return m_chars.GetCount();
}

// ---- repainting ----

void VQRenderActionTextField::MarkDirtyFrom(Node* node) {
    for (Node* n = node ? node : m_chars.GetHead(); n; n = m_chars.Next(n)) n->record.flags |= Record::kDirty;
}

void VQRenderActionTextField::InvalidateDirtyLines() {
    VQRect visible = m_bounds;
    VQRect region;
    for (const auto& line : m_lines) {
        const VQRect rect = GetLineRectOf(line);
        const bool meets = !visible.IsEmpty() && rect.bottom >= visible.top && rect.top <= visible.bottom;
        bool dirty = false;
        for (Node* node : line.characters) {
            dirty = dirty || node->record.HasFlag(Record::kDirty);
            node->record.flags &= ~Record::kDirty;
        }
        if (line.bullet) {
            dirty = dirty || line.bullet->HasFlag(Record::kDirty);
            line.bullet->flags &= ~Record::kDirty;
        }
        if (dirty && meets) region.UnionWith(VQRect(m_textArea.left, rect.top, 0x7FFF, rect.bottom));
    }
    if (region.IsEmpty() || !m_player) return;
    VQRect cut;
    if (!cut.SetIntersection(region, visible)) return;
    InvalidateIfNotRebuilding(VQMapRect(m_globalMatrix, cut));
}
