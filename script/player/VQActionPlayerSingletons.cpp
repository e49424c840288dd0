// The player's input singletons (Key, Mouse, Selection, Stage, System), the classes
// Color and Sound, and the default answers of the host, stage and mixer services: a
// player without a window, a host or a mixer answers as if none were there.

#include "script/builtins/VQRenderActionColor.h"
#include "script/builtins/VQRenderActionKey.h"
#include "script/builtins/VQRenderActionMouse.h"
#include "script/builtins/VQRenderActionSelection.h"
#include "script/builtins/VQRenderActionSound.h"
#include "script/builtins/VQRenderActionStage.h"
#include "script/builtins/VQRenderActionSystem.h"
#include "script/player/VQActionPlayer.h"
#include "script/value/VQActionHeap.h"

// Creates the script-side input objects, gives each one a home in a player member and registers a
// prototype under its type code. Those member holders are the shared state: the getters read four
// of them back, and ClearBuiltinListeners walks the same four, so installation has to come first
// for either to find anything. Color and Sound get no holder, only a global class and a registered
// prototype. The service methods at the end touch no state and answer with failure, null or an
// empty result.
void VQActionPlayer::InstallPlayerSingletons() {
    VQActionHeap& heap = VQGetActionHeap();
    struct Singleton {
        const char16_t* name;
        VQRenderActionObject* object;
        void (*initializer)(VQRenderActionObject*);
        VQActionValueType type;
        VQRenderActionObject* holder;
    };
    // The braced entries are evaluated in order, so all five objects are created and adopted by
    // the heap before the loop below installs the first one.
    const Singleton singletons[] = {
        {u"Key", heap.Adopt(new VQRenderActionKey, this), &VQRenderActionKey::InitPrototype, kActionKey, &m_key},
        {u"Mouse", heap.Adopt(new VQRenderActionMouse, this), &VQRenderActionMouse::InitPrototype, kActionMouse,
         &m_mouse},
        {u"Selection", heap.Adopt(new VQRenderActionSelection, this), &VQRenderActionSelection::InitPrototype,
         kActionSelection, &m_selection},
        {u"Stage", heap.Adopt(new VQRenderActionStage, this), &VQRenderActionStage::InitPrototype, kActionStage,
         &m_stage},
        {u"System", heap.Adopt(new VQRenderActionSystem, this), &VQRenderActionSystem::InitPrototype, kActionSystem,
         &m_system},
    };
    for (const Singleton& s : singletons) {
        // The holder is set before the initializer is handed over, so a getter such as
        // GetKeyObject already finds the object while its prototype is being filled.
        s.holder->SetReference(s.object);
        // The inner call runs first, and the prototype it returns is what the type code is bound
        // to.
        SetTypePrototype(s.type, InstallSingleton(s.name, s.object, s.initializer));
    }

    VQRenderActionObject* colorPrototype =
        DefineNativeClass(m_global, u"Color", &VQRenderActionColor::NativeColorFunction, &VQRenderActionColor::NativeColor);
    VQRenderActionColor::InitPrototype(colorPrototype);
    SetTypePrototype(kActionColor, colorPrototype);

    VQRenderActionObject* soundPrototype =
        DefineNativeClass(m_global, u"Sound", &VQRenderActionSound::NativeSoundFunction, &VQRenderActionSound::NativeSound);
    VQRenderActionSound::InitPrototype(soundPrototype);
    SetTypePrototype(kActionSound, soundPrototype);
}

VQRenderActionKey* VQActionPlayer::GetKeyObject() const { return VQRenderActionKey::From(m_key.GetTarget()); }
VQRenderActionMouse* VQActionPlayer::GetMouseObject() const { return VQRenderActionMouse::From(m_mouse.GetTarget()); }
VQRenderActionStage* VQActionPlayer::GetStageObject() const { return VQRenderActionStage::From(m_stage.GetTarget()); }
VQRenderActionSelection* VQActionPlayer::GetSelectionObject() const {
    return VQRenderActionSelection::From(m_selection.GetTarget());
}

// Each holder is followed to its target before the cast, because the listener object is the target
// and not the member itself. A target of another class, or a null one, fails the cast and is
// skipped.
void VQActionPlayer::ClearBuiltinListeners() {
    for (VQRenderActionObject* holder : {&m_key, &m_mouse, &m_stage, &m_selection})
        if (auto* singleton = dynamic_cast<VQRenderActionListenerObject*>(holder->Dereference()))
            singleton->ClearBuiltinListeners();
}

bool VQActionPlayer::GetHostKeyState(int, bool& down, bool& toggled) {
    // Both outputs are written although the answer is false, so a caller that ignores the result
    // still reads a key that is up and not toggled.
    down = toggled = false;
    return false;
}

// The int reference is left untouched here, so its value means nothing to a caller that gets
// false.
bool VQActionPlayer::CallCursorCallback(bool, int&) { return false; }
void VQActionPlayer::InvalidateStage() {}
VQRect VQActionPlayer::GetViewRect() const { return VQRect(); }
VQRect VQActionPlayer::GetMovieFrameRect() const { return VQRect(); }
VQRenderSoundChannelServices* VQActionPlayer::CreateSoundChannel() { return nullptr; }
bool VQActionPlayer::StartSoundChannel(VQRenderSoundChannelServices*) { return false; }
void VQActionPlayer::StopSounds(VQRenderActionObject*, int32_t) {}
void VQActionPlayer::SetOwnerVolume(VQRenderActionObject*, int32_t) {}
