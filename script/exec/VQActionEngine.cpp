#include "script/exec/VQActionEngine.h"

#include "script/exec/VQActionBlock.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQActionErrors.h"

#include <cstdint>

VQActionHeap& VQGetActionHeap() { return VQActionEngine::Get().GetHeap(); }

VQActionEngine::VQActionEngine() = default;

VQActionEngine::~VQActionEngine() {
    m_blocks.clear();
    m_heap.DestroyAll();
    FreeScopes();
}

void VQActionEngine::FreeScopes() {
    for (VQDynamicObject* scope : m_freeScopes) delete scope;
    m_freeScopes.clear();
}

void VQActionEngine::Reset() {
    m_heap.DestroyAll();
    FreeScopes();
    m_blocks.clear();
    m_state = VQActionInterpreterState();
    m_youngMark = VQActionHeap::YoungMark();
    m_random = 1;
    m_running = nullptr;
    m_runningContext = nullptr;
    m_timeLimit = std::chrono::milliseconds(15000);
    m_recursionLimit = 256;
    m_objectsPerRun = kActionMaxObjectsPerRun;
    m_actionsPerRun = INT64_MAX;
    m_actionsLeftInRun = INT64_MAX;
    m_depth = 0;
    m_actionBudget = kActionsPerClockCheck;
    m_sink = nullptr;
    m_plainLoop = false;
    m_dateZone = VQDateZone();
    m_sort = SortSlots();
    m_objectLiteralClass.Clear();
    m_prototypeMembers.Clear();
}

int VQActionEngine::NextRandom() {
    m_random = m_random * 1812433253u + 12345u;
    return int(m_random & 0x7FFFFFFFu);
}

void VQActionEngine::RecursionLimitReached() {
    throw VQActionFault(VQActionFault::kRecursionLimit,
                        std::to_string(m_recursionLimit) + " levels of recursion were exceeded; the script was stopped");
}

void VQActionEngine::CheckLimits() {
    m_actionBudget = kActionsPerClockCheck;
    m_actionsLeftInRun -= kActionsPerClockCheck;
    m_actionsCounted += kActionsPerClockCheck;
    if (m_actionsLeftInRun < 0) {
        // Stop this run only.
        m_actionsLeftInRun = INT64_MAX;
        throw VQActionFault(VQActionFault::kActionLimit, "a script ran more than " + std::to_string(m_actionsPerRun) +
                                                             " actions and was stopped");
    }
    if (m_heap.GetObjectCount() > m_objectLimit) {
        // Stop this run only.
        m_objectLimit = SIZE_MAX;
        throw VQActionFault(VQActionFault::kMemoryLimit, "a script made more objects than the engine allows");
    }
    if (m_deadline == std::chrono::steady_clock::time_point{}) return;
    if (std::chrono::steady_clock::now() > m_deadline) {
        // Stop this run only; the next one gets its own time.
        m_deadline = {};
        throw VQActionFault(VQActionFault::kTimeLimit,
                            "a script ran longer than " + std::to_string(m_timeLimit.count()) +
                                " ms and was stopped");
    }
}

void VQActionEngine::Trace(const VQString& text) {
    if (m_sink) m_sink->Trace(text);
}

void VQActionEngine::Report(const VQString& text) {
    if (m_sink) m_sink->Report(text);
}

std::shared_ptr<VQActionBlock> VQActionEngine::GetBlockFor(const void* owner, const uint8_t* bytes, int length) {
    if (length < 0) length = 0;
    auto it = m_blocks.find(owner);
    if (it != m_blocks.end() && it->second->SameBytes(bytes, length)) return it->second;
    auto block = std::make_shared<VQActionBlock>(bytes, length);
    m_blocks[owner] = block;
    return block;
}

std::shared_ptr<VQActionBlock> VQActionEngine::GetBlockFor(const std::shared_ptr<const std::vector<uint8_t>>& bytes,
                                                           bool ansiTexts) {
    if (!bytes) return std::make_shared<VQActionBlock>(nullptr, 0);
    auto it = m_blocks.find(bytes.get());
    if (it != m_blocks.end() && it->second->GetSharedBytes() == bytes && it->second->HasAnsiTexts() == ansiTexts)
        return it->second;
    auto block = std::make_shared<VQActionBlock>(bytes);
    block->SetAnsiTexts(ansiTexts);
    m_blocks[bytes.get()] = block;
    return block;
}

void VQActionEngine::SafePoint() {
    if (m_depth != 0) return;
    m_heap.MaybeCollect();
}

VQActionEngine::RunScope::RunScope(VQRenderActionContext& context)
    : m_engine(VQActionEngine::Get()),
      m_savedPlayer(m_engine.m_running),
      m_savedContext(m_engine.m_runningContext),
      m_outermost(m_engine.m_depth == 0 && !m_engine.m_runningContext) {
    VQ_DCHECK(m_engine.IsOwnThread());
    m_engine.m_running = context.GetPlayer();
    m_engine.m_runningContext = &context;
    if (m_outermost) {
        m_engine.m_actionBudget = kActionsPerClockCheck;
        m_engine.m_deadline = std::chrono::steady_clock::now() + m_engine.m_timeLimit;
        m_engine.m_objectLimit = m_engine.m_heap.GetObjectCount() + m_engine.m_objectsPerRun;
        m_engine.m_actionsLeftInRun = m_engine.m_actionsPerRun;
    }
}

VQActionEngine::RunScope::~RunScope() {
    m_engine.m_running = m_savedPlayer;
    m_engine.m_runningContext = m_savedContext;
    if (m_outermost) {
        m_engine.m_deadline = {};
        m_engine.m_objectLimit = SIZE_MAX;
        m_engine.m_actionsLeftInRun = INT64_MAX;
        m_engine.SafePoint();
    }
}
