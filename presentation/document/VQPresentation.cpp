/*
 * Keeps a presentation document together: its acts, the layouts that place them, the depths and
 * flags of its actors, and the playback chain built from the root layout. An edit typically
 * records the old value for undo, stores the new one and notifies, and ApplyUndo sends recorded
 * values back along the same path so that the replay is recorded too. The chain is derived data
 * whose points are deleted and remade, so a point is remembered by id across a rebuild. During a
 * replay the chain is marked stale and rebuilt later by OnUndoStep. Loading fills a temporary
 * presentation whose content is then swapped in.
 */
#include "presentation/document/VQPresentation.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/text/VQCharType.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "presentation/action/VQPresentationPointAction.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/layout/VQPresentationLayoutContext.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "presentation/section/VQPresentationLists.h"
#include "presentation/section/VQPresentationSection.h"
#include "presentation/state/VQPresentationState.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/core/VQRenderDefinition.h"

VQ_IMPLEMENT_CLASS(VQPresentation, VQNamedUndoObject, VQPresentation::kClassId, 0x80000002u)

namespace {

// The new object starts with one reference, which belongs to the presentation and is given back in
// the destructor. The listener is attached here, so changes of the container reach OnChange from
// the start.
template <typename T>
T* NewHeldObject(T* object, VQChangeListener* listener) {
    object->SetRefCounted();
    object->AddRef();
    object->AddListener(listener);
    return object;
}

// Reads a 32-bit map body into the map so that it iterates, and so is written again,
// in the order it was stored: every chain of the map puts new keys at its head, so the
// entries go in last first.
void ReadDwordMapInStoredOrder(VQArchive& ar, VQUndoMapDWORDToDWORD& map) {
    // Only body version 1 is accepted; anything else throws before the map is touched.
    if (ar.ReadU32() != 1) VQThrowArchiveException(VQArchiveException::badSchema);
    uint32_t count = ar.ReadCount();
    // Each entry takes 8 bytes, a key and a value. Checking the count against the archive before
    // the reserve keeps a damaged count from asking for a huge block of memory.
    VQCheckCountFits(ar, count, 8);
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    entries.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The key is read in its own statement because C++ leaves the evaluation order of function
        // arguments open; with both reads inside the call, key and value could come out exchanged.
        uint32_t key = ar.ReadU32();
        entries.emplace_back(key, ar.ReadU32());
    }
    // For stored entries (5, 1), (7, 2) the 7 goes in first and the 5 after it, so the 5 stands
    // ahead again. If a key is stored twice, the value stored first is the one that stays, since
    // it is set last.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it) map.SetAt(it->first, it->second);
}

// The 24 value bytes of a playback point's id, all zero without a point.
void PlaybackIdBytes(const VQPresentationPlaybackPoint* point, uint8_t bytes[VQUniqueID::kSize]) {
    if (point) {
        point->GetId().GetBytes(bytes, VQUniqueID::kSize);
    } else {
        for (int i = 0; i < VQUniqueID::kSize; ++i) bytes[i] = 0;
    }
}

// Fills the place of an id in the stored form when there is no root layout or current point, so
// the fields after it keep their positions.
void WriteNullId(VQArchive& ar) {
    VQUniqueID id;
    id.SetNull();
    id.Serialize(ar);
}

}  // namespace

// The four containers exist from here on and are used without null checks by the other methods.
// TakeContentFrom exchanges them with those of another presentation but leaves both sides with a
// full set.
VQPresentation::VQPresentation() {
    m_currentAfterRebuild.SetNull();
    m_layouts = NewHeldObject(new VQPresentationLayoutList(32), this);
    m_sections = NewHeldObject(new VQPresentationSectionList(32), this);
    m_actorDepths = NewHeldObject(new VQUndoMapDWORDToDWORD(10), this);
    m_actorFlags = NewHeldObject(new VQUndoMapDWORDToDWORD(10), this);
}

// The chain goes first, while the layouts and acts its points refer to still exist. Recording is
// then suspended, so that taking the document apart leaves no undo entries that name it.
VQPresentation::~VQPresentation() {
    ClearChain();
    m_rootLayout = nullptr;
    VQUndoRecordingSuspender quiet;
    // The layouts go first: they hold references on the acts they place.
    if (m_layouts) {
        // A layout can outlive this presentation when something else still holds a reference, so
        // its back pointer is cleared before the list is released.
        for (VQUndoObject* layout : *m_layouts) static_cast<VQPresentationLayout*>(layout)->SetPresentation(nullptr);
        m_layouts->RemoveListener(this);
        m_layouts->Release();
    }
    if (m_sections) {
        for (VQUndoObject* element : *m_sections) {
            auto* act = static_cast<VQPresentationSection*>(element);
            act->RemoveListener(this);
            // The back pointer is cleared only if it still names this presentation; an act that
            // has meanwhile been given to another one keeps its new owner.
            if (act->GetPresentation() == this) act->SetPresentation(nullptr);
        }
        m_sections->RemoveListener(this);
        m_sections->Release();
    }
    for (VQUndoMapDWORDToDWORD* map : {m_actorDepths, m_actorFlags}) {
        if (!map) continue;
        map->RemoveListener(this);
        map->Release();
    }
}

void VQPresentation::MarkRootSprite(VQRenderDictionary* dictionary) {
    if (!dictionary) return;
    if (VQRenderDefinition* root = reinterpret_cast<VQRenderDefinition*>(dictionary->GetRootSprite()))
        root->SetMarked(true);
}

// ---- values ----

void VQPresentation::SetBackgroundColor(uint32_t color) {
    if (color == m_backgroundColor) return;
    // The old color is recorded before the field changes. ApplyUndo hands the recorded value to
    // this same setter, which then records the color being left, and that entry serves the
    // opposite direction.
    RecordIntChange(int32_t(m_backgroundColor), kChangeBackgroundColor, nullptr, true);
    m_backgroundColor = color;
    NotifyChange(kChangeBackgroundColor, nullptr);
}

void VQPresentation::SetAspect(const VQPresentationAspect& aspect) {
    // Copying the aspect onto itself would be pointless, and the comparison below covers a
    // different object with the same id, width and height. In both cases no undo entry and no
    // notification arises.
    if (&aspect == &m_aspect) return;
    if (aspect.GetUniqueID() == m_aspect.GetUniqueID() && aspect.GetWidth() == m_aspect.GetWidth() &&
        aspect.GetHeight() == m_aspect.GetHeight())
        return;
    // The entry needs the aspect as it was, so the copy is made before the Copy below. When the
    // record is accepted the entry owns the copy and FreeUndoData deletes it later; when it is
    // refused, the copy is deleted at once.
    auto* copy = new VQPresentationAspect(m_aspect);
    if (!RecordOwnedDataChange(copy, kChangeAspect, nullptr, true)) delete copy;
    m_aspect.Copy(aspect);
    // The preview size depends on the aspect and is brought up to date before the listeners hear
    // of the change, so they can read both.
    UpdatePreviewSize();
    NotifyChange(kChangeAspect, nullptr);
}

void VQPresentation::SetPreviewScale(double scale) {
    // A NaN would pass through std::clamp unchanged and then fail the closeness test below, so it
    // has to be turned away here. Infinities are dropped as well instead of being clamped to an
    // end of the range.
    if (!std::isfinite(scale)) return;
    scale = std::clamp(scale, kMinPreviewScale, kMaxPreviewScale);
    // The comparison comes after the clamp, so repeated requests beyond the limit cause no further
    // rebuilding. The scale is a matter of view: it is changed without an undo entry.
    if (std::fabs(scale - m_previewScale) < 0.0001) return;
    m_previewScale = scale;
    UpdatePreviewSize();
    RebuildLayoutPreviews(false);
}

VQPoint VQPresentation::GetPreviewBaseSize() const {
    int32_t width = 0, height = 0;
    m_aspect.GetPreviewBaseSize(width, height);
    return VQPoint(width, height);
}

void VQPresentation::UpdatePreviewSize() {
    VQPoint base = GetPreviewBaseSize();
    // The conversion cuts off the fraction: a scale of 0.5 and a base width of 161 give 80. The
    // size has to be recomputed whenever the scale or the aspect changes, as both setters do.
    m_previewSize = VQPoint(int32_t(m_previewScale * base.x), int32_t(m_previewScale * base.y));
}

void VQPresentation::UpdateActStripSize() {
    VQPoint base = GetPreviewBaseSize();
    // A base size of 160 x 120 gives a strip of 3 * 80 + 8 = 248 by 60 + 4 = 64. The halves are
    // whole numbers, so a base width of 161 gives the same 248.
    VQPoint strip(3 * (base.x / 2) + 8, base.y / 2 + 4);
    // A difference of a single pixel in either direction is ignored and the old size is kept, so
    // listeners are not told of it.
    if (std::abs(strip.x - m_actStripSize.x) > 1 || std::abs(strip.y - m_actStripSize.y) > 1) {
        m_actStripSize = strip;
        NotifyChange(kChangeActStripSize, nullptr);
    }
}

// ---- acts and layouts ----

void VQPresentation::SetRootLayout(VQPresentationLayout* layout) {
    if (layout == m_rootLayout) return;
    // The root is a plain pointer that holds no reference of its own here. This setter does not
    // rebuild the playback chain: ApplyUndo marks it stale after the call, and other callers that
    // need the new chain have to rebuild it.
    RecordObjectChange(m_rootLayout, kChangeRootLayout, nullptr, true);
    m_rootLayout = layout;
    NotifyChange(kChangeRootLayout, nullptr);
}

VQString VQPresentation::FormatActName(int32_t number) const {
    if (m_actNameFormat.IsEmpty()) return VQString(u"Default Act");
    // The format takes one integer: "%d" (or "%i", "%u") becomes the number and "%%" a
    // percent sign; anything else is kept as text, so no format text can read an
    // argument that is not there.
    VQString out;
    // With the format "Act %d of 100%%" and number 3 the result is "Act 3 of 100%". Only the first
    // number mark is replaced; a second "%d" stays in the name as text.
    const char16_t* text = m_actNameFormat.c_str();
    bool used = false;
    for (int i = 0; text[i]; ++i) {
        // The percent pair is tested before the number mark, so "%%d" becomes "%d" as text and
        // does not use up the number. Reading text[i + 1] is within bounds because text[i] is not
        // the terminating zero.
        if (text[i] == u'%' && text[i + 1] == u'%') {
            out += u'%';
            ++i;
        } else if (!used && text[i] == u'%' && (text[i + 1] == u'd' || text[i + 1] == u'i' || text[i + 1] == u'u')) {
            VQString digits;
            digits.Format(u"%d", number);
            out += digits.c_str();
            used = true;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

namespace {

// Whether text[at, at + part length) is the part, compared without regard to case.
bool ActNamePartAt(const VQString& text, int at, const VQString& part) {
    // The range test comes first, so a name shorter than the part is answered with false instead
    // of being read past its end.
    if (at < 0 || at + part.GetLength() > text.GetLength()) return false;
    const char16_t* a = text.c_str() + at;
    const char16_t* b = part.c_str();
    for (int i = 0; i < part.GetLength(); ++i)
        if (VQToLowerAscii(a[i]) != VQToLowerAscii(b[i])) return false;
    return true;
}

// The free numbers of the acts' names: each act is looked at once, for the number its
// name carries (which numbers in 0 .. limit are used), so that a new name costs one walk
// over the acts, however many names are taken. Answers the smallest free number.
template <typename NumberOf>
int64_t FirstFreeActNumber(const VQPresentationSectionList& acts, int64_t from, NumberOf numberOf) {
    // Of the count + 1 numbers from "from" on, at least one is free.
    std::vector<bool> used(size_t(acts.GetCount()) + 1, false);
    // The candidates are from .. last, one more than there are acts. Two acts and from 3 give 3, 4
    // and 5; if one act has the number 3, the answer is 4.
    const int64_t last = from + int64_t(acts.GetCount());
    for (VQUndoObject* element : acts) {
        const int64_t number = numberOf(static_cast<VQPresentationSection*>(element)->GetName(), last);
        // Numbers outside the range, and the -1 for a name of another form, mark nothing. Two acts
        // with the same number mark the same slot.
        if (number >= from && number <= last) used[size_t(number - from)] = true;
    }
    // The search needs no bound: the acts can mark at most as many slots as there are acts, and
    // the vector has one slot more.
    size_t free = 0;
    while (used[free]) ++free;
    return from + int64_t(free);
}

// The number in prefix + decimal number + suffix (without leading zeros, up to limit), or
// -1 when the name is not of that form.
int64_t ActNameNumber(const VQString& name, const VQString& prefix, const VQString& suffix, int64_t limit) {
    // With prefix "Act " and an empty suffix, "Act 12" gives 12, while "Act ", "Act 012" and "Act
    // 1b" give -1. The first test demands at least one character between prefix and suffix, so the
    // digit access below stays inside the name.
    const int digitsEnd = name.GetLength() - suffix.GetLength();
    if (digitsEnd <= prefix.GetLength() || !ActNamePartAt(name, 0, prefix) || !ActNamePartAt(name, digitsEnd, suffix))
        return -1;
    const char16_t* digits = name.c_str();
    // A leading zero is refused because names made from a number have none: "Act 07" does not
    // collide with "Act 7" and must not take its number.
    if (digits[prefix.GetLength()] == u'0') return -1;
    int64_t number = 0;
    for (int i = prefix.GetLength(); i < digitsEnd; ++i) {
        if (digits[i] < u'0' || digits[i] > u'9') return -1;
        number = number * 10 + (digits[i] - u'0');
        // Stopping as soon as the limit is passed also keeps a long run of digits from overflowing
        // the number.
        if (number > limit) return -1;
    }
    return number;
}

}  // namespace

VQString VQPresentation::UniqueSectionName(const VQString& wanted) const {
    // The name with the fewest " - Copy" that no act has (names compared without regard
    // to case): an act's name counts the copies it adds to the wanted name.
    const VQString kCopy(u" - Copy");
    // With acts named "Intro" and "intro - copy", the wanted name "Intro" finds the counts 0 and 1
    // taken, and the result is "Intro - Copy - Copy". If no act has the wanted name itself, the
    // count is 0 and it is returned unchanged, even when copies of it exist.
    const int64_t copies = FirstFreeActNumber(*m_sections, 0, [&](const VQString& name, int64_t limit) -> int64_t {
        const int rest = name.GetLength() - wanted.GetLength();
        // What follows the wanted name must be a whole number of " - Copy" parts. The length test
        // is cheap and rejects most other names before the text is compared.
        if (rest < 0 || rest % kCopy.GetLength() != 0 || !ActNamePartAt(name, 0, wanted)) return -1;
        const int64_t count = rest / kCopy.GetLength();
        if (count > limit) return -1;
        for (int64_t i = 0; i < count; ++i)
            if (!ActNamePartAt(name, wanted.GetLength() + int(i) * kCopy.GetLength(), kCopy)) return -1;
        return count;
    });
    VQString name = wanted;
    for (int64_t i = 0; i < copies; ++i) name += kCopy.c_str();
    return name;
}

VQString VQPresentation::NewSectionName() const {
    // The acts are numbered: by the format when it takes a number, else after the
    // format's text ("Default Act", "Default Act 2", ...). The first number tried is the
    // count of acts plus one; a number another act's name has is passed over.
    const VQString one = FormatActName(1);
    const VQString two = FormatActName(2);
    // Formatting 1 and 2 shows whether the format takes a number, without parsing it a second
    // time: equal results mean that it has no number mark.
    const bool formatNumbers = !(one == two);
    VQString prefix, suffix;
    if (formatNumbers) {
        // The two names differ in exactly one character, the digit, so the loop stops there. "Act
        // 1 (new)" and "Act 2 (new)" give the prefix "Act " and the suffix " (new)".
        int at = 0;
        while (one.c_str()[at] == two.c_str()[at]) ++at;
        prefix = one.Left(at);
        suffix = one.Mid(at + 1);
    } else {
        prefix = one + VQString(u" ");
    }
    // With three acts the search starts at 4, even if a smaller number is free after a removal.
    const int64_t first = int64_t(m_sections->GetCount()) + 1;
    const int64_t number = FirstFreeActNumber(*m_sections, first, [&](const VQString& name, int64_t limit) {
        return ActNameNumber(name, prefix, suffix, limit);
    });
    const int32_t n = int32_t(std::min<int64_t>(number, INT32_MAX));
    if (formatNumbers) return FormatActName(n);
    // The number 1 can come up only when there are no acts, because the search starts at the count
    // plus one; the first act then gets the plain text without a number.
    return n == 1 ? one : prefix + VQString::Formatted(u"%d", n);
}

VQPresentationSection* VQPresentation::AddNewSection() {
    // The name is worked out before the act exists in the list, so the new act is neither counted
    // nor compared with itself.
    VQString name = NewSectionName();
    auto* act = new VQPresentationSection(this, name.c_str());
    act->SetRefCounted();
    act->AddRef();
    act->AddListener(this);
    m_sections->AddSorted(act);
    // This gives back the reference taken above. The list keeps the act alive from here, so the
    // returned pointer is borrowed and the caller must not release it.
    act->Release();
    return act;
}

void VQPresentation::AddSection(VQPresentationSection* section) {
    if (!section) return;
    VQString wanted = section->GetName();
    if (wanted.IsEmpty()) wanted = FormatActName(m_layouts->GetCount() + 1);
    VQString name = UniqueSectionName(wanted);
    // This reference holds the act through the renaming, the sorted insertion and the
    // notification, and is given back at the end.
    section->AddRef();
    {
        // The name is the act's own before it joins the list.
        section->SetPresentation(nullptr);
        section->SetName(name.c_str());
    }
    section->SetPresentation(this);
    section->AddListener(this);
    // The act must have its final name by now, since the list is sorted and a later rename would
    // not move it here.
    m_sections->AddSorted(section);
    NotifyChange(kChangeSectionAdded, section);
    section->Release();
}

VQPresentationSection* VQPresentation::RemoveSection(VQPresentationSection* section) {
    // The return value tells what is left to the caller: the act itself when it stays, because a
    // layout still holds it or it is not in the list, and null when it was removed.
    if (!section || IsSectionInUse(section)) return section;
    VQPosition pos = m_sections->Find(section);
    if (!pos) return section;
    section->RemoveListener(this);
    // The list's reference may be the last one, so the act is not used after this line; the
    // notification carries the presentation instead of the act.
    m_sections->RemoveAt(pos);
    NotifyChange(kChangeSectionRemoved, this);
    return nullptr;
}

bool VQPresentation::IsSectionInUse(const VQPresentationSection* section) const {
    for (VQUndoObject* layout : *m_layouts)
        if (static_cast<VQPresentationLayout*>(layout)->HoldsSection(section)) return true;
    return false;
}

VQPresentationSection* VQPresentation::FindSectionById(const VQUniqueID& id) const {
    for (VQUndoObject* element : *m_sections) {
        auto* act = static_cast<VQPresentationSection*>(element);
        if (act->GetUniqueID() == id) return act;
    }
    return nullptr;
}

VQPresentationLayout* VQPresentation::FindLayoutById(const VQUniqueID& id) const {
    for (VQUndoObject* element : *m_layouts)
        if (VQPresentationLayout* found = static_cast<VQPresentationLayout*>(element)->FindLayoutById(id)) return found;
    return nullptr;
}

VQPresentationLayout* VQPresentation::CreateLayout(VQPresentationSection* section, bool add) {
    auto* layout = new VQPresentationLayout(this);
    layout->SetRefCounted();
    layout->AddRef();
    {
        // Setting up the section and contexts of a layout nobody has seen yet is kept out of the
        // undo history. The AddTail below lies outside this block, so an undo deals with the
        // finished layout as a whole.
        VQUndoRecordingSuspender quiet;
        layout->SetSection(section);
        layout->CreateContexts();
    }
    if (add) {
        // With add set, the list keeps the layout alive and the returned pointer is borrowed.
        // Without it, the one reference taken above passes to the caller, who has to release it.
        m_layouts->AddTail(layout);
        layout->Release();
    }
    return layout;
}

void VQPresentation::ReplaceLayout(VQPresentationLayout* oldLayout, VQPresentationLayout* newLayout) {
    if (!oldLayout || !newLayout || oldLayout == newLayout) return;
    // The place in the list and the role as root are handled separately, so a root that is not
    // itself in the top-level list is replaced as root all the same.
    if (VQPosition pos = m_layouts->Find(oldLayout)) m_layouts->SetAt(pos, newLayout);
    if (oldLayout == m_rootLayout) SetRootLayout(newLayout);
}

bool VQPresentation::RemoveLayout(VQPresentationLayout* layout) {
    if (!layout) return false;
    // A nested layout is not in the top-level list; its parent has to let it go, and that call's
    // answer is passed on.
    if (layout->GetParentLayout()) return layout->DetachFromParent(true);
    VQPosition pos = m_layouts->Find(layout);
    if (!pos) return false;
    // The root is cleared while the layout is still in the list, so m_rootLayout never points at a
    // layout the removal may free. An undo replays in reverse and so brings the layout back before
    // it becomes root again.
    if (layout == m_rootLayout) SetRootLayout(nullptr);
    m_layouts->RemoveAt(pos);
    return true;
}

void VQPresentation::OffsetAllActions(int32_t dx, int32_t dy) {
    for (VQUndoObject* layout : *m_layouts) static_cast<VQPresentationLayout*>(layout)->OffsetActions(dx, dy);
}

void VQPresentation::RebuildLayoutPreviews(bool onlyWhenMissing) {
    for (VQUndoObject* layout : *m_layouts) static_cast<VQPresentationLayout*>(layout)->RebuildStrip(onlyWhenMissing);
}

void VQPresentation::ArrangeRootLayout(VQPoint& minCorner, VQPoint& maxCorner) {
    if (!m_rootLayout) return;
    VQPoint position(0, 0);
    m_rootLayout->ArrangeTree(position, minCorner, maxCorner);
}

VQPresentationPoint* VQPresentation::RemovePoint(VQPresentationPoint* point) {
    VQPresentationLayout* layout = GetCurrentLayout();
    if (!m_currentPoint || !layout || point == layout) return nullptr;
    VQPresentationPoint* shown = layout->RemovePoint(point);
    // The id is copied before the rebuild, which deletes the point it belongs to. If the removed
    // point was the current one, its id is no longer found and the rebuild falls back to the head.
    VQUniqueID keep = m_currentPoint->GetId();
    RebuildPlaybackChain(&keep);
    return shown;
}

// ---- the playback chain ----

void VQPresentation::ClearChain() {
    // The current point is one of the chain's own points, so it is cleared before the chain is
    // deleted. Pointers from FindPlaybackPoint or GetCurrentState end here too and must not be
    // kept across a rebuild.
    m_currentPoint = nullptr;
    delete m_headPoint;
    m_headPoint = nullptr;
}

void VQPresentation::RebuildPlaybackChain(const VQUniqueID* currentId) {
    // With this flag set the old chain stays as it is, and neither of the two notifications is
    // sent.
    if (m_runFlags & kRunNoChainRebuild) return;
    VQUniqueID wanted;
    wanted.SetNull();
    // The id is taken by value because ClearChain below deletes the points; a given id may itself
    // lie inside one of them. Without a given id, the point that is current now is kept.
    if (currentId) wanted = *currentId;
    else if (m_currentPoint) wanted = m_currentPoint->GetId();
    // Sent while the old points still exist, so that a listener holding one of them can let it go
    // before ClearChain.
    NotifyChange(kChangeChainRebuilding, nullptr);
    ClearChain();
    if (m_rootLayout) m_headPoint = m_rootLayout->BuildPlaybackChain(nullptr);
    if (m_headPoint) {
        // The states are computed before any point becomes current, because users of the current
        // point read its state right away.
        m_headPoint->ComputeStates(true, false);
        VQPresentationPlaybackPoint* current = wanted.IsNull() ? nullptr : m_headPoint->FindById(wanted);
        // An id that the new chain does not have leads to the head, so a chain with points has a
        // current one as well. Without a root layout both pointers stay null.
        m_currentPoint = current ? current : m_headPoint;
    }
    NotifyChange(kChangeChainRebuilt, nullptr);
}

void VQPresentation::MarkChainStale() {
    // Many changes of one replay can arrive here, and the flag turns them into a single rebuild.
    // If the undo manager does not take the deferred call, the rebuild runs at once; OnUndoStep
    // clears the flag in either case.
    if (m_chainStale) return;
    m_chainStale = true;
    // Once, after the replay's own entries: the structure is whole again by then.
    if (!VQUndoManager::Get().QueueDeferredCall(this, kUndoStepRebuild, 0)) OnUndoStep(kUndoStepRebuild, 0);
}

void VQPresentation::SetCurrentPlaybackPoint(VQPresentationPlaybackPoint* point) {
    if (point == m_currentPoint) return;
    uint8_t old[VQUniqueID::kSize];
    PlaybackIdBytes(m_currentPoint, old);
    // The entry holds the id bytes and not the pointer, because the chain may have been rebuilt,
    // with other point objects, by the time the entry is replayed.
    RecordBytesChange(old, VQUniqueID::kSize, kChangeCurrentPoint, nullptr, true);
    // This has to be decided before m_currentPoint is overwritten. Going to or from no point
    // counts as a change of layout, so listeners receive just one of the two codes.
    bool layoutChanged = !m_currentPoint || !point || m_currentPoint->GetLayout() != point->GetLayout();
    m_currentPoint = point;
    NotifyChange(layoutChanged ? kChangeCurrentLayout : kChangeCurrentPoint, nullptr);
}

VQPresentationPlaybackPoint* VQPresentation::FindPlaybackPoint(const VQPresentationLayout* layout,
                                                               const VQPresentationPoint* point) const {
    if (!m_headPoint || !point) return nullptr;
    if (layout) return m_headPoint->FindByPointAndLayout(point, layout);
    VQPresentationPlaybackPoint* found = nullptr;
    // ForEach has no early way out here, so the lambda keeps the first match and lets the later
    // visits pass. The same point can occur several times in a chain when its act is placed by
    // several layouts.
    m_headPoint->ForEach([&](VQPresentationPlaybackPoint* p) {
        if (!found && p->GetPoint() == point) found = p;
    });
    return found;
}

void VQPresentation::SetCurrentPointInLayout(VQPresentationPoint* point) {
    // A match in the current layout has precedence, so that an act placed more than once does not
    // make the selection jump to another layout. If there is none, the first match anywhere in the
    // chain is taken.
    VQPresentationPlaybackPoint* found = FindPlaybackPoint(GetCurrentLayout(), point);
    if (!found) found = FindPlaybackPoint(nullptr, point);
    if (found) SetCurrentPlaybackPoint(found);
}

void VQPresentation::SetCurrentPoint(VQPresentationLayout* layout, VQPresentationPoint* point) {
    if (VQPresentationPlaybackPoint* found = FindPlaybackPoint(layout, point)) SetCurrentPlaybackPoint(found);
}

VQPresentationLayout* VQPresentation::GetCurrentLayout() const {
    return m_currentPoint ? m_currentPoint->GetLayout() : nullptr;
}

VQPresentationPoint* VQPresentation::GetCurrentPoint() const {
    return m_currentPoint ? m_currentPoint->GetPoint() : nullptr;
}

int VQPresentation::GetCurrentPointIndex() const { return m_currentPoint ? m_currentPoint->GetPointIndex() : -1; }

VQString VQPresentation::GetCurrentPointName() const {
    VQPresentationPoint* point = GetCurrentPoint();
    return point ? point->GetName() : VQString();
}

VQPresentationState* VQPresentation::GetCurrentState() const {
    return m_currentPoint ? &m_currentPoint->GetState() : nullptr;
}

bool VQPresentation::IsLayoutInCurrentPath(const VQPresentationLayout* layout) const {
    VQPresentationLayout* current = GetCurrentLayout();
    if (!current || !layout) return false;
    return current == layout || current->HasAncestor(layout);
}

// ---- actors ----

void VQPresentation::AddActor(int32_t actorId) {
    uint32_t value = 0;
    // An actor that is already known keeps its depth, and below also its flags, so the call can be
    // repeated. With m_nextDepth at 5, a new actor gets 5 and the counter goes to 6; undo sets it
    // back to 5.
    if (!m_actorDepths->Lookup(uint32_t(actorId), value)) {
        // The counter is stored: the undo of the actor's entry gives its depth back.
        RecordIntChange(int32_t(m_nextDepth), kUndoNextDepth, nullptr, true);
        m_actorDepths->SetAt(uint32_t(actorId), m_nextDepth++);
    }
    if (!m_actorFlags->Lookup(uint32_t(actorId), value)) m_actorFlags->SetAt(uint32_t(actorId), 0);
}

int32_t VQPresentation::GetActorDepth(int32_t actorId) const {
    uint32_t depth = 0;
    m_actorDepths->Lookup(uint32_t(actorId), depth);
    return int32_t(depth);
}

void VQPresentation::SendActorFlagChanges(int32_t actorId, uint32_t mask) {
    // The actor's id itself travels in the pointer-sized parameter. Listeners have to convert it
    // back to a number and must not follow it as an address.
    void* parameter = reinterpret_cast<void*>(intptr_t(actorId));
    NotifyChange(kChangeActorFlags, parameter);
    if (mask & 1) NotifyChange(kChangeActorFlag1, parameter);
    if (mask & 2) NotifyChange(kChangeActorFlag2, parameter);
    if (mask & 4) NotifyChange(kChangeActorFlag4, parameter);
}

void VQPresentation::ToggleActorFlags(int32_t actorId, uint32_t mask) {
    uint32_t flags = 0;
    if (!m_actorFlags->Lookup(uint32_t(actorId), flags)) return;
    // If any bit of the mask is set, all bits of the mask are cleared; otherwise all are set.
    // Flags 5 with mask 4 become 1, and flags 5 with mask 2 become 7.
    flags = (flags & mask) ? (flags & ~mask) : (flags | mask);
    // This entry carries only the actor and the mask. When it is replayed, ApplyUndo sends the
    // notifications from it and leaves the flag map alone.
    const int32_t record[2] = {actorId, int32_t(mask)};
    RecordBytesChange(record, sizeof record, kChangeActorFlags, nullptr, false);
    m_actorFlags->SetAt(uint32_t(actorId), flags);
    SendActorFlagChanges(actorId, mask);
}

bool VQPresentation::TestActorFlags(int32_t actorId, uint32_t mask) const {
    uint32_t flags = 0;
    if (!m_actorFlags->Lookup(uint32_t(actorId), flags)) return false;
    return (flags & mask) != 0;
}

void VQPresentation::MoveActorDepth(int32_t actorId, int32_t above) {
    if (!m_currentPoint) return;
    // A larger depth lies further in front. With A, B, C, D at 1 to 4, moving A above D gives t =
    // 4, and B, C, D drop to 1, 2, 3. Moving D above A gives t = 2, and B and C rise to 3 and 4.
    int32_t c = GetActorDepth(actorId);
    int32_t t = 0;
    if (above == -1) {
        t = m_currentPoint->GetState().GetLowestDepth();
    } else {
        int32_t d = GetActorDepth(above);
        // Coming from the front, the actor goes one above its target. Coming from behind, it takes
        // the target's own depth, because the target itself moves down by one.
        t = d < c ? d + 1 : d;
    }
    if (t == c) return;
    // The shifts are collected first and applied after the walk, so the map is not changed while
    // it is being iterated. The walk covers the whole map, so actors absent from the current state
    // shift too and no depth is given out twice.
    std::vector<std::pair<uint32_t, uint32_t>> shifts;
    uint32_t key = 0, depth = 0;
    for (VQPosition pos = m_actorDepths->GetStartPosition(); pos;) {
        m_actorDepths->GetNextAssoc(pos, key, depth);
        if (int32_t(key) == actorId) continue;
        int32_t d = int32_t(depth);
        if (t < c && d >= t && d < c) shifts.emplace_back(key, uint32_t(d + 1));
        else if (t > c && d > c && d <= t) shifts.emplace_back(key, uint32_t(d - 1));
    }
    for (const auto& [actor, newDepth] : shifts) m_actorDepths->SetAt(actor, newDepth);
    m_actorDepths->SetAt(uint32_t(actorId), uint32_t(t));
    // The map is the source of the depths: the actions under the root take theirs from it first,
    // then the chain's states are recomputed from the actions, and only then are listeners told.
    if (m_rootLayout) m_rootLayout->ApplyActorDepths(*m_actorDepths);
    if (m_headPoint) m_headPoint->ComputeStates(true, false);
    NotifyChange(kChangeActorDepth, reinterpret_cast<void*>(intptr_t(actorId)));
}

namespace {

// The actors of a state, front to back.
std::vector<int32_t> ActorsFrontToBack(VQPresentationState* state) {
    std::vector<int32_t> actors;
    if (!state) return actors;
    // The callers rely on this order: index 0 is the frontmost actor, and index i - 1 is the
    // neighbor directly in front of i.
    for (VQPosition pos = state->mElements.GetHeadPosition(); pos;) actors.push_back(state->mElements.GetNext(pos)->mActorID);
    return actors;
}

}  // namespace

bool VQPresentation::BringActorToFront(int32_t actorId) {
    std::vector<int32_t> actors = ActorsFrontToBack(GetCurrentState());
    if (actors.empty() || actors.front() == actorId) return false;
    MoveActorDepth(actorId, actors.front());
    NotifyChange(kChangeActorDepth, reinterpret_cast<void*>(intptr_t(actorId)));
    return true;
}

bool VQPresentation::BringActorForward(int32_t actorId) {
    std::vector<int32_t> actors = ActorsFrontToBack(GetCurrentState());
    for (size_t i = 0; i < actors.size(); ++i) {
        if (actors[i] != actorId) continue;
        if (i == 0) return false;
        // The actor takes the depth of the neighbor in front, which moves down by one. An actor at
        // index 0 has no such neighbor and is left alone.
        MoveActorDepth(actorId, actors[i - 1]);
        NotifyChange(kChangeActorDepth, reinterpret_cast<void*>(intptr_t(actorId)));
        return true;
    }
    return false;
}

bool VQPresentation::SendActorBackward(int32_t actorId) {
    std::vector<int32_t> actors = ActorsFrontToBack(GetCurrentState());
    for (size_t i = 0; i < actors.size(); ++i) {
        if (actors[i] != actorId) continue;
        // To pass the neighbor behind it, the actor is placed above the one after that. In D4, C3,
        // B2, D is placed above B and gets 3, while C rises to 4. When there is no second actor
        // behind, -1 asks for the lowest depth of the state.
        MoveActorDepth(actorId, i + 2 < actors.size() ? actors[i + 2] : -1);
        NotifyChange(kChangeActorDepth, reinterpret_cast<void*>(intptr_t(actorId)));
        return true;
    }
    return false;
}

bool VQPresentation::SendActorToBack(int32_t actorId) {
    if (!m_currentPoint) return false;
    MoveActorDepth(actorId, -1);
    NotifyChange(kChangeActorDepth, reinterpret_cast<void*>(intptr_t(actorId)));
    return true;
}

bool VQPresentation::RemoveActor(int32_t actorId) {
    // Without a chain there are no actions to reach, so nothing is removed at all, not even the
    // map entries. The actor's depth is not reused here: m_nextDepth stays where it is.
    if (!m_headPoint) return false;
    m_actorDepths->RemoveKey(uint32_t(actorId));
    m_actorFlags->RemoveKey(uint32_t(actorId));
    m_headPoint->RemoveActorActions(actorId, true, true);
    return true;
}

namespace {

VQPresentationPointAction* FirstActionIn(VQPresentationPlaybackPoint* point, int32_t actorId,
                                         const char16_t* actionName) {
    VQPresentationPointActionList* actions = point->GetActions();
    if (!actions) return nullptr;
    for (VQUndoObject* element : *actions) {
        auto* action = static_cast<VQPresentationPointAction*>(element);
        if (action->GetActorId() != actorId) continue;
        // A null name accepts the actor's first action of any kind, which FindActorFirstAction
        // relies on.
        if (actionName && !(action->GetActionName() == actionName)) continue;
        return action;
    }
    return nullptr;
}

// The path that leads to the point: its previous links back to the head, earliest first.
std::vector<VQPresentationPlaybackPoint*> PathTo(VQPresentationPlaybackPoint* point) {
    std::vector<VQPresentationPlaybackPoint*> path;
    // Each point has one previous link, even where the chain branches, so walking back gives the
    // single path that was taken; the result is then turned round.
    for (VQPresentationPlaybackPoint* p = point; p; p = p->GetPrevious()) path.push_back(p);
    return {path.rbegin(), path.rend()};
}

}  // namespace

VQPresentationPointAction* VQPresentation::FindActorAction(int32_t actorId, const char16_t* actionName,
                                                           bool currentOnly) const {
    if (!m_currentPoint) return nullptr;
    // With currentOnly the search ends at the current point. Otherwise it runs from the head
    // forward, so the earliest matching action on the path wins, unlike FindActorTransform, which
    // returns the latest.
    if (currentOnly) return FirstActionIn(m_currentPoint, actorId, actionName);
    // The points that lead here, through the branches taken, not the main line.
    for (VQPresentationPlaybackPoint* p : PathTo(m_currentPoint))
        if (VQPresentationPointAction* found = FirstActionIn(p, actorId, actionName)) return found;
    return nullptr;
}

VQPresentationPointAction* VQPresentation::FindActorFirstAction(int32_t actorId, bool currentOnly) const {
    return FindActorAction(actorId, nullptr, currentOnly);
}

VQPresentationPointAction* VQPresentation::FindActorTransform(int32_t actorId,
                                                              VQPresentationPlaybackPoint** outPoint) const {
    if (outPoint) *outPoint = nullptr;
    // The walk goes backward, so the nearest placement wins. If an actor is added at point 1 and
    // transformed at point 3, point 4 gets the transform and point 2 gets the add.
    for (VQPresentationPlaybackPoint* p = m_currentPoint; p; p = p->GetPrevious()) {
        VQPresentationPointAction* found = FirstActionIn(p, actorId, u"VQTransformActor");
        // Within one point a transform comes before an add, since it is the later word on where
        // the actor stands.
        if (!found) found = FirstActionIn(p, actorId, u"VQAddActor");
        if (found) {
            if (outPoint) *outPoint = p;
            return found;
        }
    }
    return nullptr;
}

VQActionData* VQPresentation::FindActionDataInCurrentLayout(int32_t actorId, const char16_t* dataName,
                                                            VQPresentationPointAction** outAction,
                                                            const char16_t* actionName,
                                                            VQPresentationLayout** outLayout) const {
    // Both results are cleared before any early return, so a caller can read them whatever the
    // answer is.
    if (outAction) *outAction = nullptr;
    if (outLayout) *outLayout = nullptr;
    VQPresentationLayout* layout = GetCurrentLayout();
    if (!layout || !dataName) return nullptr;
    VQPresentationPointAction* action = nullptr;
    layout->FindActorAction(actorId, actionName, &action, outLayout, dataName);
    if (outAction) *outAction = action;
    return action ? action->FindActionData(dataName) : nullptr;
}

void VQPresentation::WriteActorState(VQArchive& ar, int32_t actorId) {
    if (!m_currentPoint) return;
    VQPresentationPlaybackPoint* start = m_currentPoint;
    while (start->GetPrevious() && start->GetPrevious()->GetState().HoldsActor(actorId)) start = start->GetPrevious();
    // The start is the earliest point of the unbroken run that holds the actor. If points 2, 3 and
    // 4 hold it and 4 is current, writing starts at 2; if 3 does not, it starts at 4. The marking
    // comes before the writing of the same subtree.
    start->MarkActorSubtree(actorId);
    start->SerializeChain(ar, actorId);
}

// ---- definitions ----

void VQPresentation::MarkReferencedDefinitions(VQRenderDictionary* dictionary) {
    if (!dictionary || m_sections->IsEmpty()) return;
    MarkRootSprite(dictionary);
    if (m_rootLayout) m_rootLayout->MarkDefinitions(dictionary, true);
}

void VQPresentation::MarkAllReferencedDefinitions(VQRenderDictionary* dictionary) {
    MarkReferencedDefinitions(dictionary);
    if (!dictionary) return;
    // The acts no layout places; the layouts are walked once for all of them.
    std::unordered_set<const VQPresentationSection*> placed;
    // This set is shared by the calls for all layouts, so one that can be reached by several ways
    // is walked only once.
    std::unordered_set<const VQPresentationLayout*> walked;
    for (VQUndoObject* layout : *m_layouts)
        static_cast<VQPresentationLayout*>(layout)->CollectHeldSections(placed, walked);
    for (VQUndoObject* element : *m_sections) {
        auto* act = static_cast<VQPresentationSection*>(element);
        if (!placed.count(act)) act->MarkDefinitions(dictionary, nullptr);
    }
}

// ---- persistence ----

void VQPresentation::Serialize(VQArchive& ar) {
    if (!ar.IsStoring()) {
        // Read into a fresh presentation; this one changes only when all of it was read.
        VQPresentation loaded;
        // These two settings are not read from the archive and are given to the temporary
        // beforehand. The flag matters at once, because ReadDocument rebuilds the chain and has to
        // respect it.
        loaded.m_actNameFormat = m_actNameFormat;
        loaded.m_runFlags = m_runFlags & kRunNoChainRebuild;
        loaded.ReadDocument(ar);
        // Reached only when the read did not throw. The former content ends up in the temporary
        // and is freed with it.
        TakeContentFrom(loaded);
        return;
    }
    // The order of the fields from here on is the stored form, and ReadDocument reads them in the
    // same order. A change on one side needs the same change on the other, and a new version
    // number.
    ar.WriteU32(kDocumentVersion);
    VQNamedUndoObject::Serialize(ar);
    m_uniqueID.Serialize(ar);
    ar.WriteU32(m_backgroundColor);
    ar.WriteU32(m_options);
    ar.WriteS32(m_auxWord);
    m_sections->Serialize(ar);
    m_aspect.Serialize(ar);
    m_layouts->Serialize(ar);
    if (m_rootLayout) m_rootLayout->GetLayoutId().Serialize(ar);
    else WriteNullId(ar);
    ar.WriteS32(m_stageScroll.x);
    ar.WriteS32(m_stageScroll.y);
    ar.WriteDouble(m_previewScale);
    ar.WriteS32(m_previewSize.x);
    ar.WriteS32(m_previewSize.y);
    ar.WriteU32(m_nextDepth);
    ar.WriteU32(m_nextID);
    m_actorDepths->Serialize(ar);
    if (m_currentPoint) m_currentPoint->GetPointID().Serialize(ar);
    else WriteNullId(ar);
    m_actorFlags->Serialize(ar);
}

void VQPresentation::ReadDocument(VQArchive& ar) {
    VQUndoRecordingSuspender quiet;
    uint32_t version = ar.ReadU32();
    if (version != 1 && version != 2) VQThrowArchiveException(VQArchiveException::badSchema);
    ClearChain();
    VQNamedUndoObject::Serialize(ar);
    m_uniqueID.Serialize(ar);
    m_backgroundColor = ar.ReadU32();
    m_options = ar.ReadU32();
    m_auxWord = ar.ReadS32();
    VQEmptyPresentationList(*m_sections);
    m_sections->Serialize(ar);
    // The acts come from the archive without a link to any presentation, so the listener and the
    // back pointer are set here.
    for (VQUndoObject* element : *m_sections) {
        auto* act = static_cast<VQPresentationSection*>(element);
        act->AddListener(this);
        act->SetPresentation(this);
    }
    m_aspect.Serialize(ar);
    VQEmptyPresentationList(*m_layouts);
    m_layouts->Serialize(ar);
    for (VQUndoObject* element : *m_layouts) static_cast<VQPresentationLayout*>(element)->SetPresentation(this);
    VQUniqueID rootId;
    rootId.Serialize(ar);
    // The root is stored as an id and can be looked up only after the layouts are read. An id that
    // no layout has leaves the presentation without a root.
    m_rootLayout = rootId.IsNull() ? nullptr : FindLayoutById(rootId);
    m_stageScroll.x = ar.ReadS32();
    m_stageScroll.y = ar.ReadS32();
    // The scale is kept within the act map's range; a value that is no number, or a
    // preview size no scale of that range gives, is damage.
    const double scale = ar.ReadDouble();
    if (!std::isfinite(scale))
        VQThrowArchiveException(VQArchiveException::badFormat, VQString(u"a preview scale that is no number"));
    m_previewScale = std::clamp(scale, kMinPreviewScale, kMaxPreviewScale);
    m_previewSize.x = ar.ReadS32();
    m_previewSize.y = ar.ReadS32();
    if (m_previewSize.x < 0 || m_previewSize.y < 0 || m_previewSize.x > kMaxPreviewSide ||
        m_previewSize.y > kMaxPreviewSide) {
        VQString detail;
        detail.Format(u"a preview size of %d x %d pixels", m_previewSize.x, m_previewSize.y);
        VQThrowArchiveException(VQArchiveException::badFormat, detail);
    }
    // Done in a second pass because a reference may name something that is read later than the
    // layout holding it; by now the acts and layouts are all in their lists.
    for (VQUndoObject* element : *m_layouts) static_cast<VQPresentationLayout*>(element)->ResolveReferences(this);
    // The strip size is not part of the stored form and follows from the aspect read above.
    UpdateActStripSize();
    m_nextDepth = ar.ReadU32();
    m_nextID = ar.ReadU32();
    m_actorDepths->RemoveAll();
    ReadDwordMapInStoredOrder(ar, *m_actorDepths);
    m_actorFlags->RemoveAll();
    {
        // Version 1 stores no flags, so each actor of the depth map starts with 0. This has to
        // stand before the chain is rebuilt and is the final state for such a document.
        std::vector<uint32_t> actors;
        uint32_t key = 0, depth = 0;
        for (VQPosition pos = m_actorDepths->GetStartPosition(); pos;) {
            m_actorDepths->GetNextAssoc(pos, key, depth);
            actors.push_back(key);
        }
        // Entered last first, so that the flag map iterates like the depth map.
        for (auto it = actors.rbegin(); it != actors.rend(); ++it) m_actorFlags->SetAt(*it, 0);
    }
    // The stored id of the current point comes next in the archive and can be matched only against
    // a finished chain. If it is null or unknown, the point chosen by the rebuild stays current.
    RebuildPlaybackChain();
    VQUniqueID currentId;
    currentId.Serialize(ar);
    if (m_headPoint && !currentId.IsNull())
        if (VQPresentationPlaybackPoint* found = m_headPoint->FindById(currentId)) m_currentPoint = found;
    if (version == 2) {
        // The stored flags replace the zeros, in their stored order; an actor of the
        // depth map that has no stored flags keeps 0.
        m_actorFlags->RemoveAll();
        ReadDwordMapInStoredOrder(ar, *m_actorFlags);
        uint32_t key = 0, value = 0;
        for (VQPosition pos = m_actorDepths->GetStartPosition(); pos;) {
            m_actorDepths->GetNextAssoc(pos, key, value);
            uint32_t flags = 0;
            if (!m_actorFlags->Lookup(key, flags)) m_actorFlags->SetAt(key, 0);
        }
    }
}

void VQPresentation::SerializePlayback(VQArchive& ar, bool head, VQPresentationPlaybackPoint* point) {
    // A playback record holds no acts or layouts, so the temporary's lists are empty, and after
    // the swap this presentation has none either: it can play its chain but has no document to
    // edit.
    if (!ar.IsStoring()) {
        VQPresentation loaded;
        loaded.m_actNameFormat = m_actNameFormat;
        loaded.ReadPlayback(ar);
        TakeContentFrom(loaded);
        return;
    }
    ar.WriteU32(kPlaybackVersion);
    VQNamedUndoObject::Serialize(ar);
    m_uniqueID.Serialize(ar);
    ar.WriteU32(m_backgroundColor);
    ar.WriteU32(m_options);
    ar.WriteS32(m_auxWord);
    m_aspect.Serialize(ar);
    // The chain record is always written, a null record when there is nothing to play,
    // so that a reader always finds it.
    if (point) {
        ar.WriteObject(point);
    } else if (head && m_headPoint) {
        ar.WriteObject(m_headPoint);
    } else if (m_headPoint) {
        // Neither a point nor the head was asked for, so only the first point is written. A
        // separate one is built on the stack from the same scene, layout and context, without a
        // previous point and without the successors of the real head.
        VQPresentationLayout* layout = m_headPoint->GetLayout();
        VQPresentationPoint* scene = m_headPoint->GetPoint();
        VQPresentationLayoutContext* context = layout ? layout->FindContext(scene) : nullptr;
        if (context) {
            VQPresentationPlaybackPoint single(scene, layout, context->GetContextId(), nullptr);
            ar.WriteObject(&single);
        } else {
            ar.WriteObject(nullptr);
        }
    } else {
        ar.WriteObject(nullptr);
    }
}

void VQPresentation::ReadPlayback(VQArchive& ar) {
    VQUndoRecordingSuspender quiet;
    // Unlike ReadDocument, this accepts just one version.
    if (ar.ReadU32() != uint32_t(kPlaybackVersion)) VQThrowArchiveException(VQArchiveException::badSchema);
    ClearChain();
    VQNamedUndoObject::Serialize(ar);
    m_uniqueID.Serialize(ar);
    m_backgroundColor = ar.ReadU32();
    m_options = ar.ReadU32();
    m_auxWord = ar.ReadS32();
    m_aspect.Serialize(ar);
    m_headPoint = static_cast<VQPresentationPlaybackPoint*>(ar.ReadObject(VQ_RUNTIME_CLASS(VQPresentationPlaybackPoint)));
    // No current point is stored in this form, so playing starts at the head, which is null when a
    // null record was written.
    m_currentPoint = m_headPoint;
    if (m_headPoint) m_headPoint->ComputeStates(true, false);
}

void VQPresentation::TakeContentFrom(VQPresentation& loaded) {
    // Taking over loaded content is not an undo step; without the suspension, the changes below
    // would be recorded as edits.
    VQUndoRecordingSuspender quiet;
    // The old chain refers to the old layouts and is deleted before those change hands. The
    // temporary therefore receives null pointers in the exchange of the chain below.
    ClearChain();
    m_name = loaded.m_name;
    m_value = loaded.m_value;
    m_uniqueID = loaded.m_uniqueID;
    m_backgroundColor = loaded.m_backgroundColor;
    m_options = loaded.m_options;
    m_auxWord = loaded.m_auxWord;
    m_aspect.Copy(loaded.m_aspect);
    m_stageScroll = loaded.m_stageScroll;
    m_previewScale = loaded.m_previewScale;
    m_previewSize = loaded.m_previewSize;
    m_actStripSize = loaded.m_actStripSize;
    m_nextDepth = loaded.m_nextDepth;
    m_nextID = loaded.m_nextID;
    std::swap(m_rootLayout, loaded.m_rootLayout);
    std::swap(m_headPoint, loaded.m_headPoint);
    std::swap(m_currentPoint, loaded.m_currentPoint);
    // The containers change hands; each now tells this presentation of its changes.
    auto swapHeld = [this, &loaded](auto*& mine, auto*& theirs) {
        mine->RemoveListener(this);
        theirs->RemoveListener(&loaded);
        std::swap(mine, theirs);
        mine->AddListener(this);
        theirs->AddListener(&loaded);
    };
    swapHeld(m_sections, loaded.m_sections);
    swapHeld(m_layouts, loaded.m_layouts);
    swapHeld(m_actorDepths, loaded.m_actorDepths);
    swapHeld(m_actorFlags, loaded.m_actorFlags);
    for (VQUndoObject* element : *m_sections) {
        auto* act = static_cast<VQPresentationSection*>(element);
        act->RemoveListener(&loaded);
        act->AddListener(this);
        act->SetPresentation(this);
    }
    // The former acts now belong to the temporary and are linked to it in full, so that its
    // destructor takes them apart by the usual path and no act keeps a pointer to this
    // presentation.
    for (VQUndoObject* element : *loaded.m_sections) {
        auto* act = static_cast<VQPresentationSection*>(element);
        act->RemoveListener(this);
        act->AddListener(&loaded);
        act->SetPresentation(&loaded);
    }
    for (VQUndoObject* element : *m_layouts) static_cast<VQPresentationLayout*>(element)->SetPresentation(this);
    for (VQUndoObject* element : *loaded.m_layouts)
        static_cast<VQPresentationLayout*>(element)->SetPresentation(&loaded);
    // Sent last, when values, lists, links and chain all belong together again, because listeners
    // will read them at once.
    NotifyChange(kChangeCurrentLayout, nullptr);
}

// ---- undo and listening ----

void VQPresentation::ApplyUndo(VQUndoData* entry) {
    if (!entry) return;
    switch (entry->GetPropertyId()) {
        case kChangeAspect:
            if (entry->GetKind() == VQUndoKindOwnedData && entry->GetOwnedData())
                SetAspect(*static_cast<VQPresentationAspect*>(entry->GetOwnedData()));
            return;
        case kChangeBackgroundColor:
            SetBackgroundColor(uint32_t(entry->GetInt()));
            return;
        case kUndoNextDepth:
            // The counter has no setter, so the entry for the opposite direction is recorded here
            // by hand. No notification is sent for it.
            RecordIntChange(int32_t(m_nextDepth), kUndoNextDepth, nullptr, true);
            m_nextDepth = uint32_t(entry->GetInt());
            return;
        case kChangeRootLayout:
            SetRootLayout(static_cast<VQPresentationLayout*>(entry->GetObjectValue()));
            // The new root needs a new chain, but the replay may not have restored the layouts
            // completely yet, so the rebuild is put off.
            MarkChainStale();
            return;
        case kChangeActorFlags: {
            // An entry of another size than the two 32-bit numbers, actor and mask, is ignored
            // rather than read past its end.
            if (entry->GetCount() != 8) return;
            int32_t record[2];
            std::memcpy(record, entry->GetBytes(), sizeof record);
            RecordBytesChange(record, sizeof record, kChangeActorFlags, nullptr, false);
            SendActorFlagChanges(record[0], uint32_t(record[1]));
            return;
        }
        case kChangeCurrentPoint: {
            if (entry->GetCount() != uint32_t(VQUniqueID::kSize)) return;
            VQUniqueID id;
            id.SetBytes(entry->GetBytes(), VQUniqueID::kSize);
            VQPresentationPlaybackPoint* found = (m_headPoint && !id.IsNull()) ? m_headPoint->FindById(id) : nullptr;
            // A point that the present chain holds, or the recorded absence of one, can be set
            // immediately through the normal setter, which also records the point being left.
            if (found || id.IsNull()) {
                SetCurrentPlaybackPoint(found);
            } else {
                // A point of a scene or act the replay brings back: made current once the
                // chain holds it again. The other side of the history gets the point left.
                uint8_t old[VQUniqueID::kSize];
                PlaybackIdBytes(m_currentPoint, old);
                RecordBytesChange(old, VQUniqueID::kSize, kChangeCurrentPoint, nullptr, true);
                m_currentAfterRebuild = id;
                MarkChainStale();
            }
            // Drawing waits until the replay is over. The renderer is passed along as a number so
            // that OnUndoStep can compare it with the one in use by then.
            if (m_stageRenderer)
                VQUndoManager::Get().QueueDeferredCall(this, kChangeCurrentPoint,
                                                       reinterpret_cast<intptr_t>(m_stageRenderer));
            return;
        }
        default:
            VQNamedUndoObject::ApplyUndo(entry);
    }
}

void VQPresentation::FreeUndoData(VQUndoData* entry) {
    if (entry && entry->GetPropertyId() == kChangeAspect && entry->GetKind() == VQUndoKindOwnedData) {
        // The base class knows the data only as an untyped pointer, so the aspect is deleted here
        // with its real type. The entry then forgets the pointer, so that the base call does not
        // deal with it a second time.
        delete static_cast<VQPresentationAspect*>(entry->GetOwnedData());
        entry->ForgetPointer();
    }
    VQNamedUndoObject::FreeUndoData(entry);
}

void VQPresentation::OnUndoStep(intptr_t code, intptr_t renderer) {
    // Both deferred calls can be waiting after one replay, in either order. Whichever comes first
    // rebuilds the chain, so the drawing below sees the new one, and the cleared flag keeps the
    // second from rebuilding again.
    if (m_chainStale && (code == kUndoStepRebuild || code == kChangeCurrentPoint)) {
        m_chainStale = false;
        // The wanted id is used once: it is copied and cleared before the rebuild, so a later
        // rebuild does not return to it. A null id makes RebuildPlaybackChain keep the point that
        // is current now.
        VQUniqueID wanted = m_currentAfterRebuild;
        m_currentAfterRebuild.SetNull();
        RebuildPlaybackChain(wanted.IsNull() ? nullptr : &wanted);
    }
    if (code != kChangeCurrentPoint || !renderer) return;
    auto* stage = reinterpret_cast<VQPresentationRenderer*>(renderer);
    // Only the renderer still showing this presentation: one that let it go is not drawn.
    if (stage != m_stageRenderer) return;
    RenderPreviews(stage, false, true);
    RefreshStage(stage, true, false);
}

namespace {

// Changes of the acts and layouts after which a replay leaves the chain to be rebuilt.
bool ChangesTheChain(int code) {
    // The sender is not looked at, only the code. A new kind of change that alters which points
    // follow each other needs a case here, or an undo of it would leave the old chain in place.
    switch (code) {
        case VQPresentationSection::kChangePointAdded:
        case VQPresentationSection::kChangePointRemoved:
        case VQPresentationLayout::kChangeSection:
        case VQPresentationLayout::kChangeChild:
        case VQPresentationLayout::kChangeParent:
        case VQPresentationLayout::kChangeLayoutAdded:
        case VQPresentationLayout::kChangeLayoutRemoved:
        case VQPresentationLayout::kChangeContextMap:
        case VQPresentationLayout::kChangeLayoutMoved:
        case VQPresentationLayout::kChangeContextMade:
        case VQPresentationLayout::kChangeContextDropped:
            return true;
        default:
            return false;
    }
}

}  // namespace

void VQPresentation::OnChange(VQChangeObject* sender, int code, void* parameter) {
    // The tests for added and removed use ranges, so they depend on the order of the list's codes:
    // a new code placed between these ends is treated as an addition or removal.
    const bool added = code >= VQUndoObjectUndoList::kAddHead && code <= VQUndoObjectUndoList::kInsertBefore;
    const bool removed = code >= VQUndoObjectUndoList::kRemoveAt && code <= VQUndoObjectUndoList::kRemoveTail;
    const bool replaying = IsUndoOrRedoInProgress();
    if (sender == m_sections) {
        // An act that comes back (an undo of its removal) is listened to again.
        auto* act = VQDynamicCast<VQPresentationSection>(static_cast<VQUndoObject*>(parameter));
        if (act && added) {
            act->AddListener(this);
            act->SetPresentation(this);
        } else if (act && removed && !m_sections->Find(act)) {
            act->RemoveListener(this);
        }
        if (added) NotifyChange(kChangeSectionAdded, nullptr);
        else if (removed) NotifyChange(kChangeSectionRemoved, nullptr);
    } else if (sender == m_layouts) {
        // A layout that comes back tells this presentation of its changes again.
        auto* layout = VQDynamicCast<VQPresentationLayout>(static_cast<VQUndoObject*>(parameter));
        if (layout && (added || code == VQUndoObjectUndoList::kSetAt)) layout->SetPresentation(this);
        if (added) NotifyChange(kChangeLayoutAdded, nullptr);
        else if (removed) NotifyChange(kChangeLayoutRemoved, nullptr);
        // Only a replay marks the chain here. For a direct edit this method leaves the chain as it
        // is, and the code making the edit rebuilds it, as RemovePoint does.
        if (replaying && (added || removed || code == VQUndoObjectUndoList::kSetAt)) MarkChainStale();
    } else if (sender == m_actorDepths) {
        // The actions keep their actor's depth in their placement, which no entry
        // records: they take it from the restored map again.
        if (replaying && m_rootLayout) m_rootLayout->ApplyActorDepths(*m_actorDepths);
    } else if (replaying && ChangesTheChain(code)) {
        MarkChainStale();
    }
}
