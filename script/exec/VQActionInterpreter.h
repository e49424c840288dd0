#pragma once
// The interpreter: one loop that reads an action record, dispatches it through a table
// of 256 handlers and stops at End or at the end of the block. Handlers read their
// payload through the engine's interpreter state; the loop has already moved the
// program counter past the record, so a handler only changes it to branch.

#include <cstdint>
#include <string_view>

#include "foundation/text/VQString.h"
#include "script/exec/VQActionBlock.h"

class VQActionPlayer;
class VQRenderActionContext;
class VQRenderActionObject;

using VQActionHandler = void (*)(VQRenderActionContext& context);

namespace VQActionInterpreter {
// The dispatch table (256 entries; null for codes without a handler).
const VQActionHandler* GetHandlerTable();

// Runs the records of the running block while the program counter stays in [low, high)
// (the whole block for a plain run; a Try body for the Try handler).
void RunRange(VQRenderActionContext& context, int low, int high);

// The frame-level entry: runs a block for a clip (this and the target are the clip, the
// scope is its timeline scope). A fault or an uncaught exception is reported and ends
// the run. Answers false when the run was stopped.
bool Execute(VQActionPlayer& player, VQRenderActionObject* clip, const VQActionBlockRef& block);

// Moves the program counter by a branch offset relative to the end of the record; a
// target outside the block ends the block.
void Branch(int offset);
}  // namespace VQActionInterpreter

// A bounded reader over the payload of the running record.
class VQActionPayload {
public:
    VQActionPayload();
    VQActionPayload(const uint8_t* data, int length) : m_data(data), m_length(length) {}

    bool IsOk() const { return m_ok; }
    int GetPosition() const { return m_pos; }
    int GetRemaining() const { return m_length - m_pos; }
    bool AtEnd() const { return m_pos >= m_length; }

    int U8();
    int U16();
    int S16() { return int16_t(uint16_t(U16())); }
    int32_t S32();
    float Float();
    // The double of a Push: the high 4 bytes first, each half little-endian.
    double Double();
    // A NUL-terminated text; false (and empty) when it runs past the payload.
    bool Text(std::string_view& out);
    // A NUL-terminated text decoded as the block's texts are (UTF-8 without a block).
    VQString BlockText(const VQActionBlock* block);

private:
    const uint8_t* m_data = nullptr;
    int m_length = 0;
    int m_pos = 0;
    bool m_ok = true;
};
