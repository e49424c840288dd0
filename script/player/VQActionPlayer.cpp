/*
 * Builds the global object and its scope, then installs the built-in classes, entering their
 * prototypes in the per-type table that member lookup falls back on. ShutdownScriptState takes
 * this state down in a set order and does its work once, whether a derived destructor or the base
 * one calls it first. Interval timers are numbered and stored by CreateInterval, flagged by
 * ClearInterval or MarkCleared, and deleted later by PurgeClearedIntervals. Movie services such as
 * QueueLoadMovie have empty bodies here, for a derived player to override.
 */
#include "script/player/VQActionPlayer.h"

#include "script/builtins/VQRenderActionASBroadcaster.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionBoolean.h"
#include "script/builtins/VQRenderActionDate.h"
#include "script/builtins/VQRenderActionFunction.h"
#include "script/builtins/VQRenderActionGlobal.h"
#include "script/builtins/VQRenderActionMath.h"
#include "script/builtins/VQRenderActionNumber.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/builtins/VQRenderActionString.h"
#include "script/builtins/VQRenderActionTextFormat.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQVariableScope.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQRenderActionVariable.h"

VQActionPlayer::VQActionPlayer() : m_context(this), m_start(std::chrono::steady_clock::now()) {
    m_global = VQGetActionHeap().Adopt(new VQRenderActionGlobal, this);
    // The player's own reference, given back in ShutdownScriptState; the same holds for the scope
    // below.
    m_global->AddRef();
    m_globalScope = VQVariableScope::Create(this, nullptr, m_global, nullptr, m_context.m_registers, 4);
    m_globalScope->AddRef();
    m_context.SetGlobal(m_global);
    VQRenderActionGlobal::InitGlobals(m_global);
    // Has to follow the creation of m_global, because every class is stored as a member of it.
    InstallBuiltins();
}

// The derived part is already gone here, so virtual calls would reach the base versions. A derived
// player that has shut down earlier makes this call return at once.
VQActionPlayer::~VQActionPlayer() { ShutdownScriptState(); }

void VQActionPlayer::ShutdownScriptState() {
    if (m_stateDropped) return;
    m_stateDropped = true;
    // Set before anything is released, so that code run by the releases below can ask
    // IsShuttingDown.
    m_shuttingDown = true;
    // The returned vector is a temporary, so the timers die at the end of this statement: the
    // table is already empty by then, while the global object and the context are still there.
    m_intervals.TakeAll();
    m_context.GetStack().RemoveAll();
    m_context.SetHome(nullptr);
    m_context.SetScope(nullptr);
    m_context.SetThis(nullptr);
    m_context.SetFunction(nullptr);
    m_context.SetTargetOverride(nullptr);
    m_context.m_pendingSuper.SetUndefined();
    m_context.ClearResult();
    m_context.m_returnValue.SetUndefined();
    for (VQRenderActionObject& reg : m_context.m_registers) reg.SetUndefined();
    m_keepAlive.clear();
    m_deferred.clear();
    m_dragTarget.SetUndefined();
    for (VQRenderActionObject* singleton : {&m_key, &m_mouse, &m_stage, &m_selection, &m_system})
        singleton->SetUndefined();
    for (VQRenderActionObject& prototype : m_typePrototypes) prototype.SetUndefined();
    m_objectPrototype.SetUndefined();
    // The context stops using the global object before the player gives up its own reference to
    // it.
    m_context.SetGlobal(nullptr);
    if (m_globalScope) m_globalScope->Release();
    m_globalScope = nullptr;
    if (m_global) m_global->Release();
    m_global = nullptr;
    // Comes after the stack, registers, lists and prototypes have let go of their values, so the
    // player itself no longer refers to objects of the heap when its share is shut down.
    VQGetActionHeap().ShutdownOwner(this);
    VQActionEngine::Get().ForgetBlocks();
}

void VQActionPlayer::SetTypePrototype(int type, VQRenderActionObject* prototype) {
    if (type < 0 || type >= kActionTypeCount) return;
    // Dereferencing first makes the entry refer to the object itself, even if the caller passes a
    // value that is only a reference to it.
    if (prototype) m_typePrototypes[type].SetReference(prototype->Dereference());
    else m_typePrototypes[type].SetUndefined();
}

// Extends a class that the global object already has instead of replacing it: an existing class
// object and prototype object are kept, and just the constructor and allocator members are set
// again. A null constructor or allocator leaves its member untouched.
VQRenderActionObject* VQActionPlayer::DefineNativeClass(VQRenderActionObject* global, const char16_t* name,
                                                        VQActionNative constructor, VQActionNative allocator) {
    if (!global) return nullptr;
    VQRenderActionObject nameValue(name);
    VQRenderActionObject* classValue = nullptr;
    if (VQRenderActionVariable* existing = global->FindOwnMember(nameValue)) {
        classValue = existing->m_value.Dereference();
        if (!classValue->IsCounted()) {
            // A plain value cannot hold members shared by others: give it a heap object.
            VQRenderActionObject* boxed = VQRenderActionObject::NewHeapValue(this, *classValue);
            // The global member must now refer to the boxed copy; otherwise the prototype added
            // below would not be seen through the class's name.
            existing->m_value.SetReference(boxed);
            classValue = boxed;
        }
    } else {
        VQRenderActionObject contents;
        // Without a constructor, as for Function, the class value is no callable and serves to
        // carry the prototype.
        if (constructor) contents.SetNative(constructor);
        classValue = VQRenderActionObject::NewHeapValue(this, contents);
    }
    VQRenderActionObject* prototype = nullptr;
    if (VQRenderActionVariable* existing = classValue->FindOwnMember(VQActionName::Prototype())) {
        prototype = existing->m_value.Dereference();
        if (!prototype->IsCounted()) {
            // Unlike the class value above, a plain value found here is not boxed but replaced by
            // a new object, so the old value is lost.
            prototype = VQRenderActionObject::NewObject(this);
            existing->m_value.SetReference(prototype);
        }
    } else {
        prototype = VQRenderActionObject::NewObject(this);
        classValue->AddMember(VQActionName::Prototype(), VQRenderActionObject(prototype), kMemberPermanent);
    }
    // Stored only now: a value without members would be stored as the plain value it holds.
    if (!global->FindOwnMember(nameValue)) global->AddMember(nameValue, VQRenderActionObject(classValue), 0);
    if (constructor)
        prototype->SetMember(VQActionName::Constructor(), VQRenderActionObject(constructor), 1 | kMemberOverrideReadOnly);
    if (allocator)
        prototype->SetMember(VQActionName::Allocator(), VQRenderActionObject(allocator), 3 | kMemberOverrideReadOnly);
    return prototype;
}

// The singleton's members go on a fresh object linked as its "__proto__", and the initializer runs
// after that link is made. The object is returned so that the caller can also enter it in the type
// table, as is done for Math. With no singleton or no global object nothing is stored and the
// result is null.
VQRenderActionObject* VQActionPlayer::InstallSingleton(const char16_t* name, VQRenderActionObject* singleton,
                                                       void (*initializer)(VQRenderActionObject*)) {
    if (!singleton || !m_global) return nullptr;
    m_global->SetMember(VQRenderActionObject(name), VQRenderActionObject(singleton), 0);
    VQRenderActionObject* prototype = VQRenderActionObject::NewObject(this);
    singleton->SetMember(VQActionName::Proto(), VQRenderActionObject(prototype), 1);
    if (initializer) initializer(prototype);
    return prototype;
}

void VQActionPlayer::InstallBuiltins() {
    // Object first: its prototype is every type's prototype until a class claims one.
    VQRenderActionObject* objectPrototype = DefineNativeClass(
        m_global, u"Object", &VQRenderActionObjectClass::NativeObjectFunction, &VQRenderActionObjectClass::NativeObject);
    VQRenderActionObjectClass::InitPrototype(objectPrototype);
    m_objectPrototype.SetReference(objectPrototype);
    // Overwrites the whole table, so it must run before the classes below claim their own entries.
    for (int type = 0; type < kActionTypeCount; ++type) SetTypePrototype(type, objectPrototype);

    VQRenderActionObject* arrayPrototype = DefineNativeClass(m_global, u"Array", &VQRenderActionArray::NativeArrayFunction,
                                                             &VQRenderActionArray::NativeArray);
    VQRenderActionArray::InitPrototype(arrayPrototype);
    SetTypePrototype(kActionArray, arrayPrototype);

    VQRenderActionObject* booleanPrototype = DefineNativeClass(
        m_global, u"Boolean", &VQRenderActionBoolean::NativeBooleanFunction, &VQRenderActionBoolean::NativeBoolean);
    // Boolean gets its members from Object's initializer, but on a prototype of its own, so that
    // members added to one do not appear on the other.
    VQRenderActionObjectClass::InitPrototype(booleanPrototype);
    SetTypePrototype(kActionBoolean, booleanPrototype);

    VQRenderActionObject* numberPrototype = DefineNativeClass(
        m_global, u"Number", &VQRenderActionNumber::NativeNumberFunction, &VQRenderActionNumber::NativeNumber);
    VQRenderActionNumber::InitPrototype(numberPrototype);
    SetTypePrototype(kActionDouble, numberPrototype);
    // Scripts read the constants from the class (Number.MAX_VALUE) far more than from numbers.
    VQRenderActionObject numberClass;
    // GetMember fills a local value; dereferencing it reaches the class object itself, so the
    // constants end up where scripts read them.
    if (m_global->GetMember(u"Number", numberClass)) VQRenderActionNumber::InstallConstants(numberClass.Dereference());

    VQRenderActionObject* functionPrototype = DefineNativeClass(m_global, u"Function", nullptr, nullptr);
    VQRenderActionFunction::InitPrototype(functionPrototype);
    // Script functions and native functions have separate type codes but share this one prototype,
    // so a member added to it is found on both.
    SetTypePrototype(kActionFunction, functionPrototype);
    SetTypePrototype(kActionNativeFunction, functionPrototype);

    auto* math = VQGetActionHeap().Adopt(new VQRenderActionMath, this);
    VQRenderActionObject* mathPrototype = InstallSingleton(u"Math", math, &VQRenderActionMath::InitPrototype);
    SetTypePrototype(kActionMath, mathPrototype);

    VQRenderActionObject* datePrototype = DefineNativeClass(m_global, u"Date", &VQRenderActionDate::NativeDateFunction,
                                                            &VQRenderActionDate::NativeDate);
    VQRenderActionDate::InitPrototype(datePrototype);
    SetTypePrototype(kActionDate, datePrototype);

    VQRenderActionObject* stringPrototype = DefineNativeClass(
        m_global, u"String", &VQRenderActionString::NativeStringFunction, &VQRenderActionString::NativeString);
    VQRenderActionString::InitPrototype(stringPrototype);
    SetTypePrototype(kActionString, stringPrototype);

    auto* broadcaster = VQGetActionHeap().Adopt(new VQRenderActionASBroadcaster, this);
    // The returned prototype is not used: no type entry is set for this singleton, and its members
    // are found through its "__proto__".
    InstallSingleton(u"ASBroadcaster", broadcaster, &VQRenderActionASBroadcaster::InitPrototype);

    VQRenderActionObject* textFormatPrototype =
        DefineNativeClass(m_global, u"TextFormat", &VQRenderActionTextFormat::NativeGetTextExtent,
                          &VQRenderActionTextFormat::NativeTextFormat);
    VQRenderActionTextFormat::InitPrototype(textFormatPrototype);
    SetTypePrototype(kActionTextFormat, textFormatPrototype);

    InstallPlayerSingletons();
}

int64_t VQActionPlayer::GetTime() {
    // Counts from the player's construction on a clock that never steps back, so changing the
    // system time does not disturb it. Fractions are cut off: 1.9 ms gives 1.
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - m_start).count();
}

void VQActionPlayer::TrackObject(VQDynamicObject*) {}
void VQActionPlayer::ForgetObject(VQDynamicObject*) {}

void VQActionPlayer::KeepAlive(VQRenderActionObject* object) {
    // The list holds a reference to the dereferenced object. Repeated calls add further entries,
    // and ShutdownScriptState clears them together.
    if (object) m_keepAlive.emplace_back(object->Dereference());
}

void VQActionPlayer::DeferRelease(VQRenderActionObject* object) {
    if (object) m_deferred.emplace_back(object->Dereference());
}

VQRenderActionObject* VQActionPlayer::GetLevel(int) { return nullptr; }

void VQActionPlayer::SetDragTarget(VQRenderActionObject* instance) {
    if (instance) m_dragTarget.SetReference(instance->Dereference());
    else m_dragTarget.SetUndefined();
}

VQRenderActionObject* VQActionPlayer::GetDragTarget() { return m_dragTarget.GetTarget(); }

void VQActionPlayer::QueueLoadMovie(const VQString&, VQRenderActionMovieClip*, uint8_t) {}
void VQActionPlayer::QueueLoadMovieNum(const VQString&, int) {}
void VQActionPlayer::AliasPackageClass(VQRenderActionObject*, VQRenderActionObject*, VQRenderActionContext&) {}
void VQActionPlayer::StopAllSounds() {}
bool VQActionPlayer::RegisterSymbolClass(VQRenderActionObject*, const VQString&, const VQRenderActionObject*) {
    return false;
}

VQActionInterval* VQActionPlayer::CreateInterval(bool argumentArray) {
    // INT32_MAX itself is never given out, so the increment below cannot overflow; the last id is
    // 2147483646.
    if (m_nextIntervalId == INT32_MAX) return nullptr;
    // Timers marked cleared still count here until a purge or DeleteInterval takes them out of the
    // table.
    if (m_intervals.size() >= kMaxIntervals) {
        if (!m_intervalsRefused)
            VQActionEngine::Get().Report(u"too many interval timers; setInterval makes no more until some are cleared");
        // Keeps a script that goes on asking for timers from repeating the report at each refusal.
        m_intervalsRefused = true;
        return nullptr;
    }
    int32_t id = m_nextIntervalId++;
    auto interval = std::make_unique<VQActionInterval>(id);
    if (argumentArray) {
        interval->m_arguments.SetReference(VQRenderActionArray::Create(this));
        interval->m_hasArgumentArray = true;
    }
    // The new id is above all earlier ones, as Add requires. The table owns the timer, and the
    // pointer stays valid when the table grows, because its entries hold pointers and not the
    // timers themselves.
    return m_intervals.Add(std::move(interval));
}

// A timer stays in the table after being marked, so clearing the same id again before the purge
// also returns true.
bool VQActionPlayer::ClearInterval(int32_t id) {
    VQActionInterval* interval = FindInterval(id);
    if (!interval) return false;
    MarkCleared(*interval);
    return true;
}

void VQActionPlayer::MarkCleared(VQActionInterval& interval) {
    interval.m_cleared = true;
    // Without this flag PurgeClearedIntervals would return early and the marked timer would stay
    // in the table.
    m_intervalsCleared = true;
}

// The timer is destroyed before this returns, so a pointer got from FindInterval must not be used
// afterwards. ClearInterval leaves such pointers valid until the purge.
bool VQActionPlayer::DeleteInterval(int32_t id) { return m_intervals.Take(id) != nullptr; }

VQActionInterval* VQActionPlayer::FindInterval(int32_t id) const {
    return m_intervals.Find(id);
}

void VQActionPlayer::PurgeClearedIntervals() {
    // The player purges after every tick: a walk over all timers only when one was
    // cleared since the last purge.
    if (!m_intervalsCleared) return;
    // Reset before the timers are destroyed: if their destruction marks further timers, the flag
    // is set again and the next purge finds them. Resetting it afterwards would lose that mark.
    m_intervalsCleared = false;
    // The cleared timers are destroyed with the discarded result, once the table has closed its
    // gaps.
    m_intervals.TakeCleared();
}
