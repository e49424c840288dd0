// Push, Pop, PushDuplicate, StackSwap, StoreRegister and ConstantPool.

#include "script/exec/VQActionBlock.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQActionHandlers.h"
#include "script/exec/VQVariableScope.h"

namespace {
using namespace VQActionOps;

// Moves values between action records, the stack, the scope's registers and the constant pool.
// Push decodes a record entry by entry and hands register and pool entries to PushRegister and
// PushPoolEntry. StoreRegister and PushRegister share the context's m_thisRegister mark: a marked
// register is read as this until a store clears the mark. ConstantPool has to load the holder's
// pool before pool entries can yield their text. A scope, register or pool entry that cannot be
// found is pushed as undefined.
VQRenderActionObject* ScopeRegister(VQRenderActionContext& context, int index) {
    VQVariableScope* scope = context.GetScope();
    return scope ? scope->GetRegister(index) : nullptr;
}

void Push(VQRenderActionContext& context) {
    VQActionPayload payload;
    VQActionValueList& stack = context.GetStack();
    // One record may carry several entries, pushed in order so the last ends on top. If the data
    // runs out inside an entry, values pushed before it stay on the stack.
    while (!payload.AtEnd() && payload.IsOk()) {
        int type = payload.U8();
        switch (type) {
        case 0: {
            std::string_view text;
            if (!payload.Text(text)) return;
            VQActionBlock* block = context.GetBlock();
            // The block decodes its own text when there is one; without a block the bytes are read
            // as UTF-8.
            stack.PushString(block ? block->DecodeText(text) : VQString::FromUtf8(text));
            break;
        }
        case 1: {
            float f = payload.Float();
            // The state is checked after the read and before the push, so a value cut short never
            // reaches the stack. The other entries with data follow the same order.
            if (!payload.IsOk()) return;
            // The float is widened, not rounded to decimal, so 0.1 arrives as about 0.100000001.
            stack.PushDouble(f);
            break;
        }
        case 2:
            stack.PushNull();
            break;
        case 3:
            stack.PushUndefined();
            break;
        case 4: {
            int index = payload.U8();
            if (!payload.IsOk()) return;
            VQActionOps::PushRegister(context, index);
            break;
        }
        case 5: {
            int b = payload.U8();
            if (!payload.IsOk()) return;
            stack.PushBoolean(b != 0);
            break;
        }
        case 6: {
            double d = payload.Double();
            if (!payload.IsOk()) return;
            stack.PushDouble(d);
            break;
        }
        case 7: {
            int32_t n = payload.S32();
            if (!payload.IsOk()) return;
            stack.PushInteger(n);
            break;
        }
        case 8:
        case 9: {
            // Type 8 has a one-byte index, reaching entry 255, and type 9 a two-byte index,
            // reaching 65535. Reading the wrong width would misalign the entries that follow.
            int index = type == 8 ? payload.U8() : payload.U16();
            if (!payload.IsOk()) return;
            VQActionOps::PushPoolEntry(context, index);
            break;
        }
        default:
            break;  // an unknown entry pushes nothing and has no data
        }
    }
}

void PopOp(VQRenderActionContext& context) { context.GetStack().Drop(1); }

void PushDuplicate(VQRenderActionContext& context) {
    VQActionValueList& stack = context.GetStack();
    VQRenderActionObject* top = stack.GetHeadValue();
    if (!top) {
        stack.PushUndefined();
        return;
    }
    // top points at the stack's own value, so the copy is finished before the push changes the
    // stack.
    VQRenderActionObject copy(*top);
    stack.PushMove(std::move(copy));
}

void StackSwap(VQRenderActionContext& context) { context.GetStack().SwapTop(); }

void StoreRegister(VQRenderActionContext& context) {
    VQActionPayload payload;
    int index = payload.U8();
    if (!payload.IsOk()) return;
    // The value is only looked at, not popped, so it remains on the stack after the store.
    VQRenderActionObject* top = context.GetStack().GetHeadValue();
    VQRenderActionObject* reg = ScopeRegister(context, index);
    if (!reg) return;
    // Without this, PushRegister would go on pushing this instead of the stored value. No one-byte
    // index can equal -1.
    if (index == context.m_thisRegister) context.m_thisRegister = -1;  // this no longer
    // An empty stack stores undefined (what it pops).
    VQRenderActionObject value = top ? VQRenderActionObject(*top) : VQRenderActionObject();
    reg->Assign(value);
}

void ConstantPool(VQRenderActionContext& context) {
    VQActionBlock* holder = context.GetPoolHolder();
    // A pool that is already loaded is kept, so running the action again, as in a loop, does not
    // load it twice.
    if (!holder || holder->IsPoolLoaded()) return;
    const VQActionInterpreterState& state = VQActionEngine::Get().State();
    holder->LoadPool(state.record, state.recordLength);
}
}  // namespace

void VQActionOps::PushRegister(VQRenderActionContext& context, int index) {
    VQActionValueList& stack = context.GetStack();
    VQRenderActionObject* reg = ScopeRegister(context, index);
    // This test comes before the one for this, so even the marked register must exist in the
    // scope.
    if (!reg) {
        stack.PushUndefined();
        return;
    }
    if (index == context.m_thisRegister) {
        stack.PushReferenceTo(context.GetThis());  // what the register would hold
        return;
    }
    // Reading the super register also notes its object in m_pendingSuper. This is a side effect
    // only: the register's value is still pushed below.
    if (index == context.m_superRegister) {
        if (VQRenderActionObject* super = reg->Dereference(); super->IsCounted())
            context.m_pendingSuper.SetReference(super);
    }
    stack.PushValue(*reg);
}

void VQActionOps::PushPoolEntry(VQRenderActionContext& context, int index) {
    VQActionBlock* pool = context.GetPoolHolder();
    // A missing pool and a missing entry both leave text null and push undefined, so the stack
    // still grows by one.
    const VQString* text = pool ? pool->GetPoolEntry(index) : nullptr;
    if (text) context.GetStack().PushString(*text);
    else context.GetStack().PushUndefined();
}

// The highest opcode set here is 0x96, so the table needs at least 0x97 entries.
void VQRegisterStackHandlers(VQActionHandler* table) {
    table[0x96] = &Push;
    table[0x17] = &PopOp;
    table[0x4C] = &PushDuplicate;
    table[0x4D] = &StackSwap;
    table[0x87] = &StoreRegister;
    table[0x88] = &ConstantPool;
}
