/*
 * Keeps a tree of named, undoable assets, where a node holds a counted list of children and a
 * child points back at its parent. The link is set before a child enters the list, because list
 * changes come back through OnChange, which climbs these links to find the theme. The setters of
 * parent, description and use count record the old value, assign, then notify, and undo returns
 * through them. Refreshes, previews and imports are handed down from parent to child, while
 * dictionary, renderers and progress come from the enclosing theme.
 */
#include "assets/core/VQCAsset.h"

#include <utility>

#include "assets/core/VQAssetChildIndex.h"
#include "assets/core/VQAssetHandles.h"
#include "assets/core/VQAssetHost.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/library/VQCAssetBase.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQLitePtrList.h"
#include "foundation/object/VQClassRegistry.h"
#include "foundation/errors/VQException.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapDWORDToUndoObject.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"
#include "assets/core/VQAssetRenderers.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"

VQ_IMPLEMENT_CLASS(VQCAsset, VQNamedUndoObject, VQCAsset::kClassId, VQSchemaVersionable | VQCAsset::kVersion)

namespace {
constexpr int32_t kPropertyObjectType = 21;  // a script object
constexpr const char16_t* kAddActorName = u"VQAddActor";
}  // namespace

VQCAsset::VQCAsset() : m_description(VQAssetString(VQAssetText::kNoDetails)) {
    // This reference keeps the list alive until DetachChildren releases it. Listening to its own
    // list is what lets the asset hear of added and replaced children in OnChange.
    m_children = new VQCAssetList(32);
    m_children->SetRefCounted();
    m_children->AddRef();
    m_children->AddListener(this);
    m_handle = VQAssetHandles::Register(this);
}

VQCAsset::~VQCAsset() {
    VQAssetHandles::Unregister(m_handle);
    // Handles are kept instead of pointers, so an asset that was destroyed earlier is simply not
    // found here.
    for (uint32_t handle : m_listened)
        if (VQCAsset* asset = VQAssetHandles::Find(handle)) asset->RemoveListener(this);
    // This comes before the children are detached, because detaching makes each child notify its
    // listeners, and this object is already being destroyed.
    RemoveListenerFromDescendants(this);
    // Nothing can undo into an asset that is being destroyed (every entry holds a
    // reference), so its children's links are cleared without records.
    DetachChildren(false);
}

void VQCAsset::SetMediaRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    m_mediaRect = VQRect(left, top, right, bottom);
}

// The pointer passes through VQUndoObject on the way in and on the way out. A void pointer must be
// cast back to the very type it was made from, so the two functions have to change together.
void* VQAssetParameter(VQCAsset* asset) { return static_cast<VQUndoObject*>(asset); }

VQCAsset* VQAssetFromParameter(void* parameter) {
    auto* object = static_cast<VQUndoObject*>(parameter);
    return object && object->IsKindOf(VQ_RUNTIME_CLASS(VQCAsset)) ? static_cast<VQCAsset*>(object) : nullptr;
}

// ---- tree ----

VQAssetChildIndex* VQCAsset::ChildIndex() {
    // The index is built only once the list reaches the threshold; below it callers get null and
    // search the list themselves. Once built it is kept, even if the list shrinks, and is
    // synchronised with the list before each use through this method.
    if (!m_childIndex) {
        if (m_children->GetCount() < VQAssetChildIndex::GetThreshold()) return nullptr;
        m_childIndex = std::make_unique<VQAssetChildIndex>();
    }
    m_childIndex->Sync(*m_children);
    return m_childIndex.get();
}

bool VQCAsset::AddChild(VQCAsset* child, bool sorted) {
    if (!child || !m_children) return false;
    // An unsorted add checks no names, so it can put a second child of the same name beside the
    // first.
    if (!sorted) {
        child->SetParent(this);
        return m_children->AddTail(child) != nullptr;
    }
    // Siblings compare as the library's lookups do, ignoring case: "Clip" and "clip"
    // would be two children that FindByName cannot tell apart.
    VQAssetChildIndex* index = ChildIndex();
    if (index ? index->IsTaken(child->m_name) : FindChildByName(child->m_name) != nullptr) return false;
    child->SetParent(this);
    // The plain form: the list's sorted insertion walks it (twice, with the record).
    if (!index || !index->IsSorted()) return m_children->AddSorted(child) != nullptr;
    // The point names the sibling to insert before; with none, the child belongs at the end. The
    // index is told of the insertion afterwards, when the new position exists.
    const VQAssetChildIndex::Point point = index->InsertionPoint(*m_children, child->m_name);
    VQPosition position =
        point.before ? m_children->InsertBefore(point.before, point.index, child) : m_children->AddTail(child);
    index->NoteInserted(*m_children, point, position, *child);
    return position != nullptr;
}

void VQCAsset::SetName(const char16_t* text) {
    // Only an index that already exists is used; a rename does not build one.
    VQAssetChildIndex* index = m_parent && m_parent->m_children ? m_parent->m_childIndex.get() : nullptr;
    if (!index) {
        VQNamedUndoObject::SetName(text);
        return;
    }
    const VQString oldName = m_name;
    // The place is looked up while the old name still stands, since the index knows the asset by
    // that name. After the rename it gets both the place and the old name to correct its entry.
    const int located = index->Locate(*m_parent->m_children, *this);
    VQNamedUndoObject::SetName(text);
    if (m_name != oldName) index->NoteRenamed(*m_parent->m_children, located, *this, oldName);
}

bool VQCAsset::MoveChild(VQCAsset* child, bool sorted) {
    if (!child || !child->m_parent || child->m_parent == this || !m_children) return false;
    // Refused before it leaves its parent, or it would belong to none.
    if (sorted && FindChildByName(child->m_name)) return false;
    VQCAsset* oldParent = child->m_parent;
    // The old list's removal would release the last reference.
    child->AddRef();
    // Removal clears the parent link and the add sets the new one, so a move makes two parent
    // changes, each with its own record and notice.
    oldParent->RemoveChild(child);
    bool added = AddChild(child, sorted);
    child->Release();
    return added;
}

bool VQCAsset::RemoveChild(VQCAsset* child) {
    if (!child || !m_children) return false;
    VQPosition position = m_children->Find(child);
    if (!position) return false;
    // The list may hold the last reference, and the child is still needed after it has left the
    // list.
    child->AddRef();
    m_children->RemoveAt(position);
    // A child that already belongs to another asset keeps that link.
    if (child->m_parent == this) child->SetParent(nullptr);
    child->Release();
    return true;
}

VQCAsset* VQCAsset::AddFolder(int32_t type, uint32_t nameStringId) {
    return AddFolder(type, VQAssetString(nameStringId));
}

VQCAsset* VQCAsset::AddFolder(int32_t type, const VQString& name) {
    auto* folder = new VQCAsset;
    folder->SetRefCounted();
    // The method's own reference spans the add. After Release the list's reference alone keeps the
    // folder, so the returned pointer is borrowed; if a sibling already has the name, Release
    // drops the folder and the caller gets null.
    folder->AddRef();
    folder->SetType(type);
    folder->SetName(name.c_str());
    folder->SetKindText(VQAssetString(VQAssetText::kAssetFolder));
    bool added = AddChild(folder, true);
    folder->Release();
    return added ? folder : nullptr;
}

// Changes only the link and leaves both child lists as they are; AddChild and RemoveChild keep
// link and list together. Setting the same parent again leaves no record and sends no notice.
void VQCAsset::SetParent(VQCAsset* parent) {
    if (parent == m_parent) return;
    RecordObjectChange(m_parent, VQAssetChange::kParentOrDescription);
    m_parent = parent;
    NotifyChange(VQAssetChange::kParentOrDescription, nullptr);
}

void VQCAsset::SetDescription(const VQString& text) {
    if (text == m_description) return;
    RecordStringChange(m_description.c_str(), VQAssetChange::kParentOrDescription);
    m_description = text;
    NotifyChange(VQAssetChange::kParentOrDescription, nullptr);
}

void VQCAsset::IncrementUseCount() { SetUseCount(m_useCount + 1); }

void VQCAsset::DecrementUseCount() {
    // At zero nothing happens: no negative count, no record and no notice.
    if (m_useCount > 0) SetUseCount(m_useCount - 1);
}

void VQCAsset::SetUseCount(int32_t count) {
    RecordIntChange(m_useCount, VQAssetChange::kUseCount);
    m_useCount = count;
    NotifyChange(VQAssetChange::kUseCount, nullptr);
}

void VQCAsset::SetPropertyObject(const VQRenderActionObject* value) {
    if (value) {
        // The value may already be the stored property: the same object, a reference to it, a
        // second reference to the same target, or the target the property refers to. Assigning
        // then would copy the property onto itself, so only the notices go out.
        const bool same = value == &m_property || value->GetTarget() == &m_property ||
                          (m_property.IsReference() && m_property.GetTarget() == value->GetTarget() &&
                           value->GetTarget() != nullptr) ||
                          m_property.GetTarget() == value;
        if (!same) m_property.Assign(*value);
        NotifyChange(VQAssetChange::kPropertyObjectReplaced, const_cast<VQRenderActionObject*>(value));
        NotifyChange(VQAssetChange::kPropertyObjectChanged, const_cast<VQRenderActionObject*>(value));
        return;
    }
    m_property.Clear();
    // The replaced notice is limited to assets with a ribbon element or the special name; the
    // changed notice goes out in either case.
    if (m_ribbonElement || m_name == kAddActorName) NotifyChange(VQAssetChange::kPropertyObjectReplaced, nullptr);
    NotifyChange(VQAssetChange::kPropertyObjectChanged, nullptr);
}

VQCAssetTheme* VQCAsset::GetTheme() const {
    // The walk starts at the asset itself, so a theme finds itself.
    for (const VQCAsset* asset = this; asset; asset = asset->m_parent)
        if (asset->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetTheme)))
            return static_cast<VQCAssetTheme*>(const_cast<VQCAsset*>(asset));
    return nullptr;
}

VQCAssetDesignElement* VQCAsset::GetDesignElement() const {
    const VQRuntimeClass* record = VQClassRegistry::Get()->FindById(VQAssetClassId::kDesignElement);
    if (!record) return nullptr;
    // Unlike GetTheme, this starts at the parent, so a design element gets the one around it and
    // not itself.
    for (const VQCAsset* asset = m_parent; asset; asset = asset->m_parent)
        if (asset->IsKindOf(record))
            return reinterpret_cast<VQCAssetDesignElement*>(const_cast<VQCAsset*>(asset));
    return nullptr;
}

VQRenderDictionary* VQCAsset::GetThemeDictionary() const {
    VQCAssetTheme* theme = GetTheme();
    return theme ? theme->GetDictionary() : nullptr;
}

VQRenderDefinition* VQCAsset::FindThemeDefinition() const {
    if (m_name.IsEmpty()) return nullptr;
    VQRenderDictionary* dictionary = GetThemeDictionary();
    return dictionary ? dictionary->FindByName(m_symbolName) : nullptr;
}

VQCAssetSource* VQCAsset::GetSource() const {
    VQCAssetTheme* theme = GetTheme();
    if (!theme) return nullptr;
    VQUndoObject* found = nullptr;
    // The source is looked up by id on each call, not held. An id that is not in the map, or that
    // maps to an object of another class, gives null.
    if (!theme->GetIdMap()->Lookup(uint32_t(m_sourceId), found) || !found) return nullptr;
    return found->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSource)) ? static_cast<VQCAssetSource*>(found) : nullptr;
}

bool VQCAsset::IsSourceCurrent() const {
    VQCAssetSource* source = GetSource();
    // An asset without a source has nothing to be behind, so it counts as current.
    return !source || !source->IsOutdated();
}

int VQCAsset::GetDescendantCount() const {
    int count = 0;
    for (VQUndoObject* element : *m_children) {
        // Each child counts as one plus its own descendants: a child with two children of its own
        // gives 3.
        ++count;
        count += static_cast<VQCAsset*>(element)->GetDescendantCount();
    }
    return count;
}

void VQCAsset::MarkReferencedDefinitions(VQRenderDictionary* dictionary, void* argument) {
    if (!dictionary) return;
    if (VQRenderDefinition* definition = dictionary->FindByName(m_symbolName)) {
        // Marks are only set here, never cleared, so the results of several calls add up. The
        // definition's dependencies are marked too, because the symbol needs them even where no
        // asset names them.
        definition->SetMarked(true);
        VQLitePtrList dependencies;
        definition->CollectDependencies(dependencies, nullptr);
        for (VQPosition pos = dependencies.GetHeadPosition(); pos;)
            if (auto* dependency = static_cast<VQRenderDefinition*>(dependencies.GetNext(pos)))
                dependency->SetMarked(true);
    }
    for (VQUndoObject* element : *m_children)
        static_cast<VQCAsset*>(element)->MarkReferencedDefinitions(dictionary, argument);
}

void VQCAsset::RegisterNamesRecursive(VQUndoMapStringToUndoObject* nameMap) {
    if (!nameMap) return;
    for (VQUndoObject* element : *m_children) {
        auto* child = static_cast<VQCAsset*>(element);
        if (VQAssetType::IsNamedMedia(child->m_type)) nameMap->SetAt(child->m_symbolName, child);
        child->RegisterNamesRecursive(nameMap);
    }
}

// Ends the asset's use of its list; a second call finds no list and returns. With record the links
// are cleared through SetParent and can be undone, without it they are cleared directly but
// listeners are still told.
void VQCAsset::DetachChildren(bool record) {
    if (!m_children) return;
    for (VQUndoObject* element : *m_children) {
        auto* child = static_cast<VQCAsset*>(element);
        if (child->m_parent != this) continue;
        if (record) {
            child->SetParent(nullptr);
        } else {
            child->m_parent = nullptr;
            child->NotifyChange(VQAssetChange::kParentOrDescription, nullptr);
        }
    }
    // The asset stops listening first, so that the list's release cannot call back into it. The
    // member is cleared before the release for the same reason: lookups then see no children
    // instead of a list on its way out.
    m_children->RemoveListener(this);
    VQCAssetList* list = m_children;
    m_children = nullptr;
    list->Release();
}

void VQCAsset::ReportProgress(const VQString& text) {
    if (VQCAssetTheme* theme = GetTheme()) theme->CallProgress(0, &text);
}

void VQCAsset::RemoveListenerFromDescendants(VQChangeListener* listener) {
    if (!m_children) return;
    for (VQUndoObject* element : *m_children) {
        auto* child = static_cast<VQCAsset*>(element);
        child->RemoveListener(listener);
        child->RemoveListenerFromDescendants(listener);
    }
}

void VQCAsset::ListenTo(VQCAsset* asset) {
    // The handle is remembered only when the listener was accepted, so the destructor takes back
    // just what was added here.
    if (asset && asset->AddListener(this)) m_listened.push_back(asset->GetHandle());
}

VQCAsset* VQCAsset::FindChildByName(const VQString& name) const {
    if (!m_children) return nullptr;
    for (VQUndoObject* element : *m_children) {
        auto* child = static_cast<VQCAsset*>(element);
        // Ignores case and looks at direct children only; with duplicates the first in list order
        // wins.
        if (child->GetName().CompareNoCase(name.c_str()) == 0) return child;
    }
    return nullptr;
}

// ---- virtual operations ----

void VQCAsset::ApplyUndo(VQUndoData* entry) {
    if (!entry) return;
    switch (entry->GetPropertyId()) {
    case VQAssetChange::kUseCount:
        if (entry->GetKind() == VQUndoKindInt) SetUseCount(entry->GetInt());
        return;
    case VQAssetChange::kParentOrDescription:
        // Parent and description share one property id, and the kind of the entry tells them
        // apart: an object is a parent, a string a description.
        if (entry->GetKind() == VQUndoKindObject) {
            VQUndoObject* parent = entry->GetObjectValue();
            // A null parent is a valid old value: it undoes the first add of an asset that had no
            // parent.
            if (!parent || parent->IsKindOf(VQ_RUNTIME_CLASS(VQCAsset))) SetParent(static_cast<VQCAsset*>(parent));
        } else if (entry->GetKind() == VQUndoKindString) {
            SetDescription(VQString(entry->GetString()));
        }
        return;
    default:
        VQNamedUndoObject::ApplyUndo(entry);
    }
}

void VQCAsset::StoreChildren(VQArchive& ar) { m_children->Serialize(ar); }

// Only assets are children: a stored list naming another class is refused.
void VQCAsset::LoadChildren(VQArchive& ar) {
    m_children->RemoveAll(false);
    // StoreChildren leaves the writing to the list, while the reading is done here by hand, so
    // this version word, the count and the objects must stay in step with what the list writes.
    if (ar.ReadU32() != 1) VQThrowArchiveException(VQArchiveException::badSchema);
    uint32_t count = ar.ReadCount();
    for (uint32_t i = 0; i < count; ++i) {
        auto* child = static_cast<VQCAsset*>(ar.ReadObject(VQ_RUNTIME_CLASS(VQCAsset)));
        if (!child) continue;
        child->SetRefCounted();
        // The link is set directly, because loading is not a change to undo or to announce.
        child->m_parent = this;
        m_children->AddTail(child);
    }
}

// Fields carry no tags, so the reading half must take them in exactly the order the storing half
// writes them. The description comes last because only version 2 has it; a version 1 asset gets
// the default text.
void VQCAsset::SerializeAsset(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        VQNamedUndoObject::Serialize(ar);
        ar.WriteU32(m_flags);
        ar.WriteS32(m_type);
        ar << m_mediaRect;
        ar << m_kindText;
        ar << m_symbolName;
        ar.WriteS32(m_sourceId);
        m_preview.Serialize(ar);
        ar.WriteU32(m_extraWord);
        m_property.Serialize(ar);
        StoreChildren(ar);
        ar << m_description;
        return;
    }
    uint32_t version = ar.ReadU32();
    if (version != 1 && version != 2) VQThrowArchiveException(VQArchiveException::badSchema);
    VQNamedUndoObject::Serialize(ar);
    m_flags = ar.ReadU32();
    m_type = ar.ReadS32();
    ar >> m_mediaRect;
    ar >> m_kindText;
    ar >> m_symbolName;
    m_sourceId = ar.ReadS32();
    // The fitted picture is derived from the preview about to be replaced, so it would show the
    // old one.
    m_fitted.reset();
    m_preview.Serialize(ar);
    m_extraWord = ar.ReadU32();
    auto* context = static_cast<VQObject*>(ar.GetSWFContext());
    if (context && context->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetTheme)))
        m_property.SetOwner(static_cast<VQCAssetTheme*>(context)->GetActorRenderer());
    m_property.Serialize(ar);
    LoadChildren(ar);
    if (version == 2) ar >> m_description;
    else m_description = VQAssetString(VQAssetText::kNoDetails);
}

void VQCAsset::Serialize(VQArchive& ar) { SerializeAsset(ar); }

bool VQCAsset::CreateWrapperSymbol(VQString&, int32_t, int32_t, VQObject*) { return false; }

VQPlayerMovieClip* VQCAsset::CreateStageInstance(VQPresentationRenderer*, const VQPoint*, VQPlayerMovieClip*) {
    return nullptr;
}

VQCAsset* VQCAsset::FindByName(const VQString& name) const {
    if (!m_children) return nullptr;
    // Direct children go before deeper ones. If child A holds a "Clip" and A's sibling is also
    // named "Clip", the sibling is returned.
    if (VQCAsset* child = FindChildByName(name)) return child;
    for (VQUndoObject* element : *m_children)
        if (VQCAsset* found = static_cast<VQCAsset*>(element)->FindByName(name)) return found;
    return nullptr;
}

VQCAsset* VQCAsset::FindBySymbolName(const VQString& symbolName) const {
    if (!m_children) return nullptr;
    for (VQUndoObject* element : *m_children) {
        auto* child = static_cast<VQCAsset*>(element);
        // Compares exactly, case included, and searches each branch to its end before the next
        // sibling. A match inside the first child therefore comes before a match on the second,
        // unlike in FindByName.
        if (child->m_symbolName == symbolName) return child;
        if (VQCAsset* found = child->FindBySymbolName(symbolName)) return found;
    }
    return nullptr;
}

// The index is inherited: the question climbs through the parents, and a root that does not
// override this answers -1.
int32_t VQCAsset::GetImageIndex() const { return m_parent ? m_parent->GetImageIndex() : -1; }

void VQCAsset::AddActionData(VQActionDataList*, const VQString&) {}

void VQCAsset::Refresh(VQCAsset* owner, int32_t sourceId) {
    // Only -1 makes assets apply their property again; with another id this step is skipped and
    // just the children and missing previews are handled.
    if (sourceId == -1) {
        if (m_property.GetType() == kPropertyObjectType) {
            VQRenderActionObject same(m_property);
            // The value need not differ: SetPropertyObject sends its notices even for an equal
            // object, and these make listeners look again.
            SetPropertyObject(&same);
        } else if (m_name == kAddActorName) {
            m_property.Clear();
            NotifyChange(VQAssetChange::kPropertyObjectReplaced, nullptr);
            NotifyChange(VQAssetChange::kPropertyObjectChanged, nullptr);
        }
    }
    for (VQUndoObject* element : *m_children) static_cast<VQCAsset*>(element)->Refresh(owner, sourceId);
    // Only a missing preview is generated, after the children had their turn, and not while the
    // theme's state word carries the asset data flag.
    if (!m_preview.IsValid()) {
        VQCAssetTheme* theme = GetTheme();
        if (!theme || !(theme->GetStateWord() & VQCAssetTheme::kStateFromAssetData)) GeneratePreview();
    }
}

void VQCAsset::DetachUserInterface(void* argument) {
    if (m_ribbonElement) NotifyChange(VQAssetChange::kDropRibbonElement, nullptr);
    for (VQUndoObject* element : *m_children) static_cast<VQCAsset*>(element)->DetachUserInterface(argument);
}

void VQCAsset::RemoveGeneratedSymbols(VQRenderDictionary*) {}

void VQCAsset::SetOwnerRecursive(VQCAsset* listener) {
    for (VQUndoObject* element : *m_children) {
        auto* child = static_cast<VQCAsset*>(element);
        // SetParent does nothing where the link is already right, so only wrong or absent links
        // leave a record. The listener is then subscribed to the child before the descent goes on.
        child->SetParent(this);
        if (listener) listener->ListenTo(child);
        child->SetOwnerRecursive(listener);
    }
}

void VQCAsset::SetImageIndex(int32_t index) {
    if (m_parent) m_parent->SetImageIndex(index);
}

void VQCAsset::UpdateActionData(VQActionDataList*, VQPresentationPoint*, bool) {}

void VQCAsset::GeneratePreviews(int32_t argument) {
    GeneratePreview();
    for (VQUndoObject* element : *m_children) static_cast<VQCAsset*>(element)->GeneratePreviews(argument);
}

void VQCAsset::OnAssetRemoved(VQCAsset* asset) {
    if (!asset) return;
    for (VQUndoObject* element : *m_children) static_cast<VQCAsset*>(element)->OnAssetRemoved(asset);
}

void VQCAsset::OnDefinitionsImported(VQRenderDictionary* dictionary) {
    // Progress is called before the dictionary is checked, once for each asset the walk reaches.
    if (VQCAssetTheme* theme = GetTheme()) theme->CallProgress(0, nullptr);
    if (!dictionary) return;
    for (VQUndoObject* element : *m_children) static_cast<VQCAsset*>(element)->OnDefinitionsImported(dictionary);
}

void VQCAsset::OnDefinitionsReimported(VQRenderDictionary* dictionary, void* idMap) {
    if (VQCAssetTheme* theme = GetTheme()) theme->CallProgress(0, nullptr);
    if (!dictionary) return;
    for (VQUndoObject* element : *m_children)
        static_cast<VQCAsset*>(element)->OnDefinitionsReimported(dictionary, idMap);
}

// ---- listener ----

void VQCAsset::OnChange(VQChangeObject*, int code, void* parameter) {
    // Only codes whose parameter is an asset are forwarded: a rename passes a text, the
    // property codes a script value.
    const bool assetParameter = (code >= VQUndoObjectUndoList::kAddHead && code <= VQUndoObjectUndoList::kSetAt) ||
                                code == VQAssetChange::kChildChanged || code == VQAssetChange::kBelowTheme ||
                                code == VQAssetChange::kFileStatus;
    if (!parameter || !assetParameter) return;
    // The cast goes through VQUndoObject first, matching how VQAssetParameter made the pointer.
    auto* object = static_cast<VQObject*>(static_cast<VQUndoObject*>(parameter));
    if (!object->IsKindOf(VQ_RUNTIME_CLASS(VQCAsset))) return;
    auto* asset = static_cast<VQCAsset*>(object);
    // The theme is that of the changed asset, and it hears first. This asset's own listeners then
    // get the same asset as parameter, not this one, so a change passed up several levels still
    // names where it began.
    if (VQCAssetTheme* theme = asset->GetTheme())
        theme->NotifyChange(VQAssetChange::kBelowTheme, VQAssetParameter(asset));
    NotifyChange(VQAssetChange::kChildChanged, VQAssetParameter(asset));
}

// ---- preview ----

void VQCAsset::Reset() { VQPreviewObject::Reset(); }

uint32_t VQCAsset::StartDrag(VQAssetDropSource* dropSource) {
    if (!dropSource) return 0;
    // The bits are the drop effects of OLE drag and drop, together 7.
    constexpr uint32_t kCopyMoveLink = 1 | 2 | 4;
    return dropSource->RunDrag(kVQAssetClipboardFormat, VQAssetHandles::MakePayload(*this), kCopyMoveLink);
}

std::unique_ptr<VQMemoryDIB> VQCAsset::RenderPreviewImage(const VQRect* rectangle) {
    VQCAssetTheme* theme = GetTheme();
    VQPresentationRenderer* renderer = theme ? theme->GetPreviewRenderer() : nullptr;
    if (!renderer) return nullptr;
    // The renderer is shared by the whole theme, so view and background are saved and put back,
    // also when the capture fails. The last full draw makes its picture match the restored
    // settings again.
    const VQRect savedView = renderer->GetViewRect();
    if (rectangle) renderer->SetViewRect(*rectangle, true);
    const uint32_t savedBackground = renderer->GetBackgroundColor();
    renderer->SetBackgroundColor(0, true);
    renderer->RenderAll();
    auto image = std::make_unique<VQMemoryDIB>();
    if (!VQCaptureRendererView(*renderer, *image)) image.reset();
    if (rectangle) renderer->SetViewRect(savedView, false);
    renderer->SetBackgroundColor(savedBackground, true);
    renderer->RenderAll();
    return image;
}

void VQCAsset::SetPreviewSize(int32_t width, int32_t height) {
    if (width == m_previewWidth && height == m_previewHeight) return;
    m_previewWidth = width;
    m_previewHeight = height;
    // Dropped first, because RecreateFittedPreview returns early without a valid preview or with a
    // width or height of zero or less, and a picture of the old size would remain.
    m_fitted.reset();
    RecreateFittedPreview();
}

void VQCAsset::RecreateFittedPreview() {
    if (!m_preview.IsValid() || m_previewWidth <= 0 || m_previewHeight <= 0) return;
    VQMemoryDIB picture;
    if (m_preview.Unpack(picture)) m_fitted.reset(picture.CreateResized(m_previewWidth, m_previewHeight, false, 3));
}

void VQCAsset::SetPreviewPicture(VQMemoryDIB&& picture) {
    // The fitted copy must be made before the picture is moved into the preview below, since
    // afterwards it can no longer be read.
    if (picture.IsValid() && m_previewWidth > 0 && m_previewHeight > 0)
        m_fitted.reset(picture.CreateResized(m_previewWidth, m_previewHeight, false, 3));
    // Packed beside the work that draws the next preview.
    m_preview.PackLater(std::move(picture));
    NotifyPreviewChanged();
}

// Draws nothing at this level: it puts the name into the progress text, so that "Ball" gives
// "Generating Asset Preview: Ball" with the built-in text, and reports it. Outside a theme the
// report goes nowhere.
void VQCAsset::GeneratePreview() {
    VQString text;
    text.Format(VQAssetString(VQAssetText::kGeneratingPreview).c_str(), m_name.c_str());
    ReportProgress(text);
}
