#pragma once
// VQActionPlayer: what the script engine needs of the movie player. The player
// (VQRenderer) derives from it. The base builds and owns the player's script state: the
// action context, the global object "_global", the global scope, the per-type prototype
// table, the built-in classes of the engine core (Object, Array, Boolean, Number,
// Function) and the Math singleton. The virtual operations are the player's services
// that the handlers call; their defaults do nothing, so a player without a display list
// (a test, a tool) can run scripts.

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "foundation/geometry/VQRect.h"
#include "foundation/text/VQString.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQActionInterval.h"
#include "script/player/VQActionIntervalTable.h"
#include "script/value/VQActionTypes.h"
#include "script/value/VQRenderActionObject.h"

class VQDynamicObject;
class VQRenderActionDisplayObject;
class VQRenderActionMovieClip;
class VQRenderActionKey;
class VQRenderActionMouse;
class VQRenderActionSelection;
class VQRenderActionStage;
class VQRenderSoundChannelServices;
class VQVariableScope;

class VQActionPlayer {
public:
    VQActionPlayer();
    virtual ~VQActionPlayer();
    VQActionPlayer(const VQActionPlayer&) = delete;
    VQActionPlayer& operator=(const VQActionPlayer&) = delete;

    VQRenderActionContext& GetContext() { return m_context; }
    VQRenderActionObject* GetGlobalObject() const { return m_global; }
    VQVariableScope* GetGlobalScope() const { return m_globalScope; }
    bool IsShuttingDown() const { return m_shuttingDown; }

    // The per-type prototype table: one prototype per type code, consulted as the last
    // step of a member lookup. Every entry starts as Object's prototype.
    VQRenderActionObject* GetTypePrototype(int type) const {
        return unsigned(type) < unsigned(kActionTypeCount) ? m_typePrototypes[type].GetTarget() : nullptr;
    }
    void SetTypePrototype(int type, VQRenderActionObject* prototype);
    VQRenderActionObject* GetObjectPrototype() const { return m_objectPrototype.GetTarget(); }

    // Registers a class on the global object: the class value (a native function
    // holding the constructor, or a plain value without one), its "prototype" (owned by
    // the player), the prototype's "constructor" (flags 1) and "allocator" (flags 3).
    // Returns the prototype.
    VQRenderActionObject* DefineNativeClass(VQRenderActionObject* global, const char16_t* name,
                                            VQActionNative constructor, VQActionNative allocator);
    // Stores a singleton under its global name with a "__proto__" object of its own, on
    // which the initializer installs the singleton's members. Returns that object.
    VQRenderActionObject* InstallSingleton(const char16_t* name, VQRenderActionObject* singleton,
                                           void (*initializer)(VQRenderActionObject* prototype));

    // State bits: bit 0 inside an input event, bit 1 redraw requested.
    uint32_t m_eventState = 0;
    // The text returned by getVersion.
    VQString m_version{u"WIN 8,00,00,00"};

    // --- Services of the player ------------------------------------------------------
    // The player's clock in milliseconds.
    virtual int64_t GetTime();
    // The live-object table (the heap keeps the real list; these are notifications).
    virtual void TrackObject(VQDynamicObject* object);
    virtual void ForgetObject(VQDynamicObject* object);
    // Keeps an object alive until the player releases its lists.
    virtual void KeepAlive(VQRenderActionObject* object);
    virtual void DeferRelease(VQRenderActionObject* object);
    // The root display object of level n, or null.
    virtual VQRenderActionObject* GetLevel(int level);
    // The dragged instance (null ends the drag).
    virtual void SetDragTarget(VQRenderActionObject* instance);
    virtual VQRenderActionObject* GetDragTarget();
    virtual void QueueLoadMovie(const VQString& url, VQRenderActionMovieClip* clip, uint8_t flags);
    virtual void QueueLoadMovieNum(const VQString& url, int level);
    virtual void AliasPackageClass(VQRenderActionObject* subclass, VQRenderActionObject* superclass,
                                   VQRenderActionContext& context);
    virtual void StopAllSounds();
    // Object.registerClass: attaches cls (null to remove) to the symbol exported under
    // name in target's movie; false when there is no such symbol.
    virtual bool RegisterSymbolClass(VQRenderActionObject* target, const VQString& name,
                                     const VQRenderActionObject* cls);

    // Interval timers of setInterval, by id. Ids count up from 1 and are never reused;
    // CreateInterval gives null once they run out, and while kMaxIntervals timers are kept
    // (timers that make more timers stop growing there; the first refusal is reported).
    static constexpr size_t kMaxIntervals = 10000;
    // The timer comes with an empty argument array unless argumentArray is false.
    VQActionInterval* CreateInterval(bool argumentArray = true);
    // Marks the timer cleared (the player deletes it later); false for an unknown id.
    bool ClearInterval(int32_t id);
    // The same for a timer at hand: every mark goes through these two, so that the purge
    // knows whether there is anything to delete.
    void MarkCleared(VQActionInterval& interval);
    // Deletes the timer at once; false for an unknown id.
    bool DeleteInterval(int32_t id);
    VQActionInterval* FindInterval(int32_t id) const;
    const VQActionIntervalTable& GetIntervals() const { return m_intervals; }
    // What the player asks for ahead of the timers that call native (see the table).
    void SetIntervalPrefetch(VQActionNative native, VQIntervalPrefetch prefetch) {
        m_intervals.SetPrefetch(native, prefetch);
    }
    // The id the next timer gets (timers were made since it was read when it differs).
    int32_t GetNextIntervalId() const { return m_nextIntervalId; }
    // Deletes the cleared timers.
    void PurgeClearedIntervals();

    // Host callbacks. The state of a Windows virtual key: false when the host gave no
    // key-state callback. Showing or hiding the cursor: false when there is no host window
    // or no cursor callback, else the callback's answer (the previous visibility).
    virtual bool GetHostKeyState(int virtualKey, bool& down, bool& toggled);
    virtual bool CallCursorCallback(bool show, int& answer);
    // The stage: recomputes the stage matrix from Stage's scale mode and alignment and
    // redraws everything; the view rectangle in pixels and the movie frame in twips.
    virtual void InvalidateStage();
    virtual VQRect GetViewRect() const;
    virtual VQRect GetMovieFrameRect() const;
    // The mixer: a new idle channel holding one reference for the caller (null when none
    // can be made); handing a prepared channel over (false when the mixer refuses it, its
    // eight channels being busy); stopping the channels started by owner (all channels
    // for null), only those of the sound id unless it is -1; the volume of every channel
    // started by owner or its children, except channels started by buttons.
    virtual VQRenderSoundChannelServices* CreateSoundChannel();
    virtual bool StartSoundChannel(VQRenderSoundChannelServices* channel);
    virtual void StopSounds(VQRenderActionObject* owner, int32_t soundId);
    virtual void SetOwnerVolume(VQRenderActionObject* owner, int32_t volume);

    // The player's input singletons (null once the script state is dropped). Key input
    // stores its codes in Key and broadcasts through these; a movie loaded into level 0
    // clears their listeners (ClearBuiltinListeners).
    VQRenderActionKey* GetKeyObject() const;
    VQRenderActionMouse* GetMouseObject() const;
    VQRenderActionStage* GetStageObject() const;
    VQRenderActionSelection* GetSelectionObject() const;
    void ClearBuiltinListeners();

protected:
    // Derived players call this first in their destructor: drops the script state while
    // the derived part still exists.
    void ShutdownScriptState();

private:
    void InstallBuiltins();
    // Key, Mouse, Selection, Stage and System, and the classes Color and Sound.
    void InstallPlayerSingletons();

    VQRenderActionContext m_context;
    VQRenderActionObject* m_global = nullptr;
    VQVariableScope* m_globalScope = nullptr;
    VQRenderActionObject m_objectPrototype;
    VQRenderActionObject m_typePrototypes[kActionTypeCount];
    std::vector<VQRenderActionObject> m_keepAlive;
    std::vector<VQRenderActionObject> m_deferred;
    VQRenderActionObject m_dragTarget;
    VQRenderActionObject m_key, m_mouse, m_stage, m_selection, m_system;  // references
    std::chrono::steady_clock::time_point m_start;
    bool m_shuttingDown = false;
    bool m_stateDropped = false;
    VQActionIntervalTable m_intervals;
    int32_t m_nextIntervalId = 1;
    bool m_intervalsRefused = false;  // the refusal was reported
    bool m_intervalsCleared = false;  // a timer was marked cleared since the last purge
};
