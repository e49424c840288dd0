#pragma once
// The limits the asset model holds other people's scripts to. What a script may do is
// counted in actions, which come out the same on every machine however fast or loaded
// it is: each run may execute kActionsPerRun, and one job (an import, an actor's
// analysis, the search for a clip's best frame) kActionsPerJob in all. The first run a
// limit stops spends the job: its renderers run no more scripts and the job ends with
// an error, instead of meeting the same runaway again in every clip it looks at. The
// wall clock is only a last guard against a hang (a run that spends its actions on
// slow native work): kRunWallGuard for one run, kJobWallGuard for the whole job.
//
//   VQAssetScriptBudget job;           // an import opens one; nested ones join it
//   ... renderer->Tick(...) ...        // each run holds a VQAssetScriptBudget::Run
//   if (VQAssetScriptBudget::IsSpent()) fail(VQAssetScriptBudget::GetReason());
//
// User-interface thread only, like the renderers.

#include <chrono>
#include <cstdint>

#include "foundation/text/VQString.h"
#include "script/exec/VQActionEngine.h"

class VQAssetScriptBudget {
public:
    static constexpr int64_t kActionsPerRun = 2'000'000;
    static constexpr int64_t kActionsPerJob = 400'000'000;
    static constexpr std::chrono::milliseconds kRunWallGuard{60'000};
    static constexpr std::chrono::milliseconds kJobWallGuard{600'000};

    // Opens a job, unless one is open: then this one is part of it and does nothing.
    VQAssetScriptBudget();
    ~VQAssetScriptBudget();
    VQAssetScriptBudget(const VQAssetScriptBudget&) = delete;
    VQAssetScriptBudget& operator=(const VQAssetScriptBudget&) = delete;

    // Whether a job is open and spent: a run was stopped, its actions or its time ran out.
    static bool IsSpent();
    // Why the open job was spent (empty while it is not).
    static VQString GetReason();

    // Held around every script run of a library renderer and every call the asset model
    // makes into a script: sets the engine's limits of one run from the open job (or the
    // per-run limits without one), and tells the job of a run that a limit stopped.
    // Every report but an exception the script threw counts as a stopped run.
    class Run : public VQActionTraceSink {
    public:
        Run();
        ~Run() override;
        Run(const Run&) = delete;
        Run& operator=(const Run&) = delete;
        void Trace(const VQString& text) override;
        void Report(const VQString& text) override;

    private:
        std::chrono::milliseconds m_savedTime;
        int64_t m_savedActions;
        VQActionTraceSink* m_savedSink;
        // Where reports go on: past every Run around this one, so a stopped run counts once.
        VQActionTraceSink* m_next;
    };

    // Runs a limit stopped since start-up, in or outside jobs.
    static int64_t GetStoppedRuns();

private:
    void Spend(const VQString& reason);
    // Spends the job when its actions or its time ran out; the actions left otherwise.
    int64_t ActionsLeft();

    bool m_active = false;
    bool m_spent = false;
    VQString m_reason;
    int64_t m_startCount = 0;
    std::chrono::steady_clock::time_point m_deadline;
};
