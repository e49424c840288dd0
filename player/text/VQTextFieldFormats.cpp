// Format runs of a text field: the current format, fonts found by name, the formats of
// ranges of characters read and applied, and the exchange of text with its formats
// through block lists.

#include <algorithm>
#include <climits>
#include <memory>
#include <unordered_map>

#include "player/core/VQRenderer.h"
#include "player/text/VQEngineFonts.h"
#include "player/text/VQRenderActionTextField.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "player/text/VQTextFormatOps_p.h"
#include "script/builtins/VQRenderActionArray.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"

using F = VQRenderActionTextFormat;

// Builds a new format from base and lays format over it with VQMergeTextFormat. Both inputs stay
// unchanged, so records sharing base are unaffected until they are handed the result.
VQRenderActionTextFormat* VQRenderActionTextField::MergedCopy(const VQRenderActionTextFormat& base,
                                                              const VQRenderActionTextFormat& format, bool fieldFormat) {
    VQRenderActionTextFormat* copy = VQRenderActionTextFormat::Create(m_player);
    copy->CopyFrom(base, true);
    VQMergeTextFormat(*copy, format, fieldFormat);
    return copy;
}

// Gives the field its own copy of a caller's format, so that the merges made from it in one
// operation all start from the same object.
VQRenderActionTextFormat* VQRenderActionTextField::FieldCopy(const VQRenderActionTextFormat& format) {
    VQRenderActionTextFormat* copy = VQRenderActionTextFormat::Create(m_player);
    copy->CopyFrom(format);
    const VQRenderActionArray* stops = copy->GetTabStopsArray();
    if (stops && stops->GetCount() > 0) {
        // Stops equal to the remembered ones are taken from the remembered format, so repeated
        // calls with the same stops end up on one array. Different stops make this copy the new
        // one to remember; a missing or empty list leaves the remembered format alone.
        if (m_givenTabStops && TabStopsEqual(*m_givenTabStops.Get(), *copy)) copy->ShareTabStopsOf(*m_givenTabStops.Get());
        else m_givenTabStops.Set(copy);
    }
    return copy;
}

void VQRenderActionTextField::SetNewTextFormat(VQRenderActionTextFormat* format, bool copy, bool resolveFont) {
    // The format passed in may be the very one m_currentFormat holds, so it needs a holder of its
    // own before the current format is cleared. A null format just clears it.
    VQCountedFormat hold;
    hold.Set(format);
    m_currentFormat.Set(nullptr);
    if (!format) return;
    // Only a counted format is copied, as a merge over the default format. An uncounted one is
    // stored itself even when copy is true, so the current format can then be the caller's own
    // object.
    if (format->IsCounted() && copy) {
        m_currentFormat.Set(MergedCopy(m_defaultFormat, *format));
    } else {
        if (format->IsCounted()) format->SetOwner(m_player);
        m_currentFormat.Set(format);
    }
    // This changes the stored format in place, which is the caller's object when no copy was made
    // above.
    if (resolveFont) ResolveFont(*m_currentFormat.Get());
}

// Sets the current format and also adds the same settings to m_scriptNewFormat, which gathers them
// over successive calls. Null is ignored here, whereas SetNewTextFormat would clear the current
// format.
void VQRenderActionTextField::SetNewTextFormatFromScript(VQRenderActionTextFormat* format) {
    if (!format) return;
    SetNewTextFormat(format, true, true);
    if (!m_scriptNewFormat) {
        // The gathering format starts with every property null, so that it holds just what scripts
        // have set and none of the values a new format begins with.
        m_scriptNewFormat.Set(VQRenderActionTextFormat::Create(m_player));
        for (int p = 0; p < F::kPropertyCount; ++p)
            m_scriptNewFormat->SetProperty(F::Property(p), VQRenderActionObject(nullptr));
    }
    VQMergeTextFormat(*m_scriptNewFormat.Get(), *format);
}

// Works in two steps: a font is looked up by name and style, and a format still without one
// borrows the default format's font. The format passed in is modified.
void VQRenderActionTextField::ResolveFont(VQRenderActionTextFormat& format) {
    const VQRenderActionObject* name = format.GetProperty(F::kFont).Dereference();
    if (name->IsString()) {
        const bool bold = format.GetProperty(F::kBold).Dereference()->ToBoolean();
        const bool italic = format.GetProperty(F::kItalic).Dereference()->ToBoolean();
        VQRenderFontDef* present = format.GetFontDef();
        // A font the format has already under that name and style stays: a font embedded
        // in the movie is not replaced by a fallback the name lookup may give.
        const bool keep = present && present->GetFontName().CompareNoCase(name->GetString().c_str()) == 0 &&
                          present->IsBold() == bold && present->IsItalic() == italic;
        if (!keep) {
            // The name is copied out first because it is needed again after SetFontDef, when it is
            // written back.
            const VQString fontName = name->GetString();
            if (VQRenderFontDef* font = FindFont(fontName, bold, italic)) {
                format.SetFontDef(font);
                // The format keeps the name it was given.
                format.SetProperty(F::kFont, VQRenderActionObject(fontName));
            }
        }
    }
    // The default format is excluded since it has nothing to borrow from itself. The name is saved
    // around SetFontDef and put back only if it was a string.
    if (!format.GetFontDef() && &format != &m_defaultFormat && m_defaultFormat.GetFontDef()) {
        const VQRenderActionObject keepName = format.GetProperty(F::kFont);
        format.SetFontDef(m_defaultFormat.GetFontDef());
        if (keepName.Dereference()->IsString()) format.SetProperty(F::kFont, keepName);
    }
}

// Tries the dictionary, then the engine font of that name, then the engine's _serif. The last
// result is returned as it is, so callers must allow for null.
VQRenderFontDef* VQRenderActionTextField::FindFont(const VQString& name, bool bold, bool italic) {
    if (m_dictionary)
        if (auto* font = VQDynamicCast<VQRenderFontDef>(m_dictionary->FindFont(name, bold, italic))) return font;
    if (VQRenderFontDef* font = VQFindEngineFont(name, bold, italic)) return font;
    return VQFindEngineFont(VQString(u"_serif"), bold, italic);
}

// Brings the current format in line with the text at the caret and reports it to the edit
// callback.
void VQRenderActionTextField::SyncFormat() {
    VQRenderActionTextFormat* beside = &m_defaultFormat;
    if (m_caret) {
        // The record before the caret is preferred, so the format follows the text to the left. At
        // the very start there is none, and the record at the caret is used.
        Node* node = m_chars.Prev(m_caret) ? m_chars.Prev(m_caret) : m_caret;
        if (FormatOf(node->record)) beside = FormatOf(node->record);
    }
    // A field with no current format keeps none, and the callback then receives null.
    if (m_currentFormat) {
        VQCountedFormat copy;
        copy.Set(VQRenderActionTextFormat::Create(m_player));
        copy->CopyFrom(*beside);
        SetNewTextFormat(copy.Get(), true, true);
    }
    // The callback is held back while the mouse button is down.
    if (!(m_fieldFlags & kMouseHeld) && m_editCallback) m_editCallback(m_editCookie, m_currentFormat.Get());
}

// Returns a new object filled from the current format, or from the default format when none is
// set.
VQRenderActionTextFormat* VQRenderActionTextField::NewTextFormatObject() {
    VQRenderActionTextFormat* format = VQRenderActionTextFormat::Create(m_player);
    format->CopyFrom(m_currentFormat ? *m_currentFormat.Get() : m_defaultFormat);
    return format;
}

// Starts with a copy of the first format in [begin, end) and intersects it with each later one. A
// negative begin counts as 0, a negative end as the end of the text, and a range that meets no
// format yields a copy of the default.
VQRenderActionTextFormat* VQRenderActionTextField::GetRangeTextFormat(int32_t begin, int32_t end) {
    if (begin < 0) begin = 0;
    if (end < 0) end = m_chars.GetCount();
    VQRenderActionTextFormat* result = nullptr;
    int32_t i = 0;
    for (Node* node = m_chars.GetHead(); node; node = m_chars.Next(node)) {
        const Record& record = node->record;
        // Soft breaks take no index. With the records A, soft break, B, the range 1 to 2 reads B.
        if (record.IsSoftBreak()) continue;
        if (i >= begin && i < end && FormatOf(record)) {
            if (!result) {
                result = VQRenderActionTextFormat::Create(m_player);
                result->CopyFrom(*FormatOf(record));
            } else {
                result->IntersectWith(*FormatOf(record));
            }
        }
        // Records without a format still take an index, so positions stay in step with the text.
        ++i;
    }
    if (!result) {
        result = VQRenderActionTextFormat::Create(m_player);
        result->CopyFrom(m_defaultFormat);
    }
    return result;
}

// Merges a format into the records [begin, end), counted without soft breaks, then lays the field
// out. A negative end means the whole text. The format passed in may gain a font, so callers with
// a const or shared format should hand over a copy.
void VQRenderActionTextField::ApplyTextFormat(VQRenderActionTextFormat* format, int32_t begin, int32_t end) {
    if (!format) return;
    VQCountedFormat hold;
    hold.Set(format);
    if (end < 0) end = m_chars.GetCount();
    // Only a format that names a font takes one: the records keep theirs otherwise.
    if (!format->GetFontDef() && format->GetProperty(F::kFont).Dereference()->IsString()) ResolveFont(*format);
    // Records that shared an old format share its new one, whether or not they are
    // next to each other; every new one shares the tab stops given.
    VQCountedFormat given;
    given.Set(FieldCopy(*format));
    // Maps each old format to its merged successor. Records with formats A, B, A get two new
    // formats, and the first and third record share one.
    std::unordered_map<VQRenderActionTextFormat*, std::unique_ptr<VQCountedFormat>> merged;
    int32_t i = 0;
    for (Node* node = m_chars.GetHead(); node && i < end; node = m_chars.Next(node)) {
        Record& record = node->record;
        // The end marker is skipped and keeps its format.
        if (record.IsSoftBreak() || record.IsEndMarker()) continue;
        if (i >= begin) {
            VQRenderActionTextFormat* oldFormat = FormatOf(record);
            // A reference into the map: the slot is empty the first time an old format is met, and
            // filling it here serves all later records with that format. Records without a format
            // share the null key and merge over the default.
            std::unique_ptr<VQCountedFormat>& newFormat = merged[oldFormat];
            if (!newFormat) {
                newFormat = std::make_unique<VQCountedFormat>();
                newFormat->Set(MergedCopy(oldFormat ? *oldFormat : m_defaultFormat, *given.Get(), true));
            }
            SetFormatOf(record, newFormat->Get());
            MeasureRecord(record, false);
        }
        ++i;
    }
    m_requests |= kLayoutFormats;
    LayoutPass(true);
}

// Works on nodes instead of indexes, covering [first, stop), or up to the last node when stop is
// null. Unlike ApplyTextFormat it includes soft breaks and looks up no font by name.
void VQRenderActionTextField::ApplyFormatToRange(VQRenderActionTextFormat* format, Node* first, Node* stop,
                                                 bool relayout) {
    if (!format) return;
    VQCountedFormat hold;
    hold.Set(format);
    VQCountedFormat given;
    given.Set(FieldCopy(*format));
    VQRenderActionTextFormat* oldFormat = nullptr;
    VQCountedFormat newFormat;
    bool started = false;
    for (Node* node = first; node && node != stop; node = m_chars.Next(node)) {
        Record& record = node->record;
        if (FormatOf(record)) {
            // A new merged copy is made whenever the old format changes between neighbours, so A,
            // A, B, A produces three copies. A record without a format takes the copy in use
            // before it.
            if (!started || FormatOf(record) != oldFormat) {
                oldFormat = FormatOf(record);
                newFormat.Set(MergedCopy(*oldFormat, *given.Get(), true));
                started = true;
            }
        } else if (!started) {
            newFormat.Set(MergedCopy(m_defaultFormat, *given.Get(), true));
            started = true;
        }
        SetFormatOf(record, newFormat.Get());
        MeasureRecord(record, false);
    }
    m_requests |= kLayoutFormats;
    // Callers with several ranges pass false and run one layout pass at the end, as
    // SetSelectionFormat does.
    if (!relayout) return;
    LayoutPass(true);
    if (m_editCallback && m_caret && FormatOf(m_caret->record)) {
        // The caret's record now has its merged format, so the current format is renewed from it
        // before the callback sees it.
        SetNewTextFormat(FormatOf(m_caret->record), true, false);
        m_editCallback(m_editCookie, m_currentFormat.Get());
    }
}

namespace {
// The first record of the paragraph a node lies in, and the paragraph break or end
// marker that ends it.
VQTextCharList::Node* ParagraphStart(const VQTextCharList& chars, VQTextCharList::Node* node) {
    while (chars.Prev(node) && !chars.Prev(node)->record.IsParagraphBreak()) node = chars.Prev(node);
    return node;
}
// The stop node itself is outside the range that gets formatted. The result is null if neither a
// break nor an end marker follows, which ApplyFormatToRange reads as running to the last node.
VQTextCharList::Node* ParagraphStop(const VQTextCharList& chars, VQTextCharList::Node* node) {
    while (node && !node->record.IsParagraphBreak() && !node->record.IsEndMarker()) node = chars.Next(node);
    return node;
}
}  // namespace

// Formats whole paragraphs: those touched by the selection, or the caret's paragraph when nothing
// is selected.
void VQRenderActionTextField::SetSelectionFormat(VQRenderActionTextFormat* format) {
    if (!format || m_chars.IsEmpty()) return;
    if (!HasRange()) {
        Node* caret = m_caret ? m_caret : m_chars.GetHead();
        ApplyFormatToRange(format, ParagraphStart(m_chars, caret), ParagraphStop(m_chars, caret), true);
        return;
    }
    Node* lastStart = nullptr;
    Node* lastStop = nullptr;
    int32_t index = 0;
    for (Node* node = m_chars.GetHead(); node; node = m_chars.Next(node), ++index) {
        if (!node->record.HasFlag(Record::kSelected)) continue;
        Node* start = ParagraphStart(m_chars, node);
        Node* stop = ParagraphStop(m_chars, node);
        // Selected records of one paragraph follow each other and give the same pair of nodes, so
        // the paragraph is merged once and not once per character.
        if (start == lastStart && stop == lastStop) continue;
        ApplyFormatToRange(format, start, stop, false);
        lastStart = start;
        lastStop = stop;
    }
    LayoutPass(true);
    if (m_editCallback && m_caret && FormatOf(m_caret->record)) {
        SetNewTextFormat(FormatOf(m_caret->record), true, false);
        m_editCallback(m_editCookie, m_currentFormat.Get());
    }
}

// Makes the default format current again and merges it into the whole text.
void VQRenderActionTextField::ApplyNewFormatToAll() {
    SetNewTextFormat(&m_defaultFormat, true, true);
    ApplyTextFormat(m_currentFormat.Get(), 0, m_chars.GetCount());
}

// The colour has to reach the default format, the current format, the format gathered from scripts
// and the records, or later text would come out in the old colour.
void VQRenderActionTextField::Recolor(int32_t rgb) {
    const VQRenderActionObject color(rgb);
    m_defaultFormat.SetProperty(F::kColor, color);
    VQCountedFormat only;
    only.Set(VQRenderActionTextFormat::Create(m_player));
    // All other properties are null, so that the merge carries over the colour and leaves the rest
    // of each record's format.
    for (int p = 0; p < F::kPropertyCount; ++p) only->SetProperty(F::Property(p), VQRenderActionObject(nullptr));
    only->SetProperty(F::kColor, color);
    // When the current format is the default format itself, it already has the colour from the
    // first step.
    if (m_currentFormat && m_currentFormat.Get() != &m_defaultFormat)
        m_currentFormat.Set(MergedCopy(*m_currentFormat.Get(), *only.Get(), true));
    if (m_scriptNewFormat) m_scriptNewFormat->SetProperty(F::kColor, color);
    ApplyTextFormat(only.Get(), 0, -1);
}

// Makes records with equal formats share one object, the first met. ExportRuns finds runs by
// comparing pointers, so without this two equal formats side by side would become two blocks.
void VQRenderActionTextField::NormaliseFormats() {
    std::vector<VQRenderActionTextFormat*> distinct;
    for (Node* node = m_chars.GetHead(); node; node = m_chars.Next(node)) {
        VQRenderActionTextFormat* format = FormatOf(node->record);
        if (!format) continue;
        VQRenderActionTextFormat* shared = nullptr;
        for (VQRenderActionTextFormat* candidate : distinct) {
            // The font definition is compared separately, so formats that otherwise match but use
            // different fonts stay apart.
            if (candidate == format || (TextFormatsEqual(*candidate, *format) &&
                                        candidate->GetFontDef() == format->GetFontDef())) {
                shared = candidate;
                break;
            }
        }
        if (shared) {
            SetFormatOf(node->record, shared);
        } else {
            distinct.push_back(format);
        }
    }
}

namespace {
// Appends the format runs of the records [first, stop) to the list, counting from 0.
void ExportRuns(VQRenderActionTextFormatBlockList& list, const VQTextCharList& chars, VQTextCharList::Node* first,
                VQTextCharList::Node* stop, bool stripFonts) {
    VQRenderActionTextFormatBlock* open = nullptr;
    VQRenderActionTextFormat* previous = nullptr;
    int32_t i = 0;
    for (VQTextCharList::Node* node = first; node != stop; node = chars.Next(node)) {
        const VQRenderCharacterRecord& record = node->record;
        if (record.IsSoftBreak()) continue;
        if (record.IsEndMarker()) break;
        VQRenderActionTextFormat* format = chars.FormatOf(record);
        if (!open || format != previous) {
            // The open block is closed before AddBlock, so its pointer is not used after the list
            // grows. Formats X, X, Y give the blocks 0 to 2 and 2 to 3.
            if (open) open->end = i;
            open = list.AddBlock();
            open->begin = i;
            if (format) open->SetFormat(*format);
            // Removes the font from the block's format, not from the record's.
            if (stripFonts) open->format.ClearFontDef(false);
            previous = format;
        }
        ++i;
    }
    if (open) open->end = i;
}
}  // namespace

void VQRenderActionTextField::ExportTextData(VQRenderActionTextFormatBlockList* list, bool stripFonts) {
    if (!list) return;
    // Formats are unified before the runs are cut, and the text value is rebuilt so that the
    // exported string matches the records.
    NormaliseFormats();
    RebuildTextValue();
    list->text = m_properties[kText].Dereference()->ToText();
    list->background = m_savedBackground;
    list->backgroundColor = m_backgroundColor;
    list->border = m_properties[kBorder].Dereference()->ToBoolean();
    list->borderColor = m_borderColor;
    ExportRuns(*list, m_chars, m_chars.GetHead(), nullptr, stripFonts);
}

// Exports the selected text with runs counted from the selection's start. Without a selected range
// the list is left untouched.
void VQRenderActionTextField::ExportSelection(VQRenderActionTextFormatBlockList* list, bool stripFonts) {
    if (!list || !HasRange()) return;
    NormaliseFormats();
    list->text.Empty();
    GetSelectedText(list->text);
    // The runs cover the same records as the text: the end record too when the
    // selection's end is inclusive (a mouse selection).
    Node* first = m_chars.NodeAt(m_selectionBegin);
    // For a selection from 2 to 4, an exclusive end stops at node 4 and covers 2 and 3; an
    // inclusive end stops at node 5 and covers 4 as well.
    const int32_t stopIndex = (m_fieldFlags & kExclusiveEnd) ? m_selectionEnd : m_selectionEnd + 1;
    ExportRuns(*list, m_chars, first, m_chars.NodeAt(stopIndex), stripFonts);
}

void VQRenderActionTextField::ImportTextData(const VQRenderActionTextFormatBlockList* list) {
    if (!list) return;
    StoreProperty(kText, VQRenderActionObject(list->text));
    // An empty text ends the import here, leaving background, border and formats as they were.
    if (list->text.IsEmpty()) {
        Relayout(kRebuildText);
        return;
    }
    m_backgroundColor = list->backgroundColor;
    // The member keeps the full value while the property drops the low byte: 0x11223344 is stored
    // as 0x112233.
    StoreProperty(kBackgroundColor, VQRenderActionObject(int32_t(list->backgroundColor >> 8)));
    StoreProperty(kBackground, VQRenderActionObject(list->background));
    m_borderColor = list->borderColor;
    StoreProperty(kBorderColor, VQRenderActionObject(int32_t(list->borderColor >> 8)));
    StoreProperty(kBorder, VQRenderActionObject(list->border));
    // The records must be rebuilt from the new text before the blocks are applied, because
    // ApplyTextFormat works on existing records.
    Relayout(kRebuildText);
    for (const VQRenderActionTextFormatBlock& block : list->blocks) {
        VQCountedFormat format;
        // The list is const and ApplyTextFormat may set a font on what it is given, so each
        // block's format is copied first.
        format.Set(VQRenderActionTextFormat::Create(m_player));
        format->CopyFrom(block.format);
        ApplyTextFormat(format.Get(), block.begin, block.end);
    }
    Relayout(kLayoutFormats);
}

void VQRenderActionTextField::PasteTextData(const VQRenderActionTextFormatBlockList* list) {
    if (!list) return;
    if (!list->text.IsEmpty()) {
        // Read before the insertion, since this is the offset that turns block positions into
        // field positions.
        const int32_t a = GetCaretIndex();
        InsertText(list->text);
        const int32_t length = list->text.GetLength();
        for (const VQRenderActionTextFormatBlock& block : list->blocks) {
            VQCountedFormat format;
            format.Set(VQRenderActionTextFormat::Create(m_player));
            format->CopyFrom(block.format);
            // A negative end has to become the text length before shifting, or adding the offset
            // would turn it into an ordinary index. With the caret at 5 and 3 characters pasted, a
            // block from 0 to -1 covers 5 to 8.
            const int64_t end = block.end < 0 ? length : block.end;
            // The sum is formed in 64 bits and clamped, so large block positions cannot wrap
            // around.
            auto shifted = [a](int64_t index) { return int32_t(std::clamp<int64_t>(index + a, INT32_MIN, INT32_MAX)); };
            ApplyTextFormat(format.Get(), shifted(block.begin), shifted(end));
        }
    }
    RebuildTextValue();
    // Runs after the blocks are applied, so the current format reflects the pasted text's formats
    // beside the caret.
    SyncFormat();
    Relayout(kLayoutFormats);
}
