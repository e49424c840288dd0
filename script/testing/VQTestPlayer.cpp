#include "script/testing/VQTestPlayer.h"

#include <algorithm>
#include <cmath>

#include "foundation/text/VQNumberText.h"
#include "script/builtins/VQRenderActionKey.h"
#include "script/builtins/VQRenderActionMouse.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/builtins/VQRenderActionSelection.h"
#include "script/builtins/VQRenderActionStage.h"
#include "script/exec/VQActionInterpreter.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQRenderActionVariable.h"
#include "swf/action/VQRenderDoAction.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFFilter.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/timeline/VQRenderPlaceObject.h"
#include "swf/timeline/VQRenderRemoveObject.h"
#include "swf/timeline/VQRenderSpriteDef.h"

std::string VQTraceCollector::Text() const {
    std::string text;
    for (const std::string& line : traces) text += line + "\n";
    return text;
}

// --- Stand-in display objects --------------------------------------------------------

VQTestDisplayObject* VQTestDisplayObject::Create(VQTestPlayer* player, VQActionValueType type, const VQString& name,
                                                 VQTestMovieClip* parent) {
    auto* object = VQGetActionHeap().Adopt(new VQTestDisplayObject(type), player);
    object->m_player = player;
    object->m_name = name;
    object->m_parent = parent;
    return object;
}

namespace {
// The character of that name in the player's dictionary, or null.
VQRenderDefinition* FindNamedCharacter(VQTestPlayer* player, const VQString& name) {
    VQRenderDictionary* dictionary = player ? player->GetDictionary() : nullptr;
    return dictionary ? dictionary->FindByName(name) : nullptr;
}
}  // namespace

VQRenderDefinition* VQTestDisplayObject::FindCharacterByName(const VQString& name) {
    return FindNamedCharacter(m_player, name);
}

bool VQTestDisplayObject::SetCaretVisible(bool visible) {
    m_requests.push_back(visible ? "caret on" : "caret off");
    return GetType() == kActionTextField;
}

void VQTestDisplayObject::SetSelection(double begin, double end) {
    m_requests.push_back("setSelection " + VQFormatNumber(begin).ToUtf8() + " " + VQFormatNumber(end).ToUtf8());
}

// --- Stand-in sound channel ---------------------------------------------------------

namespace {
std::string PathOf(VQRenderDisplayServices* owner) {
    auto* object = dynamic_cast<VQRenderActionDisplayObject*>(owner);
    if (!object) return "null";
    VQString path;
    object->GetPath(path);
    return path.ToUtf8();
}
}  // namespace

void VQTestSoundChannel::Release() {
    if (--m_count == 0) delete this;
}

void VQTestSoundChannel::SetOwnerObject(VQRenderDisplayServices* owner) {
    m_owner = owner;
    m_log.push_back("owner " + PathOf(owner));
}

void VQTestSoundChannel::SetSoundDef(VQRenderSoundDef* definition) {
    m_log.push_back("soundDef " + std::to_string(definition ? definition->GetId() : -1));
}

void VQTestSoundChannel::SetSoundId(int32_t soundId) {
    m_soundId = soundId;
    m_log.push_back("soundId " + std::to_string(soundId));
}

void VQTestSoundChannel::SetLoopCount(int32_t loops) { m_log.push_back("loops " + std::to_string(loops)); }

void VQTestSoundChannel::SetPlayRange(int64_t start, int64_t end) {
    m_start = start;
    m_end = end;
    m_played = start;
    m_log.push_back("range " + std::to_string(start) + " " + std::to_string(end));
}

void VQTestSoundChannel::SetVolume(int32_t volume) { m_log.push_back("volume " + std::to_string(volume)); }

void VQTestSoundChannel::SetPan(int32_t pan) { m_log.push_back("pan " + std::to_string(std::clamp(pan, -100, 100))); }

void VQTestSoundChannel::SetTransform(int32_t ll, int32_t lr, int32_t rr, int32_t rl) {
    m_log.push_back("transform " + std::to_string(ll) + " " + std::to_string(lr) + " " + std::to_string(rr) + " " +
                    std::to_string(rl));
}

void VQTestSoundChannel::SetCompletionCallback(CompletionCallback callback, void* argument) {
    m_callback = callback;
    m_argument = argument;
    m_log.push_back(callback ? "callback" : "no callback");
}

void VQTestSoundChannel::Complete() {
    CompletionCallback callback = m_callback;
    void* argument = m_argument;
    m_callback = nullptr;
    m_argument = nullptr;
    if (callback) callback(this, argument);
}

void VQTestDisplayObject::GetPath(VQString& out) const {
    if (m_parent) m_parent->GetPath(out);
    out += u".";
    out += m_name;
}

VQRenderActionObject* VQTestDisplayObject::GetMovieRootObject() {
    return m_parent ? m_parent->GetMovieRootObject() : nullptr;
}

namespace {
VQTestDisplayInfo* InfoOf(VQRenderActionObject* object) {
    return object ? dynamic_cast<VQTestDisplayInfo*>(object->Dereference()) : nullptr;
}
}  // namespace

// --- Stand-in movie clip -------------------------------------------------------------

VQTestMovieClip* VQTestMovieClip::Create(VQTestPlayer* player, VQRenderSpriteDef* sprite, const VQString& name,
                                         VQTestMovieClip* parent) {
    auto* clip = VQGetActionHeap().Adopt(new VQTestMovieClip, player);
    clip->m_player = player;
    clip->m_name = name;
    clip->m_parent = parent;
    if (sprite) sprite->AddRef();
    clip->m_sprite = sprite;
    return clip;
}

VQTestMovieClip::~VQTestMovieClip() {
    Clear();
    if (m_sprite) m_sprite->Release();
}

void VQTestMovieClip::Clear() {
    std::map<int, VQRenderActionObject> children;
    children.swap(m_children);
    for (auto& [depth, child] : children) DetachChild(child);
    children.clear();
    VQRenderActionMovieClip::Clear();
}

void VQTestMovieClip::VisitReferences(VQActionReferenceVisitor& visitor) {
    VQRenderActionMovieClip::VisitReferences(visitor);
    for (auto& [depth, child] : m_children) child.VisitReferences(visitor);
}

void VQTestMovieClip::DetachChild(VQRenderActionObject& child) {
    if (VQTestDisplayInfo* info = InfoOf(child.GetTarget())) info->m_parent = nullptr;
}

VQRenderActionObject* VQTestMovieClip::ChildNamed(const VQRenderActionObject& name) const {
    if (name.GetType() != kActionString) return nullptr;
    for (const auto& [depth, child] : m_children) {
        VQTestDisplayInfo* info = InfoOf(child.GetTarget());
        if (info && info->m_name.CompareNoCase(name.GetString().c_str()) == 0) return child.GetTarget();
    }
    return nullptr;
}

bool VQTestMovieClip::GetMember(const VQRenderActionObject& name, VQRenderActionObject& out) {
    if (FindOwnMember(name)) return VQRenderActionObject::GetMember(name, out);
    if (name.GetType() == kActionString) {
        const VQString& n = name.GetString();
        if (n == u"_root") {
            out.SetReference(GetMovieRootObject());
            return true;
        }
        if (n == u"_parent") {
            if (!m_parent) return false;
            out.SetReference(m_parent);
            return true;
        }
        if (n == u"_name") {
            out.SetString(m_name);
            return true;
        }
        if (n == u"_currentframe" || n == u"_totalframes" || n == u"_target" || n == u"_x" || n == u"_y")
            return GetProperty(n == u"_x" ? 0 : n == u"_y" ? 1 : n == u"_currentframe" ? 4 : n == u"_totalframes" ? 5 : 11, out);
        if (VQRenderActionObject* child = ChildNamed(name)) {
            out.SetReference(child);
            return true;
        }
    }
    return VQRenderActionObject::GetMember(name, out);
}

void VQTestMovieClip::GetPath(VQString& out) const {
    if (!m_parent) {
        out = u"_level0";
        return;
    }
    m_parent->GetPath(out);
    out += u".";
    out += m_name;
}

VQRenderActionObject* VQTestMovieClip::GetMovieRootObject() {
    VQTestMovieClip* clip = this;
    while (clip->m_parent) clip = clip->m_parent;
    return clip;
}

VQRenderDisplayServices* VQTestMovieClip::GetMovieRoot() { return static_cast<VQTestMovieClip*>(GetMovieRootObject()); }

bool VQTestMovieClip::GetProperty(int number, VQRenderActionObject& out) {
    switch (number) {
    case 0: out.SetDouble(m_x); return true;
    case 1: out.SetDouble(m_y); return true;
    case 4: out.SetInteger(m_frame + 1); return true;
    case 5: out.SetInteger(m_sprite ? m_sprite->GetFrameCount() : 1); return true;
    case 11: {
        VQString path;
        if (!m_parent) {
            path = u"/";
        } else {
            for (const VQTestMovieClip* c = this; c->m_parent; c = c->m_parent) path = VQString(u"/") + c->m_name + path;
        }
        out.SetString(path);
        return true;
    }
    case 13: out.SetString(m_name); return true;
    default: return false;
    }
}

void VQTestMovieClip::SetProperty(int number, const VQRenderActionObject& value) {
    m_commands.push_back("setProperty " + std::to_string(number) + " " + value.ToText().ToUtf8());
    if (number == 0) m_x = value.ToNumber();
    if (number == 1) m_y = value.ToNumber();
    if (number == 13) m_name = value.ToText();
}

void VQTestMovieClip::RemoveFromParent() {
    m_commands.push_back("remove");
    if (!m_parent) return;
    VQTestMovieClip* parent = m_parent;
    for (auto it = parent->m_children.begin(); it != parent->m_children.end(); ++it) {
        if (it->second.GetTarget() == this) {
            m_parent = nullptr;
            parent->m_children.erase(it);
            return;
        }
    }
}

void VQTestMovieClip::StartDrag(bool lockCenter, const VQActionDragRect& constraint) {
    m_commands.push_back(lockCenter ? "startDrag lock" : "startDrag");
    m_dragRect = constraint;
    m_displayFlags |= kDragging;
    if (VQActionPlayer* player = GetOwner()) player->SetDragTarget(this);
}

void VQTestMovieClip::ShowFrame(int index) {
    if (!m_sprite) return;
    VQRenderFrame* frame = m_sprite->GetFrame(index);
    if (frame) frame->Execute(this, index, false);
}

void VQTestMovieClip::GotoFrame(int index, int flags) {
    m_commands.push_back("gotoFrame " + std::to_string(index));
    int count = m_sprite ? m_sprite->GetFrameCount() : 1;
    if ((flags & kGotoWithin) && (index < 0 || index >= count)) return;
    if (index < 0) index = 0;
    if (index >= count) index = count - 1;
    if (index == m_frame || !m_sprite) return;
    if (index > m_frame) {
        m_sprite->ReplayFrames(this, index, m_frame);
    } else {
        for (auto& [depth, child] : m_children) DetachChild(child);
        m_children.clear();
        m_childCharacter.clear();
        m_sprite->ReplayFrames(this, index, -1);
    }
    m_frame = index;
}

void VQTestMovieClip::GotoLabel(const VQString& label, int flags) {
    m_commands.push_back("gotoLabel " + label.ToUtf8());
    int index = m_sprite ? m_sprite->FindFrameByLabel(label) : -1;
    if (index >= 0) GotoFrame(index, flags);
}

void VQTestMovieClip::Play() {
    m_commands.push_back("play");
    m_playing = true;
}

void VQTestMovieClip::Stop() {
    m_commands.push_back("stop");
    m_playing = false;
}

void VQTestMovieClip::GotoValue(const VQRenderActionObject& frame, bool play) {
    const VQRenderActionObject* f = frame.Dereference();
    if (f->GetType() == kActionString && !f->IsNumericString()) {
        GotoLabel(f->GetString(), 0);
    } else {
        double n = f->ToNumber();
        if (!VQRenderActionObject::IsNaNValue(n) && n >= 1 && n < 2147483647.0) GotoFrame(int(n) - 1, 0);
    }
    m_playing = play;
}

void VQTestMovieClip::GotoAndStop(const VQRenderActionObject& frame) {
    m_commands.push_back("gotoAndStop " + frame.ToText().ToUtf8());
    GotoValue(frame, false);
}

void VQTestMovieClip::GotoAndPlay(const VQRenderActionObject& frame) {
    m_commands.push_back("gotoAndPlay " + frame.ToText().ToUtf8());
    GotoValue(frame, true);
}

void VQTestMovieClip::CallFrameNumber(int index) {
    m_commands.push_back("callFrame " + std::to_string(index));
    if (m_sprite) m_sprite->ExecuteFrameActions(this, index);
}

void VQTestMovieClip::CallFrameLabel(const VQString& label) {
    m_commands.push_back("callLabel " + label.ToUtf8());
    int index = m_sprite ? m_sprite->FindFrameByLabel(label) : -1;
    if (index >= 0) m_sprite->ExecuteFrameActions(this, index);
}

void VQTestMovieClip::DuplicateMovieClip(const VQRenderActionObject& name, int depth, VQRenderActionObject*) {
    m_commands.push_back("duplicate " + name.ToText().ToUtf8() + " " + std::to_string(depth));
    if (!m_parent) return;
    VQTestMovieClip* copy = Create(m_player, m_sprite, name.ToText(), m_parent);
    m_parent->m_children[depth] = VQRenderActionObject(copy);
    copy->ShowFrame(0);
}

VQRenderPlayerServices* VQTestMovieClip::GetPlayer() { return m_player; }

VQRenderDefinition* VQTestMovieClip::FindCharacterByName(const VQString& name) {
    return FindNamedCharacter(m_player, name);
}

void VQTestMovieClip::SetStreamTransform(int32_t ll, int32_t lr, int32_t rr, int32_t rl) {
    m_requests.push_back("streamTransform " + std::to_string(ll) + " " + std::to_string(lr) + " " + std::to_string(rr) +
                         " " + std::to_string(rl));
}

VQRenderDefinition* VQTestMovieClip::FindCharacterById(int32_t id) {
    VQRenderDictionary* dictionary = m_player ? m_player->GetDictionary() : nullptr;
    if (!dictionary) return nullptr;
    return id == -1 ? dictionary->GetRootSprite() : dictionary->GetDefinition(id);
}

VQRenderDisplayServices* VQTestMovieClip::CreateChild(VQRenderPlaceObject& placement, bool, bool absoluteDepth) {
    int depth = placement.GetDepth() - (absoluteDepth ? 0 : 0x4000);
    auto existing = m_children.find(depth);
    bool hasCharacter = placement.HasFlag(VQRenderPlaceObject::flagHasCharacter);
    if (existing != m_children.end()) {
        VQTestDisplayInfo* info = InfoOf(existing->second.GetTarget());
        if (!hasCharacter || m_childCharacter[depth] == placement.GetCharacterId()) {
            if (info && placement.HasFlag(VQRenderPlaceObject::flagHasName)) info->m_name = placement.GetInstanceName();
            return static_cast<VQTestMovieClip*>(VQAsMovieClip(existing->second.GetTarget()));
        }
        DetachChild(existing->second);
        m_children.erase(existing);
    }
    if (!hasCharacter) return nullptr;
    // A sprite that places itself (directly or further down) stops growing here.
    int nesting = 0;
    for (VQTestMovieClip* c = this; c; c = c->m_parent) ++nesting;
    if (nesting > 64) return nullptr;
    VQRenderDefinition* definition = FindCharacterById(placement.GetCharacterId());
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(definition);
    if (sprite) sprite->RunInitAction(GetMovieRoot());
    VQString name = placement.HasFlag(VQRenderPlaceObject::flagHasName)
                        ? placement.GetInstanceName()
                        : VQString::Formatted(u"instance%d", depth + 0x4000);
    m_childCharacter[depth] = placement.GetCharacterId();
    if (!sprite) {
        int code = definition ? definition->GetTagCode() : -1;
        VQActionValueType type = (code == 7 || code == 34) ? kActionButton : code == 37 ? kActionTextField : kActionDisplayObject;
        m_children[depth] = VQRenderActionObject(VQTestDisplayObject::Create(m_player, type, name, this));
        return nullptr;
    }
    VQTestMovieClip* child = Create(m_player, sprite, name, this);
    m_children[depth] = VQRenderActionObject(child);
    child->ShowFrame(0);
    return child;
}

int VQTestMovieClip::RemoveRecordInstance(VQRenderRemoveObject& tag, int) {
    auto it = m_children.find(tag.GetDepth() - 0x4000);
    if (it == m_children.end()) return 0;
    DetachChild(it->second);
    m_children.erase(it);
    return 1;
}

void VQTestMovieClip::QueueActions(VQRenderDoAction& tag) {
    if (m_player) m_player->QueueActions(this, tag);
}

VQTestMovieClip* VQTestMovieClip::AddChildClip(const VQString& name, int depth) {
    VQTestMovieClip* child = Create(m_player, nullptr, name, this);
    auto existing = m_children.find(depth);
    if (existing != m_children.end()) DetachChild(existing->second);
    m_children[depth] = VQRenderActionObject(child);
    return child;
}

VQTestDisplayObject* VQTestMovieClip::AddChildObject(VQActionValueType type, const VQString& name, int depth) {
    VQTestDisplayObject* child = VQTestDisplayObject::Create(m_player, type, name, this);
    auto existing = m_children.find(depth);
    if (existing != m_children.end()) DetachChild(existing->second);
    m_children[depth] = VQRenderActionObject(child);
    return child;
}

void VQTestMovieClip::AdvanceFrame() {
    if (!m_playing || !m_sprite) return;
    int count = m_sprite->GetFrameCount();
    if (count <= 1) return;
    int next = m_frame + 1;
    if (next >= count) {
        // The timeline loops: it starts again from an empty display list.
        for (auto& [depth, child] : m_children) DetachChild(child);
        m_children.clear();
        m_childCharacter.clear();
        next = 0;
    }
    m_frame = next;
    ShowFrame(next);
}

void VQTestMovieClip::CollectClips(std::vector<VQTestMovieClip*>& out) {
    out.push_back(this);
    for (auto& [depth, child] : m_children)
        if (auto* c = static_cast<VQTestMovieClip*>(VQAsMovieClip(child.GetTarget()))) c->CollectClips(out);
}

// --- Stand-in player ----------------------------------------------------------------

namespace {
VQTestMovieClip* ThisClip(VQRenderActionContext& context) {
    return static_cast<VQTestMovieClip*>(VQAsMovieClip(context.GetThis()));
}

void ClipPlay(VQRenderActionContext& context, int count) {
    DropActionArguments(context, count);
    if (VQTestMovieClip* clip = ThisClip(context)) clip->Play();
}

void ClipStop(VQRenderActionContext& context, int count) {
    DropActionArguments(context, count);
    if (VQTestMovieClip* clip = ThisClip(context)) clip->Stop();
}

void ClipNextFrame(VQRenderActionContext& context, int count) {
    DropActionArguments(context, count);
    if (VQTestMovieClip* clip = ThisClip(context)) {
        clip->GotoFrame(clip->GetCurrentFrame() + 1, 0);
        clip->Stop();
    }
}

void ClipPrevFrame(VQRenderActionContext& context, int count) {
    DropActionArguments(context, count);
    if (VQTestMovieClip* clip = ThisClip(context)) {
        clip->GotoFrame(clip->GetCurrentFrame() - 1, 0);
        clip->Stop();
    }
}
}  // namespace

VQTestPlayer::VQTestPlayer() {
    m_savedSink = VQActionEngine::Get().GetTraceSink();
    VQActionEngine::Get().SetTraceSink(&m_traces);
    // A small MovieClip class: the frame commands a stand-in clip answers.
    VQRenderActionObject* prototype = DefineNativeClass(GetGlobalObject(), u"MovieClip", nullptr, nullptr);
    VQRenderActionObjectClass::InitPrototype(prototype);
    constexpr uint32_t flags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
    prototype->SetMember(u"play", VQRenderActionObject(&ClipPlay), flags);
    prototype->SetMember(u"stop", VQRenderActionObject(&ClipStop), flags);
    prototype->SetMember(u"nextFrame", VQRenderActionObject(&ClipNextFrame), flags);
    prototype->SetMember(u"prevFrame", VQRenderActionObject(&ClipPrevFrame), flags);
    prototype->SetMember(u"gotoAndStop", VQRenderActionObject(&VQRenderActionMovieClip::NativeGotoAndStop), flags);
    prototype->SetMember(u"gotoAndPlay", VQRenderActionObject(&VQRenderActionMovieClip::NativeGotoAndPlay), flags);
    SetTypePrototype(kActionMovieClip, prototype);

    m_root = VQTestMovieClip::Create(this, nullptr, VQString(), nullptr);
    m_root->AddRef();
}

VQTestPlayer::~VQTestPlayer() {
    for (auto& entry : m_queue) entry.second->Release();
    m_queue.clear();
    m_root->Release();
    m_root = nullptr;
    ShutdownScriptState();
    // The Sounds took their callbacks off the channels as they were cleared.
    for (VQTestSoundChannel* channel : m_playing) channel->Release();
    m_playing.clear();
    for (VQTestSoundChannel* channel : m_channels) channel->Release();
    m_channels.clear();
    if (m_dictionary) m_dictionary->Release();
    if (VQActionEngine::Get().GetTraceSink() == &m_traces) VQActionEngine::Get().SetTraceSink(m_savedSink);
}

bool VQTestPlayer::Run(const std::vector<uint8_t>& bytes) {
    return Run(std::make_shared<VQActionBlock>(bytes.data(), int(bytes.size())));
}

bool VQTestPlayer::Run(const VQActionBlockRef& block) { return VQActionInterpreter::Execute(*this, m_root, block); }

bool VQTestPlayer::LoadMovie(const uint8_t* bytes, size_t length) {
    if (m_dictionary) return false;
    m_dictionary = new VQRenderDictionary;
    m_dictionary->SetRefCounted();
    m_dictionary->AddRef();
    auto* rootSprite = new VQRenderSpriteDef(-1, 0, m_dictionary);
    rootSprite->SetRefCounted();
    m_dictionary->SetDefinition(-1, rootSprite);
    VQRenderSWFFilter reader;
    bool ok = reader.LoadMemory(bytes, uint32_t(length), -1, this, m_dictionary, rootSprite, false);
    if (!ok || !m_dictionary->GetRootSprite()) return false;
    m_swfVersion = reader.GetVersion();
    int rate = reader.GetFrameRate();
    if (rate > 0) m_frameRateMs = std::max(1, int(256000 / rate));
    VQTestMovieClip* root = VQTestMovieClip::Create(this, m_dictionary->GetRootSprite(), VQString(), nullptr);
    root->AddRef();
    m_root->Release();
    m_root = root;
    // A new movie in level 0.
    ClearBuiltinListeners();
    return true;
}

void VQTestPlayer::PlayFrames(int frames) {
    for (int i = 0; i < frames; ++i) {
        if (i == 0) {
            m_root->GotoFrame(0, 0);
            m_root->m_commands.clear();
            if (VQRenderSpriteDef* sprite = m_dictionary ? m_dictionary->GetRootSprite() : nullptr)
                if (VQRenderFrame* frame = sprite->GetFrame(0)) frame->Execute(m_root, 0, false);
        } else {
            m_time += m_frameRateMs;
            std::vector<VQTestMovieClip*> clips;
            m_root->CollectClips(clips);
            std::vector<VQRenderActionObject> held;
            for (VQTestMovieClip* clip : clips) held.emplace_back(clip);
            for (VQTestMovieClip* clip : clips) clip->AdvanceFrame();
        }
        DrainActions();
        VQActionEngine::Get().SafePoint();
    }
}

void VQTestPlayer::QueueActions(VQTestMovieClip* clip, VQRenderDoAction& tag) {
    tag.AddRef();
    m_queue.emplace_back(VQRenderActionObject(clip), &tag);
}

void VQTestPlayer::DrainActions() {
    // A script that keeps queueing frames (a goto to its own frame) stops here.
    constexpr int kMaxRunsPerFrame = 10000;
    for (int runs = 0; !m_queue.empty(); ++runs) {
        auto [clip, tag] = std::move(m_queue.front());
        m_queue.erase(m_queue.begin());
        if (runs < kMaxRunsPerFrame) {
            if (auto* c = static_cast<VQTestMovieClip*>(VQAsMovieClip(clip.GetTarget()))) tag->Execute(c, 0, 0);
        }
        tag->Release();
    }
}

VQRenderActionObject* VQTestPlayer::GetLevel(int level) { return level == 0 ? m_root : nullptr; }

void VQTestPlayer::QueueLoadMovie(const VQString& url, VQRenderActionMovieClip*, uint8_t flags) {
    m_commands.push_back("loadMovie " + url.ToUtf8() + " " + std::to_string(flags));
}

void VQTestPlayer::QueueLoadMovieNum(const VQString& url, int level) {
    m_commands.push_back("loadMovieNum " + url.ToUtf8() + " " + std::to_string(level));
}

bool VQTestPlayer::IsInitActionDone(const VQRenderSpriteDef* sprite) const {
    return std::find(m_initDone.begin(), m_initDone.end(), sprite) != m_initDone.end();
}

void VQTestPlayer::MarkInitActionDone(const VQRenderSpriteDef* sprite) { m_initDone.push_back(sprite); }

// --- Host, stage and mixer -----------------------------------------------------------

bool VQTestPlayer::GetHostKeyState(int virtualKey, bool& down, bool& toggled) {
    m_commands.push_back("keyState " + std::to_string(virtualKey));
    down = toggled = false;
    if (!m_hostKeys) return false;
    auto it = m_keyStates.find(virtualKey);
    if (it != m_keyStates.end()) {
        down = it->second.down;
        toggled = it->second.toggled;
    }
    return true;
}

bool VQTestPlayer::CallCursorCallback(bool show, int& answer) {
    m_commands.push_back(show ? "cursor show" : "cursor hide");
    if (!m_hostCursor) return false;
    answer = m_cursorVisible ? 1 : 0;
    m_cursorVisible = show;
    return true;
}

void VQTestPlayer::SetViewRect(const VQRect& pixels, bool) {
    m_viewRect = pixels;
    if (VQRenderActionStage* stage = GetStageObject()) stage->BroadcastResize(false);
}

VQRenderSoundChannelServices* VQTestPlayer::CreateSoundChannel() {
    auto* channel = new VQTestSoundChannel;
    channel->AddRef();
    m_channels.push_back(channel);
    m_commands.push_back("createChannel " + std::to_string(m_channels.size()));
    return channel;
}

bool VQTestPlayer::StartSoundChannel(VQRenderSoundChannelServices* channel) {
    auto it = std::find(m_channels.begin(), m_channels.end(), channel);
    if (it == m_channels.end()) return false;
    m_commands.push_back("startChannel " + std::to_string(it - m_channels.begin() + 1));
    if (m_refuseSounds) return false;
    (*it)->AddRef();
    m_playing.push_back(*it);
    return true;
}

namespace {
std::string OwnerText(VQRenderActionObject* owner) {
    if (!owner) return "null";
    VQString text;
    owner->Dereference()->ToString(text);
    return text.ToUtf8();
}

// Channels taken off the playing list report their end (played through first when
// asked); each is released even when a callback throws.
void EndChannels(std::vector<VQTestSoundChannel*>& channels, bool playedThrough) {
    struct ReleaseAll {
        std::vector<VQTestSoundChannel*>& channels;
        ~ReleaseAll() {
            for (VQTestSoundChannel* channel : channels) channel->Release();
        }
    } release{channels};
    for (VQTestSoundChannel* channel : channels) {
        if (playedThrough) channel->m_played = channel->m_end;
        channel->Complete();
    }
}
}  // namespace

void VQTestPlayer::StopSounds(VQRenderActionObject* owner, int32_t soundId) {
    m_commands.push_back("stopSounds " + OwnerText(owner) + " " + std::to_string(soundId));
    auto* services = owner ? dynamic_cast<VQRenderDisplayServices*>(owner->Dereference()) : nullptr;
    std::vector<VQTestSoundChannel*> stopped;
    for (auto it = m_playing.begin(); it != m_playing.end();) {
        bool match = (!owner || (*it)->m_owner == services) && (soundId == -1 || (*it)->m_soundId == soundId);
        if (match) {
            stopped.push_back(*it);
            it = m_playing.erase(it);
        } else {
            ++it;
        }
    }
    EndChannels(stopped, false);
}

void VQTestPlayer::SetOwnerVolume(VQRenderActionObject* owner, int32_t volume) {
    m_commands.push_back("ownerVolume " + OwnerText(owner) + " " + std::to_string(volume));
}

void VQTestPlayer::FinishSounds() {
    std::vector<VQTestSoundChannel*> finished;
    finished.swap(m_playing);
    EndChannels(finished, true);
}

void VQTestPlayer::OnKey(uint16_t keyCode, uint16_t charCode, int event) {
    if (VQRenderActionKey* key = GetKeyObject()) key->SetLastKey(keyCode, charCode);
    if (VQRenderActionSelection* selection = GetSelectionObject()) selection->ForwardKey(event);
    if (VQRenderActionKey* key = GetKeyObject()) key->BroadcastKeyEvent(event);
}

void VQTestPlayer::OnMouse(int event) {
    if (VQRenderActionMouse* mouse = GetMouseObject()) mouse->BroadcastMouseEvent(event);
}
