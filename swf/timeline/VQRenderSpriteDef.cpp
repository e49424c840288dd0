#include "swf/timeline/VQRenderSpriteDef.h"

#include <algorithm>
#include <set>

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQLitePtrList.h"
#include "foundation/collections/VQMap.h"
#include "foundation/geometry/VQFixedMath.h"
#include "foundation/messages/VQOutputSink.h"
#include "swf/action/VQRenderActionRunner.h"
#include "swf/action/VQRenderDoInitAction.h"
#include "swf/core/VQRenderCharacterHooks.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/core/VQRenderIds.h"
#include "swf/core/VQRenderServices.h"
#include "swf/core/VQRenderTagText.h"
#include "swf/movie/VQRenderOpaqueTag.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/sound/VQRenderSoundStreamBlock.h"
#include "swf/sound/VQRenderStreamScope.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/video/VQRenderVideoFrame.h"
#include "swf/video/VQRenderVideoStreamDef.h"

VQ_IMPLEMENT_CLASS(VQRenderSpriteDef, VQRenderDefinition, VQRenderSpriteDef::kTagCode, VQSchemaDefault)

namespace {

const char16_t kPackagesPrefix[] = u"__Packages.";

// The kinds of symbol written before the first frame when exported early.
bool IsExportableKind(int32_t tagCode) {
    switch (tagCode) {
        case 39:                                      // sprite
        case 6: case 20: case 21: case 35: case 36: case 90:  // bitmaps
        case 14:                                      // sound
        case 10: case 48: case 75: case 91:           // fonts
        case 60:                                      // video
            return true;
        default:
            return false;
    }
}

// The file's FileAttributes tag is written at the start of the movie by the SWF writer.
constexpr int32_t kFileAttributesTag = 69;

}  // namespace

VQRenderSpriteDef::VQRenderSpriteDef() { m_tagCode = kTagCode; }

VQRenderSpriteDef::VQRenderSpriteDef(int32_t id, int frameCount, VQRenderDictionary* dictionary)
    : VQRenderDefinition(id, dictionary) {
    m_tagCode = kTagCode;
    SetFrameCount(frameCount);
}

VQRenderSpriteDef::~VQRenderSpriteDef() {
    DeleteFrames();
    if (m_initAction) m_initAction->Release();
    m_initAction = nullptr;
}

// ---- frames ----

void VQRenderSpriteDef::SetFrameCount(int count) {
    m_frames.clear();
    m_tailFrame.reset();
    m_canLoop = true;
    m_frameCount = std::max(count, 0);
    m_currentFrame = 0;
}

void VQRenderSpriteDef::DeleteFrames() {
    m_frames.clear();
    m_tailFrame.reset();
    m_canLoop = true;
    m_frameCount = 0;
    m_currentFrame = -1;
}

VQRenderFrame* VQRenderSpriteDef::GetFrame(int index) {
    // A SWF timeline holds at most 65535 frames (its count is 16 bits).
    if (index < 0 || index >= (m_framesOpen ? 0xFFFF : m_frameCount)) return nullptr;
    if (size_t(index) >= m_frames.size()) m_frames.resize(size_t(index) + 1);
    std::unique_ptr<VQRenderFrame>& frame = m_frames[size_t(index)];
    if (!frame) frame = std::make_unique<VQRenderFrame>();
    return frame.get();
}

void VQRenderSpriteDef::EndReadingFrames(bool endSeen) {
    m_framesOpen = false;
    // m_currentFrame counts the ShowFrames read (it starts at 0).
    m_frameCount = std::max(1, std::min(m_currentFrame, 0xFFFF));
    m_tailFrame.reset();
    if (m_frames.size() > size_t(m_frameCount)) {
        std::unique_ptr<VQRenderFrame>& tail = m_frames[size_t(m_frameCount)];
        if (m_currentFrame == m_frameCount && tail && tail->GetTagCount() > 0) m_tailFrame = std::move(tail);
        m_frames.resize(size_t(m_frameCount));
    }
    m_canLoop = endSeen;
}

VQRenderFrame* VQRenderSpriteDef::GetTailFrame() const { return m_tailFrame.get(); }

bool VQRenderSpriteDef::ExecuteTailFrame(VQRenderDisplayServices* displayObject) {
    if (!m_tailFrame || m_frameCount == 0) return false;
    m_tailFrame->Execute(displayObject, m_frameCount - 1, false);
    return true;
}

const VQRenderFrame* VQRenderSpriteDef::PeekFrame(int index) const {
    if (index < 0 || index >= m_frameCount || size_t(index) >= m_frames.size()) return nullptr;
    return m_frames[size_t(index)].get();
}

bool VQRenderSpriteDef::AddControlTag(VQRenderControlTag* tag) {
    VQRenderFrame* frame = GetFrame(m_currentFrame);
    if (!frame) {
        if (tag && tag->GetRefCount() == 0) delete tag;
        return false;
    }
    frame->AddTag(tag);
    return true;
}

void VQRenderSpriteDef::AddSoundStreamBlock(VQRenderSoundStreamBlock* block) {
    VQRenderFrame* frame = GetFrame(m_currentFrame);
    if (!frame) {
        delete block;
        return;
    }
    if (m_streamStartFrame == -1) {
        block->SetFlags(uint16_t(block->GetFlags() | VQRenderSoundStreamBlock::kFlagFirstBlock));
        m_streamStartFrame = m_currentFrame;
    }
    frame->SetStreamBlock(block);
}

VQRenderSoundStreamBlock* VQRenderSpriteDef::GetSoundStreamBlock(int index) const {
    const VQRenderFrame* frame = PeekFrame(index);
    return frame ? frame->GetStreamBlock() : nullptr;
}

int VQRenderSpriteDef::GatherStreamBlocks(VQRenderSoundChannelServices* channel, int index, int64_t latency) const {
    if (m_frameCount == 0 || index < 0 || index >= m_frameCount || !channel) return -1;
    int64_t total = 0;
    int64_t blocks = 0;
    // The blocks up to the last one with samples: empty blocks after the sound has
    // ended (a sound shorter than its timeline) take no part in the frame's share.
    int64_t sounding = 0;
    bool firstMet = false;
    for (int i = index; i < m_frameCount; ++i) {
        VQRenderSoundStreamBlock* block = GetSoundStreamBlock(i);
        if (!block) break;
        total += block->GetSampleCount();
        ++blocks;
        if (block->GetSampleCount() > 0) sounding = blocks;
        if (block->IsFirstBlock()) firstMet = true;
    }
    channel->SetAverageBlockSamples(0);
    if (blocks == 0) return -1;
    if (sounding > 0) channel->SetAverageBlockSamples(((firstMet ? total - latency : total) * 1024) / sounding);

    VQRenderSoundStreamBlock* start = GetSoundStreamBlock(index);
    int startIndex = index;
    int64_t remaining = latency - (start ? start->GetSeekSamples() : 0);
    int frame = index;
    VQRenderSoundStreamBlock* reached = start;
    while (remaining > 0) {
        if (frame == 0) {
            reached = nullptr;
            break;
        }
        --frame;
        VQRenderSoundStreamBlock* previous = GetSoundStreamBlock(frame);
        if (!previous) {
            reached = nullptr;
            break;
        }
        remaining -= previous->GetSampleCount();
        reached = previous;
        startIndex = frame;
    }
    if (!reached || remaining > 0) {
        // The stream starts at the index itself, at the block's own seek offset.
        if (!start) return -1;
        channel->SetStreamStart(start->GetSampleCount(), start->GetSeekSamples(), start->GetData().data(),
                                start->GetDataSize());
        return index;
    }
    channel->SetStreamStart(reached->GetSampleCount(), int32_t(-remaining), reached->GetData().data(),
                            reached->GetDataSize());
    return startIndex;
}

int VQRenderSpriteDef::FindFrameByLabel(const VQString& label) const {
    for (size_t i = 0; i < m_frames.size(); ++i)
        if (m_frames[i] && !m_frames[i]->GetLabel().IsEmpty() && m_frames[i]->GetLabel().CompareNoCase(label.c_str()) == 0)
            return int(i);
    return -1;
}

bool VQRenderSpriteDef::ExecuteFrameActions(VQRenderDisplayServices* displayObject, int index) {
    if (index < 0 || index >= m_frameCount) return false;
    if (VQRenderFrame* frame = GetFrame(index)) frame->ExecuteActions(displayObject, index, false);
    return true;
}

int VQRenderSpriteDef::ReplayFrames(VQRenderDisplayServices* displayObject, int target, int from) {
    if (m_frameCount == 0) return -1;
    target = std::min(target, m_frameCount - 1);
    for (int i = std::max(from + 1, 0); i <= target; ++i) {
        VQRenderFrame* frame = GetFrame(i);
        if (frame) frame->Execute(displayObject, i, i != target);
    }
    return target;
}

// ---- init actions ----

void VQRenderSpriteDef::SetInitAction(VQRenderDoInitAction* tag) {
    if (tag == m_initAction) return;
    RecordSpriteDefChange(m_initAction, kInitActionProperty);
    if (tag) tag->AddRef();
    VQRenderDoInitAction* old = m_initAction;
    m_initAction = tag;
    if (old) old->Release();
    if (tag) {
        int at = m_linkageName.Find(kPackagesPrefix);
        if (at >= 0) tag->SetClassName(m_linkageName.Mid(at + int(std::char_traits<char16_t>::length(kPackagesPrefix))));
    }
    NotifyChange(kInitActionProperty, tag);
}

void VQRenderSpriteDef::ApplyUndo(VQUndoData* entry) {
    if (!entry || entry->GetPropertyId() != kInitActionProperty) return;
    VQUndoObject* stored = entry->GetSpriteDef();
    if (!stored || VQDynamicCast<VQRenderDoInitAction>(stored))
        SetInitAction(static_cast<VQRenderDoInitAction*>(stored));
}

VQRenderActionObject* VQRenderSpriteDef::GetRegisteredClass(const VQRenderPlayerServices* player) const {
    return player ? player->GetRegisteredClass(this) : nullptr;
}

void VQRenderSpriteDef::SetRegisteredClass(VQRenderPlayerServices* player, const VQRenderActionObject* constructor) {
    if (player) player->RegisterClass(this, constructor);
}

VQRenderDoInitAction* VQRenderSpriteDef::GetInitAction() const {
    if (m_initAction) return m_initAction;
    const VQRenderFrame* first = PeekFrame(0);
    return first ? first->FindInitActionFor(-1) : nullptr;
}

bool VQRenderSpriteDef::RunInitAction(VQRenderDisplayServices* movieRoot) {
    if (!movieRoot) return false;
    VQRenderPlayerServices* player = movieRoot->GetPlayer();
    if (!player) return false;
    if (m_initAction && !player->IsInitActionDone(this)) {
        // Recorded first, so a script that reaches this symbol again does not rerun it.
        player->MarkInitActionDone(this);
        if (VQRenderActionRunner* runner = VQRenderDoAction::GetActionRunner())
            runner->RunFrameActions(*m_initAction, movieRoot);
    }
    return true;
}

bool VQRenderSpriteDef::AddInitActionTo(VQRenderSpriteDef* root) {
    if (!m_initAction || !root) return true;
    VQRenderFrame* first = root->GetFrame(0);
    if (!first) return false;
    first->InsertInitAction(m_initAction);
    return true;
}

bool VQRenderSpriteDef::MoveInitActionsFrom(VQRenderSpriteDef* other, VQRenderDictionary* dictionary,
                                            bool keepOwnClasses, bool onlyMarked) {
    if (!other) return false;
    VQRenderFrame* source = other->GetFrame(0);
    VQRenderFrame* target = GetFrame(0);
    if (!source || !target) return false;
    for (int i = 0; i < source->GetTagCount();) {
        auto* init = VQDynamicCast<VQRenderDoInitAction>(source->GetTag(i));
        bool move = init != nullptr;
        if (move && !keepOwnClasses && init->IsOwnClassPackage(dictionary)) move = false;
        if (move && onlyMarked && !init->IsTargetMarked(dictionary)) move = false;
        if (!move) {
            ++i;
            continue;
        }
        init->AddRef();
        source->RemoveTag(i);
        target->InsertInitAction(init);
        init->Release();
    }
    return true;
}

void VQRenderSpriteDef::RemoveInitActionsFor(int32_t id) {
    for (auto& frame : m_frames) {
        if (!frame) continue;
        for (int i = frame->GetTagCount() - 1; i >= 0; --i) {
            auto* init = VQDynamicCast<VQRenderDoInitAction>(frame->GetTag(i));
            if (init && init->GetTargetId() == id) frame->RemoveTag(i);
        }
    }
}

void VQRenderSpriteDef::RemoveOwnClassInitActions() {
    for (auto& frame : m_frames) {
        if (!frame) continue;
        for (int i = frame->GetTagCount() - 1; i >= 0; --i) {
            auto* init = VQDynamicCast<VQRenderDoInitAction>(frame->GetTag(i));
            if (init && init->IsOwnClassPackage(m_dictionary)) frame->RemoveTag(i);
        }
    }
}

void VQRenderSpriteDef::AttachFrameTag(VQRenderControlTag* tag, VQRenderDictionary* dictionary) {
    if (!dictionary) return;
    if (auto* init = VQDynamicCast<VQRenderDoInitAction>(tag)) {
        if (auto* target = VQDynamicCast<VQRenderSpriteDef>(dictionary->GetDefinition(init->GetTargetId())))
            target->SetInitAction(init);
    } else if (auto* video = VQDynamicCast<VQRenderVideoFrame>(tag)) {
        if (auto* stream = VQDynamicCast<VQRenderVideoStreamDef>(dictionary->GetDefinition(video->GetStreamId())))
            stream->SetFrame(video, video->GetFrameNumber());
    }
}

void VQRenderSpriteDef::ResolveFrameTags() {
    for (auto& frame : m_frames)
        if (frame)
            for (VQRenderControlTag* tag : frame->GetTags()) AttachFrameTag(tag, m_dictionary);
}

void VQRenderSpriteDef::CountNestedFrames(int& maxFrames, int& totalFrames, VQRenderDictionary* dictionary) {
    // A sprite may (through a corrupt or hostile movie) place itself: each sprite counts once.
    std::set<VQRenderSpriteDef*> seen;
    std::vector<VQRenderSpriteDef*> pending{this};
    while (!pending.empty()) {
        VQRenderSpriteDef* sprite = pending.back();
        pending.pop_back();
        if (!seen.insert(sprite).second) continue;
        maxFrames = std::max(maxFrames, sprite->m_frameCount);
        totalFrames += sprite->m_frameCount;
        if (!dictionary) continue;
        for (auto& frame : sprite->m_frames) {
            if (!frame) continue;
            for (VQRenderControlTag* tag : frame->GetTags()) {
                auto* place = VQDynamicCast<VQRenderPlaceObject>(tag);
                if (!place || place->GetTagCode() != 26) continue;
                if (auto* child = VQDynamicCast<VQRenderSpriteDef>(dictionary->GetDefinition(place->GetCharacterId())))
                    pending.push_back(child);
            }
        }
    }
}

bool VQRenderSpriteDef::IsOwnClassPackage() const { return m_linkageName.Find(u"__Packages.__VQ") >= 0; }

// ---- classification ----

namespace {
bool IsPlainPlacement(const VQRenderPlaceObject& place) {
    return place.GetMatrix().IsIdentity() && place.GetColorTransform().isIdentity;
}
}  // namespace

VQRenderVideoStreamDef* VQRenderSpriteDef::GetSingleVideo() const {
    const VQRenderFrame* first = PeekFrame(0);
    if (!first || !m_dictionary) return nullptr;
    for (VQRenderControlTag* tag : first->GetTags()) {
        int32_t code = tag->GetTagCode();
        if (code == 18 || code == 45 || code == 61) continue;
        auto* place = VQDynamicCast<VQRenderPlaceObject>(tag);
        if (!place || code != 26) return nullptr;
        auto* video = VQDynamicCast<VQRenderVideoStreamDef>(m_dictionary->GetDefinition(place->GetCharacterId()));
        return video && IsPlainPlacement(*place) ? video : nullptr;
    }
    return nullptr;
}

bool VQRenderSpriteDef::IsSingleImage() const {
    const VQRenderFrame* first = PeekFrame(0);
    VQRenderCharacterHooks* hooks = VQRenderCharacterHooks::Get();
    if (!first || !m_dictionary) return false;
    int images = 0;
    for (VQRenderControlTag* tag : first->GetTags()) {
        if (tag->GetTagCode() == 45) continue;
        auto* place = VQDynamicCast<VQRenderPlaceObject>(tag);
        if (!place || tag->GetTagCode() != 26 || !IsPlainPlacement(*place)) return false;
        VQRenderDefinition* shape = m_dictionary->GetDefinition(place->GetCharacterId());
        if (!shape || !hooks || !hooks->IsSingleBitmapRectangle(*shape)) return false;
        ++images;
    }
    return images > 0;
}

bool VQRenderSpriteDef::IsVideoOnly() const {
    const VQRenderFrame* first = PeekFrame(0);
    if (!first || !m_dictionary) return false;
    int videos = 0;
    for (VQRenderControlTag* tag : first->GetTags()) {
        int32_t code = tag->GetTagCode();
        if (code == 18 || code == 45 || code == 61) continue;
        auto* place = VQDynamicCast<VQRenderPlaceObject>(tag);
        if (!place || code != 26) return false;
        if (!VQDynamicCast<VQRenderVideoStreamDef>(m_dictionary->GetDefinition(place->GetCharacterId()))) return false;
        ++videos;
    }
    return videos > 0;
}

namespace {
// The uniform scale (16.16) that fits the content into the target, both in pixels.
int32_t FitScale(const VQRect& content, const VQRect& target) {
    double cw = double(content.right) - content.left, ch = double(content.bottom) - content.top;
    double tw = double(target.right) - target.left, th = double(target.bottom) - target.top;
    double s = (cw / ch < tw / th) ? th / ch : tw / cw;
    return int32_t(s * 65536);
}
bool IsUsable(const VQRect& r) { return !r.IsEmpty() && r.right > r.left && r.bottom > r.top; }
}  // namespace

bool VQRenderSpriteDef::FitFirstPlacement(const VQRect& content, const VQRect& target) {
    VQRenderFrame* first = GetFrame(0);
    auto* place = first ? VQDynamicCast<VQRenderPlaceObject>(first->GetTag(0)) : nullptr;
    if (!place || !IsUsable(target) || !IsUsable(content)) return false;
    if (target.right - target.left >= content.right - content.left &&
        target.bottom - target.top >= content.bottom - content.top)
        return true;
    int32_t s = FitScale(content, target);
    VQPoint centre = RectCenter(content);
    VQRenderMatrix& m = place->Matrix();
    m.a = m.d = s;
    m.tx = -VQFixedMul(s, centre.x);
    m.ty = -VQFixedMul(s, centre.y);
    return true;
}

VQRenderSpriteDef* VQRenderSpriteDef::CreateWrapperSprite(VQRenderDictionary* dictionary, int32_t spriteId,
                                                          const VQString& name, const VQString&,
                                                          const VQRect& bounds, const VQRect& targetRect, bool) {
    if (!dictionary) return nullptr;
    Lock();
    auto* wrapper = new VQRenderSpriteDef(spriteId, 1, dictionary);
    wrapper->SetRefCounted();
    wrapper->SetAssetKey(m_assetKey | kDerivedAssetBit);
    auto* place = new VQRenderPlaceObject(m_id, 1, VQRenderMatrix());
    place->SetRefCounted();
    place->SetPlaceFlags(VQRenderPlaceObject::flagHasCharacter | VQRenderPlaceObject::flagHasMatrix |
                         VQRenderPlaceObject::flagHasName);
    place->SetInstanceName(name);
    place->ClearClipActionsReference();

    VQRect content = bounds;  // pixels
    if (content.IsEmpty()) {
        if (VQRenderVideoStreamDef* video = GetSingleVideo())
            content = VQRect(0, 0, video->GetWidth(), video->GetHeight());
    }
    if (IsUsable(targetRect) && IsUsable(content)) {
        VQRect target(targetRect.left / 20, targetRect.top / 20, targetRect.right / 20, targetRect.bottom / 20);
        if (IsUsable(target) && (target.right - target.left < content.right - content.left ||
                                 target.bottom - target.top < content.bottom - content.top)) {
            int32_t s = FitScale(content, target);
            VQPoint centre = RectCenter(content);
            VQRenderMatrix& m = place->Matrix();
            m.a = m.d = s;
            m.tx = int32_t(-int64_t(VQFixedMul(s, centre.x)) * 20);
            m.ty = int32_t(-int64_t(VQFixedMul(s, centre.y)) * 20);
        }
    }
    wrapper->AddControlTag(place);
    VQRect mapped;
    place->GetMatrix().TransformRect(mapped, m_bounds);
    wrapper->SetBounds(mapped);
    dictionary->SetDefinition(spriteId, wrapper);
    Unlock();
    return wrapper;
}

// ---- definition ----

VQRenderDefinition* VQRenderSpriteDef::Clone() const {
    auto* copy = new VQRenderSpriteDef;
    copy->CopyBase(*this);
    copy->m_frameRate = m_frameRate;
    copy->m_streamStartFrame = m_streamStartFrame;
    copy->m_options = m_options;
    copy->m_frameCount = m_frameCount;
    copy->m_frames.resize(m_frames.size());
    for (size_t i = 0; i < m_frames.size(); ++i)
        if (m_frames[i]) copy->m_frames[i].reset(m_frames[i]->Clone());
    if (m_tailFrame) copy->m_tailFrame.reset(m_tailFrame->Clone());
    copy->m_canLoop = m_canLoop;
    copy->m_currentFrame = m_frameCount;
    if (m_initAction) {
        auto* init = static_cast<VQRenderDoInitAction*>(m_initAction->Clone());
        init->AddRef();
        copy->m_initAction = init;
    }
    copy->SetRefCounted();
    return copy;
}

void VQRenderSpriteDef::ApplyIdRemap(const VQMapDWordToDWord& idMap) {
    if (!(m_flags & flagRemapPending)) return;
    VQRenderDefinition::ApplyIdRemap(idMap);
    if (m_initAction) m_initAction->ApplyIdRemap(idMap);
    for (auto& frame : m_frames)
        if (frame) frame->ApplyIdRemap(idMap);
}

void VQRenderSpriteDef::DetachAsset(int32_t assetKey) {
    if (m_dictionary && !m_linkageName.IsEmpty()) m_dictionary->RemoveName(kPackagesPrefix + m_linkageName);
    for (auto& frame : m_frames) {
        if (!frame) continue;
        for (int i = frame->GetTagCount() - 1; i >= 0; --i) {
            auto* init = VQDynamicCast<VQRenderDoInitAction>(frame->GetTag(i));
            if (!init || !m_dictionary) continue;
            VQRenderDefinition* target = m_dictionary->GetDefinition(init->GetTargetId());
            if (target && (target->GetAssetKey() == assetKey || target->HasAssetKey(assetKey))) frame->RemoveTag(i);
        }
    }
}

void VQRenderSpriteDef::ReplaceClassPrefix(const char* narrowPrefix, const VQString& widePrefix) {
    VQRenderDefinition::ReplaceClassPrefix(narrowPrefix, widePrefix);
    if (m_initAction) m_initAction->ReplaceClassPrefix(narrowPrefix, widePrefix);
    for (auto& frame : m_frames)
        if (frame) frame->ReplaceClassPrefix(narrowPrefix, widePrefix);
}

void VQRenderSpriteDef::CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord* exclusions) {
    if ((m_flags & (flagWritten | flagVisited)) || !m_dictionary) return;
    if (exclusions && !m_linkageName.IsEmpty() && exclusions->Find(m_linkageName)) return;
    VQRenderDefinition::CollectDependencies(walk, exclusions);
    VQLitePtrList ids;
    if (m_initAction) {
        VQLitePtrList initIds;
        m_initAction->CollectDependencies(m_dictionary, initIds);
        for (void* entry : initIds) ids.AddTail(entry);
        if (!m_initAction->GetDependencyName().IsEmpty()) {
            VQRenderDefinition* package = m_dictionary->FindByName(kPackagesPrefix + m_initAction->GetDependencyName());
            if (VQDynamicCast<VQRenderSpriteDef>(package)) CollectChild(package, walk, exclusions);
        }
    }
    for (auto& frame : m_frames)
        if (frame) frame->CollectDependencies(m_dictionary, ids);
    for (void* entry : ids) {
        int32_t id = VQIdFromListEntry(entry);
        if (id == m_id || id == -1) continue;
        if (VQRenderDefinition* d = m_dictionary->GetDefinition(id)) CollectChild(d, walk, exclusions);
    }
    if (!m_linkageName.IsEmpty()) {
        VQRenderDefinition* package = m_dictionary->FindByName(kPackagesPrefix + m_linkageName);
        if (VQDynamicCast<VQRenderSpriteDef>(package)) CollectChild(package, walk, exclusions);
    }
}

// ---- reading ----

VQRenderDictionary* VQRenderSpriteDef::ResolveDictionary(VQArchive& archive) const {
    if (m_dictionary) return m_dictionary;
    auto* context = static_cast<VQObject*>(archive.GetSWFContext());
    if (auto* filter = VQDynamicCast<VQRenderSWFFilter>(context)) return filter->GetDictionary();
    return VQDynamicCast<VQRenderDictionary>(context);
}

void VQRenderSpriteDef::Serialize(VQArchive& archive) {
    SerializeHeader(archive);
    if (archive.IsLoading()) {
        m_tagCode = kTagCode;
        // A movie's sprite that declares no frames still plays its tags up to the first
        // ShowFrame, as one frame.
        const int declared = archive.ReadU16();
        SetFrameCount(declared == 0 && archive.IsSWFTagMode() ? 1 : declared);
        struct FramesEnd {
            VQRenderSpriteDef* sprite;
            ~FramesEnd() {
                if (sprite) sprite->EndReadingFrames(sprite->m_endSeen);
            }
        } framesEnd{archive.IsSWFTagMode() ? this : nullptr};
        if (framesEnd.sprite) BeginReadingFrames();
        ReadBody(archive);
        return;
    }
    archive.WriteU16(uint16_t(m_frameCount));
    if (!archive.IsSWFTagMode()) {
        archive.BeginWriteTag(kFrameRateTag);
        archive.WriteU32(uint32_t(m_frameRate));
        archive.EndWriteTag();
        archive.BeginWriteTag(kOptionsTag);
        archive.WriteU32(m_options);
        archive.EndWriteTag();
    }
    WriteSpriteBody(archive);
}

void VQRenderSpriteDef::ReadBody(VQArchive& archive) {
    VQObject* previousHandler = archive.SetTagHandler(this);
    VQRenderStreamScope streamScope(archive);
    m_readingDictionary = ResolveDictionary(archive);
    m_endSeen = false;
    m_readEnd = archive.GetPosition() + archive.GetTagBytesLeft();
    try {
        while (!m_endSeen && archive.GetTagBytesLeft() > 0) {
            VQObject* object = archive.ReadObject();
            if (archive.GetPosition() > m_readEnd) {
                // A record that claims more than the sprite holds ends the sprite's body.
                delete object;
                archive.SkipTo(m_readEnd);
                break;
            }
            if (archive.LastObjectRanPastItsTag()) {
                delete object;  // its fields ran past its tag: skipped
                continue;
            }
            if (!object) continue;
            if (auto* tag = VQDynamicCast<VQRenderControlTag>(object)) {
                tag->SetRefCounted();
                if (AddControlTag(tag)) AttachFrameTag(tag, m_readingDictionary);
            } else if (auto* block = VQDynamicCast<VQRenderSoundStreamBlock>(object)) {
                AddSoundStreamBlock(block);
            } else {
                delete object;  // a definition nested in a sprite body
            }
        }
    } catch (...) {
        archive.SetTagHandler(previousHandler);
        m_readingDictionary = nullptr;
        throw;
    }
    archive.SetTagHandler(previousHandler);
    m_readingDictionary = nullptr;
}

void VQRenderSpriteDef::OnUnknownTag(VQArchive& archive, int32_t tagId, uint32_t tagLength) {
    // A record that claims more than the sprite holds ends the body (see ReadBody).
    if (archive.GetPosition() + int64_t(tagLength) > m_readEnd) return;
    switch (tagId) {
        case 0: m_endSeen = true; return;
        case 1: NextFrame(); return;
        case 43:
            if (VQRenderFrame* frame = GetFrame(m_currentFrame)) frame->SetLabel(VQReadTagText(archive));
            return;
        case kFrameRateTag:
            if (tagLength >= 4) m_frameRate = int32_t(archive.ReadU32());
            return;
        case kOptionsTag:
            if (tagLength >= 4) m_options = archive.ReadU32();
            return;
        default: break;
    }
    // The Designer tells the theme author of every tag inside a sprite that no class takes.
    VQOutput::ReportUnsupportedTag(tagId, tagLength);
    // A tag this library has no class for stays in its frame, body and all.
    if (!VQRenderOpaqueTag::IsDefinitionCode(tagId)) {
        auto* tag = VQRenderOpaqueTag::Read(archive, tagId);
        tag->SetRefCounted();
        AddControlTag(tag);
    }
}

// ---- writing ----

void VQRenderSpriteDef::WriteSpriteBody(VQArchive& archive) {
    VQRenderStreamScope streamScope(archive);
    for (int i = 0; i < m_frameCount; ++i) {
        const VQRenderFrame* frame = PeekFrame(i);
        if (frame)
            frame->WriteBody(archive);
        else
            VQRenderFrame::WriteShowFrame(archive);
    }
    archive.BeginWriteTag(0, true);
    archive.EndWriteTag();
}

void VQRenderSpriteDef::WriteExportAssets(VQArchive& archive, VQRenderDefinition* definition) {
    archive.BeginWriteTag(56, false);
    archive.WriteU16(1);
    archive.WriteU16(uint16_t(definition->GetId()));
    archive.WriteCString(definition->GetLinkageName().ToUtf8());
    archive.EndWriteTag();
}

void VQRenderSpriteDef::WritePendingDefinitions(VQArchive& archive, VQLitePtrList& walk) {
    if (!m_dictionary) {
        walk.RemoveAll();
        return;
    }
    while (!walk.IsEmpty()) {
        auto* definition = static_cast<VQRenderDefinition*>(walk.RemoveHead());
        if (!definition || definition->HasFlag(flagWritten)) continue;
        archive.WriteObject(definition);
        WriteExportsOf(archive, definition);
        definition->AddFlags(flagWritten);
    }
}

void VQRenderSpriteDef::WriteExportsOf(VQArchive& archive, VQRenderDefinition* definition) {
    const VQString& name = definition->GetLinkageName();
    if (!definition->HasFlag(flagNamed) || name.IsEmpty()) return;
    VQRenderDefinition* bound = m_dictionary->FindByName(name);
    if (bound == definition) {
        WriteExportAssets(archive, definition);
        return;
    }
    // A name that a later export gave to another character, spelt the same, is that
    // character's alone. One that differs in letter case is a name of its own: both are
    // exported, and the character bound to it (names compare ignoring case) is exported
    // last, again if it was written already, so that it keeps the name when read.
    if (!bound || bound->GetLinkageName() == name) return;
    WriteExportAssets(archive, definition);
    if (bound->HasFlag(flagWritten)) WriteExportAssets(archive, bound);
}

void VQRenderSpriteDef::CollectTagDependencies(VQRenderControlTag* tag, VQLitePtrList& walk) {
    if (!m_dictionary) return;
    VQLitePtrList ids;
    tag->CollectDependencies(m_dictionary, ids);
    for (void* entry : ids) {
        int32_t id = VQIdFromListEntry(entry);
        if (id == -1) continue;
        if (VQRenderDefinition* d = m_dictionary->GetDefinition(id)) d->CollectDependencies(walk, nullptr);
    }
}

void VQRenderSpriteDef::WriteTagWithDependencies(VQArchive& archive, VQRenderControlTag* tag, VQLitePtrList& walk) {
    CollectTagDependencies(tag, walk);
    WritePendingDefinitions(archive, walk);
    archive.WriteObject(tag);
}

void VQRenderSpriteDef::CollectExportedSymbols(VQLitePtrList& walk, bool symbolsFirst) {
    if (!m_dictionary) return;
    if (!symbolsFirst) {
        std::vector<VQRenderDefinition*> named;
        m_dictionary->ForEachName([&](const VQString&, int32_t id) {
            VQRenderDefinition* d = m_dictionary->GetDefinition(id);
            if (d && IsExportableKind(d->GetTagCode()) && d->HasFlag(flagExportedEarly)) named.push_back(d);
        });
        for (VQRenderDefinition* d : named) d->CollectDependencies(walk, nullptr);
        return;
    }
    for (int32_t id = m_dictionary->GetMaxId(); id >= 1; --id) {
        VQRenderDefinition* d = m_dictionary->GetDefinition(id);
        if (!d || d->GetLinkageName().IsEmpty() || m_dictionary->FindByName(d->GetLinkageName()) != d) continue;
        if (!IsExportableKind(d->GetTagCode()) || !d->HasFlag(flagExportedEarly)) continue;
        auto* sprite = VQDynamicCast<VQRenderSpriteDef>(d);
        if (sprite && sprite->IsOwnClassPackage()) continue;
        d->CollectDependencies(walk, nullptr);
    }
}

std::set<VQRenderDefinition*> VQRenderSpriteDef::DefinitionsFramesReach() {
    std::set<VQRenderDefinition*> reached;
    if (!m_dictionary) return reached;
    VQLitePtrList walk;
    for (int i = 0; i < m_frameCount; ++i) {
        const VQRenderFrame* frame = PeekFrame(i);
        if (!frame) continue;
        for (VQRenderControlTag* tag : frame->GetTags()) CollectTagDependencies(tag, walk);
    }
    // Every definition the walk marked is on its list.
    for (void* entry : walk) {
        auto* definition = static_cast<VQRenderDefinition*>(entry);
        definition->ClearFlags(flagVisited);
        reached.insert(definition);
    }
    return reached;
}

void VQRenderSpriteDef::WriteRemainingDefinitions(VQArchive& archive, VQLitePtrList& walk,
                                                  const std::set<VQRenderDefinition*>* skip) {
    if (!m_dictionary) return;
    // Definitions no frame reached are still part of the movie: a symbol exported by code
    // for attachMovie, a font found by its name at run time. They are written in the order
    // they were read, then by id.
    std::vector<VQRenderDefinition*> remaining;
    std::set<VQRenderDefinition*> seen;
    auto consider = [&](VQRenderDefinition* d) {
        if (d && d != this && d->GetId() >= 0 && !d->HasFlag(flagWritten) && (!skip || !skip->count(d)) &&
            seen.insert(d).second)
            remaining.push_back(d);
    };
    for (int32_t id : m_dictionary->GetReadOrder()) consider(m_dictionary->GetDefinition(id));
    std::vector<std::pair<int32_t, VQRenderDefinition*>> byId;
    m_dictionary->ForEachDefinition([&](int32_t id, VQRenderDefinition* d) { byId.emplace_back(id, d); });
    std::sort(byId.begin(), byId.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (auto& [id, d] : byId) consider(d);
    for (VQRenderDefinition* d : remaining) {
        d->CollectDependencies(walk, nullptr);
        WritePendingDefinitions(archive, walk);
    }
}

// Definitions that no frame needs go into the first frame, after the symbols exported
// there: a player loads nothing that follows the last ShowFrame, and a script may ask for
// them from the first frame on.
void VQRenderSpriteDef::WriteFrames(VQArchive& archive) {
    if (m_options & kOptionSymbolsFirst) {
        if (m_dictionary && m_dictionary->FindByName(u"_VQPreloader"))
            WriteFramesWithPreloader(archive);
        else
            WriteFramesSymbolsFirst(archive);
        return;
    }
    VQRenderStreamScope streamScope(archive);
    const std::set<VQRenderDefinition*> reached = DefinitionsFramesReach();
    VQLitePtrList walk;
    CollectExportedSymbols(walk, false);
    for (int i = 0; i < m_frameCount; ++i) {
        const VQRenderFrame* frame = PeekFrame(i);
        if (frame) frame->WriteLabel(archive);
        WritePendingDefinitions(archive, walk);
        if (i == 0) WriteRemainingDefinitions(archive, walk, &reached);
        if (frame) {
            for (VQRenderControlTag* tag : frame->GetTags())
                if (tag->GetTagCode() != kFileAttributesTag) WriteTagWithDependencies(archive, tag, walk);
            frame->WriteStreamBlock(archive);
        }
        VQRenderFrame::WriteShowFrame(archive);
    }
    // A movie without frames still keeps its definitions.
    WritePendingDefinitions(archive, walk);
    WriteRemainingDefinitions(archive, walk);
    archive.BeginWriteTag(0, true);
    archive.EndWriteTag();
}

void VQRenderSpriteDef::WriteFramesSymbolsFirst(VQArchive& archive) {
    VQRenderStreamScope streamScope(archive);
    const std::set<VQRenderDefinition*> reached = DefinitionsFramesReach();
    VQLitePtrList walk;
    CollectExportedSymbols(walk, true);
    for (int i = 0; i < m_frameCount; ++i) {
        const VQRenderFrame* frame = PeekFrame(i);
        if (frame) frame->WriteLabel(archive);
        WritePendingDefinitions(archive, walk);
        if (i == 0) WriteRemainingDefinitions(archive, walk, &reached);
        if (frame) {
            for (VQRenderControlTag* tag : frame->GetTags())
                if (tag->GetTagCode() != kFileAttributesTag) WriteTagWithDependencies(archive, tag, walk);
            frame->WriteStreamBlock(archive);
        }
        VQRenderFrame::WriteShowFrame(archive);
    }
    WriteRemainingDefinitions(archive, walk);
    archive.BeginWriteTag(0, true);
    archive.EndWriteTag();
}

void VQRenderSpriteDef::WriteFramesWithPreloader(VQArchive& archive) {
    VQRenderStreamScope streamScope(archive);
    VQLitePtrList walk;
    VQRenderDefinition* preloader = m_dictionary ? m_dictionary->FindByName(u"_VQPreloader") : nullptr;
    const VQRenderFrame* first = PeekFrame(0);
    std::set<VQRenderControlTag*> writtenFirst;
    // Frame 1, first pass: everything but the init actions of other classes.
    if (first) {
        first->WriteLabel(archive);
        for (VQRenderControlTag* tag : first->GetTags()) {
            if (tag->GetTagCode() == kFileAttributesTag) continue;
            auto* init = VQDynamicCast<VQRenderDoInitAction>(tag);
            bool isPreloader = init && (init->GetClassName() == u"_VQPreloader" ||
                                        (preloader && init->GetTargetId() == preloader->GetId()));
            if (init && !isPreloader) continue;
            WriteTagWithDependencies(archive, tag, walk);
            writtenFirst.insert(tag);
        }
        first->WriteStreamBlock(archive);
    }
    VQRenderFrame::WriteShowFrame(archive);
    // The rest of the movie forms its second frame.
    CollectExportedSymbols(walk, true);
    for (int i = 0; i < m_frameCount; ++i) {
        const VQRenderFrame* frame = PeekFrame(i);
        if (frame) frame->WriteLabel(archive);
        WritePendingDefinitions(archive, walk);
        if (!frame) continue;
        for (VQRenderControlTag* tag : frame->GetTags()) {
            if (tag->GetTagCode() == kFileAttributesTag) continue;
            if (i == 0 && (!VQDynamicCast<VQRenderDoInitAction>(tag) || writtenFirst.count(tag))) continue;
            WriteTagWithDependencies(archive, tag, walk);
        }
        if (i > 0) frame->WriteStreamBlock(archive);
    }
    WriteRemainingDefinitions(archive, walk);
    VQRenderFrame::WriteShowFrame(archive);
    archive.BeginWriteTag(0, true);
    archive.EndWriteTag();
}
