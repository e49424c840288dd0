#pragma once
// VQActionEntry: the way into script. Every call and every block run goes through one;
// the one that starts a run while no script is running is the top-level run: it sets
// the time limit, catches a fault (limit reached) or a script exception that nothing
// caught, reports it through the engine, leaves the operand stack as it was (plus an
// undefined result where the caller expects one) and lets the player go on.

#include <utility>

#include "script/exec/VQActionEngine.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQActionErrors.h"

class VQActionEntry {
public:
    // base: the stack count to return to after a fault; pushResult: whether the caller
    // expects one result on the stack.
    VQActionEntry(VQRenderActionContext& context, int base, bool pushResult = true)
        : m_context(context), m_base(base), m_pushResult(pushResult) {}

    // Runs body; answers false when a top-level run was stopped.
    template <typename Body>
    bool Run(Body&& body) {
        // A call from script running on the same context: the run's marks stand as they are.
        VQActionEngine& engine = VQActionEngine::Get();
        if (engine.GetRunningContext() == &m_context && engine.GetRunningPlayer() == m_context.GetPlayer()) {
            body();
            return true;
        }
        VQActionEngine::RunScope scope(m_context);
        if (!scope.IsOutermost()) {
            body();
            return true;
        }
        try {
            body();
            return true;
        } catch (const VQActionFault& fault) {
            VQActionEngine::Get().Report(VQString::FromUtf8(fault.what()));
        } catch (const VQActionThrow& thrown) {
            ReportUncaught(thrown.GetValue());
        }
        Recover();
        return false;
    }

private:
    void ReportUncaught(const VQRenderActionObject& value);
    void Recover();

    VQRenderActionContext& m_context;
    int m_base;
    bool m_pushResult;
};
