#pragma once
// VQActionBlockLevel: one level of running blocks, counted on the engine (its recursion
// limit) and on the context (its depth) while a block runs, also when a fault or a
// script exception leaves it; and the interpreter state set to the start of a block.

#include "script/exec/VQActionCode.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQRenderActionContext.h"

class VQActionBlockLevel {
public:
    VQActionBlockLevel(VQActionEngine& engine, VQRenderActionContext& context) : m_engine(engine), m_context(context) {
        engine.EnterBlock();
        ++context.m_depth;
    }
    ~VQActionBlockLevel() {
        m_engine.LeaveBlock();
        --m_context.m_depth;
    }
    VQActionBlockLevel(const VQActionBlockLevel&) = delete;
    VQActionBlockLevel& operator=(const VQActionBlockLevel&) = delete;

    // The state of the interpreter at pc of code.
    static void Start(VQActionInterpreterState& state, VQActionCode& code, int pc) {
        state.bytes = code.GetBytes();
        state.code = &code;
        state.pc = pc;
        state.length = code.GetLength();
    }

private:
    VQActionEngine& m_engine;
    VQRenderActionContext& m_context;
};
