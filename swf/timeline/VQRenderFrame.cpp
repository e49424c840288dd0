#include "swf/timeline/VQRenderFrame.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "foundation/archive/VQArchive.h"
#include "swf/action/VQRenderDoInitAction.h"
#include "swf/core/VQRenderControlTag.h"
#include "swf/core/VQRenderServices.h"
#include "swf/sound/VQRenderSoundStreamBlock.h"

VQRenderFrame::VQRenderFrame() : m_tags(new VQUndoObjectUndoList(32)) {
    m_tags->SetRefCounted();
    m_tags->AddRef();
}

VQRenderFrame::~VQRenderFrame() { m_tags->Release(); }

std::vector<VQRenderControlTag*> VQRenderFrame::GetTags() const {
    std::vector<VQRenderControlTag*> tags;
    tags.reserve(size_t(m_tags->GetCount()));
    for (VQUndoObject* object : *m_tags) tags.push_back(static_cast<VQRenderControlTag*>(object));
    return tags;
}

void VQRenderFrame::AddTag(VQRenderControlTag* tag) {
    if (tag) m_tags->AddTail(tag);
}

void VQRenderFrame::InsertTag(int index, VQRenderControlTag* tag) {
    if (!tag) return;
    VQPosition at = index <= 0 ? m_tags->GetHeadPosition() : m_tags->FindIndex(index);
    if (at)
        m_tags->InsertBefore(at, tag);
    else
        m_tags->AddTail(tag);
}

void VQRenderFrame::RemoveTag(int index) {
    if (VQPosition at = m_tags->FindIndex(index)) m_tags->RemoveAt(at);
}

VQRenderControlTag* VQRenderFrame::GetTag(int index) const {
    return static_cast<VQRenderControlTag*>(m_tags->GetAtIndex(index));
}

void VQRenderFrame::SetLabel(const char* utf8) { m_label = VQString::FromUtf8(utf8 ? utf8 : ""); }

void VQRenderFrame::SetStreamBlock(VQRenderSoundStreamBlock* block) { m_streamBlock.reset(block); }

bool VQRenderFrame::Execute(VQRenderDisplayServices* displayObject, int frameIndex, bool skipActions) {
    // Tags may change the frame while they run (a script removing init actions): walk a
    // referenced snapshot.
    std::vector<VQRenderControlTag*> tags = GetTags();
    for (VQRenderControlTag* tag : tags) tag->AddRef();
    if (!skipActions)
        for (VQRenderControlTag* tag : tags)
            if (VQDynamicCast<VQRenderDoInitAction>(tag)) tag->Execute(displayObject, frameIndex, 0);
    for (VQRenderControlTag* tag : tags) {
        if (auto* action = VQDynamicCast<VQRenderDoAction>(tag)) {
            if (!skipActions && displayObject) displayObject->QueueActions(*action);
        } else {
            tag->Execute(displayObject, frameIndex, skipActions ? 1 : 0);
        }
    }
    if (displayObject && displayObject->IsMovieClip())
        displayObject->FeedStreamBlock(m_streamBlock.get(), frameIndex, skipActions);
    for (VQRenderControlTag* tag : tags) tag->Release();
    return true;
}

bool VQRenderFrame::ExecuteActions(VQRenderDisplayServices* displayObject, int frameIndex, bool skipActions) {
    std::vector<VQRenderControlTag*> tags = GetTags();
    for (VQRenderControlTag* tag : tags) tag->AddRef();
    for (VQRenderControlTag* tag : tags)
        if (VQDynamicCast<VQRenderDoAction>(tag)) tag->Execute(displayObject, frameIndex, skipActions ? 1 : 0);
    for (VQRenderControlTag* tag : tags) tag->Release();
    return true;
}

VQRenderDoInitAction* VQRenderFrame::FindInitActionByDependency(const VQString& name, int* index) const {
    if (index) *index = -1;
    if (name.IsEmpty()) return nullptr;
    std::vector<VQRenderControlTag*> tags = GetTags();
    for (size_t i = 0; i < tags.size(); ++i) {
        auto* init = VQDynamicCast<VQRenderDoInitAction>(tags[i]);
        if (init && init->GetDependencyName() == name) {
            if (index) *index = int(i);
            return init;
        }
    }
    return nullptr;
}

VQRenderDoInitAction* VQRenderFrame::FindInitActionFor(int32_t spriteId, int* index) const {
    if (index) *index = -1;
    std::vector<VQRenderControlTag*> tags = GetTags();
    for (size_t i = 0; i < tags.size(); ++i) {
        auto* init = VQDynamicCast<VQRenderDoInitAction>(tags[i]);
        if (init && (spriteId == -1 || init->GetTargetId() == spriteId)) {
            if (index) *index = int(i);
            return init;
        }
    }
    return nullptr;
}

void VQRenderFrame::InsertInitAction(VQRenderDoInitAction* tag) {
    if (!tag) return;
    int index = -1;
    if (FindInitActionByDependency(tag->GetClassName(), &index))
        InsertTag(index, tag);
    else
        AddTag(tag);
    // Before its first dependant is not enough: that may stand before the class's own
    // base (a subclass inserted first, then an unrelated class, then the base).
    OrderInitActions();
}

void VQRenderFrame::OrderInitActions() {
    std::vector<VQPosition> places;
    std::vector<VQRenderDoInitAction*> inits;
    for (VQPosition position = m_tags->GetHeadPosition(); position;) {
        const VQPosition at = position;
        if (auto* init =
                VQDynamicCast<VQRenderDoInitAction>(static_cast<VQRenderControlTag*>(m_tags->GetNext(position)))) {
            places.push_back(at);
            inits.push_back(init);
        }
    }
    // The first init action of each class, as FindInitActionByDependency finds them.
    std::unordered_map<std::u16string, size_t> byClass;
    for (size_t i = 0; i < inits.size(); ++i)
        if (!inits[i]->GetClassName().IsEmpty()) byClass.emplace(inits[i]->GetClassName().View(), i);
    // Each in its order, after what it depends on: its chain of dependencies not placed yet
    // is followed to its end (or to a class met again on the way: a cycle is cut there)
    // and placed deepest first.
    enum : uint8_t { kWaiting, kOnChain, kPlaced };
    std::vector<uint8_t> state(inits.size(), kWaiting);
    std::vector<VQRenderDoInitAction*> ordered;
    ordered.reserve(inits.size());
    std::vector<size_t> chain;
    for (size_t i = 0; i < inits.size(); ++i) {
        chain.clear();
        for (size_t at = i; state[at] == kWaiting;) {
            state[at] = kOnChain;
            chain.push_back(at);
            const auto base = byClass.find(std::u16string(inits[at]->GetDependencyName().View()));
            if (base == byClass.end()) break;
            at = base->second;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            state[*it] = kPlaced;
            ordered.push_back(inits[*it]);
        }
    }
    if (ordered == inits) return;
    // Every init action stays referenced while the places change hands.
    for (VQRenderDoInitAction* init : inits) init->AddRef();
    for (size_t i = 0; i < places.size(); ++i)
        if (m_tags->GetAt(places[i]) != ordered[i]) m_tags->SetAt(places[i], ordered[i]);
    for (VQRenderDoInitAction* init : inits) init->Release();
}

VQRenderFrame* VQRenderFrame::Clone() const {
    auto* copy = new VQRenderFrame;
    copy->m_label = m_label;
    if (m_streamBlock) copy->m_streamBlock = std::make_unique<VQRenderSoundStreamBlock>(*m_streamBlock);
    for (VQRenderControlTag* tag : GetTags()) copy->AddTag(tag->Clone());
    return copy;
}

void VQRenderFrame::ApplyIdRemap(const VQMapDWordToDWord& idMap) {
    for (VQRenderControlTag* tag : GetTags()) tag->ApplyIdRemap(idMap);
}

void VQRenderFrame::ReplaceClassPrefix(const char* narrowPrefix, const VQString& widePrefix) {
    for (VQRenderControlTag* tag : GetTags()) tag->ReplaceClassPrefix(narrowPrefix, widePrefix);
}

void VQRenderFrame::CollectDependencies(VQRenderDictionary* dictionary, VQLitePtrList& ids) {
    for (VQRenderControlTag* tag : GetTags()) tag->CollectDependencies(dictionary, ids);
}

void VQRenderFrame::WriteLabel(VQArchive& archive) const {
    if (m_label.IsEmpty()) return;
    archive.BeginWriteTag(43, false);
    archive.WriteCString(m_label.ToUtf8());
    archive.EndWriteTag();
}

void VQRenderFrame::WriteTags(VQArchive& archive) const {
    for (VQRenderControlTag* tag : GetTags()) archive.WriteObject(tag);
}

void VQRenderFrame::WriteStreamBlock(VQArchive& archive) const {
    if (m_streamBlock) archive.WriteObject(m_streamBlock.get());
}

void VQRenderFrame::WriteShowFrame(VQArchive& archive) {
    archive.BeginWriteTag(1, true);
    archive.EndWriteTag();
}

void VQRenderFrame::WriteBody(VQArchive& archive) const {
    if (archive.IsLoading()) return;
    WriteLabel(archive);
    WriteTags(archive);
    WriteStreamBlock(archive);
    WriteShowFrame(archive);
}
