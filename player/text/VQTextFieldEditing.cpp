// Editing a text field: the caret and its box, the selection, keys, the mouse, focus,
// the scroll properties and scrolling the caret into view, restrict, and the edit mode of
// the authoring stage.

#include <algorithm>
#include <cmath>

#include "foundation/text/VQCharType.h"

#include "player/core/VQRenderer.h"
#include "player/display/VQRectMath.h"
#include "player/text/VQRenderActionTextField.h"
#include "player/text/VQTextFormatOps_p.h"
#include "script/builtins/VQRenderActionKey.h"
#include "script/builtins/VQRenderActionSelection.h"

using F = VQRenderActionTextFormat;

namespace {
constexpr uint16_t kKeyBackspace = 8, kKeyEnter = 13, kKeyShift = 16, kKeyControl = 17, kKeyPageUp = 0x21,
                   kKeyPageDown = 0x22, kKeyEnd = 0x23, kKeyHome = 0x24, kKeyLeft = 0x25, kKeyUp = 0x26,
                   kKeyRight = 0x27, kKeyDown = 0x28, kKeyInsert = 45, kKeyDelete = 0x2E;

// A script number as a whole count (NaN and the like as 0).
int32_t WholeNumber(double value) {
    if (VQRenderActionObject::IsNaNValue(value)) return 0;
    // The clamp comes before the cast because converting a double outside the range of int32_t is
    // undefined. The cast drops the fraction, so 2.9 gives 2 and -0.5 gives 0.
    return int32_t(std::clamp(value, -2147483648.0, 2147483647.0));
}

// A number stored to "scroll" or "hscroll" as the engine makes a 32-bit integer of it:
// the fraction dropped and the rest taken modulo 2^32, so 2147483648 is -2147483648 (and
// then held to the lower limit), not the largest count; NaN and the infinities give 0.
int32_t ScrollSetterCount(double value) {
    if (!std::isfinite(value)) return 0;
    // fmod keeps the sign of its first argument, so a negative rest is moved up by 2^32 before it
    // goes through the unsigned type: -1 becomes 4294967295 and comes out as -1 again, and
    // 4294967297.5 comes out as 1.
    const double wrapped = std::fmod(std::trunc(value), 4294967296.0);
    return int32_t(uint32_t(int64_t(wrapped < 0 ? wrapped + 4294967296.0 : wrapped)));
}

bool IsWordCharacter(uint16_t code) { return VQIsAlphaNumeric(char16_t(code)); }
bool IsSpaceCharacter(uint16_t code) { return VQIsSpace(char16_t(code)); }
}  // namespace

// ---- the caret ----

void VQRenderActionTextField::SetCaretRecord(Node* node) {
    m_caret = node;
    if (node) EnsureVisible(node);
    SyncFormat();
    // The box comes last because it includes m_translation, which EnsureVisible may just have
    // changed.
    ComputeCaretBox();
}

// Repaints the area of the old box, works out the new one and repaints that too, so a caret that
// moved leaves no trace behind. Whatever changes the caret, the lines or the translation has to
// call this afterwards, since the box is stored in field coordinates with the scroll already
// added.
void VQRenderActionTextField::ComputeCaretBox() {
    auto invalidate = [&](const VQRect& box) {
        if (!box.IsEmpty() && m_player) InvalidateIfNotRebuilding(VQMapRect(m_globalMatrix, box));
    };
    if (m_caretVisible) invalidate(GetCaretBounds());
    // Without a caret record the box stands at the first record.
    Node* node = m_caret ? m_caret : m_chars.GetHead();
    if (node) {
        const Record& record = node->record;
        const Line* line = LineOf(record);
        const int32_t left = (line ? XOnLine(record, *line) : 0) + m_translation.x;
        m_caretBox = VQRect(left, (line ? line->top : 0) + m_translation.y, left + 20,
                            (line ? line->bottom : 0) + m_translation.y);
    } else {
        // With no records there is no line to take a height from, so the size of the format comes
        // in: the current format's, or the default format's where the current one gives none. A
        // size of 12 makes a box 240 twips high; the product is formed in 64 bits so that a huge
        // size is clamped and does not overflow.
        const VQRenderActionTextFormat& format = m_currentFormat ? *m_currentFormat.Get() : m_defaultFormat;
        bool given = false;
        int32_t size = VQTextFormatInteger(format, F::kSize, &given);
        if (!given) size = VQTextFormatInteger(m_defaultFormat, F::kSize);
        m_caretBox = VQRect(0, 0, 20, int32_t(std::clamp<int64_t>(int64_t(size) * 20, 0, 0xFFFFF)));
    }
    if (m_caretVisible) invalidate(GetCaretBounds());
}

namespace {
// Insert mode: the Insert key's toggle state as the host reports it equals the Key
// object's own insert state (so insert mode is the default).
bool IsInsertMode(VQRenderer* player) {
    // Without a player there is no key state to ask for, and typing inserts. Without a Key object
    // the insert state counts as false, so an untoggled Insert key still means insert mode.
    if (!player) return true;
    bool down = false, toggled = false;
    player->GetHostKeyState(kKeyInsert, down, toggled);
    VQRenderActionKey* key = player->GetKeyObject();
    return toggled == (key ? key->GetInsertFlag() : false);
}

// A missing player or a host that cannot report the key counts as the key being up.
bool IsKeyDown(VQRenderer* player, uint16_t key) {
    bool down = false, toggled = false;
    return player && player->GetHostKeyState(key, down, toggled) && down;
}
}  // namespace

// In overwrite mode the box grows by 10 twips on both sides, so the 20 twips of ComputeCaretBox
// become 40. m_caretBox itself stays narrow, and code that repaints the caret has to ask here for
// its area.
VQRect VQRenderActionTextField::GetCaretBounds() const {
    VQRect box = m_caretBox;
    if (!box.IsEmpty() && !IsInsertMode(m_player)) {
        box.left -= 10;
        box.right += 10;
    }
    return box;
}

// Gives 0 while the caret is hidden or the mouse is held, and for a selection whose end lies more
// than one place after its begin: 3 to 5 gives 0, 3 to 4 still gives a colour.
uint32_t VQRenderActionTextField::GetCaretColor() {
    if (!m_caretVisible || (m_fieldFlags & kMouseHeld)) return 0;
    if (m_selectionBegin >= 0 && m_selectionEnd > m_selectionBegin + 1) return 0;
    const VQRenderActionTextFormat* format = nullptr;
    if (m_caret) {
        format = FormatOf(m_caret->record);
        // At the end of the text the caret takes the format of the last record before the end
        // marker, so it has the colour of the text it follows.
        if (m_caret->record.IsEndMarker() && m_chars.Prev(m_caret)) format = FormatOf(m_chars.Prev(m_caret)->record);
    }
    if (!format) format = &m_defaultFormat;
    return format->GetColorWord();
}

// Returns true when the field took the new state. A field that is not an input field, has no focus
// or has a selected range refuses and keeps its caret state. The area is repainted for showing and
// for hiding alike, since both change what is seen there.
bool VQRenderActionTextField::UpdateCaret(bool visible) {
    if (!IsInput() || !HasFlag(kFocused) || HasRange()) return false;
    const VQRect bounds = GetCaretBounds();
    if (!bounds.IsEmpty() && m_player) InvalidateIfNotRebuilding(VQMapRect(m_globalMatrix, bounds));
    // An empty box leaves nothing to draw, so the caret is put down as hidden whatever was asked
    // for.
    if (m_caretBox.IsEmpty()) {
        m_caretVisible = false;
        return false;
    }
    m_caretVisible = visible;
    return true;
}

// ---- scrolling ----

void VQRenderActionTextField::EnsureVisible(Node* node) {
    if (!node || m_textArea.IsEmpty()) return;
    // Compared below with the text area, edge by edge; the scroll offset moves by just the part
    // that sticks out. Offsets are 0 or negative: scrolled text lies further up and to the left.
    const VQRect r = GetRecordRect(node->record, true);
    const VQPoint before = m_scrollOffset;
    bool vertical = false;
    if (m_properties[kMultiline].Dereference()->ToBoolean()) {
        if (r.top < m_textArea.top) {
            // The sum is formed in 64 bits and then held to the field's range, so a far-off record
            // cannot overflow the offset.
            m_scrollOffset.y = VQClampFieldPosition(int64_t(m_scrollOffset.y) + m_textArea.top - r.top);
            vertical = true;
        } else if (r.bottom > m_textArea.bottom) {
            m_scrollOffset.y = VQClampFieldPosition(int64_t(m_scrollOffset.y) + m_textArea.bottom - r.bottom);
            vertical = true;
        }
        // A positive offset would leave a gap above the first line.
        if (m_scrollOffset.y > 0) m_scrollOffset.y = 0;
    }
    if (r.left < m_textArea.left)
        m_scrollOffset.x = VQClampFieldPosition(int64_t(m_scrollOffset.x) + m_textArea.left - r.left);
    else if (r.right > m_textArea.right)
        m_scrollOffset.x = VQClampFieldPosition(int64_t(m_scrollOffset.x) + m_textArea.right - r.right);
    if (m_scrollOffset.x > 0) m_scrollOffset.x = 0;
    // The snapping below reads m_translation, so the new offset has to be in it by then.
    SetTranslation();
    if (vertical && !m_lines.empty()) {
        // The top line starts at the area's top: the first line at or below it.
        size_t top = 0;
        while (top + 1 < m_lines.size() && m_lines[top].top + m_translation.y < m_textArea.top) ++top;
        // With line tops at 40, 280 and 520 and the second line chosen, the offset becomes -240.
        // Taking the first line at or below the area's top rounds the scroll forward to a whole
        // line.
        m_scrollOffset.y = m_lines.front().top - m_lines[top].top;
        SetTranslation();
        // Line indexes start at 0 and the scroll property at 1.
        const int32_t scroll = int32_t(top) + 1;
        if (m_properties[kScroll].Dereference()->ToNumber() != scroll) {
            StoreProperty(kScroll, VQRenderActionObject(scroll));
            m_scrollChanged = true;
        }
        UpdateBottomScroll();
    }
    // The property counts in steps of 20 twips: an offset of -250 gives 12. SetHScroll does the
    // reverse.
    const int32_t hscroll = -m_scrollOffset.x / 20;
    if (m_properties[kHScroll].Dereference()->ToNumber() != hscroll) {
        StoreProperty(kHScroll, VQRenderActionObject(hscroll));
        m_scrollChanged = true;
    }
    if (m_scrollOffset.x != before.x || m_scrollOffset.y != before.y) Invalidate(false);
    // A change of scroll or hscroll noted above in m_scrollChanged is passed on here, once the
    // offset, translation and properties agree.
    SendScrollerIfDue();
}

void VQRenderActionTextField::SetScroll(double line) {
    // The limits are applied in this order so that the last one wins: a stored 9 with a maxscroll
    // of 2 and three lines gives 2, a maxscroll of 0 still gives 1 while there are lines, and a
    // field without lines gets 0.
    int32_t n = std::max(ScrollSetterCount(line), 1);
    n = std::min(n, WholeNumber(m_properties[kMaxScroll].Dereference()->ToNumber()));
    n = std::min(n, int32_t(m_lines.size()));
    n = std::max(n, m_lines.empty() ? 0 : 1);
    if (m_properties[kScroll].Dereference()->ToNumber() != n) m_scrollChanged = true;
    StoreProperty(kScroll, VQRenderActionObject(n));
    m_scrollOffset.y = n >= 1 && !m_lines.empty() ? m_lines.front().top - m_lines[size_t(n - 1)].top : 0;
    SetTranslation();
    UpdateBottomScroll();
    // The caret box has the translation in it and would stay behind at the old scroll position.
    ComputeCaretBox();
    Invalidate(false);
}

void VQRenderActionTextField::SetHScroll(double columns) {
    int32_t n = std::max(ScrollSetterCount(columns), 0);
    // A negative maximum would pull the count below 0, so the lower limit is applied once more
    // after it.
    n = std::min(n, WholeNumber(m_properties[kMaxHScroll].Dereference()->ToNumber()));
    n = std::max(n, 0);
    if (m_properties[kHScroll].Dereference()->ToNumber() != n) m_scrollChanged = true;
    StoreProperty(kHScroll, VQRenderActionObject(n));
    // Three columns give an offset of -60 twips.
    m_scrollOffset.x = VQClampFieldPosition(-int64_t(n) * 20);
    SetTranslation();
    ComputeCaretBox();
    Invalidate(false);
}

// Moves the caret to another line at the same column. A target before the first line or past the
// last is held to that line; when the caret is already on it, the caret goes to the very start or
// end of the text.
void VQRenderActionTextField::MoveCaretToLine(int32_t target) {
    if (!m_caret || m_lines.empty()) return;
    const int32_t current = LineIndexOf(m_caret->record);
    if (target < 0) {
        if (current == 0) {
            SetCaretRecord(m_chars.GetHead());
            return;
        }
        target = 0;
    }
    if (target >= int32_t(m_lines.size())) {
        if (current == int32_t(m_lines.size()) - 1) {
            SetCaretRecord(m_chars.GetTail());
            return;
        }
        target = int32_t(m_lines.size()) - 1;
    }
    if (target == current) return;
    const Line& line = m_lines[size_t(target)];
    if (line.characters.empty()) return;
    // The caret keeps its place in the line: as many records from the line's start.
    size_t column = 0;
    if (const Line* from = LineOf(m_caret->record)) {
        for (const Node* node : from->characters) {
            if (node == m_caret) break;
            ++column;
        }
        // The caret was not found among the line's records, so the count says nothing about its
        // place and the line's start is taken.
        if (column == from->characters.size()) column = 0;
    }
    Node* node = line.characters.front();
    // A shorter line stops the walk at its last record: column 7 in a line of five records ends on
    // the fifth.
    for (size_t i = 0; i < column && node != line.characters.back(); ++i) node = m_chars.Next(node);
    m_lineHint = size_t(target);  // the caret's line from now on
    SetCaretRecord(node);
}

// Scrolls by the whole lines that fit into the text area and moves the caret by the same number of
// lines. When the next line alone is higher than the area the count stays 0 and nothing moves.
void VQRenderActionTextField::PageScroll(bool down) {
    const int32_t areaHeight = m_textArea.IsEmpty() ? 0 : m_textArea.bottom - m_textArea.top;
    const int32_t scroll = WholeNumber(m_properties[kScroll].Dereference()->ToNumber());
    int32_t count = 0, used = 0;
    if (down) {
        const int32_t bottom = WholeNumber(m_properties[kBottomScroll].Dereference()->ToNumber());
        // bottomScroll counts from 1, so used as an index it names the first line below the
        // visible ones: 5 starts at the sixth line. With an area of 720 twips and lines of 240,
        // three lines are counted.
        for (int32_t i = bottom; i >= 0 && i < int32_t(m_lines.size()); ++i) {
            used += m_lines[size_t(i)].height;
            if (used > areaHeight) break;
            ++count;
        }
        if (count == 0) return;
        SetScroll(scroll + count);
        if (m_caret) MoveCaretToLine(LineIndexOf(m_caret->record) + count);
    } else {
        if (scroll < 2) return;
        // scroll - 2 is the index of the line just above the top one: with scroll 6 the top line
        // has index 5 and counting starts at 4.
        for (int32_t i = scroll - 2; i >= 0 && i < int32_t(m_lines.size()); --i) {
            used += m_lines[size_t(i)].height;
            if (used > areaHeight) break;
            ++count;
        }
        if (count == 0) return;
        SetScroll(scroll - count);
        if (m_caret) MoveCaretToLine(LineIndexOf(m_caret->record) - count);
    }
}

// ---- the selection ----

void VQRenderActionTextField::UpdateSelectionFlags() {
    // Both ends at -1 mean no selection and have to stay so; the clamp would turn them into 0.
    // Otherwise the ends are held to the list, which may have become shorter since they were set.
    if (m_selectionBegin >= 0 || m_selectionEnd >= 0) {
        const int32_t last = std::max(0, m_chars.GetCount() - 1);
        m_selectionBegin = std::clamp(m_selectionBegin, 0, last);
        m_selectionEnd = std::clamp(m_selectionEnd, 0, last);
    }
    // The ends are places in the list, with soft breaks counted. From 2 to 5, the records 2, 3 and
    // 4 are selected when the end is exclusive, and 5 as well when it is not.
    const bool exclusive = (m_fieldFlags & kExclusiveEnd) != 0;
    int32_t index = 0;
    for (Node* node = m_chars.GetHead(); node; node = m_chars.Next(node), ++index) {
        Record& record = node->record;
        if (record.IsSoftBreak()) continue;
        const bool selected = m_selectionBegin >= 0 && index >= m_selectionBegin &&
                              (exclusive ? index < m_selectionEnd : index <= m_selectionEnd);
        // Records whose state changes are the ones marked dirty, so lines that look the same as
        // before are not repainted for it.
        if (selected != record.HasFlag(Record::kSelected)) {
            record.flags ^= Record::kSelected;
            record.flags |= Record::kDirty;
        }
    }
    InvalidateDirtyLines();
}

// Turns a character index, which leaves out soft breaks, into a record. For a, b, soft break, c,
// end marker, index 2 gives c at place 3 of the list. An index past the end gives the last record
// that is no soft break, a negative one the head.
VQRenderActionTextField::Node* VQRenderActionTextField::NodeAtCharIndex(int32_t index) const {
    Node* last = nullptr;
    int32_t i = 0;
    for (Node* node = m_chars.GetHead(); node; node = m_chars.Next(node)) {
        if (node->record.IsSoftBreak()) continue;
        if (i++ == index) return node;
        last = node;
    }
    return index < 0 ? m_chars.GetHead() : last;
}

// The reverse of NodeAtCharIndex: c at place 3 of that list gives 2. A soft break gives the index
// of the character after it, and a node that is not found gives the number of all records but soft
// breaks.
int32_t VQRenderActionTextField::CharIndexOf(const Node* target) const {
    int32_t i = 0;
    for (Node* node = m_chars.GetHead(); node; node = m_chars.Next(node)) {
        if (node == target) return i;
        if (!node->record.IsSoftBreak()) ++i;
    }
    return i;
}

int32_t VQRenderActionTextField::GetCaretIndex() const {
    // The characters before the caret.
    if (!m_caret) return 0;
    int32_t count = 0;
    for (Node* node = m_chars.GetHead(); node && node != m_caret; node = m_chars.Next(node))
        if (!node->record.IsSoftBreak()) ++count;
    return count;
}

int32_t VQRenderActionTextField::GetSelectionBegin() const {
    // Without a selection both ends report the caret, so the two getters then agree.
    if (m_selectionBegin < 0) return GetCaretIndex();
    return CharIndexOf(m_chars.NodeAt(m_selectionBegin));
}

int32_t VQRenderActionTextField::GetSelectionEnd() const {
    if (m_selectionEnd < 0) return GetCaretIndex();
    return CharIndexOf(m_chars.NodeAt(m_selectionEnd));
}

void VQRenderActionTextField::SetSelection(double first, double last) {
    const int32_t a = WholeNumber(first), b = WholeNumber(last);
    // Two negative indexes with nothing selected change nothing. In the other cases a negative
    // index is taken as 0.
    if (a < 0 && b < 0 && !HasRange()) return;
    if (m_chars.IsEmpty()) return;
    // A script's selection runs from the lower index up to, not including, the higher one;
    // the caret stands at the second index.
    const int32_t from = m_chars.IndexOf(NodeAtCharIndex(std::max(a, 0)));
    const int32_t to = m_chars.IndexOf(NodeAtCharIndex(std::max(b, 0)));
    // SetSelection(4, 1) selects the characters 1 to 3 and leaves the caret at 1. The indexes were
    // turned into list places first, because the selection members count soft breaks too.
    const int32_t begin = std::min(from, to), end = std::max(from, to);
    // An unchanged selection returns before the caret is touched. The exclusive flag is part of
    // the test, as the same ends without it select one record more.
    if (begin == m_selectionBegin && end == m_selectionEnd && (m_fieldFlags & kExclusiveEnd)) return;
    m_selectionBegin = begin;
    m_selectionEnd = end;
    m_fieldFlags |= kExclusiveEnd;
    SetCaretRecord(m_chars.NodeAt(to));
    UpdateSelectionFlags();
}

void VQRenderActionTextField::SelectAll() {
    // A held mouse is making a selection of its own, which this must not replace.
    if (m_fieldFlags & kMouseHeld) return;
    m_selectionBegin = 0;
    m_selectionEnd = m_chars.GetCount() - 1;  // the end marker, not selected
    m_fieldFlags |= kExclusiveEnd;
    SetCaretRecord(m_chars.GetHead());
    UpdateSelectionFlags();
}

void VQRenderActionTextField::StartSelectionAtCaret() {
    if (!IsSelectable() || !m_caret) return;
    // An empty selection at the caret. The anchor stays here while ExtendSelectionToCaret moves
    // the other end, so this has to run before the caret moves.
    m_selectionAnchor = m_selectionFocus = m_selectionBegin = m_selectionEnd = m_chars.IndexOf(m_caret);
    m_fieldFlags |= kExclusiveEnd;
}

void VQRenderActionTextField::ExtendSelectionToCaret() {
    if (!IsSelectable() || !m_caret) return;
    m_selectionFocus = m_chars.IndexOf(m_caret);
    // The caret may stand on either side of the anchor: anchor 5 and caret 2 give a selection from
    // 2 to 5.
    m_selectionBegin = std::min(m_selectionAnchor, m_selectionFocus);
    m_selectionEnd = std::max(m_selectionAnchor, m_selectionFocus);
    UpdateSelectionFlags();
    if (HasRange() && m_caretVisible) {
        m_caretVisible = false;
        ComputeCaretBox();
    }
}

void VQRenderActionTextField::CollapseSelection(bool toBegin) {
    // Has to come first, since the ends it reads are set to -1 below.
    if (HasRange()) SetCaretRecord(m_chars.NodeAt(toBegin ? m_selectionBegin : m_selectionEnd));
    m_fieldFlags &= ~(kMouseHeld | kExclusiveEnd);
    m_selectionAnchor = m_selectionFocus = m_selectionBegin = m_selectionEnd = -1;
    // With both ends at -1 this clears the selected flag wherever it is still set and repaints
    // those lines.
    UpdateSelectionFlags();
}

// Takes out the selected records and returns the record now at their place, which also becomes the
// caret; null means there was no range. It does not lay out the text, so the callers do that
// afterwards.
VQRenderActionTextField::Node* VQRenderActionTextField::DeleteSelection() {
    if (!HasRange()) {
        m_selectionAnchor = m_selectionFocus = m_selectionBegin = m_selectionEnd = -1;
        return nullptr;
    }
    // Kept because the members are reset before the removal, and the caret has to find its place
    // again after it.
    const int32_t begin = m_selectionBegin;
    m_selectionAnchor = m_selectionFocus = m_selectionBegin = m_selectionEnd = -1;
    m_fieldFlags &= ~(kMouseHeld | kExclusiveEnd);
    Node* first = m_chars.NodeAt(begin);
    // Done while the records still stand in their lines, as their old places can no longer be
    // worked out once they are gone.
    MarkDirtyFrom(first);
    InvalidateDirtyLines();
    // The selected records before the end marker go in one pass.
    if (first)
        m_chars.RemoveWhere(m_chars.IndexOf(first), [](const Record& record) {
            return record.HasFlag(Record::kSelected) && !record.IsEndMarker();
        });
    Node* caret = m_chars.NodeAt(begin);
    if (!caret) caret = m_chars.GetTail();
    m_caret = caret;
    return caret;
}

// Adds the selected text to what out already holds. Paragraph breaks become code 10, which
// InsertCharacters turns back into 13, and soft breaks are left out because they come from
// wrapping and not from the text.
void VQRenderActionTextField::GetSelectedText(VQString& out) const {
    std::u16string text;
    for (Node* node = m_chars.GetHead(); node; node = m_chars.Next(node)) {
        const Record& record = node->record;
        if (!record.HasFlag(Record::kSelected) || record.IsSoftBreak() || record.IsEndMarker()) continue;
        text.push_back(record.IsParagraphBreak() ? char16_t(10) : char16_t(record.code));
    }
    out += VQString(std::u16string_view(text));
}

void VQRenderActionTextField::InsertCharacters(const VQString& text, Node* before) {
    const int32_t length = text.GetLength();
    if (length <= 0) return;
    // The new records stand side by side, so the loop can step through them with ++node as long as
    // nothing else changes the list meanwhile. Each UTF-16 unit of the text gets a record of its
    // own.
    Node* node = m_chars.InsertAt(before ? m_chars.IndexOf(before) : m_chars.GetCount(), length);
    for (int32_t i = 0; i < length; ++i, ++node) {
        const char16_t c = text[i];
        node->record.code = c == 10 ? uint16_t(Record::kParagraph) : uint16_t(c);
        MeasureRecord(node->record, false);
    }
}

void VQRenderActionTextField::RemoveNode(Node* node) {
    if (!node) return;
    // The caret leaves the record before it goes: to the one after, or the one before at the end
    // of the list.
    if (m_caret == node) m_caret = m_chars.Next(node) ? m_chars.Next(node) : m_chars.Prev(node);
    m_chars.Remove(node);
}

// ---- typing ----

bool VQRenderActionTextField::InsertChar(uint16_t code) {
    if (HasRange()) DeleteSelection();
    // The code below needs a record for the caret to stand on, and an empty list has none.
    if (m_chars.IsEmpty()) RebuildFromText();
    Node* caret = m_caret ? m_caret : m_chars.GetTail();
    Node* node = nullptr;
    // Overwriting is for ordinary characters. A paragraph break, the end marker and a soft break
    // keep their places, and the new character goes in before them even in overwrite mode.
    if (IsInsertMode(m_player) || caret->record.IsParagraphBreak() || caret->record.IsEndMarker() ||
        caret->record.IsSoftBreak()) {
        node = m_chars.InsertBefore(caret);
        // The insertion moved the records behind it, so the caret is found again from the new node
        // and not from the old pointer.
        m_caret = m_chars.Next(node);
    } else {
        node = caret;
        // The flags describe the old character's glyph, selection and measured width. The format
        // slot is a separate field and stays, so the new character takes over the format of the
        // one it replaces.
        node->record.flags = 0;
        m_caret = m_chars.Next(caret);
    }
    node->record.code = code;
    MeasureRecord(node->record, true);
    m_htmlCurrent = false;
    LayoutPass(true);
    // Sent last, with the text laid out and the caret in place.
    SendEvent(kOnChanged, u"onChanged");
    return true;
}

void VQRenderActionTextField::DeleteChar(bool backward) {
    if (m_chars.IsEmpty()) return;
    bool removed = false;
    if (HasRange()) {
        removed = DeleteSelection() != nullptr;
    } else if (backward) {
        // A soft break before the caret is no character of the text, so Backspace goes on back to
        // the real one. At the start of the text there is none and nothing is removed.
        Node* node = m_caret ? m_chars.Prev(m_caret) : m_chars.GetTail();
        while (node && node->record.IsSoftBreak()) node = m_chars.Prev(node);
        if (node) {
            // As in DeleteSelection, the lines are marked while the record still has its place in
            // them.
            MarkDirtyFrom(node);
            InvalidateDirtyLines();
            RemoveNode(node);
            removed = true;
        }
    } else {
        Node* node = m_caret;
        while (node && node->record.IsSoftBreak()) node = m_chars.Next(node);
        // The end marker closes the text and is not deleted, so Delete at the end does nothing.
        if (node && !node->record.IsEndMarker()) {
            MarkDirtyFrom(node);
            InvalidateDirtyLines();
            m_caret = m_chars.Next(node);
            m_chars.Remove(node);
            removed = true;
        }
    }
    if (removed) m_htmlCurrent = false;
    LayoutPass(true);
    SyncFormat();
    // The event is sent when a record really went, after layout and format are up to date again.
    if (removed) SendEvent(kOnChanged, u"onChanged");
}

void VQRenderActionTextField::InsertText(const VQString& text) {
    if (HasRange()) DeleteSelection();
    if (m_chars.IsEmpty()) RebuildFromText();
    // The caret stays on its record, after the new ones.
    if (!m_caret) m_caret = m_chars.GetTail();
    // Unlike InsertChar this sends no onChanged itself, and it measures the records before their
    // layout is redone below.
    InsertCharacters(text, m_caret);
    m_htmlCurrent = false;
    SyncFormat();
    Relayout(kLayoutFormats);
}

void VQRenderActionTextField::SetRestrict(const VQRenderActionObject& value) {
    // Emptied first, so an empty or null value leaves no ranges and AllowedCode lets everything
    // through.
    m_restrict.clear();
    // Any value but undefined, null and the empty string restricts, read as text.
    const VQRenderActionObject* given = value.Dereference();
    const VQString s = given->IsUndefined() || given->IsNull() ? VQString() : given->ToText();
    StoreProperty(kRestrict, s.IsEmpty() ? VQRenderActionObject(nullptr) : VQRenderActionObject(s));
    // Read left to right: "^" switches between including and excluding, "\" makes the next
    // character literal, and "-" joins the character before it (or code 0 at the start
    // and after a range) to the one after it (a run of "-" counts as one; a reversed
    // range holds nothing; a "-" at the end ends a range at code 0).
    bool include = true;
    char16_t last = 0;
    const int length = s.GetLength();
    for (int i = 0; i < length; ++i) {
        char16_t c = s[i];
        if (c == u'^') {
            // The switch holds for what follows: "A-Z^Q" includes A to Z and then excludes Q.
            include = !include;
            continue;
        }
        if (c == u'-') {
            while (i + 1 < length && s[i + 1] == u'-') ++i;
            char16_t to = 0;
            if (i + 1 < length) {
                to = s[++i];
                // A backslash works for the end of a range as well, so a range can end at "^" or
                // at the backslash itself.
                if (to == u'\\' && i + 1 < length) to = s[++i];
            }
            // For "A-Z" the single A is already in the list when the range A to Z is added. For
            // "z-a" nothing is added, so z stays allowed by itself and a does not.
            if (last <= to) {
                m_restrict.push_back({include, last, to});
                // A second "-" right after a range starts at code 0: "A-C-F" adds A to C and then
                // 0 to F.
                last = 0;
            }
            continue;
        }
        if (c == u'\\') {
            // A backslash at the very end has nothing to make literal and is dropped.
            if (++i >= length) break;
            c = s[i];
        }
        m_restrict.push_back({include, c, c});
        last = c;
    }
}

// Returns the code to insert, which may differ from the one typed, or 0 for a refused character.
// HandleKey relies on the 0 to leave the text alone.
uint16_t VQRenderActionTextField::AllowedCode(uint16_t code) const {
    if (m_restrict.empty()) return code;
    // Admitted: held by no exclude range, and by an include range unless there is none.
    auto admits = [this](char16_t c) {
        bool hasInclude = false, included = false;
        for (const RestrictRange& range : m_restrict) {
            const bool holds = c >= range.first && c <= range.last;
            if (!range.include) {
                // An exclude range decides at once, wherever it stands in the list, so the order
                // of includes and excludes does not matter here.
                if (holds) return false;
                continue;
            }
            hasInclude = true;
            included = included || holds;
        }
        // "^0-9" holds no include range and admits everything but the digits.
        return !hasInclude || included;
    };
    if (admits(char16_t(code))) return code;
    // A letter the restriction refuses is taken in its other case when that is admitted.
    const char16_t other = VQIsAsciiAlpha(char16_t(code)) ? char16_t(code ^ 0x20) : char16_t(code);
    return other != code && admits(other) ? uint16_t(other) : 0;
}

// ---- keys ----

void VQRenderActionTextField::OnKeyEvent(int event) {
    // Other events are ignored; the codes of the key are then read from the player's Key object,
    // not from the event.
    if (event != 6 || !m_player) return;
    VQRenderActionKey* key = m_player->GetKeyObject();
    if (!key) return;
    HandleKey(key->GetKeyCode(), key->GetCharCode());
}

// Tries the key as a character first and then as an editing key, and returns whether the field
// used it. A character that is refused, or finds no room, still goes on to the key code.
bool VQRenderActionTextField::HandleKey(uint16_t keyCode, uint16_t charCode) {
    if (!IsInput()) return false;
    // Kept for the whole call, because InsertChar and DeleteChar send onChanged to scripts before
    // they return here.
    VQRenderActionObject hold(this);
    // Backspace comes with a character code of its own and must not be typed into the text.
    if (charCode != 0 && charCode != kKeyBackspace) {
        const int32_t maxChars = WholeNumber(m_properties[kMaxChars].Dereference()->ToNumber());
        // The length read next belongs to the text value, which may be behind the records after
        // earlier typing.
        RebuildTextValue();
        const int32_t length = WholeNumber(m_properties[kLength].Dereference()->ToNumber());
        // Overwriting a character keeps the length; a paragraph break, the end marker or a
        // selection replaced by a character do not, and maxChars holds for them.
        Node* caret = m_caret;
        const bool replaces = !IsInsertMode(m_player) && !HasRange() && caret && !caret->record.IsParagraphBreak() &&
                              !caret->record.IsEndMarker() && !caret->record.IsSoftBreak();
        // A character typed over a selection takes the selection's place.
        int32_t selected = 0;
        if (HasRange())
            for (Node* node = m_chars.GetHead(); node; node = m_chars.Next(node))
                if (node->record.HasFlag(Record::kSelected) && !node->record.IsEndMarker() && !node->record.IsSoftBreak())
                    ++selected;
        // With maxChars 10, a length of 10 and 3 characters selected, 7 remain and there is room.
        // A maxChars below 1, which is also what NaN becomes, sets no limit.
        const bool room = maxChars < 1 || replaces || int64_t(length) - selected < maxChars;
        const bool multiline = m_properties[kMultiline].Dereference()->ToBoolean();
        const uint16_t typed = AllowedCode(charCode);
        if (room && (charCode != kKeyEnter || multiline) && typed != 0) {
            InsertChar(typed);
            return true;
        }
    }
    const bool control = IsKeyDown(m_player, kKeyControl);
    switch (keyCode) {
    case kKeyBackspace: DeleteChar(true); return true;
    case kKeyDelete: DeleteChar(false); return true;
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyEnd:
    case kKeyHome:
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown: MoveCaretForKey(keyCode, control); return true;
    default: return false;
    }
}

void VQRenderActionTextField::MoveCaretForKey(uint16_t keyCode, bool control) {
    // With Shift the selection is anchored before the caret moves and extended after it has moved,
    // at the end of this method.
    const bool shift = IsKeyDown(m_player, kKeyShift);
    if (shift) {
        if (!HasRange()) StartSelectionAtCaret();
    } else if (HasRange()) {
        // Without Shift a range is given up at the end the key points to, and the key then still
        // moves the caret from there: Left with 2 to 5 selected goes to 2 and on to 1.
        const bool toBegin = keyCode == kKeyLeft || keyCode == kKeyUp || keyCode == kKeyPageUp || keyCode == kKeyHome;
        CollapseSelection(toBegin);
    } else if (m_selectionBegin >= 0) {
        // An empty selection, as StartSelectionAtCaret can leave it, is no range but still has its
        // ends set; they are cleared here.
        CollapseSelection(true);
    }
    // Read after the collapse above, which may have moved the caret.
    Node* caret = m_caret;
    switch (keyCode) {
    case kKeyPageUp: PageScroll(false); break;
    case kKeyPageDown: PageScroll(true); break;
    case kKeyEnd:
    case kKeyHome:
        if (control) {
            SetCaretRecord(keyCode == kKeyEnd ? m_chars.GetTail() : m_chars.GetHead());
        } else if (caret && LineIndexOf(caret->record) >= 0) {
            const Line& line = m_lines[size_t(LineIndexOf(caret->record))];
            if (!line.characters.empty())
                SetCaretRecord(keyCode == kKeyEnd ? line.characters.back() : line.characters.front());
        }
        break;
    case kKeyLeft:
        if (caret && m_chars.Prev(caret)) SetCaretRecord(m_chars.Prev(caret));
        break;
    case kKeyRight:
        if (caret && m_chars.Next(caret)) SetCaretRecord(m_chars.Next(caret));
        break;
    case kKeyUp:
        // On the first line the target is -1, which MoveCaretToLine takes as the start of the
        // text; Down on the last line goes to its end in the same way.
        if (caret) MoveCaretToLine(LineIndexOf(caret->record) - 1);
        break;
    case kKeyDown:
        if (caret) MoveCaretToLine(LineIndexOf(caret->record) + 1);
        break;
    default: break;
    }
    if (shift) ExtendSelectionToCaret();
}

// ---- focus ----

void VQRenderActionTextField::SetFocus() {
    // MousePress sets the held flag before it asks for focus, so a click keeps the caret where the
    // mouse put it and does not select everything.
    if (!(m_fieldFlags & kMouseHeld)) {
        // The whole text is selected with the caret after it, where typing goes on; the
        // field keeps its scroll.
        SelectAll();
        if (!m_chars.IsEmpty()) {
            // Set without SetCaretRecord, whose EnsureVisible would scroll to the tail; the format
            // and the box are brought up to date by hand.
            m_caret = m_chars.GetTail();
            SyncFormat();
            ComputeCaretBox();
        }
    }
    m_displayFlags |= kFocused;
    SendScrollerIfDue();
}

void VQRenderActionTextField::KillFocus() {
    m_displayFlags &= ~kFocused;
    if (HasRange()) CollapseSelection(true);
    m_fieldFlags &= ~(kMouseHeld | kExclusiveEnd);
    // Repeated for the case without a range, where the ends may still mark an empty selection.
    m_selectionAnchor = m_selectionFocus = m_selectionBegin = m_selectionEnd = -1;
    UpdateSelectionFlags();
    // A list with nothing but its end marker keeps no caret.
    if (m_chars.GetCount() <= 1) m_caret = nullptr;
    if (m_caretVisible) {
        m_caretVisible = false;
        // The caret's area is repainted here because UpdateCaret refuses a field without focus and
        // would leave the caret on screen.
        const VQRect bounds = GetCaretBounds();
        if (!bounds.IsEmpty() && m_player) InvalidateIfNotRebuilding(VQMapRect(m_globalMatrix, bounds));
    }
}

bool VQRenderActionTextField::IsMouseTarget() const {
    // While the player is hit testing, every field counts as a target, static ones too.
    if (m_player && (m_player->m_stateFlags & VQRenderer::kHitTesting)) return true;
    return IsInput() || IsSelectable();
}

// ---- the mouse ----

VQPoint VQRenderActionTextField::MouseInField() const {
    const VQPoint stage = m_player ? m_player->GetStageMousePosition() : VQPoint(0, 0);
    return GlobalToLocal(stage);
}

// Keeps the button state in step with the transitions; an unknown one leaves it as it is.
// Transition 4 also starts a press in a field that can be selected or edited.
void VQRenderActionTextField::FireButtonEvent(int transition) {
    switch (transition) {
    case 1:
    case 8: m_buttonState = 1; break;
    case 2:
    case 64:
    case 256: m_buttonState = 0; break;
    case 4:
        m_buttonState = 2;
        if (IsSelectable() || IsInput()) MousePress();
        break;
    case 16: m_buttonState = 4; break;
    case 32:
    case 128: m_buttonState = 2; break;
    default: break;
    }
}

void VQRenderActionTextField::MousePress() {
    VQRenderActionObject hold(this);
    m_selectionAnchor = m_selectionFocus = -1;
    m_pressPoint = MouseInField();
    m_fieldFlags &= ~kDragStarted;
    // Has to come before the anchor and the held flag are set, because it resets both.
    if (HasRange()) CollapseSelection(false);
    m_selectionAnchor = CharIndexAtPoint(m_pressPoint);
    // The anchor is a place in the list, soft breaks counted, so NodeAt is the right lookup and
    // NodeAtCharIndex is not. A point that gives no record puts the caret at the tail.
    Node* node = m_chars.NodeAt(m_selectionAnchor);
    SetCaretRecord(node ? node : m_chars.GetTail());
    // Set before the focus change below, so that SetFocus does not answer the click by selecting
    // the whole text.
    m_fieldFlags |= kMouseHeld;
    m_caretVisible = false;
    if (m_player)
        if (VQRenderActionSelection* selection = m_player->GetSelectionObject()) selection->SetFocus(this);
}

void VQRenderActionTextField::MouseDrag() {
    const VQPoint point = MouseInField();
    if (!(m_fieldFlags & kDragStarted)) {
        // The drag begins once the mouse is more than 100 twips to either side of the press:
        // pressed at 1000, 1100 does nothing and 1101 starts it. Vertical movement alone does not
        // start it, and after the start each move counts.
        if (std::abs(point.x - m_pressPoint.x) <= 100) return;
        m_fieldFlags |= kDragStarted;
    }
    m_selectionFocus = CharIndexAtPoint(point);
    m_selectionBegin = std::min(m_selectionAnchor, m_selectionFocus);
    m_selectionEnd = std::max(m_selectionAnchor, m_selectionFocus);
    UpdateSelectionFlags();
    if (m_fieldFlags & kMouseHeld) {
        Node* node = m_chars.NodeAt(m_selectionFocus);
        // Set directly, so following the mouse does not call EnsureVisible.
        m_caret = node ? node : m_chars.GetTail();
        ComputeCaretBox();
    }
}

// Returns whether the field used the event. While the mouse is held, button-down events are drags
// and the first one with the button up ends the hold, leaving the selected records as they are.
bool VQRenderActionTextField::OnMouseEvent(bool buttonDown, bool doubleClick) {
    if (m_fieldFlags & kMouseHeld) {
        if (buttonDown) {
            if (IsSelectable() || IsInput()) MouseDrag();
        } else {
            m_fieldFlags &= ~(kMouseHeld | kExclusiveEnd);
            SyncFormat();
        }
        return true;
    }
    if (doubleClick && (IsSelectable() || IsInput())) {
        SelectWordAtMouse();
        return true;
    }
    return false;
}

void VQRenderActionTextField::SelectWordAtMouse() {
    if (m_chars.IsEmpty()) return;
    m_selectionAnchor = m_selectionFocus = -1;
    if (HasRange()) CollapseSelection(false);
    Node* node = m_chars.NodeAt(CharIndexAtPoint(MouseInField()));
    if (!node) node = m_chars.GetTail();
    Node* start = nullptr;
    // In "one two", a double click on the space at 3 goes forward to the word at 4. When there are
    // just spaces up to the end marker, nothing is selected.
    if (IsSpaceCharacter(node->record.code) && !node->record.IsEndMarker()) {
        start = node;
        while (start && !start->record.IsEndMarker() && IsSpaceCharacter(start->record.code)) start = m_chars.Next(start);
        if (!start || start->record.IsEndMarker()) return;
    } else {
        // From a word character the start goes back to the first one of the word: a click on the w
        // at 5 gives 4. From any other character the search begins at the record after it.
        start = IsWordCharacter(node->record.code) ? node : m_chars.Next(node);
        while (start && m_chars.Prev(start) && IsWordCharacter(m_chars.Prev(start)->record.code)) start = m_chars.Prev(start);
        if (!start) return;
    }
    Node* end = start;
    while (end && !end->record.IsEndMarker() && IsWordCharacter(end->record.code)) end = m_chars.Next(end);
    if (!end) end = m_chars.GetTail();
    // The word alone: the record after it ends the selection without being selected.
    m_selectionBegin = m_chars.IndexOf(start);
    // For "one two" the end is the end marker at 7, so the exclusive selection from 4 to 7 holds
    // "two".
    m_selectionEnd = m_chars.IndexOf(end);
    m_fieldFlags |= kExclusiveEnd;
    UpdateSelectionFlags();
}

// ---- edit mode ----

void VQRenderActionTextField::BeginEditing(EditCallback callback, void* cookie) {
    m_fieldFlags |= kEditMode;
    m_editCallback = std::move(callback);
    m_editCookie = cookie;
    m_caretVisible = true;
    if (GetAutoSizeMode() < 0) {
        static const char16_t* const kModes[] = {u"left", u"right", u"center"};
        // Notes that autosize was off, so EndEditing turns it off again. While editing, the field
        // sizes itself in the direction of its default alignment; a justified field has no
        // matching mode and gets none.
        m_savedAutoSize = true;
        const int32_t align = m_defaultFormat.GetAlignmentCode();
        if (align >= 0 && align <= 2) StoreProperty(kAutoSize, VQRenderActionObject(kModes[align]));
    } else {
        m_savedAutoSize = false;
    }
    // Saved before the background is switched on for editing; EndEditing stores it back.
    m_savedBackground = m_properties[kBackground].Dereference()->ToBoolean();
    if (!m_savedBackground) StoreProperty(kBackground, VQRenderActionObject(true));
    // The player's edited field: drawn unclipped and uncached while it is edited.
    if (m_player) {
        // The field edited until now has to finish first: its EndEditing clears the player's
        // edited field, which would undo the setting below if it came later.
        if (auto* previous = dynamic_cast<VQRenderActionTextField*>(m_player->GetEditedTextField());
            previous && previous != this)
            previous->EndEditing();
        m_player->SetEditedTextField(this);
    }
    // Saved before the adjustment below, which may replace it for as long as the editing lasts.
    m_savedBackgroundColor = m_backgroundColor;
    const uint32_t text = m_defaultFormat.GetColorWord();
    auto near = [](uint32_t a, uint32_t b) {
        // Compares red, green and blue and skips the lowest byte, the alpha. Colours are near when
        // all three differ by less than 10.
        for (int shift = 8; shift <= 24; shift += 8)
            if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) >= 10) return false;
        return true;
    };
    if (near(m_backgroundColor, text)) {
        // Text that would hardly show gets the inverse of its own colour behind it: black text
        // 0x000000FF on 0x050505FF gets white.
        m_backgroundColor = (text ^ 0xFFFFFF00u) | (m_backgroundColor & 0xFF);
        // The inverse of a middle grey is nearly the same grey: 0x808080FF gives 0x7F7F7FFF, so
        // black is taken instead.
        if (near(m_backgroundColor, 0x80808000u)) m_backgroundColor &= 0xFF;
    }
    LayoutPass(false);
    Invalidate(false);
}

void VQRenderActionTextField::EndEditing() {
    m_fieldFlags &= ~kEditMode;
    if (HasRange()) CollapseSelection(true);
    m_selectionAnchor = m_selectionFocus = m_selectionBegin = m_selectionEnd = -1;
    m_fieldFlags &= ~(kMouseHeld | kExclusiveEnd);
    if (m_player)
        if (VQRenderActionSelection* selection = m_player->GetSelectionObject()) selection->Clear();
    // Autosize goes back to false just when BeginEditing found it off; a mode the field had before
    // stays.
    if (m_savedAutoSize) StoreProperty(kAutoSize, VQRenderActionObject(false));
    m_savedAutoSize = false;
    StoreProperty(kBackground, VQRenderActionObject(m_savedBackground));
    m_backgroundColor = m_savedBackgroundColor;
    LeaveEditedField();
    // The callback and its cookie belong to this one editing session and are dropped with it.
    m_editCallback = nullptr;
    m_editCookie = nullptr;
    Invalidate(false);
}

void VQRenderActionTextField::LeaveEditedField() {
    // Another field may have become the edited one since; its entry is left alone.
    if (m_player && m_player->GetEditedTextField() == this) m_player->SetEditedTextField(nullptr);
}

// Sets the background to the inverse of the average of m_colors, fully opaque. Without colours it
// returns early, which also keeps the divisions below from dividing by zero.
void VQRenderActionTextField::RefreshEditBackground() {
    if (m_colors.empty()) return;
    uint32_t red = 0, green = 0, blue = 0;
    for (uint32_t color : m_colors) {
        red += color >> 24;
        green += (color >> 16) & 0xFF;
        blue += (color >> 8) & 0xFF;
    }
    const auto count = uint32_t(m_colors.size());
    // For the colours 0xFF0000FF and 0x0000FFFF, red and blue average 127 and green 0, which gives
    // the background 0x80FF80FF.
    red = 255 - red / count;
    green = 255 - green / count;
    blue = 255 - blue / count;
    m_backgroundColor = red << 24 | green << 16 | blue << 8 | 0xFF;
}
