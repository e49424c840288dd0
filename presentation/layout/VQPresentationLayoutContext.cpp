/*
 * Holds what belongs to one point as placed in a layout: the list of nested layouts, the print
 * flag, a preview and two sets of text runs. The context listens to its own list and passes
 * additions and removals on under the layout's change codes, so its listeners need not know the
 * list. Changes to the flag, preview and reserved word are recorded first, then made, then
 * announced, and a replay follows the same path.
 */
#include "presentation/layout/VQPresentationLayoutContext.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/undo/VQUndoManager.h"
#include "presentation/layout/VQPresentationLayout.h"
#include "presentation/section/VQPresentationLists.h"

VQ_IMPLEMENT_CLASS(VQPresentationLayoutContext, VQUndoObject, VQPresentationLayoutContext::kClassId, VQSchemaDefault)

namespace {

// The returned list carries one reference, which the context owns until its destructor releases
// it.
VQPresentationLayoutList* NewContextLayoutList(VQChangeListener* listener) {
    auto* list = new VQPresentationLayoutList(32);
    list->SetRefCounted();
    list->AddRef();
    list->AddListener(listener);
    return list;
}

}  // namespace

VQPresentationLayoutContext::VQPresentationLayoutContext() : m_layouts(NewContextLayoutList(this)) {}

// The copy gets its own list but the same layout objects; preview, reserved word and text runs are
// not taken over.
VQPresentationLayoutContext::VQPresentationLayoutContext(const VQPresentationLayoutContext& other)
    : VQUndoObject(other),
      VQChangeListener(),
      m_layouts(NewContextLayoutList(this)),
      m_flags(other.m_flags) {
    VQUndoRecordingSuspender quiet;
    for (VQUndoObject* layout : *other.m_layouts) m_layouts->AddTail(layout);
}

VQPresentationLayoutContext::~VQPresentationLayoutContext() {
    if (m_layouts) {
        // Another holder may keep the list alive past the release, so it must not still point to
        // this listener.
        m_layouts->RemoveListener(this);
        m_layouts->Release();
    }
}

void VQPresentationLayoutContext::CopyFrom(const VQPresentationLayoutContext& other) {
    // Without this check, emptying the list below would also empty the source.
    if (&other == this) return;
    m_flags = other.m_flags;
    m_layouts->RemoveAll(true);
    for (VQUndoObject* layout : *other.m_layouts) m_layouts->AddTail(layout);
}

int VQPresentationLayoutContext::GetLayoutCount() const { return m_layouts->GetCount(); }

VQPresentationLayout* VQPresentationLayoutContext::GetLayoutAt(int index) const {
    return static_cast<VQPresentationLayout*>(m_layouts->GetAtIndex(index));
}

void VQPresentationLayoutContext::ToggleFlag() {
    // The replay ignores the recorded value and toggles again, since a second XOR restores the
    // bit.
    RecordIntChange(int32_t(m_flags), kChangePrintFlag, nullptr, false);
    m_flags ^= kFlagPrinted;
    NotifyChange(kChangePrintFlag, nullptr);
}

void VQPresentationLayoutContext::ClearPreview() {
    RecordIntChange(0, kChangePreviewCleared, nullptr, false);
    m_preview.Free();
    NotifyChange(kChangePreviewCleared, nullptr);
}

void VQPresentationLayoutContext::ApplyUndo(VQUndoData* entry) {
    if (!entry) return;
    switch (entry->GetPropertyId()) {
        case kChangePreviewCleared:
            // A preview is never brought back by a replay: it is drawn again.
            ClearPreview();
            break;
        case kChangePrintFlag:
            ToggleFlag();
            break;
        case kChangeReservedWord:
            // The current value is recorded before it is overwritten: with 7 held and 3 in the
            // entry, 7 is recorded and 3 set, so the opposite replay can restore 7.
            RecordIntChange(m_reservedWord, kChangeReservedWord, nullptr, false);
            m_reservedWord = entry->GetInt();
            NotifyChange(kChangeReservedWord, nullptr);
            break;
        default:
            break;
    }
}

void VQPresentationLayoutContext::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(1);
        ar.WriteU32(m_flags);
        ar.WriteS32(m_reservedWord);
        m_layouts->Serialize(ar);
        m_preview.Serialize(ar);
        m_contextId.Serialize(ar);
        m_textRunsA.Serialize(ar);
        m_textRunsB.Serialize(ar);
        return;
    }
    // Any version but 1 is refused before a member changes; the reads below must keep the order of
    // the writes above.
    if (ar.ReadU32() != 1) VQThrowArchiveException(VQArchiveException::badSchema);
    m_flags = ar.ReadU32();
    m_reservedWord = ar.ReadS32();
    VQEmptyPresentationList(*m_layouts);
    m_layouts->Serialize(ar);
    m_preview.Serialize(ar);
    m_contextId.Serialize(ar);
    m_textRunsA.Serialize(ar);
    m_textRunsB.Serialize(ar);
}

void VQPresentationLayoutContext::OnChange(VQChangeObject* sender, int code, void* parameter) {
    if (sender != m_layouts) return;
    // Both tests rely on the list's add codes and remove codes forming unbroken ranges; codes
    // outside them are dropped.
    if (code >= VQUndoObjectUndoList::kAddHead && code <= VQUndoObjectUndoList::kInsertBefore)
        NotifyChange(VQPresentationLayout::kChangeLayoutAdded, parameter);
    else if (code >= VQUndoObjectUndoList::kRemoveAt && code <= VQUndoObjectUndoList::kRemoveTail)
        NotifyChange(VQPresentationLayout::kChangeLayoutRemoved, parameter);
}
