#pragma once
// VQActionEngine: the process-wide state of the script engine, in one object that tests
// can reset: the heap of script objects, the interpreter's program counter and block,
// the shared random generator, the time zone and sort slots of the built-in classes,
// the limits on runaway scripts, the trace sink and the report of faults, the member
// removal epoch of the lookup caches and the contexts waiting for a clip's scope.
//
// The engine runs on the thread that made it (its objects' counts are not atomic): the
// debug checks hold every run of script and every use of its lists to that thread.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "foundation/errors/VQCheck.h"
#include "foundation/text/VQString.h"
#include "script/builtins/VQDateTime.h"
#include "script/exec/VQActionObjectLiteralClass.h"
#include "script/exec/VQActionPrototypeMemberCache.h"
#include "script/value/VQActionErrors.h"
#include "script/value/VQActionHeap.h"

class VQActionBlock;
class VQActionPlayer;
class VQRenderActionContext;
class VQRenderActionObject;

// Where trace() output goes, and where the engine reports a script it had to stop.
class VQActionTraceSink {
public:
    virtual ~VQActionTraceSink() = default;
    virtual void Trace(const VQString& text) = 0;
    // A fault that stopped a run, or an exception no Try caught.
    virtual void Report(const VQString& text) = 0;
};

// The interpreter's program counter, block bytes and block length: one set at a time,
// saved and restored around every nested run.
class VQActionCode;

struct VQActionOp;

struct VQActionInterpreterState {
    const uint8_t* bytes = nullptr;
    VQActionCode* code = nullptr;  // the decoded records of these bytes
    int pc = 0;
    int length = 0;
    // The payload of the record being run (set by the loop for every record).
    const uint8_t* record = nullptr;
    int recordLength = 0;
    // With entries of the scope below this count belong to an outer run of the same
    // scope (a frame script run again from inside itself): this block never expires them.
    int withBase = 0;
    // The decoded op whose handler the loop runs (null outside that handler), for
    // handlers that keep what they learn about their record on it.
    VQActionOp* op = nullptr;
};

class VQActionEngine {
public:
    static VQActionEngine& Get() {
        static VQActionEngine engine;
        return engine;
    }

    // Destroys every script object and returns every process-wide value to its state
    // at start-up (generator, limits, sink). For tests.
    void Reset();

    VQActionHeap& GetHeap() { return m_heap; }

    VQActionInterpreterState& State() { return m_state; }

    // The shared pseudo-random generator: state = state * 1812433253 + 12345.
    int NextRandom();
    uint32_t GetRandomState() const { return m_random; }
    void SetRandomState(uint32_t state) { m_random = state; }

    // The player whose script runs now (per-type prototypes of primitives).
    VQActionPlayer* GetRunningPlayer() const { return m_running; }
    VQRenderActionContext* GetRunningContext() const { return m_runningContext; }

    // Limits.
    void SetTimeLimit(std::chrono::milliseconds limit) { m_timeLimit = limit; }
    std::chrono::milliseconds GetTimeLimit() const { return m_timeLimit; }
    void SetRecursionLimit(int levels) { m_recursionLimit = levels; }
    // The actions one top-level run may execute (counted in steps of the clock check);
    // unlimited unless a host that runs other people's movies unattended sets it.
    void SetActionLimitPerRun(int64_t actions) { m_actionsPerRun = actions; }
    int64_t GetActionLimitPerRun() const { return m_actionsPerRun; }
    // The actions executed since start-up (Reset leaves it), counted in the steps of the
    // clock check: a host that bounds several runs together reads it around them.
    int64_t GetActionsCounted() const { return m_actionsCounted; }
    // The objects one top-level run may add to the heap.
    void SetObjectLimitPerRun(size_t objects) { m_objectsPerRun = objects; }
    int GetRecursionLimit() const { return m_recursionLimit; }

    // Nesting of running blocks across all players (the recursion count).
    int GetDepth() const { return m_depth; }

    // Called by the interpreter for every block it enters and leaves; raises the
    // recursion fault.
    void EnterBlock() {
        if (m_depth >= m_recursionLimit) RecursionLimitReached();
        ++m_depth;
    }
    void LeaveBlock() { --m_depth; }
    // Called for every action; checks the clock and the objects made every few thousand
    // actions.
    void CountAction() {
        if (--m_actionBudget < 0) CheckLimits();
    }

    // Trace output and reports.
    void SetTraceSink(VQActionTraceSink* sink) { m_sink = sink; }
    VQActionTraceSink* GetTraceSink() const { return m_sink; }
    void Trace(const VQString& text);
    void Report(const VQString& text);

    // The memory of call scopes that ended, for the next calls (VQVariableScope).
    std::vector<VQDynamicObject*> m_freeScopes;

    // For tests: run every block with the plain form of the interpreter loop, which
    // hands every record to its handler as it steps through the bytes.
    bool m_plainLoop = false;

    // The time zone of every local date conversion (VQDateTime).
    VQDateZone m_dateZone;
    // Array's sort slots: the comparison function, its context and the sortOn name.
    struct SortSlots {
        VQRenderActionObject* compare = nullptr;
        VQRenderActionContext* context = nullptr;
        VQRenderActionObject* name = nullptr;
    } m_sort;

    // Whether the calling thread is the one that made the engine.
    bool IsOwnThread() const { return std::this_thread::get_id() == m_thread; }

    // Lookup caches keep pointers to member records of the lists they watch
    // (VQRenderActionObject::WatchMembers); removing a record from such a list moves the
    // epoch on, and a kept record answers only while the epoch is the one it was kept in.
    uint64_t GetMemberRemovalEpoch() const {
        VQ_DCHECK(IsOwnThread());
        return m_memberRemovalEpoch;
    }
    void NoteMemberRemoval() {
        VQ_DCHECK(IsOwnThread());
        ++m_memberRemovalEpoch;
    }

    // The first of the contexts waiting to take a clip's timeline scope, linked through
    // the contexts (VQRenderActionContext), newest first; null when none waits.
    VQRenderActionContext*& FirstWaitingContext() {
        VQ_DCHECK(IsOwnThread());
        return m_firstWaitingContext;
    }

    // Lookups kept from one call or literal to the next; each checks itself against
    // the member removal epoch before it answers.
    VQActionObjectLiteralClass m_objectLiteralClass{m_memberRemovalEpoch};
    VQActionPrototypeMemberCache m_prototypeMembers{m_memberRemovalEpoch};

    // A script-side block for a block of action bytes owned elsewhere (a DoAction tag):
    // the same bytes give the same block, so its constant pool is loaded once.
    std::shared_ptr<VQActionBlock> GetBlockFor(const void* owner, const uint8_t* bytes, int length);
    // The block of shared bytes (the same bytes give the same block).
    std::shared_ptr<VQActionBlock> GetBlockFor(const std::shared_ptr<const std::vector<uint8_t>>& bytes,
                                               bool ansiTexts = false);
    void ForgetBlocks() { m_blocks.clear(); }

    // Scopes around a run.
    class RunScope;
    class YoungScope;
    // At a backward branch of the running block: destroys its young garbage once enough
    // has gathered, so that a loop's garbage never piles up until the run ends.
    void SweepYoung() {
        if (m_heap.YoungGrewBy(m_youngMark, kYoungSweepSize)) m_heap.ReleaseYoung(m_youngMark);
    }
    static constexpr size_t kYoungSweepSize = 256;
    // Safe point: frees what nothing refers to any more (and collects cycles now and then).
    void SafePoint();

    static constexpr int kActionsPerClockCheck = 4096;

private:
    VQActionEngine();
    ~VQActionEngine();
    void CheckLimits();
    [[noreturn]] void RecursionLimitReached();
    void FreeScopes();

    VQActionHeap m_heap;
    VQActionHeap::YoungMark m_youngMark;  // the innermost run's
    VQActionInterpreterState m_state;
    uint32_t m_random = 1;
    VQActionPlayer* m_running = nullptr;
    VQRenderActionContext* m_runningContext = nullptr;
    std::chrono::milliseconds m_timeLimit{15000};
    int m_recursionLimit = 256;
    int m_depth = 0;
    int m_actionBudget = kActionsPerClockCheck;  // actions until the next check
    std::chrono::steady_clock::time_point m_deadline{};
    size_t m_objectLimit = SIZE_MAX;
    size_t m_objectsPerRun = kActionMaxObjectsPerRun;
    int64_t m_actionsPerRun = INT64_MAX;
    int64_t m_actionsLeftInRun = INT64_MAX;  // of the outermost run, past its last check
    int64_t m_actionsCounted = 0;
    VQActionTraceSink* m_sink = nullptr;
    std::unordered_map<const void*, std::shared_ptr<VQActionBlock>> m_blocks;
    const std::thread::id m_thread = std::this_thread::get_id();
    // Only grows (a reset leaves it too), so that nothing kept before a reset answers
    // after it.
    uint64_t m_memberRemovalEpoch = 0;
    // The contexts leave the list themselves (a reset leaves it as it is).
    VQRenderActionContext* m_firstWaitingContext = nullptr;

    friend class RunScope;
};

// The young garbage of one run (a script call, a frame script): marked where the run
// starts, destroyed where it ends (and at its backward branches, SweepYoung). A run that
// ends by a fault or an exception leaves it to the runs around it.
class VQActionEngine::YoungScope {
public:
    YoungScope() : YoungScope(VQActionEngine::Get()) {}
    explicit YoungScope(VQActionEngine& engine) : m_engine(engine), m_saved(engine.m_youngMark) {
        m_engine.m_youngMark = m_engine.m_heap.MarkYoung();
    }
    ~YoungScope() { m_engine.m_youngMark = m_saved; }
    YoungScope(const YoungScope&) = delete;
    YoungScope& operator=(const YoungScope&) = delete;
    // At the run's end, with the context of its caller restored.
    void Release() {
        // Nothing entered the zero-count list since the mark: nothing to look at.
        if (m_engine.m_heap.YoungGrewBy(m_engine.m_youngMark, 0)) m_engine.m_heap.ReleaseYoung(m_engine.m_youngMark);
    }

private:
    VQActionEngine& m_engine;
    VQActionHeap::YoungMark m_saved;
};

// Marks the span of a run on a player's context: sets the running player (restored
// afterwards) and, for a run that starts with no script running, the deadline of the
// time limit. The outermost scope of a run reaches the safe point at its end.
class VQActionEngine::RunScope {
public:
    explicit RunScope(VQRenderActionContext& context);
    ~RunScope();
    RunScope(const RunScope&) = delete;
    RunScope& operator=(const RunScope&) = delete;
    bool IsOutermost() const { return m_outermost; }

private:
    VQActionEngine& m_engine;
    VQActionPlayer* m_savedPlayer;
    VQRenderActionContext* m_savedContext;
    bool m_outermost;
};
