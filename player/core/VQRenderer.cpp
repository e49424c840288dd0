// The player's life cycle, host interface and the services that scripts and instances
// use (registered classes, movie roots, init actions, retiring removed instances).

#include "player/core/VQRenderer.h"

#include <algorithm>
#include <unordered_set>

#include "player/core/VQPlayerFrameClock.h"
#include "player/display/VQDisplayObjectPrototype.h"
#include "player/display/VQPlayerBackground.h"
#include "player/display/VQPlayerMovieClip.h"
#include "player/display/VQRenderDisplayList.h"
#include "player/text/VQTextFieldPrototype.h"
#include "render/shape/VQRenderShapeDef.h"
#include "render/styles/VQFillStyle.h"
#include "script/builtins/VQRenderActionFunction.h"
#include "script/builtins/VQRenderActionKey.h"
#include "script/builtins/VQRenderActionSelection.h"
#include "script/builtins/VQRenderActionStage.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/exec/VQVariableScope.h"
#include "script/value/VQRenderActionVariable.h"
#include "swf/action/VQRenderDoInitAction.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/timeline/VQRenderSpriteDef.h"

namespace {
// Constructors of the display-object classes: script cannot make a button or a text
// field this way, and "new MovieClip()" makes a clip without parent or definition.
void NativeNothing(VQRenderActionContext& context, int argumentCount) { DropActionArguments(context, argumentCount); }

void NativeNewMovieClip(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    // The script context knows only the general player interface. With another kind of player the
    // arguments are still dropped, but no result is set.
    auto* player = dynamic_cast<VQRenderer*>(context.GetPlayer());
    if (!player) return;
    context.SetResult(VQRenderActionObject(VQPlayerMovieClip::CreateDetached(player)));
}
}  // namespace

VQRenderer::VQRenderer(int64_t timeBase) : m_timeBase(timeBase) {
    // The level list has to exist before BuildBackground, which inserts the background instance
    // into it.
    m_levels = std::make_unique<VQRenderDisplayList>(this);
    VQRenderActionObject* global = GetGlobalObject();
    VQRenderActionObject* buttonPrototype = DefineNativeClass(global, u"Button", &NativeNothing, &NativeNothing);
    VQInitDisplayObjectPrototype(buttonPrototype);
    VQRenderActionButton::InitPrototype(buttonPrototype);
    SetTypePrototype(kActionButton, buttonPrototype);
    VQRenderActionObject* clipPrototype = DefineNativeClass(global, u"MovieClip", &NativeNothing, &NativeNewMovieClip);
    VQInitMovieClipPrototype(clipPrototype);
    // Clips get the button members on their prototype too, in addition to the clip members set
    // just before.
    VQRenderActionButton::InitPrototype(clipPrototype);
    SetTypePrototype(kActionMovieClip, clipPrototype);
    VQInstallTextFieldClass(this, clipPrototype);

    m_cacheRasterizer.SetBitmapMode(true);
    // Also calls UpdateStageMatrix; during construction this runs the version of this class, even
    // when a derived player overrides it.
    SetAntialiasFactor(4);
    m_mainRasterizer.SetSize(1, 1);
    BuildBackground();
}

void VQRenderer::BuildBackground() {
    // One solid fill of the background colour right of a single edge far left of any
    // stage, so that it fills everything; no line style.
    const VQRect bounds(-32767, -32767, 32767, 32767);
    // The shape is counted by hand: the reference taken below belongs to the player and is
    // released at the end of Shutdown.
    m_backgroundShape = new VQRenderShapeDef(VQPlayerBackground::kCharacterId, bounds, nullptr);
    m_backgroundShape->SetRefCounted();
    m_backgroundShape->AddRef();
    // The pointer is kept beside the shape so that SetBackgroundColor can recolour the fill in
    // place instead of building the shape again.
    m_backgroundFill = new VQFillStyleColor(m_backgroundColor);
    m_backgroundShape->AddFillStyle(1, m_backgroundFill);
    m_backgroundShape->SetFillStyleIndex(true, 1, false);
    m_backgroundShape->MoveTo(VQPoint(bounds.left, bounds.top));
    m_backgroundShape->LineTo(VQPoint(bounds.left, bounds.bottom));
    m_backgroundShape->EndShape();
    VQPlayerBackground* background = VQPlayerBackground::Create(this, m_backgroundShape);
    // Holds the new instance while it is being inserted into the level list.
    VQRenderActionObject hold(background);
    m_levels->Insert(background);
}

VQPlayerDisplayObject* VQRenderer::GetBackgroundInstance() const {
    VQRenderDisplayList::Entry* entry = m_levels->FindDepth(kBackgroundDepth);
    return entry ? entry->instance : nullptr;
}

VQRenderer::~VQRenderer() { Shutdown(); }

// Tears the player down in dependency order. The destroying flag makes a second call, such as the
// destructor's after a derived class's, return at once, and it also silences ForgetObject. Timers
// and queued calls go first, so that they cannot run against levels being removed. Frame clocks go
// after the levels and the script state, since clips and intervals hold them by plain pointer, and
// the background shape goes last, after the instance that shows it.
void VQRenderer::Shutdown() {
    if (m_stateFlags & kDestroying) return;
    m_stateFlags |= kDestroying;
    m_trackedButton.SetUndefined();
    m_dragButton.SetUndefined();
    DeleteAllIntervals();
    m_pendingCalls.RemoveAll();
    EmptyRemovedInstances();
    m_levels->ForEachByDepth([](VQPlayerDisplayObject& level) { level.Remove(false, false); });
    // Removing the levels can queue calls and retire instances again, so both lists are emptied a
    // second time.
    m_pendingCalls.RemoveAll();
    EmptyRemovedInstances();
    m_loadQueue.clear();
    m_registeredClasses.clear();
    m_movieRoots.clear();
    ShutdownSound();
    ShutdownScriptState();
    m_levels->RemoveAll();
    EmptyRemovedInstances();
    m_clocks.clear();
    if (m_backgroundShape) m_backgroundShape->Release();
    m_backgroundShape = nullptr;
    m_backgroundFill = nullptr;
}

void VQRenderer::SetAntialiasFactor(int factor) {
    // Values other than 1 and 2 become 4, so 3 and 8 both give 4. Both rasterizers take the same
    // factor, and the stage matrix is updated because device coordinates are counted in
    // sub-samples.
    m_factor = factor == 1 || factor == 2 ? factor : 4;
    m_mainRasterizer.SetAntialiasFactor(m_factor);
    m_cacheRasterizer.SetAntialiasFactor(m_factor);
    UpdateStageMatrix();
    if (!m_movieBounds.IsEmpty()) InvalidateRect(m_movieBounds);
}

// ---- host interface ----

int64_t VQRenderer::GetTime() {
    // With a host time of 5000 and a time base of 2000 the answer is 3000. While paused, or
    // without a time callback, it stays at the stored time.
    if (m_host.time && !IsPaused()) return m_host.time() - m_timeBase;
    return m_currentTime;
}

void VQRenderer::SetBackgroundColor(uint32_t rgba, bool force) {
    // The first call takes effect even without force and then fixes the colour. A forced call
    // changes it at any time and leaves it fixed as well.
    if ((m_stateFlags & kBackgroundFixed) && !force) return;
    m_backgroundColor = rgba;
    if (m_backgroundFill) m_backgroundFill->SetColor(rgba);
    m_stateFlags |= kBackgroundFixed;
    if (!m_movieBounds.IsEmpty()) InvalidateRect(m_movieBounds);
}

bool VQRenderer::GetHostKeyState(int virtualKey, bool& down, bool& toggled) {
    // Both outputs are cleared before the callback is looked at, so they are defined even when the
    // answer is false.
    down = toggled = false;
    if (!m_host.keyState) return false;
    m_host.keyState(uint16_t(virtualKey), down, toggled);
    return true;
}

void VQRenderer::PausePlayback(bool stopSounds) {
    m_stateFlags |= kPaused;
    if (m_mixer) m_mixer->Pause();
    if (stopSounds) StopAllSounds();
}

void VQRenderer::ResumePlayback() {
    m_stateFlags &= ~kPaused;
    if (m_mixer) m_mixer->Resume();
}

// Puts the clocks back to the start of a new time line. The due times and the caret's belong to
// the old time base and would be wrong against the new one, so they go back to 0 together with the
// current time.
void VQRenderer::ResetClock(int64_t timeBase) {
    for (auto& clock : m_clocks) {
        clock->SetReady(false);
        clock->SetDue(0);
    }
    m_currentTime = 0;
    m_caretDue = 0;
    m_timeBase = timeBase;
}

VQPlayerDisplayObject* VQRenderer::GetLevelInstance(int level) const {
    // The background is no level.
    if (level == kBackgroundDepth) return nullptr;
    VQRenderDisplayList::Entry* entry = m_levels->FindDepth(level);
    return entry ? entry->instance : nullptr;
}

VQRenderActionObject* VQRenderer::GetLevel(int level) { return GetLevelInstance(level); }

// The front clock stands for the player's rate; clocks of other rates behind it are not
// considered.
int32_t VQRenderer::GetFrameRate() const { return m_clocks.empty() ? 0 : m_clocks.front()->GetRate(); }

// ---- script services ----

void VQRenderer::TrackObject(VQDynamicObject*) {}

void VQRenderer::ForgetObject(VQDynamicObject* object) {
    // During teardown the timers are already being deleted as a whole, so there is nothing to
    // mark.
    if (m_stateFlags & kDestroying) return;
    // A dying clip's timers stop with it.
    if (auto* value = dynamic_cast<VQRenderActionObject*>(object); value && VQAsDisplayObject(value))
        MarkIntervalsOfObject(value);
}

bool VQRenderer::IsInitActionDone(const VQRenderSpriteDef* sprite) const {
    return std::find(m_initActionsDone.begin(), m_initActionsDone.end(), sprite) != m_initActionsDone.end();
}

void VQRenderer::MarkInitActionDone(const VQRenderSpriteDef* sprite) {
    // The check keeps the list free of duplicates; it is a linear search through the sprites done
    // so far.
    if (!IsInitActionDone(sprite)) m_initActionsDone.push_back(sprite);
}

void VQRenderer::KeepInitActionsOf(const VQRenderDictionary* dictionary) {
    // Nothing remembered, nothing to keep: a library renderer resets its stage for every
    // preview, and walking a large dictionary each time made an import grow with the
    // square of its symbols.
    if (m_initActionsDone.empty()) return;
    // Only the dictionary's own sprites are looked at: a sprite of another movie may be gone.
    const std::unordered_set<const VQRenderSpriteDef*> done(m_initActionsDone.begin(), m_initActionsDone.end());
    std::vector<const VQRenderSpriteDef*> kept;
    // Without a dictionary nothing is kept, so every init action counts as not yet run.
    if (dictionary)
        dictionary->ForEachDefinition([&done, &kept](int32_t, VQRenderDefinition* definition) {
            auto* sprite = VQDynamicCast<VQRenderSpriteDef>(definition);
            // Remembered sprites are compared by address only, never read. If A, B and X are done
            // and the dictionary holds A, B and C, then A and B remain.
            if (sprite && done.count(sprite)) kept.push_back(sprite);
        });
    m_initActionsDone = std::move(kept);
}

// A missing, undefined or null constructor removes the registration instead of storing an empty
// one, so GetRegisteredClass then answers null for the sprite.
void VQRenderer::RegisterClass(const VQRenderSpriteDef* sprite, const VQRenderActionObject* constructor) {
    if (!sprite) return;
    if (!constructor || constructor->Dereference()->IsUndefined() || constructor->Dereference()->IsNull()) {
        m_registeredClasses.erase(sprite);
        return;
    }
    VQRenderActionObject value;
    value.CopyFrom(*constructor, false);
    m_registeredClasses[sprite] = std::move(value);
}

VQRenderActionObject* VQRenderer::GetRegisteredClass(const VQRenderSpriteDef* sprite) const {
    auto it = m_registeredClasses.find(sprite);
    // The pointer leads into the map's own entry. Registering other sprites does not move it, but
    // removing this registration or resetting the script state ends its life.
    return it == m_registeredClasses.end() ? nullptr : const_cast<VQRenderActionObject*>(&it->second);
}

// Looks the name up in the movie the target belongs to, and in the base movie when the target is
// no player instance or has no dictionary. False means there was no dictionary to search or the
// name does not lead to a sprite.
bool VQRenderer::RegisterSymbolClass(VQRenderActionObject* target, const VQString& name,
                                     const VQRenderActionObject* cls) {
    VQPlayerDisplayObject* instance = VQAsPlayerObject(target);
    VQRenderDictionary* dictionary = instance ? instance->GetDictionary() : nullptr;
    if (!dictionary && m_baseMovie) dictionary = m_baseMovie->GetDictionary();
    if (!dictionary) return false;
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(dictionary->FindByName(name));
    if (!sprite) return false;
    sprite->SetRegisteredClass(this, cls);
    return true;
}

void VQRenderer::ResetScriptState() {
    m_initActionsDone.clear();
    m_registeredClasses.clear();
}

void VQRenderer::RegisterMovieRootObject(VQPlayerDisplayObject* instance) {
    // One root is kept for each dictionary, so a later registration for the same movie replaces
    // the earlier. The pointer is not counted, so UnregisterMovieRoot has to take it out before
    // the clip dies.
    if (instance && instance->GetDictionary()) m_movieRoots[instance->GetDictionary()] = instance;
}

VQPlayerDisplayObject* VQRenderer::GetMovieRootObject(const VQRenderDictionary* dictionary) const {
    auto it = m_movieRoots.find(dictionary);
    return it == m_movieRoots.end() ? nullptr : it->second;
}

void VQRenderer::UnregisterMovieRoot(VQPlayerDisplayObject* clip) {
    // Searches by instance rather than by dictionary, which removes every entry of the clip
    // without asking it for its dictionary.
    for (auto it = m_movieRoots.begin(); it != m_movieRoots.end();) {
        if (it->second == clip) it = m_movieRoots.erase(it);
        else ++it;
    }
}

// Records that a class's init action depends on its superclass. If _global holds the constructors
// as B and A, the sprite exported as "__Packages.B" gets the dependency name "A", provided that
// "__Packages.A" is in the same dictionary. Constructors that are not direct members of _global
// are not found, and nothing is recorded.
void VQRenderer::AliasPackageClass(VQRenderActionObject* subclass, VQRenderActionObject* superclass,
                                   VQRenderActionContext& context) {
    VQVariableScope* scope = context.GetScope();
    VQPlayerDisplayObject* target = scope ? VQAsPlayerObject(scope->GetTarget()) : nullptr;
    VQRenderDictionary* dictionary = target ? target->GetDictionary() : nullptr;
    VQRenderActionObject* global = GetGlobalObject();
    if (!dictionary || !global || !subclass || !superclass) return;
    // The names under which _global holds the two constructors.
    VQString subName, superName;
    for (VQRenderActionVariable* m = global->GetFirstMember(); m; m = m->m_next) {
        const VQRenderActionObject* value = m->m_value.Dereference();
        // Constructors are matched by identity, not by name. If several members hold the same one,
        // the last in the list gives the name.
        if (value == subclass->Dereference()) subName = m->m_name.ToText();
        if (value == superclass->Dereference()) superName = m->m_name.ToText();
    }
    if (subName.IsEmpty() || superName.IsEmpty()) return;
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(dictionary->FindByName(VQString(u"__Packages.") + subName));
    if (!sprite || !dictionary->FindByName(VQString(u"__Packages.") + superName)) return;
    if (VQRenderDoInitAction* init = sprite->GetInitAction()) init->SetDependencyName(superName);
}

// Cuts the player's own links to an instance leaving its list: drag target, script target
// override, timers, frame clock and base movie. The instance itself is not freed here, because
// code further up the call stack may still be using it; it waits in m_removed for
// EmptyRemovedInstances.
void VQRenderer::RetireInstance(VQPlayerDisplayObject* instance) {
    if (!instance) return;
    if (GetDragTarget() == instance) SetDragTarget(nullptr);
    VQRenderActionContext& context = GetContext();
    if (context.GetOverrideKind() == VQRenderActionContext::Override::kObject &&
        context.GetTargetOverride() == instance)
        context.SetTargetOverride(nullptr);
    MarkIntervalsOfObject(instance);
    if (auto* clip = dynamic_cast<VQPlayerMovieClip*>(instance)) clip->SetFrameClock(nullptr);
    if (instance == m_baseMovie) m_baseMovie = nullptr;
    // The instance cap counts live instances: a removed one no longer counts, however
    // long scripts keep it.
    if (!instance->IsRemoved()) --m_instanceCount;
    instance->m_displayFlags |= VQPlayerDisplayObject::kRemoved;
    // This reference is matched by the Release in EmptyRemovedInstances, one for each entry in the
    // list.
    instance->AddRef();
    m_removed.push_back(instance);
    m_stateFlags |= kListChanged;
}

void VQRenderer::EmptyRemovedInstances() {
    while (!m_removed.empty()) {
        std::vector<VQPlayerDisplayObject*> removed;
        // The list is swapped out first because detaching an instance can retire others, and
        // adding to a vector while walking it would invalidate the walk. The outer loop repeats
        // until no new ones arrive.
        removed.swap(m_removed);
        for (VQPlayerDisplayObject* instance : removed) {
            // Detach comes before Release, as the release may free the instance.
            instance->Detach();
            instance->Release();
        }
    }
}

void VQRenderer::RequestUpdate() {
    // Outside an input event in which a handler ran, the request is ignored and the change waits
    // for the next regular drawing.
    if (m_stateFlags & kHandlerRan) m_stateFlags |= kRenderAtOnce;
}

// With a cap of 100000, a count of 99999 still allows one more instance and a count of 100000
// allows none.
bool VQRenderer::MayCreateInstance() const { return m_instanceCount < m_instanceCap; }

void VQRenderer::ApplyVersion(VQPlayerDisplayObject* level) {
    // A null level is accepted because InstantiateSymbol passes on the result of PlaceLevel
    // unchecked, and that is null for a character that is not a sprite.
    if (level) level->SetMember(u"$version", VQRenderActionObject(m_version), 0);
}

VQPlayerMovieClip* VQRenderer::CreateMovieClip(VQRenderActionButton* parent, const VQRenderPlaceObject& placement,
                                               VQRenderDictionary* dictionary) {
    return VQPlayerMovieClip::Create(this, parent, placement, dictionary);
}

VQPlayerDisplayObject* VQRenderer::InstantiateSymbol(VQRenderDictionary* dictionary, const VQString& linkageName) {
    // The name is resolved before level 0 is touched, so an unknown name or a missing dictionary
    // leaves the current level as it is.
    VQRenderDefinition* definition = dictionary ? dictionary->FindByName(linkageName) : nullptr;
    if (!definition) return nullptr;
    VQPlayerMovieClip* level = PlaceLevel(0, dictionary, definition->GetId());
    ApplyVersion(level);
    return level;
}
