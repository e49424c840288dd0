/*
 * Lets scripts play exported sounds: a Sound object keeps a definition, volume, pan and transform,
 * and Start copies them to a new mixer channel. Later changes go to the latest channel, m_channel,
 * and to the target clip's streaming sound. Channels that still owe a completion are listed in
 * m_pending, and each entry stands for one count the Sound holds on itself, so list and count must
 * change together. ChannelComplete takes an entry out, refreshes the position and may call the
 * onSoundComplete handler. The natives struct turns script arguments into calls on these methods,
 * and InitPrototype publishes it.
 */
#include "script/builtins/VQRenderActionSound.h"

#include <algorithm>
#include <cmath>

#include "script/builtins/VQRenderActionFunction.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQActionTargets.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/exec/VQVariableScope.h"
#include "script/player/VQActionPlayer.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQActionNames.h"
#include "swf/sound/VQRenderSoundDef.h"

namespace {
// A number as the engine's integer (NaN and numbers outside 32 bits read as -2147483648).
int32_t ToInteger(const VQRenderActionObject& value) {
    return VQRenderActionObject(value.Dereference()->ToNumber()).GetInteger();
}

// The target of a Sound: movie clips and buttons only.
bool IsSoundTarget(const VQRenderActionObject* value) {
    // A null value counts as undefined, so it is no target and callers need no check of their own.
    int type = value ? value->GetType() : kActionUndefined;
    return type == kActionMovieClip || type == kActionButton;
}

// The terms "ll", "lr", "rr" and "rl" of a transform object; a term it lacks keeps the
// value terms holds.
void ReadTransformTerms(VQRenderActionObject& source, int32_t (&terms)[4]) {
    // The array order fixes the index of each term: 0 is ll, 1 lr, 2 rr and 3 rl. Both callers
    // pass the terms on in this order, with rr before rl, so a change here must be made there too.
    static const char16_t* const names[4] = {u"ll", u"lr", u"rr", u"rl"};
    for (int i = 0; i < 4; ++i) {
        VQRenderActionObject term;
        if (source.GetMember(VQRenderActionObject(names[i]), term)) terms[i] = ToInteger(term);
    }
}
}  // namespace

// The defaults are volume 100, pan 0 and a transform of 100 for ll and rr with 0 for the cross
// terms, so a Sound that is started without any setting sends these values to its channel.
VQRenderActionSound::VQRenderActionSound() : VQRenderActionObject(kActionSound, 0) {
    m_pan.SetInteger(0);
    m_volume.SetInteger(100);
    m_transform.AddMember(u"ll", VQRenderActionObject(100.0));
    m_transform.AddMember(u"lr", VQRenderActionObject(0.0));
    m_transform.AddMember(u"rr", VQRenderActionObject(100.0));
    m_transform.AddMember(u"rl", VQRenderActionObject(0.0));
}

VQRenderActionSound::~VQRenderActionSound() { Clear(); }

// The callbacks come off first, so that no channel can report back to a Sound whose fields are
// being emptied. Each step leaves its field empty, so when the destructor runs this again after an
// earlier Clear, nothing is released twice.
void VQRenderActionSound::Clear() {
    DetachChannels();
    ReleaseChannel();
    AttachSound(nullptr);
    m_target.SetUndefined();
    m_loadHandler.SetUndefined();
    m_completionHandler.SetUndefined();
    RemoveAllMembers();
}

void VQRenderActionSound::VisitReferences(VQActionReferenceVisitor& visitor) {
    VQRenderActionObject::VisitReferences(visitor);
    // These values are fields, not script members, so the base class does not report them. A new
    // field that can hold an object belongs in this list.
    for (VQRenderActionObject* value : {&m_target, &m_duration, &m_pan, &m_position, &m_transform, &m_volume,
                                        &m_loadHandler, &m_completionHandler})
        value->VisitReferences(visitor);
}

VQRenderActionSound* VQRenderActionSound::From(VQRenderActionObject* value) {
    if (!value) return nullptr;
    // The cast alone is not enough: the type number must match as well. Null, and values of other
    // classes, give null, which the natives use as their test of this.
    auto* sound = dynamic_cast<VQRenderActionSound*>(value->Dereference());
    return sound && sound->GetType() == kActionSound ? sound : nullptr;
}

// The type is tested again on each read, not just in SetTarget, so the callers get a clip or a
// button, or null.
VQRenderActionDisplayObject* VQRenderActionSound::GetTarget() const {
    VQRenderActionObject* target = m_target.GetTarget();
    return IsSoundTarget(target) ? VQAsDisplayObject(target) : nullptr;
}

void VQRenderActionSound::SetTarget(VQRenderActionObject* target) {
    target = target ? target->Dereference() : nullptr;
    if (IsSoundTarget(target)) m_target.SetReference(target);
    else m_target.SetUndefined();
}

int32_t VQRenderActionSound::SampleRate(const VQRenderSoundDef* sound) {
    static const int32_t rates[] = {5512, 11025, 22050, 44100};
    // Bits 2 and 3 of the format select the rate: a format of 0x0A gives 10 >> 2 = 2, so 22050.
    // Null gives 0, which callers test before they divide by the rate.
    return sound ? rates[(sound->GetFormat() >> 2) & 3] : 0;
}

int VQRenderActionSound::SampleShift(const VQRenderSoundDef* sound) {
    // Each step down in rate halves it, so the shift counts the doublings up to 44100: rate code 1
    // (11025) gives 3 - 1 = 2, and 11025 << 2 = 44100.
    return sound ? 3 - ((sound->GetFormat() >> 2) & 3) : 0;
}

void VQRenderActionSound::AttachSound(VQRenderSoundDef* sound) {
    // The new reference is taken before the old one goes. When the same definition is attached
    // again, releasing first could drop its last count and leave m_sound dangling.
    if (sound) sound->AddRef();
    if (m_sound) m_sound->Release();
    m_sound = sound;
    if (!sound) return;
    int32_t rate = SampleRate(sound);
    // The count is widened to 64 bits before the multiplication, which would overflow 32 bits
    // after about 2.1 million samples. For example, 33075 samples at 22050 Hz give 33075000 /
    // 22050 = 1500 ms; fractions of a millisecond are cut off.
    if (rate != 0) m_duration.SetDouble(double(int64_t(sound->GetSampleCount()) * 1000 / rate));
    m_position.SetInteger(0);
}

void VQRenderActionSound::ReleaseChannel() {
    VQRenderSoundChannelServices* channel = m_channel;
    // The field is emptied before the release, so code that runs during Release finds no channel
    // here.
    m_channel = nullptr;
    if (channel) channel->Release();
}

void VQRenderActionSound::DetachChannels() {
    std::vector<VQRenderSoundChannelServices*> pending;
    // The list is swapped out first, so a completion that arrives meanwhile finds no entry in
    // m_pending and returns without giving back a count that the loop below gives back.
    pending.swap(m_pending);
    for (VQRenderSoundChannelServices* channel : pending) channel->SetCompletionCallback(nullptr, nullptr);
    // One Release for each AddRef made in Start. The loop reads the local vector, not the member,
    // so its condition does not depend on this object after a Release.
    for (size_t i = 0; i < pending.size(); ++i) Release();
}

void VQRenderActionSound::Start(double seconds, int32_t loops) {
    VQActionPlayer* player = GetOwner();
    if (!player || !m_sound) return;
    // This gives up the reference to the earlier channel but does not stop it. If that channel is
    // still pending, its completion later gives back its count without running the handler,
    // because it is no longer m_channel.
    ReleaseChannel();
    VQRenderSoundChannelServices* channel = player->CreateSoundChannel();
    if (!channel) return;
    m_channel = channel;  // the reference the mixer gave with it

    int32_t rate = SampleRate(m_sound);
    int shift = SampleShift(m_sound);
    // Far past any sound's end, and small enough to shift without overflow.
    constexpr double kMaxStart = 9007199254740992.0;
    // NaN and negative times start at 0. A start of 1.5 s at 22050 Hz is sample 33075, and the
    // shift by 1 below makes it 66150, since the channel counts in samples at 44100 Hz. The
    // largest start, 2 to the power 53, shifted by at most 3 still fits in 64 bits.
    double first = IsNaNValue(seconds) || seconds < 0 ? 0 : std::min(std::trunc(rate * seconds), kMaxStart);
    channel->SetSoundDef(m_sound);
    channel->SetSoundId(m_sound->GetId());
    channel->SetLoopCount(loops);
    channel->SetPlayRange(int64_t(first) << shift, int64_t(m_sound->GetSampleCount()) << shift);
    // Without a target the cast of null gives null, so the channel has no owner object.
    channel->SetOwnerObject(dynamic_cast<VQRenderDisplayServices*>(GetTarget()));

    // Volume, pan and transform are set before StartSoundChannel, so the channel already has them
    // when it is handed to the player.
    channel->SetVolume(ToInteger(m_volume));
    channel->SetPan(ToInteger(m_pan));
    int32_t terms[4] = {100, 0, 100, 0};
    ReadTransformTerms(m_transform, terms);
    channel->SetTransform(terms[0], terms[1], terms[2], terms[3]);

    // A Sound that is not counted cannot keep itself alive this way, so it gets no callback and
    // its onSoundComplete handler does not run. The entry and the count are made before the
    // channel starts, so a completion that comes during the start finds them.
    if (IsCounted()) {
        AddRef();
        m_pending.push_back(channel);
        channel->SetCompletionCallback(&OnChannelComplete, this);
    }
    if (player->StartSoundChannel(channel)) return;
    // Refused (the mixer is full): no channel, no completion.
    auto it = std::find(m_pending.begin(), m_pending.end(), channel);
    // The entry may be gone already if the completion came during the start; its count was then
    // given back there. Releasing without this test would give it back twice.
    if (it != m_pending.end()) {
        m_pending.erase(it);
        channel->SetCompletionCallback(nullptr, nullptr);
        Release();
    }
    // The channel reference goes last because the lines above still call the channel.
    if (m_channel == channel) ReleaseChannel();
}

// Nothing in the Sound changes here: m_channel and m_pending stay as they are until the completion
// of the channel arrives.
void VQRenderActionSound::Stop(int32_t soundId) {
    if (VQActionPlayer* player = GetOwner()) player->StopSounds(GetTarget(), soundId);
}

void VQRenderActionSound::SetPan(int32_t pan) {
    // The value is kept even without a player, so the next Start can pass it on. SetVolume and
    // SetTransform do the same.
    m_pan.SetInteger(pan);
    if (!GetOwner()) return;
    if (m_channel) m_channel->SetPan(pan);
    if (VQRenderActionMovieClip* clip = VQAsMovieClip(GetTarget())) clip->SetStreamPan(pan);
}

void VQRenderActionSound::SetVolume(int32_t volume) {
    m_volume.SetInteger(volume);
    VQActionPlayer* player = GetOwner();
    if (!player) return;
    if (m_channel) m_channel->SetVolume(volume);
    VQRenderActionDisplayObject* target = GetTarget();
    if (!target) return;
    if (VQRenderActionMovieClip* clip = VQAsMovieClip(target)) clip->SetStreamVolume(volume);
    // Volume goes one step further than pan and transform: the player is told the volume for the
    // target itself. Without a target the method has returned by now, and just the latest channel
    // has changed.
    player->SetOwnerVolume(target, volume);
}

void VQRenderActionSound::SetTransform(int32_t ll, int32_t lr, int32_t rr, int32_t rl) {
    // The terms are kept as members of m_transform, where Start reads them back by name and
    // getTransform copies them for scripts.
    m_transform.SetMember(u"ll", VQRenderActionObject(ll));
    m_transform.SetMember(u"lr", VQRenderActionObject(lr));
    m_transform.SetMember(u"rr", VQRenderActionObject(rr));
    m_transform.SetMember(u"rl", VQRenderActionObject(rl));
    if (!GetOwner()) return;
    if (m_channel) m_channel->SetTransform(ll, lr, rr, rl);
    if (VQRenderActionMovieClip* clip = VQAsMovieClip(GetTarget())) clip->SetStreamTransform(ll, lr, rr, rl);
}

// Without a channel the last value stays, so a script can still read the final position after the
// sound has ended and its channel is released.
void VQRenderActionSound::UpdatePosition() {
    if (!m_channel || !m_sound) return;
    int32_t rate = SampleRate(m_sound);
    if (rate == 0) return;
    // Samples of the sound's own rate; bounded so that the product cannot overflow.
    int64_t played = std::clamp<int64_t>(m_channel->GetPlayedPosition() >> SampleShift(m_sound), 0, int64_t(1) << 50);
    // The played position counts at 44100 Hz and is shifted down to the sound's own rate first.
    // For a 22050 Hz sound, 66150 >> 1 = 33075 samples, and 33075000 / 22050 = 1500 ms. The bound
    // of 2 to the power 50 times 1000 stays below 2 to the power 60.
    m_position.SetDouble(double(played * 1000 / rate));
}

void VQRenderActionSound::OnChannelComplete(VQRenderSoundChannelServices* channel, void* argument) {
    // The argument is the Sound that Start registered with the callback; the count taken there
    // keeps it alive until this call.
    if (argument) static_cast<VQRenderActionSound*>(argument)->ChannelComplete(channel);
}

void VQRenderActionSound::ChannelComplete(VQRenderSoundChannelServices* channel) {
    auto it = std::find(m_pending.begin(), m_pending.end(), channel);
    // Returns before giveBack exists, so a channel that is not listed costs the Sound no count.
    if (it == m_pending.end()) return;
    // The entry goes before the handler runs. If the handler leads to DetachChannels, that gives
    // back the counts of the other channels and leaves this one to giveBack.
    m_pending.erase(it);
    // The count the channel held on this Sound goes last, whatever the handler does.
    struct GiveBack {
        VQRenderActionSound* sound;
        ~GiveBack() { sound->Release(); }
    } giveBack{this};
    // A channel that a later Start replaced ends here: its count is given back, but position and
    // handler belong to the newer channel.
    if (channel != m_channel) return;
    UpdatePosition();
    // Read before ReleaseChannel, which may drop the last reference to the channel. A channel that
    // finished short of its end position, for instance because it was stopped, does not run the
    // handler.
    bool ended = channel->GetPlayedPosition() >= channel->GetEndPosition();
    // Dropped before the handler runs: a handler that starts the sound again keeps the
    // new channel.
    ReleaseChannel();
    if (!ended) return;
    // The copy holds the function while it runs, even if the handler assigns another value to
    // onSoundComplete. A value that is no function is passed over.
    VQRenderActionObject handler(m_completionHandler);
    if (VQAsScriptFunction(&handler)) CallFunctionWithThis(handler, this, 0, nullptr);
}

// --- Script members ----------------------------------------------------------------

struct VQRenderActionSoundNatives {
    // The Sound this, or null.
    static VQRenderActionSound* This(VQRenderActionContext& context) { return VQRenderActionSound::From(context.GetThis()); }

    // The sound definition exported under the name in the target's movie, or without a
    // target in the movie of the timeline the script runs on.
    static VQRenderSoundDef* FindSound(VQRenderActionContext& context, VQRenderActionSound* sound,
                                       const VQRenderActionObject& name) {
        VQRenderActionDisplayObject* where = sound->GetTarget();
        if (!where && context.GetScope()) where = VQAsDisplayObject(context.GetScope()->GetTarget());
        if (!where) return nullptr;
        // A name that belongs to another kind of character fails the cast and gives null, the same
        // as a name that is not found.
        return VQDynamicCast<VQRenderSoundDef>(where->FindCharacterByName(name.Dereference()->ToText()));
    }

    static void AttachSound(VQRenderActionContext& context, int count) {
        VQActionArguments arguments(context, count);
        VQRenderActionSound* sound = This(context);
        VQRenderActionObject name;
        if (!sound || !arguments.Next(name)) return;
        arguments.DropRest();
        // An unknown name leaves the sound attached before in place, because null would detach it.
        if (VQRenderSoundDef* definition = FindSound(context, sound, name)) sound->AttachSound(definition);
    }

    static void Nothing(VQRenderActionContext& context, int count) { DropActionArguments(context, count); }

    static void GetPan(VQRenderActionContext& context, int count) {
        DropActionArguments(context, count);
        if (VQRenderActionSound* sound = This(context)) context.SetResult(sound->m_pan);
    }

    static void GetVolume(VQRenderActionContext& context, int count) {
        DropActionArguments(context, count);
        if (VQRenderActionSound* sound = This(context)) context.SetResult(sound->m_volume);
    }

    static void GetTransform(VQRenderActionContext& context, int count) {
        DropActionArguments(context, count);
        VQRenderActionSound* sound = This(context);
        if (!sound) return;
        // Scripts get a fresh object with copies of the terms. Changing it has no effect on the
        // Sound until it is passed to setTransform.
        VQRenderActionObject* object = VQRenderActionObject::NewObject(sound->GetOwner());
        object->CopyMembersFrom(sound->m_transform);
        context.SetResult(VQRenderActionObject(object));
    }

    // An integer argument; 0 when missing.
    static int32_t IntegerOrZero(VQActionArguments& arguments) {
        VQRenderActionObject value;
        return arguments.Next(value) ? ToInteger(value) : 0;
    }

    static void SetPan(VQRenderActionContext& context, int count) {
        VQActionArguments arguments(context, count);
        VQRenderActionSound* sound = This(context);
        if (!sound) return;
        int32_t pan = IntegerOrZero(arguments);
        arguments.DropRest();
        sound->SetPan(pan);
    }

    static void SetVolume(VQRenderActionContext& context, int count) {
        VQActionArguments arguments(context, count);
        VQRenderActionSound* sound = This(context);
        if (!sound) return;
        int32_t volume = IntegerOrZero(arguments);
        arguments.DropRest();
        sound->SetVolume(volume);
    }

    static void SetTransform(VQRenderActionContext& context, int count) {
        VQActionArguments arguments(context, count);
        VQRenderActionSound* sound = This(context);
        VQRenderActionObject value;
        if (!sound || !arguments.Next(value)) return;
        arguments.DropRest();
        // Missing terms become 0 here and do not keep their current value: an object with just ll
        // = 50 sets 50, 0, 0, 0. Without an argument the transform is left alone.
        int32_t terms[4] = {0, 0, 0, 0};
        ReadTransformTerms(*value.Dereference(), terms);
        sound->SetTransform(terms[0], terms[1], terms[2], terms[3]);
    }

    static void Start(VQRenderActionContext& context, int count) {
        VQActionArguments arguments(context, count);
        VQRenderActionSound* sound = This(context);
        if (!sound) return;
        VQRenderActionObject first, second;
        double seconds = arguments.Next(first) ? first.Dereference()->ToNumber() : 0;
        if (VQRenderActionObject::IsNaNValue(seconds) || seconds < 0) seconds = 0;
        // A missing loop count means 1. One that is not a number reads as -2147483648 through
        // ToInteger, so the next line turns it into 0, like other negative counts.
        int32_t loops = arguments.Next(second) ? ToInteger(second) : 1;
        if (loops < 0) loops = 0;
        arguments.DropRest();
        sound->Start(seconds, loops);
    }

    static void Stop(VQRenderActionContext& context, int count) {
        VQActionArguments arguments(context, count);
        VQRenderActionSound* sound = This(context);
        if (!sound) return;
        VQRenderActionObject name;
        // Stop takes -1 as every sound id; a name that resolves to a definition narrows it to that
        // one sound.
        int32_t soundId = -1;
        if (arguments.Next(name)) {
            if (VQRenderSoundDef* definition = FindSound(context, sound, name)) soundId = definition->GetId();
        }
        arguments.DropRest();
        sound->Stop(soundId);
    }

    // Accessors: getters answer only for a Sound.
    static void GetDuration(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
        if (VQRenderActionSound* sound = VQRenderActionSound::From(object)) result = sound->m_duration;
    }
    static void GetPosition(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
        if (VQRenderActionSound* sound = VQRenderActionSound::From(object)) {
            // Nothing refreshes the position while a sound plays, so it is worked out from the
            // channel at the moment a script reads it.
            sound->UpdatePosition();
            result = sound->m_position;
        }
    }
    static void GetOnLoad(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
        if (VQRenderActionSound* sound = VQRenderActionSound::From(object)) result = sound->m_loadHandler;
    }
    static bool SetOnLoad(VQRenderActionContext&, VQRenderActionObject* object, const VQRenderActionObject& value) {
        VQRenderActionSound* sound = VQRenderActionSound::From(object);
        if (!sound) return false;
        sound->m_loadHandler.Assign(value);
        return true;
    }
    static void GetOnSoundComplete(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
        if (VQRenderActionSound* sound = VQRenderActionSound::From(object)) result = sound->m_completionHandler;
    }
    static bool SetOnSoundComplete(VQRenderActionContext&, VQRenderActionObject* object,
                                   const VQRenderActionObject& value) {
        VQRenderActionSound* sound = VQRenderActionSound::From(object);
        if (!sound) return false;
        // The value is stored whatever its type; ChannelComplete checks that it is a function when
        // the sound ends.
        sound->m_completionHandler.Assign(value);
        return true;
    }
};

void VQRenderActionSound::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    using N = VQRenderActionSoundNatives;
    // The common object methods go in first and the Sound's own members after them, so a Sound
    // member would win if the two ever shared a name.
    VQRenderActionObjectClass::InitPrototype(prototype);
    constexpr uint32_t flags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
    struct Method {
        const char16_t* name;
        VQActionNative native;
    };
    static const Method methods[] = {
        {u"attachSound", &N::AttachSound},   {u"getBytesLoaded", &N::Nothing}, {u"getBytesTotal", &N::Nothing},
        {u"getPan", &N::GetPan},             {u"getTransform", &N::GetTransform}, {u"getVolume", &N::GetVolume},
        {u"loadSound", &N::Nothing},         {u"setPan", &N::SetPan},          {u"setTransform", &N::SetTransform},
        {u"setVolume", &N::SetVolume},       {u"start", &N::Start},            {u"stop", &N::Stop},
    };
    for (const Method& m : methods) prototype->SetMember(m.name, VQRenderActionObject(m.native), flags);
    // duration and position have no setter and carry the read-only flag; the two handlers have
    // setters and must stay without that flag so that scripts can assign them.
    static const VQRenderActionObjectClass::NativeProperty properties[] = {
        {u"duration", kMemberHidden | kMemberReadOnly, &N::GetDuration, nullptr},
        {u"position", kMemberHidden | kMemberReadOnly, &N::GetPosition, nullptr},
        {u"onLoad", kMemberHidden, &N::GetOnLoad, &N::SetOnLoad},
        {u"onSoundComplete", kMemberHidden, &N::GetOnSoundComplete, &N::SetOnSoundComplete},
    };
    VQRenderActionObjectClass::InstallNativeProperties(prototype, properties);
}

void VQRenderActionSound::NativeSound(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    // The owner of this is passed along because the Sound needs a player later: without an owner,
    // Start and Stop do nothing. The arguments are dropped here, and the target is set by
    // NativeSoundFunction.
    auto* sound = VQGetActionHeap().Adopt(new VQRenderActionSound, context.GetThisOwner());
    VQRenderActionObjectClass::SetClassPrototype(context, sound, VQRenderActionObject(u"Sound"));
    context.SetResult(VQRenderActionObject(sound));
}

void VQRenderActionSound::NativeSoundFunction(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionSound* sound = From(context.GetThis());
    VQRenderActionObject argument;
    bool present = arguments.Next(argument);
    arguments.DropRest();
    // Without an argument the target stays undefined, and Stop then acts on the whole player's
    // sounds.
    if (!sound || !present) return;
    VQRenderActionObject found;
    if (!ResolveTargetValue(context, *argument.Dereference(), found)) return;
    // A value that resolves to something other than a clip or button, such as a text field, clears
    // the target in SetTarget, whereas a value that cannot be resolved has returned above and
    // leaves it unchanged.
    sound->SetTarget(found.Dereference());
}
