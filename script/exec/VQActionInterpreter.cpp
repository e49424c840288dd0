#include "script/exec/VQActionInterpreter.h"

#include <bit>
#include <cstring>

#include "script/builtins/VQRenderActionString.h"
#include "script/exec/VQActionBlockLevel.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQActionCode.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQActionEntry.h"
#include "script/exec/VQActionHandlers.h"
#include "script/exec/VQActionScriptCall.h"
#include "script/exec/VQActionTargets.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/exec/VQVariableScope.h"
#include "script/player/VQActionPlayer.h"
#include "script/player/VQRenderActionDisplayObject.h"
#include "script/value/VQRenderActionVariable.h"

// --- Payload reader ----------------------------------------------------------------------

VQActionPayload::VQActionPayload() {
    const VQActionInterpreterState& state = VQActionEngine::Get().State();
    m_data = state.record;
    m_length = state.recordLength;
}

int VQActionPayload::U8() {
    if (m_pos + 1 > m_length) return m_ok = false, 0;
    return m_data[m_pos++];
}

int VQActionPayload::U16() {
    if (m_pos + 2 > m_length) return m_ok = false, 0;
    int v = m_data[m_pos] | (m_data[m_pos + 1] << 8);
    m_pos += 2;
    return v;
}

int32_t VQActionPayload::S32() {
    if (m_pos + 4 > m_length) return m_ok = false, 0;
    uint32_t v = uint32_t(m_data[m_pos]) | uint32_t(m_data[m_pos + 1]) << 8 | uint32_t(m_data[m_pos + 2]) << 16 |
                 uint32_t(m_data[m_pos + 3]) << 24;
    m_pos += 4;
    return int32_t(v);
}

float VQActionPayload::Float() { return std::bit_cast<float>(uint32_t(S32())); }

double VQActionPayload::Double() {
    uint32_t high = uint32_t(S32());
    uint32_t low = uint32_t(S32());
    return std::bit_cast<double>(uint64_t(high) << 32 | low);
}

bool VQActionPayload::Text(std::string_view& out) {
    out = {};
    if (m_pos >= m_length) return m_ok = false;
    const void* end = std::memchr(m_data + m_pos, 0, size_t(m_length - m_pos));
    if (!end) {
        m_pos = m_length;
        return m_ok = false;
    }
    int n = int(static_cast<const uint8_t*>(end) - (m_data + m_pos));
    out = std::string_view(reinterpret_cast<const char*>(m_data + m_pos), size_t(n));
    m_pos += n + 1;
    return true;
}

VQString VQActionPayload::BlockText(const VQActionBlock* block) {
    std::string_view text;
    Text(text);
    return block ? block->DecodeText(text) : VQString::FromUtf8(text);
}

// --- The loop ---------------------------------------------------------------------------

namespace {
constexpr double kNaN = VQRenderActionObject::kNaN;

// ToBoolean of a number, a boolean, undefined or null, which answer by their own type
// (the base rules); false for every other value.
bool PlainTruth(const VQRenderActionObject* v, bool& out) {
    switch (v->GetType()) {
    case kActionBoolean:
        out = v->GetInt32Payload() & 0xFF;
        return true;
    case kActionDouble: {
        double d = v->GetDoublePayload();
        out = d != 0 && !VQRenderActionObject::IsNaNValue(d);
        return true;
    }
    case kActionInt32:
        out = v->GetInt32Payload() != 0;
        return true;
    case kActionUndefined:
    case kActionNull:
        out = false;
        return true;
    default:
        return false;
    }
}

// GetFastNumber with the double first and likeliest: the loop's arithmetic leaves
// doubles in the registers it steps.
[[gnu::always_inline]] inline bool ReadNumber(const VQRenderActionObject& value, double& out) {
    if (__builtin_expect(value.GetType() == kActionDouble, 1)) {
        out = value.GetDoublePayload();
        return true;
    }
    if (value.GetType() != kActionInt32) return false;
    out = value.GetInt32Payload();
    return true;
}

// The registers of the running scope, the register of "super" and the empty register
// that stands for this, read once: they change only when a handler runs (a call gives
// its scope registers of its own) and when the loop stores to the register of this,
// and the loop reads them again then. The register of this is empty, so no number is
// read from it.
struct RegisterWindow {
    VQRenderActionObject* base = nullptr;
    unsigned count = 0;
    int super = -1;
    int self = -1;
    RegisterWindow(VQVariableScope* scope, int superRegister, int thisRegister)
        : super(superRegister), self(thisRegister) {
        if (scope && scope->GetRegisterCount() > 0) {
            base = scope->GetRegister(0);
            count = unsigned(scope->GetRegisterCount());
        }
    }
    VQRenderActionObject* Get(int index) const { return unsigned(index) < count ? base + index : nullptr; }
    // The number a register holds as its own value: not the register of "super", no
    // members, a double or a 32-bit integer.
    bool Number(int index, double& out) const {
        if (unsigned(index) >= count || index == super) return false;
        const VQRenderActionObject& reg = base[index];
        return !reg.HasMemberList() && ReadNumber(reg, out);
    }
};

// A register entry of Push; the register of "super" and a missing register go the slow way.
// An object in the register (what compiled code keeps there) is pushed inline, and so is
// this for the register that stands for it.
[[gnu::always_inline]] inline void PushRegister(VQRenderActionContext& context, const RegisterWindow& registers,
                                                int index) {
    VQRenderActionObject* reg = registers.Get(index);
    if (!reg || index == registers.super) VQActionOps::PushRegister(context, index);
    else if (VQRenderActionObject* target = reg->GetCountedTarget()) context.GetStack().PushCountedReference(target);
    else if (index == registers.self) context.GetStack().PushReferenceTo(context.GetThis());
    else if (reg->IsPlainCopy()) context.GetStack().PushPlainCopy(*reg);  // a number, mostly
    else context.GetStack().PushValueNotPlain(*reg);
}

// Before a store to a register: the register that stood for this becomes a register
// like the others.
inline void NoteRegisterStore(VQRenderActionContext& context, RegisterWindow& registers, int index) {
    if (index == registers.self) registers.self = context.m_thisRegister = -1;
}

// B op A on two numbers in place of B; false leaves them to the handler. A NaN on
// either side gives NaN (or undefined from a comparison).
template <typename Op>
inline bool NumberOperator(VQActionValueList& stack, Op op) {
    if (!stack.Has(2)) return false;
    double x, y;
    VQRenderActionObject* a = stack.Top(0);
    VQRenderActionObject* b = stack.Top(1);
    if (!a->GetFastNumber(y) || !b->GetFastNumber(x)) return false;
    op(*b, x, y, VQRenderActionObject::IsNaNValue(x) || VQRenderActionObject::IsNaNValue(y));
    stack.DropPlainTop();
    return true;
}

template <typename Calc>
inline bool Arithmetic(VQActionValueList& stack, Calc calc) {
    return NumberOperator(stack, [&](VQRenderActionObject& b, double x, double y, bool nan) {
        b.SetDouble(nan ? kNaN : calc(x, y));
    });
}

// The number the operand of a run's head pushes: a register's own number, or the
// constant; false for anything else.
[[gnu::always_inline]] inline bool RunOperand(const VQActionOp* head, int which, const RegisterWindow& registers,
                                              double& out) {
    int index = head->operandRegister[which];
    if (index < 0) {
        out = head->operandConstant[which];
        return true;
    }
    return registers.Number(index, out);
}

// The same for a compare-and-branch, whose constants are never the NaN value: a
// register that holds it leaves the run to its ops.
[[gnu::always_inline]] inline bool CompareOperand(const VQActionOp* head, int which, const RegisterWindow& registers,
                                                  double& out) {
    int index = head->operandRegister[which];
    if (index < 0) {
        out = head->operandConstant[which];
        return true;
    }
    return registers.Number(index, out) && out != kNaN;
}

inline double Calculate(VQActionOp::Kind kind, double x, double y) {
    switch (kind) {
    case VQActionOp::kSubtract: return x - y;
    case VQActionOp::kMultiply: return x * y;
    case VQActionOp::kDivide: return x / y;
    case VQActionOp::kIncrement: return x + 1;
    case VQActionOp::kDecrement: return x - 1;
    default: return x + y;
    }
}

// An operand of a number run's shape: a constant, or the number of a register that is
// a plain number other than the NaN value.
[[gnu::always_inline]] inline bool FormOperand(const VQNumberRun::Operand& operand,
                                               const VQRenderActionObject* registers, double& out) {
    if (operand.register_ < 0) {
        out = operand.constant;
        return true;
    }
    const VQRenderActionObject& reg = registers[operand.register_];
    return !reg.HasMemberList() && ReadNumber(reg, out) && out != kNaN;
}

// What StoreRegister of a number does to a register (members, which a register may
// have taken from a value, go with the old value).
[[gnu::always_inline]] inline void StoreNumber(VQRenderActionObject& reg, double d) {
    if (reg.HasMemberList()) reg.Assign(VQRenderActionObject(d));
    else reg.SetDouble(d);
}

// What an arithmetic op leaves for two numbers: NaN when either is NaN.
inline double NumberResult(double x, double y, double result) {
    return VQRenderActionObject::IsNaNValue(x) || VQRenderActionObject::IsNaNValue(y)
               ? kNaN
               : VQRenderActionObject::Normalize(result);
}

// The own member that GetMember and SetMember would read or write as a plain value:
// object refers to a heap object whose class keeps own members first, name is a text,
// and the member holds no accessor. Null for every other case.
inline VQRenderActionVariable* OwnPlainMemberOf(VQRenderActionObject* target, const VQRenderActionObject& name) {
    if (!target || !name.IsString() || !VQRenderActionObject::KeepsOwnMembersFirst(target->GetType())) return nullptr;
    VQRenderActionVariable* member = target->FindOwnMember(name);
    return member && !member->m_value.IsAccessor() ? member : nullptr;
}
inline VQRenderActionVariable* OwnPlainMember(const VQRenderActionObject& object, const VQRenderActionObject& name) {
    return OwnPlainMemberOf(object.GetCountedTarget(), name);
}

// The object that a reference to the this object, as GetVariable of "this" pushes it,
// leads GetMember and SetMember to (GetCountedTarget of that reference): a heap object
// that is no reference itself. Null when there is none.
inline VQRenderActionObject* CountedThis(VQRenderActionContext& context) {
    VQRenderActionObject* self = context.GetThis();
    return self && self->IsCounted() && self->GetType() != kActionReference ? self : nullptr;
}

// What the text on the stack that GetVariable or SetVariable names is: a plain variable
// name, "this", or anything else (another special name, a path, not a text). The text
// the op saw last answers by its buffer; another is classified, and kept when it is one
// of the first two.
enum class NameKind : uint8_t { kOther, kPlain, kThis };
inline NameKind ClassifyName(VQActionOp* op, const VQRenderActionObject& name) {
    if (!name.IsString()) return NameKind::kOther;
    const VQString& text = name.GetString();
    if (text.c_str() == op->nameChars) return NameKind(op->nameKind);
    NameKind kind = IsPlainVariableName(text) ? NameKind::kPlain : text == u"this" ? NameKind::kThis : NameKind::kOther;
    if (kind != NameKind::kOther) {
        op->name = text;
        op->nameChars = op->name.c_str();
        op->nameKind = uint8_t(kind);
    }
    return kind;
}

// What a kPushThis or kThisMember run leaves: a reference to the this object, or the
// own plain member of it that the run names (read as kRegisterMember reads a register's).
// False leaves the run to its ops. Out of the loop, which is kept small enough for the
// compiler to inline its hot cases.
[[gnu::noinline]] bool PushThisRun(VQRenderActionContext& context, VQActionValueList& stack, const VQActionOp* op) {
    if (op->kind == VQActionOp::kPushThis) {
        VQRenderActionObject* self = context.GetThis();
        if (!self) return false;
        stack.PushReferenceTo(self);
        return true;
    }
    VQRenderActionVariable* member = OwnPlainMemberOf(CountedThis(context), *op->next->next->constant);
    if (!member) return false;
    const VQRenderActionObject& value = member->m_value;
    if (value.IsPlainCopy()) stack.PushValue(value);  // what CopyFrom without members makes of it
    else stack.PushUndefined()->CopyFrom(value, false);
    return true;
}

// The length of a text that GetMember reads by name, when the name finds the String
// prototype's own length getter, which is what the general lookup reads then: a text
// without members has no own members and no "__proto__", so the lookup goes to the
// prototype of its type (the running player's), whose record for the name the kept
// prototype lookups answer. False leaves it to the general way (another record, a
// length replaced or removed, a name that is no text).
inline bool StringLengthMember(const VQRenderActionObject& value, const VQRenderActionObject& name, int32_t& out) {
    if (value.GetType() != kActionString || value.HasMemberList() || value.IsCounted() || !name.IsString())
        return false;
    VQActionPlayer* owner = value.GetEffectiveOwner();
    VQRenderActionObject* prototype = owner ? owner->GetTypePrototype(kActionString) : nullptr;
    if (!prototype) return false;
    const VQRenderActionVariable* record = VQActionEngine::Get().m_prototypeMembers.Find(prototype, name);
    const VQActionAccessor* accessor = record && record->m_value.GetType() == kActionNativeAccessor
                                           ? record->m_value.GetAccessor()
                                           : nullptr;
    if (!accessor || accessor->nativeGetter != &VQRenderActionString::LengthGetter) return false;
    out = value.GetString().GetLength();
    return true;
}

template <typename Compare>
inline bool Comparison(VQActionValueList& stack, Compare compare) {
    return NumberOperator(stack, [&](VQRenderActionObject& b, double x, double y, bool nan) {
        if (nan) b.SetUndefined();
        else b.SetBoolean(compare(x, y));
    });
}
}  // namespace

namespace VQActionInterpreter {

const VQActionHandler* GetHandlerTable() {
    static const struct Table {
        VQActionHandler handlers[256] = {};
        Table() { VQRegisterActionHandlers(handlers); }
    } table;
    return table.handlers;
}

void Branch(int offset) {
    VQActionInterpreterState& state = VQActionEngine::Get().State();
    int target = state.pc + offset;
    state.pc = (target < 0 || target > state.length) ? state.length : target;
}

// The loop steps through the decoded records. It does the common cases of the commonest
// records itself (constants, registers, numbers on the stack, branches, calls of script
// functions that the calling scope's locals hold); every other record, and the uncommon
// cases of those, go to the record's handler with the interpreter state in step. Actions
// are counted for the limits at every backward branch, every handler and every call's
// body, which every loop and every call passes through. A run of
// the whole block ends only at its end op; a range of it (a Try body) ends where the
// program counter leaves the range.
template <bool kRanged>
void RunLoop(VQRenderActionContext& context, int low, int high) {
    VQActionEngine& engine = VQActionEngine::Get();
    VQActionInterpreterState& state = engine.State();
    VQActionValueList& stack = context.GetStack();
    VQActionCode& code = *state.code;
    const VQActionHandler* table = GetHandlerTable();
    const unsigned span = kRanged && high > low ? unsigned(high - low) : 0u;
    VQVariableScope* scope = context.GetScope();
    RegisterWindow registerWindow(scope, context.m_superRegister, context.m_thisRegister);
    bool withActive = scope && scope->GetWithCount() > state.withBase;

    // A run goes as one step only when it lies wholly in the range and no with
    // statement needs its end checked after each op.
    auto runFits = [&](const VQActionOp* head) {
        return !withActive && (!kRanged || unsigned(head->runLast->pc - low) < span);
    };

    // A register step's run in one step, false when it is left to its ops. The
    // StoreRegister is the third op of the run; a counter steps in its own register.
    auto registerStep = [&](const VQActionOp* head) {
        double x;
        VQRenderActionObject* store = registerWindow.Get(head->storeIndex);
        if (!runFits(head) || !store || !registerWindow.Number(head->index, x)) return false;
        NoteRegisterStore(context, registerWindow, head->storeIndex);
        // A NaN of the hardware plus one is NaN, which the store makes the NaN value;
        // the NaN value plus or minus one is itself.
        double result = x + head->stepBy;
        if (head->storeIndex == head->index) store->ReplaceNumber(result);  // the number just read
        else StoreNumber(*store, result);
        return true;
    };

    // Each op ends by going straight to the next op's code (one indirect jump per op,
    // predicted by where it is taken from), or through the checks at the loop's end
    // when a with statement is active or the run is a range.
    static void* const kOps[] = {
        &&opEnd, &&opSkip, &&opHandler, &&opPushConstant, &&opPushString, &&opPushRegister, &&opPushPool, &&opPop,
        &&opStoreRegister, &&opJump, &&opIf, &&opNot, &&opIncrement, &&opDecrement, &&opAdd, &&opAdd2, &&opSubtract,
        &&opMultiply, &&opDivide, &&opLess2, &&opGreater, &&opReturn, &&opGetMember, &&opSetMember, &&opGetVariable,
        &&opSetVariable, &&opCompareBranch, &&opOperands, &&opRegisterStep, &&opStepJump, &&opStorePop,
        &&opRegisterMember, &&opNumberRun, &&opPushThis, &&opThisMember, &&opTopOperand, &&opTopCompareBranch, &&opTopAdd,
        &&opCallFunction, &&opCallByName};
    static_assert(sizeof kOps / sizeof kOps[0] == VQActionOp::kCallByName + 1, "one entry per op kind");
#define VQ_NEXT_OP()                          \
    do {                                      \
        if (kRanged || withActive) goto next; \
        kind = op->kind;                      \
        goto* kOps[kind];                     \
    } while (0)

    VQActionOp* op = code.At(state.pc);
    VQActionOp::Kind kind;
    for (;;) {
        if (kRanged && unsigned(op->pc - low) >= span) break;
        kind = op->kind;
    dispatch:
        goto* kOps[kind];
        {
        opEnd:
            state.pc = state.length;  // End ends the whole block
            return;
        opPushConstant:
            if (op->constant->IsPlainCopy()) stack.PushPlainCopy(*op->constant);  // a number, mostly
            else stack.PushValueNotPlain(*op->constant);
            op = op->next;
            VQ_NEXT_OP();
        opPushString:
            stack.PushLastingString(op->constant->GetString());
            op = op->next;
            VQ_NEXT_OP();
        opPushRegister:
            PushRegister(context, registerWindow, op->index);
            op = op->next;
            VQ_NEXT_OP();
        opPushPool: {
            // The pool's texts live as long as its block, which outlives the run.
            VQActionBlock* pool = context.GetPoolHolder();
            const VQString* text = pool ? pool->GetPoolEntry(op->index) : nullptr;
            if (text) stack.PushLastingString(*text);
            else stack.PushUndefined();
            op = op->next;
            VQ_NEXT_OP();
        }
        opPop:
            stack.Drop(1);
            op = op->next;
            VQ_NEXT_OP();
        opSkip:
            op = op->next;
            VQ_NEXT_OP();
        opStoreRegister: {
            VQRenderActionObject* top = stack.GetHeadValue();
            VQRenderActionObject* reg = registerWindow.Get(op->index);
            if (reg) {
                NoteRegisterStore(context, registerWindow, op->index);
                if (top) reg->Assign(*top);
                else reg->Assign(VQRenderActionObject());  // an empty stack holds undefined
            }
            op = op->next;
            VQ_NEXT_OP();
        }
        opJump:
            if (op->targetPc <= op->pc) {
                engine.CountAction();
                engine.SweepYoung();
            }
            op = code.Target(op);
            // The test of a loop, reached without going through the dispatch.
            if (!kRanged && !withActive && op->kind == VQActionOp::kCompareBranch) goto compareBranch;
            VQ_NEXT_OP();
        opIf: {
            bool truth;
            if (!stack.Has(1) || !PlainTruth(stack.Top(0), truth)) goto handler;
            stack.DropPlainTop();
            if (!truth) {
                op = op->next;
                VQ_NEXT_OP();
            }
            if (op->targetPc <= op->pc) {
                engine.CountAction();
                engine.SweepYoung();
            }
            op = code.Target(op);
            VQ_NEXT_OP();
        }
        opNot: {
            bool truth;
            if (!stack.Has(1) || !PlainTruth(stack.Top(0), truth)) goto handler;
            stack.Top(0)->SetBoolean(!truth);
            op = op->next;
            VQ_NEXT_OP();
        }
        opIncrement:
        opDecrement: {
            double x;
            if (!stack.Has(1) || !stack.Top(0)->GetFastNumber(x)) goto handler;
            stack.Top(0)->SetDouble(VQRenderActionObject::IsNaNValue(x) ? kNaN
                                    : x + (op->kind == VQActionOp::kIncrement ? 1 : -1));
            op = op->next;
            VQ_NEXT_OP();
        }
        opAdd:
        opAdd2:
            if (!Arithmetic(stack, [](double x, double y) { return x + y; })) goto handler;
            op = op->next;
            VQ_NEXT_OP();
        opSubtract:
            if (!Arithmetic(stack, [](double x, double y) { return x - y; })) goto handler;
            op = op->next;
            VQ_NEXT_OP();
        opMultiply:
            if (!Arithmetic(stack, [](double x, double y) { return x * y; })) goto handler;
            op = op->next;
            VQ_NEXT_OP();
        opDivide:
            if (!Arithmetic(stack, [](double x, double y) { return x / y; })) goto handler;
            op = op->next;
            VQ_NEXT_OP();
        opLess2:
            if (!Comparison(stack, [](double x, double y) { return x < y; })) goto handler;
            op = op->next;
            VQ_NEXT_OP();
        opGreater:
            if (!Comparison(stack, [](double x, double y) { return x > y; })) goto handler;
            op = op->next;
            VQ_NEXT_OP();
        opCallFunction: {
            // A script function that the calling scope's own locals hold: called without
            // the handler's round trip (its body counts as an action, as every call's does).
            // The call puts back all it changes (the scope and its registers included), so
            // the loop goes on with what it holds.
            if (!stack.Has(2)) goto handler;
            VQRenderActionObject* holder = nullptr;
            VQRenderActionVariable* local =
                VQActionScriptCall::FindCalleeInOwnLocals(context, engine, op, *stack.Top(0), holder);
            VQRenderActionFunction* function = local ? VQAsScriptFunction(&local->m_value) : nullptr;
            if (!function) goto handler;
            VQActionScriptCall::CallLocalFunction(context, function, holder);
            op = op->next;
            VQ_NEXT_OP();
        }
        opCallByName: {
            // The same with the count and the name constants of the run, which go on the
            // stack only when the run is left to its ops.
            VQActionOp* call = op->runLast;
            VQRenderActionObject* holder = nullptr;
            VQRenderActionVariable* local =
                runFits(op)
                    ? VQActionScriptCall::FindCalleeByConstantName(context, engine, call, *op->next->constant, holder)
                    : nullptr;
            VQRenderActionFunction* function = local ? VQAsScriptFunction(&local->m_value) : nullptr;
            if (!function) {
                kind = op->baseKind;
                goto dispatch;
            }
            if (function->GetCallPlan().computesOnly)
                VQActionScriptCall::CallComputingFunction(context, engine, function, holder,
                                                          op->constant->GetInteger());
            else
                VQActionScriptCall::CallLocalFunction(context, function, holder, op->constant->GetInteger());
            op = op->after;
            VQ_NEXT_OP();
        }
        opReturn:
            if (VQRenderActionObject* top = stack.GetHeadValue()) context.m_returnValue.CopyFrom(*top, false);
            else context.m_returnValue.SetUndefined();
            context.m_returned = true;
            state.pc = state.length;  // the rest of the block is not run
            return;
        opGetMember: {
            // An own member that is no accessor, of an object found through a reference,
            // by a text name: the value takes the object's place. Nothing runs that could
            // change the stack, so the operands stay in their slots meanwhile.
            if (!stack.Has(2)) goto handler;
            VQRenderActionVariable* member = OwnPlainMember(*stack.Top(1), *stack.Top(0));
            if (!member) {
                int32_t length;
                if (!StringLengthMember(*stack.Top(1), *stack.Top(0), length)) goto handler;
                stack.Drop(2);
                stack.PushInteger(length);
                op = op->next;
                VQ_NEXT_OP();
            }
            VQRenderActionObject* name = stack.Top(0);
            name->Reset();
            name->CopyFrom(member->m_value, false);
            stack.Top(1)->SwapContents(*name);
            stack.Drop(1);
            op = op->next;
            VQ_NEXT_OP();
        }
        opSetMember: {
            // The same kind of member, written in place when no watcher and no
            // read-only flag stand in the way.
            VQRenderActionVariable* member = stack.Has(3) ? OwnPlainMember(*stack.Top(2), *stack.Top(1)) : nullptr;
            if (!member || member->IsReadOnly() || stack.Top(2)->GetTarget()->GetWatcherTable()) goto handler;
            member->m_value.Assign(*stack.Top(0));
            member->m_flags &= kMemberPermanent;
            stack.Top(2)->GetTarget()->NoteMemberValue(member->m_value);
            stack.Drop(3);
            op = op->next;
            VQ_NEXT_OP();
        }
        opGetVariable: {
            // A plain name whose member the scope chain holds as a plain value: the value
            // takes the name's place. Every other case is the handler's.
            // "this" with a this object is a reference to it.
            NameKind nameKind = stack.Has(1) ? ClassifyName(op, *stack.Top(0)) : NameKind::kOther;
            VQRenderActionObject* holder = nullptr;
            if (nameKind == NameKind::kThis) {
                VQRenderActionObject* self = context.GetThis();
                if (!self) goto handler;
                VQRenderActionObject* name = stack.Top(0);
                name->Reset();
                name->SetReference(self);
                op = op->next;
                VQ_NEXT_OP();
            }
            VQRenderActionVariable* member =
                nameKind == NameKind::kPlain ? FindPlainVariable(context, *stack.Top(0), false, holder) : nullptr;
            if (!member) goto handler;
            VQRenderActionObject* name = stack.Top(0);
            name->Reset();
            name->CopyFrom(member->m_value, false);
            op = op->next;
            VQ_NEXT_OP();
        }
        opSetVariable: {
            VQRenderActionObject* holder = nullptr;
            VQRenderActionVariable* member = stack.Has(2) && ClassifyName(op, *stack.Top(1)) == NameKind::kPlain
                                                 ? FindPlainVariable(context, *stack.Top(1), true, holder)
                                                 : nullptr;
            if (!member) goto handler;
            member->m_value.Assign(*stack.Top(0));
            member->m_flags &= kMemberPermanent;
            holder->NoteMemberValue(member->m_value);
            stack.Drop(2);
            op = op->next;
            VQ_NEXT_OP();
        }
        opRegisterMember: {
            // The member the three ops would leave, copied straight from the object in the
            // register: neither the object nor the name goes on the stack. The length of
            // a text in the register likewise.
            VQRenderActionObject* reg =
                op->index != registerWindow.super ? registerWindow.Get(op->index) : nullptr;
            if (!reg || !runFits(op)) {
                kind = op->baseKind;
                goto dispatch;
            }
            VQRenderActionVariable* member = OwnPlainMember(*reg, *op->next->constant);
            // The register of this is empty: the member is this object's.
            if (!member && op->index == registerWindow.self)
                member = OwnPlainMemberOf(CountedThis(context), *op->next->constant);
            if (member) {
                stack.PushUndefined()->CopyFrom(member->m_value, false);
            } else {
                int32_t length;
                if (!StringLengthMember(*reg, *op->next->constant, length)) {
                    kind = op->baseKind;
                    goto dispatch;
                }
                stack.PushInteger(length);
            }
            op = op->after;
            VQ_NEXT_OP();
        }
        opPushThis:
        opThisMember:
            if (!runFits(op) || !PushThisRun(context, stack, op)) {
                kind = op->baseKind;
                goto dispatch;
            }
            op = op->after;
            VQ_NEXT_OP();
        opNumberRun: {
            // Every operand a plain number other than the NaN value (which is a number):
            // the steps run on doubles, a NaN of the hardware carries through the later
            // steps, and the result is made the NaN value. Nothing is written before the
            // end, so an operand or a step that gives the NaN value hands the run to
            // its ops.
            const VQNumberRun& run = *op->numberRun;
            double values[VQNumberRun::kMaxValues];
            // The registers are looked up once: all of them there, none of them "super".
            bool plain = runFits(op);
            VQRenderActionObject* registers = nullptr;
            if (run.maxRegister >= 0) {
                int super = registerWindow.super;
                plain = plain && unsigned(run.maxRegister) < registerWindow.count &&
                        !(super >= 0 && super < 256 && run.reads.test(size_t(super)));
                if (plain) registers = registerWindow.base;
            }
            if (run.form) {
                // One of the common shapes: three operands read in place, one call.
                double a, b, c;
                plain = plain && FormOperand(run.formOperands[0], registers, a) &&
                        FormOperand(run.formOperands[1], registers, b) &&
                        FormOperand(run.formOperands[2], registers, c);
                double result = plain ? run.form(a, b, c) : kNaN;
                if (result == kNaN) {
                    kind = op->baseKind;
                    goto dispatch;
                }
                // A NaN of the hardware is made the NaN value by the push and the store.
                if (run.pushes) stack.PushDouble(result);
                if (run.storeReads) registers[run.storeRegister].ReplaceNumber(result);  // a number just read
                else if (run.storeRegister >= 0) {
                    NoteRegisterStore(context, registerWindow, run.storeRegister);
                    StoreNumber(registers[run.storeRegister], result);
                }
                op = op->after;
                VQ_NEXT_OP();
            }
            for (int i = 0; plain && i < run.registerCount; ++i) {
                const VQNumberRun::Operand& operand = run.operands[i];
                double& value = values[operand.value];
                const VQRenderActionObject& reg = registers[operand.register_];
                plain = !reg.HasMemberList() && reg.GetFastNumber(value) && value != kNaN;
            }
            if (!plain) {
                kind = op->baseKind;
                goto dispatch;
            }
            for (int i = run.registerCount; i < run.operandCount; ++i)
                values[run.operands[i].value] = run.operands[i].constant;
            VQRenderActionObject* store = run.storeRegister >= 0 ? registers + run.storeRegister : nullptr;
            double result = 0;
            bool nanValue = false;
            for (int i = 0; i < run.stepCount; ++i) {
                const VQNumberRun::Step& step = run.steps[i];
                result = values[step.value] = Calculate(step.op, values[step.left], values[step.right]);
                nanValue |= result == kNaN;
            }
            if (nanValue) {
                kind = op->baseKind;
                goto dispatch;
            }
            result = VQRenderActionObject::Normalize(result);
            if (run.pushes) stack.PushDouble(result);
            if (store) {
                NoteRegisterStore(context, registerWindow, run.storeRegister);
                StoreNumber(*store, result);
            }
            op = op->after;
            VQ_NEXT_OP();
        }
        opCompareBranch:
        compareBranch: {
            // The operands in the order of a Less2; for a NaN of the hardware x < y is
            // false, as a comparison with NaN gives undefined.
            double x, y;
            if (!runFits(op) || !CompareOperand(op, 0, registerWindow, x) || !CompareOperand(op, 1, registerWindow, y)) {
                kind = op->baseKind;
                goto dispatch;
            }
            bool truth = (x < y) != op->runNegates;
            if (!truth) {
                op = op->after;
                VQ_NEXT_OP();
            }
            VQActionOp* branch = op->runLast;
            if (branch->targetPc <= branch->pc) {
                engine.CountAction();
                engine.SweepYoung();
            }
            op = code.Target(branch);
            VQ_NEXT_OP();
        }
        opTopOperand: {
            // The number operand onto the number on top, as the operator's op does it on
            // the two (NaN on either side gives NaN), without pushing the operand.
            double x, y;
            VQRenderActionObject* top = stack.Has(1) ? stack.Top(0) : nullptr;
            if (!runFits(op) || !top || !top->GetFastNumber(x) || !RunOperand(op, 0, registerWindow, y)) {
                kind = op->baseKind;
                goto dispatch;
            }
            top->SetDouble(VQRenderActionObject::IsNaNValue(x) || VQRenderActionObject::IsNaNValue(y)
                               ? kNaN
                               : Calculate(op->runOp, x, y));
            op = op->after;
            VQ_NEXT_OP();
        }
        opTopAdd: {
            // The same for a constant addend that is no NaN: NaN on top gives NaN, and a
            // sum of infinities that is NaN is made the NaN value by the store.
            double x;
            VQRenderActionObject* top = stack.Has(1) ? stack.Top(0) : nullptr;
            if (!runFits(op) || !top || !ReadNumber(*top, x)) {
                kind = op->baseKind;
                goto dispatch;
            }
            top->SetDouble(VQRenderActionObject::IsNaNValue(x) ? kNaN : x + op->operandConstant[0]);
            op = op->after;
            VQ_NEXT_OP();
        }
        opTopCompareBranch: {
            // The same for a comparison (undefined when NaN takes part), whose result the
            // Nots turn round and the If pops.
            double x, y;
            VQRenderActionObject* top = stack.Has(1) ? stack.Top(0) : nullptr;
            if (!runFits(op) || !top || !top->GetFastNumber(x) || !RunOperand(op, 0, registerWindow, y)) {
                kind = op->baseKind;
                goto dispatch;
            }
            const bool nan = VQRenderActionObject::IsNaNValue(x) || VQRenderActionObject::IsNaNValue(y);
            const bool result = !nan && (op->runOp == VQActionOp::kLess2 ? x < y : x > y);
            if (nan) top->SetUndefined();
            else top->SetBoolean(result);
            stack.DropPlainTop();
            if (result == op->runNegates) {  // false (undefined is false) after the Nots
                op = op->after;
                VQ_NEXT_OP();
            }
            VQActionOp* branch = op->runLast;
            if (branch->targetPc <= branch->pc) {
                engine.CountAction();
                engine.SweepYoung();
            }
            op = code.Target(branch);
            VQ_NEXT_OP();
        }
        opOperands: {
            double x, y;
            if (!runFits(op) || !RunOperand(op, 0, registerWindow, x) || !RunOperand(op, 1, registerWindow, y)) {
                kind = op->baseKind;
                goto dispatch;
            }
            if (op->runOp == VQActionOp::kLess2 || op->runOp == VQActionOp::kGreater) {
                if (VQRenderActionObject::IsNaNValue(x) || VQRenderActionObject::IsNaNValue(y)) stack.PushUndefined();
                else stack.PushBoolean(op->runOp == VQActionOp::kLess2 ? x < y : x > y);
            } else {
                stack.PushDouble(NumberResult(x, y, Calculate(op->runOp, x, y)));
            }
            op = op->after;
            VQ_NEXT_OP();
        }
        opRegisterStep:
            if (!registerStep(op)) {
                kind = op->baseKind;
                goto dispatch;
            }
            op = op->after;
            VQ_NEXT_OP();
        opStepJump: {
            if (!registerStep(op)) {
                kind = op->baseKind;
                goto dispatch;
            }
            if (op->runJumpsBack) {
                engine.CountAction();
                engine.SweepYoung();
            }
            // The jump's target, kept in the head (whose own target is unused).
            op = op->target ? op->target : (op->target = code.Target(op->runLast));
            if (!kRanged && op->kind == VQActionOp::kCompareBranch) goto compareBranch;
            VQ_NEXT_OP();
        }
        opStorePop: {
            VQRenderActionObject* top = stack.GetHeadValue();
            VQRenderActionObject* reg = registerWindow.Get(op->index);
            if (!runFits(op) || !top || !reg) {
                kind = op->baseKind;
                goto dispatch;
            }
            NoteRegisterStore(context, registerWindow, op->index);
            reg->Assign(*top);
            stack.Drop(1);
            op = op->after;
            VQ_NEXT_OP();
        }
        opHandler:
        handler: {
            engine.CountAction();
            state.pc = op->nextPc;
            state.record = state.bytes + op->record;
            state.recordLength = op->recordLength;
            state.op = op;
            table[op->code](context);
            state.op = nullptr;
            op = state.pc == op->nextPc ? op->next : code.At(state.pc);
            scope = context.GetScope();
            registerWindow = RegisterWindow(scope, context.m_superRegister, context.m_thisRegister);
            withActive = scope && scope->GetWithCount() > state.withBase;
            VQ_NEXT_OP();
        }
        }
    next:
        if (withActive) {
            scope->ExpireWith(op->pc, state.withBase);
            withActive = scope->GetWithCount() > state.withBase;
        }
    }
#undef VQ_NEXT_OP
    state.pc = op->pc;  // where the program counter left the range
}

// The plain form of the loop: steps through the bytes and hands every record to its
// handler. The tests check the loop above against it.
void RunPlainLoop(VQRenderActionContext& context, int low, int high) {
    VQActionEngine& engine = VQActionEngine::Get();
    VQActionInterpreterState& state = engine.State();
    const VQActionHandler* table = GetHandlerTable();
    while (state.pc >= low && state.pc < high) {
        int pc = state.pc;
        uint8_t code = state.bytes[pc++];
        if (code == 0) {
            state.pc = state.length;  // End ends the whole block
            break;
        }
        int length = 0;
        if (code >= 0x80) {
            if (pc + 2 > state.length || pc + 2 + (state.bytes[pc] | (state.bytes[pc + 1] << 8)) > state.length) {
                state.pc = state.length;  // a record cut off by the end of the block
                break;
            }
            length = state.bytes[pc] | (state.bytes[pc + 1] << 8);
            pc += 2;
        }
        state.record = state.bytes + pc;
        state.recordLength = length;
        state.pc = pc + length;
        engine.CountAction();
        if (VQActionHandler handler = table[code]) handler(context);
        if (VQVariableScope* scope = context.GetScope(); scope && scope->GetWithCount() > state.withBase)
            scope->ExpireWith(state.pc, state.withBase);
    }
}

void RunRange(VQRenderActionContext& context, int low, int high) {
    VQActionEngine& engine = VQActionEngine::Get();
    int length = engine.State().length;
    if (high > length) high = length;
    if (engine.m_plainLoop) RunPlainLoop(context, low, high);
    else if (low <= 0 && high == length) RunLoop<false>(context, 0, length);
    else RunLoop<true>(context, low, high);
}

}  // namespace VQActionInterpreter

void RunActions(VQRenderActionContext& context, const uint8_t* bytes, int start, int length) {
    if (length < 1 || !bytes) return;
    // The decoded records: the block's when the bytes are the block's, else made for
    // this run alone.
    VQActionBlock* block = context.GetBlock();
    std::unique_ptr<VQActionBlock> own;
    if (!block || bytes < block->GetBytes() || bytes + length > block->GetBytes() + block->GetLength()) {
        own = std::make_unique<VQActionBlock>(bytes, length);
        block = own.get();
    }
    RunCode(context, block->GetCode(int(bytes - block->GetBytes()), length), start);
}

void RunCode(VQRenderActionContext& context, VQActionCode& code, int start) {
    if (code.GetLength() < 1) return;
    VQActionEngine& engine = VQActionEngine::Get();
    VQActionBlockLevel level(engine, context);
    engine.CountAction();
    VQActionInterpreterState& state = engine.State();
    VQActionBlockLevel::Start(state, code, start < 0 ? 0 : start);
    state.record = nullptr;
    state.recordLength = 0;
    state.op = nullptr;
    state.withBase = context.GetScope() ? context.GetScope()->GetWithCount() : 0;
    VQActionInterpreter::RunRange(context, 0, code.GetLength());
}

void RunCallLoop(VQRenderActionContext& context, VQActionEngine& engine, int length) {
    if (engine.m_plainLoop) VQActionInterpreter::RunPlainLoop(context, 0, length);
    else VQActionInterpreter::RunLoop<false>(context, 0, length);
}

namespace VQActionInterpreter {

bool Execute(VQActionPlayer& player, VQRenderActionObject* clip, const VQActionBlockRef& block) {
    if (!block || block->GetLength() < 1) return true;
    VQRenderActionContext& context = player.GetContext();
    VQActionValueList& stack = context.GetStack();
    VQRenderActionObject clipHold;
    if (clip) clipHold.SetReference(clip->Dereference());
    VQRenderActionObject* self = clipHold.GetTarget();

    VQVariableScope* scope = nullptr;
    if (VQRenderActionMovieClip* movieClip = VQAsMovieClip(self)) scope = movieClip->GetTimelineScope();
    if (!scope) scope = player.GetGlobalScope();

    // Everything the run changes is restored afterwards.
    struct Saved {
        VQRenderActionContext& context;
        VQActionInterpreterState state = VQActionEngine::Get().State();
        VQActionBlock* poolHolder;
        VQActionBlock* block;
        VQVariableScope* scope;
        VQRenderActionObject self, function, pendingSuper, overrideObject;
        VQRenderActionObject* home = nullptr;  // the caller's, with the context's count
        VQRenderActionContext::Override overrideKind;
        int floor, withCount, superRegister, thisRegister;
        bool returned;
        VQVariableScope* runScope;
        Saved(VQRenderActionContext& c, VQVariableScope* run)
            : context(c),
              poolHolder(c.GetPoolHolder()),
              block(c.GetBlock()),
              scope(c.GetScope()),
              pendingSuper(c.m_pendingSuper),
              floor(c.GetStack().GetFloor()),
              withCount(run->GetWithCount()),
              superRegister(c.m_superRegister),
              thisRegister(c.m_thisRegister),
              returned(c.m_returned),
              runScope(run) {
            if (scope) scope->AddRef();
            runScope->AddRef();
            if (VQRenderActionObject* t = c.GetThis()) self.SetReference(t);
            if (VQRenderActionObject* f = c.GetFunction()) function.SetReference(f);
            c.SaveOverride(overrideKind, overrideObject);
            c.ExchangeHome(home);  // a frame script has no home
        }
        ~Saved() {
            runScope->TruncateWith(withCount);
            runScope->Release();
            VQActionEngine::Get().State() = state;
            context.SetPoolHolder(poolHolder);
            context.SetBlock(block);
            context.SetScope(scope);
            if (scope) scope->Release();
            context.SetThis(self.GetTarget());
            context.SetFunction(function.GetTarget());
            context.m_pendingSuper = pendingSuper;
            context.RestoreOverride(overrideKind, overrideObject);
            context.ExchangeHome(home);
            if (home) home->DropCount();  // the run's
            context.m_superRegister = superRegister;
            context.m_thisRegister = thisRegister;
            context.m_returned = returned;
            context.GetStack().SetFloor(floor);
        }
    };

    int base = stack.GetTotalCount();
    VQActionEngine::YoungScope young;
    VQActionEntry entry(context, base, false);
    bool completed = entry.Run([&] {
        Saved saved(context, scope);
        context.SetPoolHolder(block.get());
        context.SetBlock(block.get());
        context.SetThis(self);
        context.SetFunction(nullptr);
        context.m_pendingSuper.SetUndefined();
        context.SetTargetOverride(nullptr);
        context.SetScope(scope);
        context.m_superRegister = -1;
        context.m_thisRegister = -1;
        context.m_returned = false;
        stack.SetFloor(base);
        RunActions(context, block->GetBytes(), 0, block->GetLength());
        // Values a frame script leaves behind are dropped.
        stack.Truncate(base);
        context.m_returnValue.SetUndefined();
    });
    stack.ClearFreeNodes();
    young.Release();
    return completed;
}

}  // namespace VQActionInterpreter
