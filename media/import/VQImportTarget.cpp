/*
 * Lets an import overwrite dictionary entries and still be undone. Reserve must run before each
 * store, since it records the id's present holder; afterwards Keep drops those records or TakeBack
 * puts them into effect.
 */
#include "media/import/VQImportTarget.h"

#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"

VQImportTarget::~VQImportTarget() {
    Keep();
    if (m_dictionary) m_dictionary->Release();
}

void VQImportTarget::SetDictionary(VQRenderDictionary* dictionary) {
    // The slots belong to the old dictionary, so they are settled before it is exchanged.
    Keep();
    // Taken before the old reference is dropped, so passing the dictionary already held cannot
    // free it in between.
    if (dictionary) dictionary->AddRef();
    if (m_dictionary) m_dictionary->Release();
    m_dictionary = dictionary;
}

VQRenderDictionary* VQImportTarget::GetDictionary() {
    if (!m_dictionary) {
        m_dictionary = new VQRenderDictionary;
        m_dictionary->SetRefCounted();
        m_dictionary->AddRef();
    }
    return m_dictionary;
}

void VQImportTarget::Reserve(int32_t id) {
    VQRenderDefinition* previous = GetDictionary()->GetDefinition(id);
    if (previous) previous->AddRef();
    m_slots.push_back(Slot{id, previous});
}

void VQImportTarget::Keep() {
    for (const Slot& slot : m_slots)
        if (slot.previous) slot.previous->Release();
    m_slots.clear();
}

void VQImportTarget::TakeBack() {
    // Newest first, so an id reserved twice ends with what it held at the start.
    for (auto slot = m_slots.rbegin(); slot != m_slots.rend(); ++slot) {
        if (slot->previous) {
            m_dictionary->SetDefinition(slot->id, slot->previous);
            slot->previous->Release();
        } else {
            m_dictionary->RemoveDefinition(slot->id);
        }
    }
    m_slots.clear();
}
