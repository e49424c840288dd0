/*
 * Finds, copies and loads the data objects of an action. Copying and loading both mark each new
 * object as reference counted before it is appended, and both pass over null items. FindByName
 * compares content names from the head, so the first of two equal names wins.
 */
#include "presentation/data/VQActionDataList.h"

#include "foundation/archive/VQArchive.h"

VQPosition VQActionDataList::FindByName(const char16_t* contentName) const {
    if (!contentName) contentName = u"";
    for (VQPosition position = GetHeadPosition(); position;) {
        // GetNext moves the position on, so the node being tested is remembered first.
        VQPosition here = position;
        auto* data = static_cast<VQActionData*>(GetNext(position));
        if (data && data->GetContentName() == contentName) return here;
    }
    return nullptr;
}

void VQActionDataList::CopyFrom(const VQActionDataList& other) {
    if (&other == this) return;
    // Must follow the self test above, or copying a list onto itself would empty it.
    RemoveAll(true);
    for (VQUndoObject* element : other) {
        auto* data = static_cast<VQActionData*>(element);
        VQActionData* copy = data ? data->Clone() : nullptr;
        if (!copy) continue;
        copy->SetRefCounted();
        AddTail(copy);
    }
}

void VQActionDataList::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        VQUndoObjectUndoList::Serialize(ar);
        return;
    }
    const uint32_t version = ar.ReadU32();
    if (version != 1)
        VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"action data list: unknown version"));
    const uint32_t count = ar.ReadCount();
    // Each item is read whole before the next: a bogus count ends with the data.
    for (uint32_t i = 0; i < count; ++i) {
        auto* data = static_cast<VQActionData*>(ar.ReadObject(VQ_RUNTIME_CLASS(VQActionData)));
        if (!data) continue;
        data->SetRefCounted();
        AddTail(data);
    }
}
