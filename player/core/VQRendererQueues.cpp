// The player's deferred work: interval timers, the pending calls that timelines queue
// while the display list advances, and the movie loads that scripts ask for.

#include <algorithm>
#include <chrono>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "foundation/memory/VQPrefetch.h"
#include "player/core/VQPlayerFrameClock.h"
#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerMovieClip.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQActionTargets.h"
#include "script/exec/VQVariableScope.h"
#include "swf/action/VQRenderDoAction.h"
#include "swf/core/VQRenderDictionary.h"

// ---- intervals ----

namespace {
// A time-driven timer: strictly past its time (and every one with a time while the
// clock reads below 0).
bool IsTimeDue(const VQActionInterval& entry, int64_t now) {
    return now > entry.m_dueTime || (now < 0 && entry.m_dueTime > 0);
}

// The player's clocks are of one final class: its type settles it without a cast's walk
// over the class tree.
const VQPlayerFrameClock* PlayerClockOf(const VQActionInterval& entry) {
    const VQFrameClock* clock = entry.GetFrameClock();
    return clock && typeid(*clock) == typeid(VQPlayerFrameClock) ? static_cast<const VQPlayerFrameClock*>(clock)
                                                                 : nullptr;
}

bool IsIntervalDue(const VQActionInterval& entry, int64_t now, bool clipPass) {
    if (entry.m_cleared) return false;
    if (const VQPlayerFrameClock* clock = PlayerClockOf(entry)) return clipPass && clock->IsReady();
    return IsTimeDue(entry, now);
}

// Which of the player's clocks had a frame due as a pass over the timers began: a timer
// that runs may reset the clocks, and the pass still runs the timers that were due.
class ReadyClocks {
public:
    explicit ReadyClocks(const std::vector<std::unique_ptr<VQPlayerFrameClock>>& clocks) {
        m_clocks.reserve(clocks.size());
        for (const auto& clock : clocks) m_clocks.push_back({clock.get(), clock->IsReady()});
    }
    bool IsReady(const VQPlayerFrameClock* clock) const {
        for (const auto& [known, ready] : m_clocks)
            if (known == clock) return ready;
        return clock->IsReady();  // not one of the player's: as it is now
    }

private:
    std::vector<std::pair<const VQPlayerFrameClock*, bool>> m_clocks;
};

// The walk asks for the memory of the timers ahead of the one that runs, in three stages
// kFetchAhead timers apart: the record, then (its lines arrived by then) the object it
// calls, its argument's text and what its native fetches first, then what that native
// fetches next and the object's member list; one timer ahead it asks for the object's own
// "__proto__" record (the call's home lookup reads it). The fetches overlap the work of
// the timers before them. One to three timers apart time alike on a tween step of
// thousands of clips (a fifth to a third less than no fetching ahead); two leaves room
// for cheaper steps.
constexpr size_t kFetchAhead = 2;

void PrefetchRecord(const VQActionInterval& entry) {
    const char* bytes = reinterpret_cast<const char*>(&entry);
    VQPrefetch::Read(bytes + 64);
    VQPrefetch::Read(bytes + 128);
}

// The native's own fetches (the table's), with the last native's function kept at hand.
class CallPrefetch {
public:
    explicit CallPrefetch(const VQActionIntervalTable& table) : m_table(table) {}
    void Run(const VQActionInterval& entry, int stage) {
        const VQActionNative native = entry.m_function.GetNative();
        if (!native) return;
        if (native != m_native) {
            m_native = native;
            m_prefetch = m_table.FindPrefetch(native);
        }
        if (m_prefetch) m_prefetch(entry, stage);
    }

private:
    const VQActionIntervalTable& m_table;
    VQActionNative m_native = nullptr;
    VQIntervalPrefetch m_prefetch = nullptr;
};

void PrefetchCall(const VQActionInterval& entry, CallPrefetch& natives) {
    if (const VQRenderActionObject* object = entry.m_object.GetTarget()) VQPrefetch::Read(object);
    if (entry.m_argument.IsString()) entry.m_argument.GetString().PrefetchHeader();
    natives.Run(entry, 0);
}

// Asks for what the timers ahead of the one at position read (see kFetchAhead).
void PrefetchAhead(const VQActionIntervalTable& table, size_t position, CallPrefetch& natives) {
    const size_t size = table.size();
    if (position + 3 * kFetchAhead < size) PrefetchRecord(*table[position + 3 * kFetchAhead].second);
    if (position + 2 * kFetchAhead < size) PrefetchCall(*table[position + 2 * kFetchAhead].second, natives);
    if (position + kFetchAhead < size) {
        const VQActionInterval& ahead = *table[position + kFetchAhead].second;
        natives.Run(ahead, 1);
        if (const VQRenderActionObject* object = ahead.m_object.GetTarget()) object->PrefetchMemberList();
    }
    // The call's home lookup reads the object's own "__proto__" record.
    if (position + 1 < size)
        if (const VQRenderActionObject* object = table[position + 1].second->m_object.GetTarget())
            object->PrefetchProtoMember();
}
}  // namespace

bool VQRenderer::HasDueIntervals() const {
    for (const auto& [id, entry] : GetIntervals())
        if (!entry->GetFrameClock() && IsIntervalDue(*entry, m_currentTime, false)) return true;
    return false;
}

void VQRenderer::RunDueIntervals(bool clipPass) {
    // The timers run in id order, each checked as the walk reaches it (so its record is
    // read once). Which are due is what it was as the pass began: the timers that run may
    // add others (which wait for the next pass) and clear others (which then do not run),
    // but nothing else changes whether a timer is due, except a reset of the clocks (the
    // clocks' state is taken first). The walk takes up the table after each timer at the
    // id it reached, whatever the timer added or deleted.
    const VQActionIntervalTable& table = GetIntervals();
    const int32_t end = GetNextIntervalId();
    const int64_t now = m_currentTime;
    const ReadyClocks ready(m_clocks);
    bool timeDriven = false;
    int32_t last = 0;  // ids start at 1
    size_t position = 0;
    CallPrefetch natives(table);
    for (;;) {
        position = table.PositionAfter(last, position);
        if (position >= table.size() || table[position].first >= end) break;
        VQActionInterval& entry = *table[position].second;
        last = table[position].first;
        if (VQPrefetch::IsOn()) PrefetchAhead(table, position, natives);
        ++position;
        if (entry.m_cleared) continue;
        bool due;
        if (const VQPlayerFrameClock* clock = PlayerClockOf(entry)) {
            due = clipPass && ready.IsReady(clock);
        } else {
            due = IsTimeDue(entry, now);
            timeDriven = timeDriven || !entry.GetFrameClock();
        }
        if (due) FireInterval(entry);
    }
    if (clipPass) {
        m_timeIntervalsAtClipPass = timeDriven;
        m_nextIntervalIdAtClipPass = end;
    }
}

void VQRenderer::FireInterval(VQActionInterval& entry) {
    // The next time of a time-driven timer, aligned to whole periods.
    if (!entry.GetFrameClock()) {
        const int64_t now = m_currentTime;
        entry.m_dueTime = entry.m_period > 0 ? (now / entry.m_period + 1) * entry.m_period : now;
    }
    // What the call needs of the record is taken before it runs: the call may clear or
    // delete the timer.
    const VQRenderActionObject function(entry.m_function);
    VQRenderActionObject self(entry.m_object);
    // The arguments are pushed last first; the array is the interval's own, which the
    // call may change, so they are pushed before it runs.
    VQActionValueList& stack = GetContext().GetStack();
    int count = 0;
    VQRenderActionArray* array = entry.m_hasArgumentArray ? VQRenderActionArray::From(&entry.m_arguments) : nullptr;
    if (array) {
        count = array->GetCount();
        for (int i = count; i-- > 0;) stack.PushValue(array->GetAt(i) ? *array->GetAt(i) : VQRenderActionObject());
    } else if (!entry.m_argument.IsUndefined()) {
        stack.PushValue(entry.m_argument);
        count = 1;
    }
    VQRenderActionObject* thisObject = self.IsUndefined() ? nullptr : self.Dereference();
    const VQRenderActionObject* target = function.Dereference();
    if (target->GetType() == kActionFunction) {
        if (!CallFunctionWithThis(function, thisObject, count, nullptr)) stack.Drop(count);
    } else if (target->GetType() == kActionNativeFunction) {
        if (!thisObject || !CallNativeFunctionWithResult(function, thisObject, count, nullptr))
            VQActionCallForResult(GetContext(), function, thisObject, count);
    } else {
        stack.Drop(count);
    }
}

void VQRenderer::MarkIntervalsOfObject(const VQRenderActionObject* object) {
    if (!object) return;
    const VQRenderActionObject* target = object->Dereference();
    for (const auto& [id, entry] : GetIntervals())
        if (entry->m_clip.GetTarget() == target || entry->m_object.Dereference() == target) MarkCleared(*entry);
}

void VQRenderer::DeleteAllIntervals() {
    // Newest first: each leaves the end of the table, so nothing moves.
    std::vector<int32_t> ids;
    for (const auto& [id, entry] : GetIntervals()) ids.push_back(id);
    for (auto id = ids.rbegin(); id != ids.rend(); ++id) DeleteInterval(*id);
}

// ---- pending calls ----

void VQRenderer::DeferConstruction(VQPlayerMovieClip* clip, bool callConstructor) {
    m_deferredConstruction.push_back({VQRenderActionObject(clip), callConstructor});
}

void VQRenderer::RunDeferredConstruction() {
    // A clip made by a constructor or a construct action opens a batch of its own.
    std::vector<DeferredConstruction> batch;
    batch.swap(m_deferredConstruction);
    for (DeferredConstruction& entry : batch) {
        auto* clip = dynamic_cast<VQPlayerMovieClip*>(VQAsMovieClip(entry.clip.Dereference()));
        if (clip) clip->RunConstruction(entry.callConstructor);
    }
}

void VQRenderer::QueueActions(VQPlayerDisplayObject* target, VQRenderDoAction* actions) {
    if (!target || !actions || actions->IsEmpty()) return;
    m_pendingCalls.AddTail(target, actions, VQRenderActionObject());
}

void VQRenderer::QueueFunction(VQPlayerDisplayObject* target, const VQRenderActionObject& function) {
    if (!target || function.Dereference()->GetType() != kActionFunction) return;
    m_pendingCalls.AddTail(target, nullptr, function);
}

void VQRenderer::QueueEventHandler(VQPlayerMovieClip* clip, int event) {
    // The record names the event by its number in place of a function.
    if (clip && event >= 0 && event < 9) m_pendingCalls.AddTail(clip, nullptr, VQRenderActionObject(int32_t(event)));
}

void VQRenderer::RunPendingCalls() {
    int runs = 0;
    // One drain gets the time one script run gets: scripts that keep queueing more (each
    // run well within the limit) stop there instead of hanging the player.
    const auto start = std::chrono::steady_clock::now();
    const auto limit = VQActionEngine::Get().GetTimeLimit();
    while (!m_pendingCalls.IsEmpty()) {
        VQActionPendingCall call = m_pendingCalls.RemoveHead();
        const bool tooMany = ++runs > kMaxPendingCallsPerDrain;
        if (tooMany || (runs % 256 == 0 && std::chrono::steady_clock::now() - start > limit)) {
            VQActionEngine::Get().Report(tooMany ? u"too many queued scripts in one frame; the rest is dropped"
                                                 : u"the queued scripts of one frame ran too long; the rest is dropped");
            m_pendingCalls.RemoveAll();
            return;
        }
        VQRenderActionObject* target = call.GetTarget();
        if (!target) continue;
        if (VQRenderDoAction* actions = call.GetActions()) {
            auto* instance = dynamic_cast<VQRenderDisplayServices*>(target);
            actions->Execute(instance, 0, 0);
        } else if (call.GetFunction().GetType() == kActionInt32) {
            const int event = call.GetFunction().GetInteger();
            if (auto* clip = dynamic_cast<VQPlayerMovieClip*>(target); clip && event >= 0 && event < 9)
                if (VQRenderActionObject handler = clip->FindHandler(VQPlayerMovieClip::EventHandlerName(event));
                    !handler.IsUndefined())
                    CallFunctionWithThis(handler, target, 0, nullptr);
        } else {
            CallFunctionWithThis(call.GetFunction(), target, 0, nullptr);
        }
    }
}

// ---- the load queue ----

std::string VQRenderer::FolderOfTarget(VQRenderActionObject* target) const {
    VQPlayerDisplayObject* instance = VQAsPlayerObject(target);
    if (instance && instance->GetDictionary()) {
        const std::string source = instance->GetDictionary()->GetSourceName().ToUtf8();
        const size_t slash = source.rfind('/');
        if (slash != std::string::npos) return source.substr(0, slash);
    }
    return m_baseFolder;
}

void VQRenderer::QueueLoadMovie(const VQString& url, VQRenderActionMovieClip* clip, uint8_t) {
    VQPlayerDisplayObject* instance = VQAsPlayerObject(clip);
    if (!instance) return;
    LoadRequest request;
    request.url = url;
    request.clip.SetReference(instance);
    // The movie that asks: the one whose script runs now, else the target's.
    VQVariableScope* scope = GetContext().GetScope();
    request.folder = FolderOfTarget(scope && scope->GetTarget() ? scope->GetTarget() : instance);
    instance->Invalidate(false);
    instance->m_displayFlags |= VQPlayerDisplayObject::kLoading;
    m_loadQueue.push_back(std::move(request));
}

void VQRenderer::QueueLoadMovieNum(const VQString& url, int level) {
    LoadRequest request;
    request.url = url;
    request.level = level;
    VQVariableScope* scope = GetContext().GetScope();
    request.folder = FolderOfTarget(scope ? scope->GetTarget() : nullptr);
    if (VQPlayerDisplayObject* instance = GetLevelInstance(level)) {
        instance->Invalidate(false);
        instance->m_displayFlags |= VQPlayerDisplayObject::kLoading;
    }
    m_loadQueue.push_back(std::move(request));
}

void VQRenderer::ProcessLoadQueue() {
    std::vector<LoadRequest> requests;
    requests.swap(m_loadQueue);
    for (LoadRequest& request : requests) {
        m_requestFolder = request.folder;
        if (VQPlayerMovieClip* clip = dynamic_cast<VQPlayerMovieClip*>(VQAsMovieClip(request.clip.GetTarget()))) {
            VQRenderActionObject hold(clip);
            if (!request.url.IsEmpty()) {
                LoadMovieIntoClip(request.url, clip);
            } else {
                // An empty url empties the clip, whether it shows a loaded movie or a
                // symbol of the timeline (as in the standard player), and shows it again.
                clip->m_displayFlags &= ~VQPlayerDisplayObject::kLoading;
                clip->Unload();
                clip->m_bytesLoaded = clip->m_bytesTotal = 0;
                clip->Invalidate(false);
            }
        } else if (request.clip.IsUndefined()) {
            LoadMovieIntoLevel(request.url, request.level);
        }
        m_requestFolder.clear();
    }
}

std::string VQRenderer::ConfineUrl(const VQString& url, const std::string& folder) {
    std::string name = url.ToUtf8();
    if (name.empty() || folder.empty()) return std::string();
    std::replace(name.begin(), name.end(), '\\', '/');
    // A plain relative name only: no scheme, no absolute path, no way up.
    if (name.find(':') != std::string::npos || name[0] == '/' || name.find('\0') != std::string::npos) return std::string();
    size_t start = 0;
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        const std::string part = name.substr(start, end - start);
        if (part == "..") return std::string();
        start = end + 1;
    }
    return folder + "/" + name;
}
