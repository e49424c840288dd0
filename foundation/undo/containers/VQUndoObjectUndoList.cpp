#include "foundation/undo/containers/VQUndoObjectUndoList.h"

#include <cstring>

#include "foundation/archive/VQArchive.h"
#include "foundation/change/VQChangeListener.h"
#include "foundation/undo/VQUndoManager.h"

VQ_IMPLEMENT_CLASS(VQUndoObjectUndoList, VQUndoObject, 2014, 0x1)

VQUndoObjectUndoList::VQUndoObjectUndoList(int blockSize) : m_list(blockSize) {}

VQUndoObjectUndoList::~VQUndoObjectUndoList() {
    VQUndoRecordingSuspender quiet;
    while (!m_list.IsEmpty()) RemoveTail();
}

VQUndoObject* VQUndoObjectUndoList::GetAtIndex(int index) const {
    VQPosition pos = m_list.FindIndex(index);
    return pos ? m_list.GetAt(pos) : nullptr;
}

bool VQUndoObjectUndoList::RecordEdit(int32_t code, int32_t index, VQUndoObject* object) {
    EditRecord edit{};
    edit.index = index;
    edit.object = object;
    if (!RecordBytesChange(&edit, sizeof(edit), code, nullptr, false)) return false;
    if (object) object->AddRef();  // the entry's reference
    return true;
}

bool VQUndoObjectUndoList::ReadEdit(const VQUndoData* entry, EditRecord& edit) {
    if (!entry || entry->GetKind() != VQUndoKindInlineBytes || entry->GetCount() != sizeof(EditRecord)) return false;
    std::memcpy(&edit, entry->GetBytes(), sizeof(edit));
    return true;
}

VQPosition VQUndoObjectUndoList::AddHead(VQUndoObject* object) {
    ++m_edits;
    RecordEdit(kAddHead, -1, nullptr);
    VQPosition pos = m_list.AddHead(object);
    if (object) object->AddRef();
    NotifyChange(kAddHead, object);
    return pos;
}

VQPosition VQUndoObjectUndoList::AddTail(VQUndoObject* object) {
    ++m_edits;
    RecordEdit(kAddTail, -1, nullptr);
    VQPosition pos = m_list.AddTail(object);
    if (object) object->AddRef();
    NotifyChange(kAddTail, object);
    return pos;
}

VQPosition VQUndoObjectUndoList::InsertBefore(VQPosition position, VQUndoObject* object) {
    if (!position || position == m_list.GetHeadPosition()) return AddHead(object);
    return InsertBefore(position, GetIndex(position), object);
}

VQPosition VQUndoObjectUndoList::InsertBefore(VQPosition position, int positionIndex, VQUndoObject* object) {
    if (!position || position == m_list.GetHeadPosition()) return AddHead(object);
    ++m_edits;
    RecordEdit(kInsertBefore, positionIndex, nullptr);
    VQPosition pos = m_list.InsertBefore(position, object);
    if (object) object->AddRef();
    NotifyChange(kInsertBefore, object);
    return pos;
}

VQPosition VQUndoObjectUndoList::InsertAfter(VQPosition position, VQUndoObject* object) {
    if (!position || position == m_list.GetTailPosition()) return AddTail(object);
    ++m_edits;
    RecordEdit(kInsertAfter, GetIndex(position), nullptr);
    VQPosition pos = m_list.InsertAfter(position, object);
    if (object) object->AddRef();
    NotifyChange(kInsertAfter, object);
    return pos;
}

void VQUndoObjectUndoList::RemoveAt(VQPosition position) {
    if (!position) return;
    VQUndoObject* object = m_list.GetAt(position);
    ++m_edits;
    RecordEdit(kRemoveAt, GetIndex(position), object);
    m_list.RemoveAt(position);
    NotifyChange(kRemoveAt, object);
    if (object) object->Release();
}

VQUndoObject* VQUndoObjectUndoList::RemoveHead() {
    if (m_list.IsEmpty()) return nullptr;
    VQUndoObject* object = m_list.GetHead();
    ++m_edits;
    RecordEdit(kRemoveHead, -1, object);
    m_list.RemoveHead();
    NotifyChange(kRemoveHead, object);
    if (object) object->Release();
    return object;
}

VQUndoObject* VQUndoObjectUndoList::RemoveTail() {
    if (m_list.IsEmpty()) return nullptr;
    VQUndoObject* object = m_list.GetTail();
    ++m_edits;
    RecordEdit(kRemoveTail, -1, object);
    m_list.RemoveTail();
    NotifyChange(kRemoveTail, object);
    if (object) object->Release();
    return object;
}

void VQUndoObjectUndoList::SetAt(VQPosition position, VQUndoObject* object) {
    if (!position) return;
    VQUndoObject* old = m_list.GetAt(position);
    ++m_edits;
    RecordEdit(kSetAt, GetIndex(position), old);
    // The new element is counted before the old one is released, so storing the
    // element that is already there never frees it.
    if (object) object->AddRef();
    m_list.SetAt(position, object);
    if (old) old->Release();
    NotifyChange(kSetAt, object);
}

void VQUndoObjectUndoList::RemoveAll(bool record) {
    if (m_list.IsEmpty()) return;
    if (!record) VQSuspendUndoRecording();
    while (!m_list.IsEmpty()) RemoveTail();
    if (!record) VQResumeUndoRecording();
}

VQPosition VQUndoObjectUndoList::Find(const VQUndoObject* object, VQPosition after) const {
    return m_list.Find(const_cast<VQUndoObject*>(object), after);
}

int VQUndoObjectUndoList::IndexOf(const VQUndoObject* object) const {
    int index = 0;
    for (VQUndoObject* element : m_list) {
        if (element == object) return index;
        ++index;
    }
    return -1;
}

int VQUndoObjectUndoList::GetIndex(VQPosition position) const {
    int index = 0;
    for (VQPosition pos = m_list.GetHeadPosition(); pos; ++index) {
        if (pos == position) return index;
        m_list.GetNext(pos);
    }
    return -1;
}

void VQUndoObjectUndoList::AddListenerToAll(VQChangeListener* listener) {
    for (VQUndoObject* element : m_list)
        if (element) element->AddListener(listener);
}

void VQUndoObjectUndoList::RemoveListenerFromAll(VQChangeListener* listener) {
    for (VQUndoObject* element : m_list)
        if (element) element->RemoveListener(listener);
}

void VQUndoObjectUndoList::FreeUndoData(VQUndoData* entry) {
    EditRecord edit;
    if (entry && entry->GetPropertyId() >= kAddHead && entry->GetPropertyId() <= kSetAt && ReadEdit(entry, edit) &&
        edit.object)
        edit.object->Release();
    VQUndoObject::FreeUndoData(entry);
}

void VQUndoObjectUndoList::ApplyUndo(VQUndoData* entry) {
    EditRecord edit;
    if (!ReadEdit(entry, edit)) return;
    switch (entry->GetPropertyId()) {
        case kAddHead:
            RemoveHead();
            break;
        case kAddTail:
            RemoveTail();
            break;
        case kInsertAfter:
            if (VQPosition pos = m_list.FindIndex(edit.index)) {
                m_list.GetNext(pos);
                RemoveAt(pos);
            }
            break;
        case kInsertBefore:
            RemoveAt(m_list.FindIndex(edit.index));
            break;
        case kRemoveAt:
            if (edit.index == 0) AddHead(edit.object);
            else if (edit.index >= GetCount()) AddTail(edit.object);
            else InsertBefore(m_list.FindIndex(edit.index), edit.object);
            break;
        case kRemoveHead:
            AddHead(edit.object);
            break;
        case kRemoveTail:
            AddTail(edit.object);
            break;
        case kSetAt:
            SetAt(m_list.FindIndex(edit.index), edit.object);
            break;
        default:
            break;
    }
}

void VQUndoObjectUndoList::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(1);
        ar.WriteCount(uint32_t(GetCount()));
        for (VQUndoObject* element : m_list) ar.WriteObject(element);
    } else {
        uint32_t version = ar.ReadU32();
        if (version != 1) VQThrowArchiveException(VQArchiveException::badSchema);
        uint32_t count = ar.ReadCount();
        for (uint32_t i = 0; i < count; ++i) {
            auto* element = static_cast<VQUndoObject*>(ar.ReadObject(VQ_RUNTIME_CLASS(VQUndoObject)));
            if (!element) continue;
            element->SetRefCounted();
            AddTail(element);
        }
    }
}
