/*
 * Holds scripts to limits for one run and for a whole job by lending the engine tighter settings
 * while a run object lives. The first budget constructed becomes the open job in g_job and notes
 * the engine's action count and a deadline; budgets nested inside it stay inactive. A Run saves
 * the engine's limits and trace sink, installs its own and puts the old ones back when destroyed,
 * so nested Runs must end in reverse order. A stop reaches the Run as a report and spends the job.
 */
#include "assets/core/VQAssetScriptBudget.h"

#include <algorithm>

namespace {
VQAssetScriptBudget* g_job = nullptr;
int64_t g_stoppedRuns = 0;
constexpr const char16_t* kUncaughtPrefix = u"Uncaught exception: ";
// A run gets at least this much time, also when the job's deadline is near.
constexpr std::chrono::milliseconds kShortestRun{1};
}  // namespace

VQAssetScriptBudget::VQAssetScriptBudget() {
    if (g_job) return;
    m_active = true;
    m_startCount = VQActionEngine::Get().GetActionsCounted();
    m_deadline = std::chrono::steady_clock::now() + kJobWallGuard;
    g_job = this;
}

VQAssetScriptBudget::~VQAssetScriptBudget() {
    // A nested budget never took g_job, so its end leaves the outer job open.
    if (m_active) g_job = nullptr;
}

// Asking can itself spend the job: ActionsLeft notices a used-up count or a passed deadline and
// stores the reason GetReason then gives.
bool VQAssetScriptBudget::IsSpent() { return g_job && (g_job->m_spent || g_job->ActionsLeft() <= 0); }

VQString VQAssetScriptBudget::GetReason() { return g_job && g_job->m_spent ? g_job->m_reason : VQString(); }

int64_t VQAssetScriptBudget::GetStoppedRuns() { return g_stoppedRuns; }

void VQAssetScriptBudget::Spend(const VQString& reason) {
    if (m_spent) return;
    m_spent = true;
    m_reason = reason;
}

int64_t VQAssetScriptBudget::ActionsLeft() {
    if (m_spent) return 0;
    // With a start count of 1,000 and 5,001,000 counted now, 5,000,000 are used and 395,000,000
    // are left.
    const int64_t left = kActionsPerJob - (VQActionEngine::Get().GetActionsCounted() - m_startCount);
    if (left <= 0) {
        Spend(VQString::Formatted(u"its scripts ran more than %d actions in all", int(kActionsPerJob)));
        return 0;
    }
    if (std::chrono::steady_clock::now() >= m_deadline) {
        Spend(VQString::Formatted(u"its scripts ran longer than %d s in all",
                                  int(std::chrono::duration_cast<std::chrono::seconds>(kJobWallGuard).count())));
        return 0;
    }
    return left;
}

VQAssetScriptBudget::Run::Run()
    : m_savedTime(VQActionEngine::Get().GetTimeLimit()),
      m_savedActions(VQActionEngine::Get().GetActionLimitPerRun()),
      m_savedSink(VQActionEngine::Get().GetTraceSink()),
      m_next(m_savedSink) {
    if (auto* outer = dynamic_cast<Run*>(m_savedSink)) m_next = outer->m_next;
    VQActionEngine& engine = VQActionEngine::Get();
    engine.SetTraceSink(this);
    // The run's own limits, whatever the process set for other scripts: the wall clock
    // must not decide what a theme's analysis finds.
    int64_t actions = kActionsPerRun;
    std::chrono::milliseconds time = kRunWallGuard;
    if (g_job) {
        actions = std::min(actions, g_job->ActionsLeft());
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(g_job->m_deadline -
                                                                                std::chrono::steady_clock::now());
        // With 200 s left the run gets 60 s, with 20 s left it gets 20 s, and past the deadline
        // the negative rest becomes 1 ms.
        time = std::clamp(left, kShortestRun, time);
    }
    // A spent job lets no script run far: the first clock check stops it.
    engine.SetActionLimitPerRun(std::max<int64_t>(actions, 0));
    engine.SetTimeLimit(time);
}

VQAssetScriptBudget::Run::~Run() {
    VQActionEngine& engine = VQActionEngine::Get();
    engine.SetTraceSink(m_savedSink);
    engine.SetTimeLimit(m_savedTime);
    engine.SetActionLimitPerRun(m_savedActions);
}

void VQAssetScriptBudget::Run::Trace(const VQString& text) {
    if (m_next) m_next->Trace(text);
}

void VQAssetScriptBudget::Run::Report(const VQString& text) {
    // A thrown exception starts with the prefix and is only passed on; it leaves the job unspent.
    if (text.Find(kUncaughtPrefix) != 0) {
        ++g_stoppedRuns;
        if (g_job) g_job->Spend(text);
    }
    if (m_next) m_next->Report(text);
}
