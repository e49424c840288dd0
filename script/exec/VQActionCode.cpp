#include "script/exec/VQActionCode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <string_view>
#include <utility>

#include "script/exec/VQActionBlock.h"
#include "script/exec/VQActionInterpreter.h"

namespace {
int ReadU16(const uint8_t* p) { return p[0] | (p[1] << 8); }
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// The records the loop does itself, by code; everything else is kHandler or kSkip.
VQActionOp::Kind KindOf(uint8_t code) {
    switch (code) {
    case 0x17: return VQActionOp::kPop;
    case 0x12: return VQActionOp::kNot;
    case 0x50: return VQActionOp::kIncrement;
    case 0x51: return VQActionOp::kDecrement;
    case 0x0A: return VQActionOp::kAdd;
    case 0x47: return VQActionOp::kAdd2;
    case 0x0B: return VQActionOp::kSubtract;
    case 0x0C: return VQActionOp::kMultiply;
    case 0x0D: return VQActionOp::kDivide;
    case 0x48: return VQActionOp::kLess2;
    case 0x67: return VQActionOp::kGreater;
    case 0x3E: return VQActionOp::kReturn;
    case 0x4E: return VQActionOp::kGetMember;
    case 0x4F: return VQActionOp::kSetMember;
    case 0x1C: return VQActionOp::kGetVariable;
    case 0x1D: return VQActionOp::kSetVariable;
    case 0x3D: return VQActionOp::kCallFunction;
    default: return VQActionInterpreter::GetHandlerTable()[code] ? VQActionOp::kHandler : VQActionOp::kSkip;
    }
}
}  // namespace

VQActionCode::VQActionCode(VQActionBlock& block, int start, int length)
    : m_block(block), m_bytes(block.GetBytes() + start), m_length(length) {
    m_end.pc = m_end.nextPc = m_length;
    m_end.next = &m_end;
}

bool VQActionCode::WorkOutResolvesNoNames() {
    const bool poolLoaded = m_block.IsPoolLoaded();
    const bool answer = VQActionBodyResolvesNoNames(m_bytes, m_length, poolLoaded ? &m_block : nullptr);
    if (answer || poolLoaded) m_resolvesNoNames = answer ? 1 : 0;
    return answer;
}

VQActionOp& VQActionCode::NewOp(VQActionOp::Kind kind, uint8_t code, int pc, int nextPc, int record,
                                int recordLength) {
    VQActionOp& op = m_ops.emplace_back();
    op.kind = op.baseKind = kind;
    op.code = code;
    op.pc = pc;
    op.nextPc = nextPc;
    op.record = record;
    op.recordLength = recordLength;
    return op;
}

const VQRenderActionObject* VQActionCode::Constant(VQRenderActionObject value) {
    return &m_constants.emplace_back(std::move(value));
}

namespace {
// A push whose value the loop may read as a number without pushing it: a register, or
// a number constant.
bool IsNumberOperand(const VQActionOp* op) {
    double unused;
    return op->baseKind == VQActionOp::kPushRegister ||
           (op->baseKind == VQActionOp::kPushConstant && op->constant->GetFastNumber(unused));
}
// Records in head the operand that push gives, as a register or as its constant.
void SetOperand(VQActionOp& head, int which, const VQActionOp* push) {
    if (push->baseKind == VQActionOp::kPushRegister) head.operandRegister[which] = int16_t(push->index);
    else push->constant->GetFastNumber(head.operandConstant[which]);
}
bool IsRunOperator(VQActionOp::Kind kind) {
    switch (kind) {
    case VQActionOp::kAdd:
    case VQActionOp::kAdd2:
    case VQActionOp::kSubtract:
    case VQActionOp::kMultiply:
    case VQActionOp::kDivide:
    case VQActionOp::kLess2:
    case VQActionOp::kGreater: return true;
    default: return false;
    }
}

// The functions of the common shapes of number runs, by shape and by their operators
// (0 Add, 1 Subtract, 2 Multiply, 3 Divide).
constexpr double kNaNValue = VQRenderActionObject::kNaN;
template <int kOp>
inline double Apply(double x, double y) {
    if constexpr (kOp == 0) return x + y;
    else if constexpr (kOp == 1) return x - y;
    else if constexpr (kOp == 2) return x * y;
    else return x / y;
}
enum Shape { kBinary, kLeftNested, kRightNested };
template <int kShape, int kFirst, int kSecond>
double ShapeForm(double a, double b, double c) {
    if constexpr (kShape == kBinary) {
        return Apply<kFirst>(a, b);
    } else {
        double inner = kShape == kLeftNested ? Apply<kFirst>(a, b) : Apply<kFirst>(b, c);
        double outer = kShape == kLeftNested ? Apply<kSecond>(inner, c) : Apply<kSecond>(a, inner);
        return inner == kNaNValue ? kNaNValue : outer;
    }
}
template <int kShape, size_t... kIndex>
constexpr std::array<VQNumberRun::Form, 16> ShapeForms(std::index_sequence<kIndex...>) {
    return {&ShapeForm<kShape, int(kIndex / 4), int(kIndex % 4)>...};
}
constexpr std::array<VQNumberRun::Form, 16> kShapeForms[3] = {
    ShapeForms<kBinary>(std::make_index_sequence<16>()),
    ShapeForms<kLeftNested>(std::make_index_sequence<16>()),
    ShapeForms<kRightNested>(std::make_index_sequence<16>()),
};

int FormOperator(VQActionOp::Kind kind) {
    switch (kind) {
    case VQActionOp::kSubtract:
    case VQActionOp::kDecrement: return 1;
    case VQActionOp::kMultiply: return 2;
    case VQActionOp::kDivide: return 3;
    default: return 0;
    }
}

// The two values a step reads as a binary operator: an Increment or a Decrement reads
// the constant 1 on the right.
struct FormStep {
    int op;
    int left, right;  // an operand's index, or -1 for the constant 1, or -2 for a step's value
};
FormStep ReadFormStep(const VQNumberRun& run, const VQNumberRun::Step& step) {
    auto operandOf = [&](uint8_t value) {
        for (int i = 0; i < run.operandCount; ++i)
            if (run.operands[i].value == value) return i;
        return -2;
    };
    bool unary = step.op == VQActionOp::kIncrement || step.op == VQActionOp::kDecrement;
    return {FormOperator(step.op), operandOf(step.left), unary ? -1 : operandOf(step.right)};
}

// Fills in run.form and run.formOperands when the run has one of the common shapes;
// the operands are still in the order of their pushes.
void PickForm(VQNumberRun& run) {
    if (run.stepCount < 1 || run.stepCount > 2) return;
    VQNumberRun::Operand one;
    one.constant = 1;
    auto operand = [&](int index) { return index >= 0 ? run.operands[index] : one; };
    FormStep last = ReadFormStep(run, run.steps[run.stepCount - 1]);
    if (run.stepCount == 1) {
        if (last.left < -1 || last.right < -1) return;
        run.formOperands[0] = operand(last.left);
        run.formOperands[1] = operand(last.right);
        run.form = kShapeForms[kBinary][size_t(last.op * 4)];
        return;
    }
    FormStep inner = ReadFormStep(run, run.steps[0]);
    if (inner.left < -1 || inner.right < -1) return;
    size_t ops = size_t(inner.op * 4 + last.op);
    if (last.left == -2 && last.right >= -1) {
        run.formOperands[0] = operand(inner.left);
        run.formOperands[1] = operand(inner.right);
        run.formOperands[2] = operand(last.right);
        run.form = kShapeForms[kLeftNested][ops];
    } else if (last.right == -2 && last.left >= -1) {
        run.formOperands[0] = operand(last.left);
        run.formOperands[1] = operand(inner.left);
        run.formOperands[2] = operand(inner.right);
        run.form = kShapeForms[kRightNested][ops];
    }
}
}  // namespace

namespace {
// The op after a run of Nots from op on, and whether their number is odd.
VQActionOp* SkipNots(VQActionOp* op, bool& negates) {
    negates = false;
    for (; op->baseKind == VQActionOp::kNot; op = op->next) negates = !negates;
    return op;
}
}  // namespace

void VQActionCode::Fuse(VQActionOp& op) {
    VQActionOp* second = op.next;
    if (!second) return;
    if (op.baseKind == VQActionOp::kStoreRegister && second->baseKind == VQActionOp::kPop) {
        op.kind = VQActionOp::kStorePop;
        op.runLast = second;
        return;
    }
    VQActionOp* third = second->next;
    // f(...) by a constant name with a constant count: neither needs to go on the stack.
    if (op.baseKind == VQActionOp::kPushConstant && op.constant->IsNumber() &&
        second->baseKind == VQActionOp::kPushString && third->baseKind == VQActionOp::kCallFunction) {
        op.kind = VQActionOp::kCallByName;
        op.runLast = third;
        return;
    }
    if (op.baseKind == VQActionOp::kPushRegister && second->baseKind == VQActionOp::kPushString &&
        third->baseKind == VQActionOp::kGetMember) {
        op.kind = VQActionOp::kRegisterMember;
        op.runLast = third;
        return;
    }
    // "this" is looked up before the scope chain, so its value does not depend on the
    // names in scope: only on the running call's this object, which the loop checks.
    if (op.baseKind == VQActionOp::kPushString && second->baseKind == VQActionOp::kGetVariable &&
        op.constant->GetString() == u"this") {
        bool member = third->baseKind == VQActionOp::kPushString && third->next->baseKind == VQActionOp::kGetMember;
        op.kind = member ? VQActionOp::kThisMember : VQActionOp::kPushThis;
        op.runLast = member ? third->next : second;
        return;
    }
    if (!IsNumberOperand(&op)) return;
    if (op.baseKind == VQActionOp::kPushRegister &&
        (second->baseKind == VQActionOp::kIncrement || second->baseKind == VQActionOp::kDecrement) &&
        third->baseKind == VQActionOp::kStoreRegister && third->next->baseKind == VQActionOp::kPop) {
        op.kind = VQActionOp::kRegisterStep;
        op.runOp = second->baseKind;
        op.storeIndex = third->index;
        op.stepBy = second->baseKind == VQActionOp::kIncrement ? 1 : -1;
        op.runLast = third->next;
        // A loop's closing step: the Jump back to its test is taken in the same step.
        if (op.runLast->next->baseKind == VQActionOp::kJump) {
            op.kind = VQActionOp::kStepJump;
            op.runLast = op.runLast->next;
        }
        return;
    }
    bool comparison = third->baseKind == VQActionOp::kLess2 || third->baseKind == VQActionOp::kGreater;
    if (IsNumberOperand(second) && comparison) {
        SetOperand(op, 0, &op);
        SetOperand(op, 1, second);
        op.runOp = third->baseKind;
        bool negates;
        VQActionOp* branch = SkipNots(third->next, negates);
        // A compare-and-branch reads its operands as a < b: a Greater takes them the
        // other way round. A constant NaN value leaves the branch to the ops.
        if (branch->baseKind == VQActionOp::kIf && op.operandConstant[0] != VQRenderActionObject::kNaN &&
            op.operandConstant[1] != VQRenderActionObject::kNaN) {
            op.kind = VQActionOp::kCompareBranch;
            if (op.runOp == VQActionOp::kGreater) {
                std::swap(op.operandRegister[0], op.operandRegister[1]);
                std::swap(op.operandConstant[0], op.operandConstant[1]);
            }
            op.runNegates = negates;
            op.runLast = branch;
            return;
        }
        op.kind = VQActionOp::kOperands;
        op.runLast = third;
        return;
    }
    if (FuseNumberRun(op) || !IsRunOperator(second->baseKind)) return;
    // The operand goes onto a value that an earlier op left on top: an arithmetic op, or
    // a comparison that a branch takes.
    op.runOp = second->baseKind;
    if (op.runOp == VQActionOp::kLess2 || op.runOp == VQActionOp::kGreater) {
        bool negates;
        VQActionOp* branch = SkipNots(second->next, negates);
        if (branch->baseKind != VQActionOp::kIf) return;
        op.kind = VQActionOp::kTopCompareBranch;
        op.runNegates = negates;
        op.runLast = branch;
    } else {
        op.kind = VQActionOp::kTopOperand;
        op.runLast = second;
    }
    SetOperand(op, 0, &op);
    // x - c is x + (-c) exactly, so a constant added or subtracted (what "+ 1" compiles
    // to) is one addition; the addend is kept negated for a Subtract.
    const bool adds = op.runOp == VQActionOp::kAdd || op.runOp == VQActionOp::kAdd2;
    if (op.kind == VQActionOp::kTopOperand && op.operandRegister[0] < 0 &&
        (adds || op.runOp == VQActionOp::kSubtract) && !VQRenderActionObject::IsNaNValue(op.operandConstant[0])) {
        op.kind = VQActionOp::kTopAdd;
        if (!adds) op.operandConstant[0] = -op.operandConstant[0];
    }
}

bool VQActionCode::FuseNumberRun(VQActionOp& op) {
    VQNumberRun run;
    // The values the ops would leave on the stack, and the longest prefix that leaves
    // exactly one computed value. Operands are read before the first step, which
    // nothing between them can change.
    uint8_t stack[VQNumberRun::kMaxOperands + VQNumberRun::kMaxSteps];
    int depth = 0;
    int bestOperands = 0, bestSteps = 0;
    VQActionOp* bestLast = nullptr;
    for (VQActionOp* cur = &op;; cur = cur->next) {
        uint8_t value = uint8_t(run.operandCount + run.stepCount);
        VQActionOp::Kind kind = cur->baseKind;
        bool binary = IsRunOperator(kind) && kind != VQActionOp::kLess2 && kind != VQActionOp::kGreater;
        bool unary = kind == VQActionOp::kIncrement || kind == VQActionOp::kDecrement;
        double number = 0;
        if (IsNumberOperand(cur) && !(kind == VQActionOp::kPushConstant && cur->constant->GetFastNumber(number) &&
                                      VQRenderActionObject::IsNaNValue(number))) {
            if (run.operandCount == VQNumberRun::kMaxOperands) break;
            VQNumberRun::Operand& operand = run.operands[run.operandCount++];
            operand.value = value;
            if (kind == VQActionOp::kPushRegister) operand.register_ = cur->index;
            else cur->constant->GetFastNumber(operand.constant);
            stack[depth++] = value;
        } else if ((binary ? depth >= 2 : unary && depth >= 1) && run.stepCount < VQNumberRun::kMaxSteps) {
            int arity = binary ? 2 : 1;
            run.steps[run.stepCount++] = {kind, stack[depth - arity], stack[depth - 1], value};
            depth -= arity;
            stack[depth++] = value;
        } else {
            break;
        }
        if (depth == 1 && run.stepCount > 0) {
            bestOperands = run.operandCount;
            bestSteps = run.stepCount;
            bestLast = cur;
        }
    }
    if (!bestLast) return false;
    run.operandCount = bestOperands;
    run.stepCount = bestSteps;
    PickForm(run);
    // Registers first: the loop reads them, then copies the constants unchecked.
    std::stable_partition(run.operands, run.operands + run.operandCount,
                          [](const VQNumberRun::Operand& operand) { return operand.register_ >= 0; });
    while (run.registerCount < run.operandCount && run.operands[run.registerCount].register_ >= 0) ++run.registerCount;
    if (bestLast->next->baseKind == VQActionOp::kStoreRegister) {
        bestLast = bestLast->next;
        run.storeRegister = bestLast->index;
        if (bestLast->next->baseKind == VQActionOp::kPop) {
            bestLast = bestLast->next;
            run.pushes = false;
        }
    }
    for (int i = 0; i < run.registerCount; ++i) {
        run.reads.set(size_t(run.operands[i].register_));
        run.maxRegister = std::max(run.maxRegister, run.operands[i].register_);
    }
    run.maxRegister = std::max(run.maxRegister, run.storeRegister);
    run.storeReads = run.storeRegister >= 0 && run.reads.test(size_t(run.storeRegister));
    op.kind = VQActionOp::kNumberRun;
    op.numberRun = &m_numberRuns.emplace_back(run);
    op.runLast = bestLast;
    return true;
}

VQActionOp* VQActionCode::DecodeFrom(int pc) {
    size_t made = m_ops.size();
    VQActionOp* first = DecodeChain(pc);
    // Every chain is whole now: the new ops may head runs.
    for (size_t i = made; i < m_ops.size(); ++i) {
        VQActionOp& op = m_ops[i];
        Fuse(op);
        if (op.runLast) {
            op.after = op.runLast->next;
            op.runJumpsBack = op.runLast->targetPc <= op.runLast->pc;
        }
    }
    if (pc == 0) m_first = first;
    return first;
}

VQActionOp* VQActionCode::DecodeChain(int pc) {
    VQActionOp* first = nullptr;
    VQActionOp* previous = nullptr;
    for (;;) {
        VQActionOp* op = pc >= m_length ? &m_end : nullptr;
        if (!op) {
            auto found = m_at.find(pc);
            if (found != m_at.end()) op = found->second;
        }
        if (op) {
            if (previous) previous->next = op;
            return first ? first : op;
        }
        VQActionOp* last = nullptr;
        op = Decode(pc, last);
        m_at.emplace(pc, op);
        if (previous) previous->next = op;
        if (!first) first = op;
        if (op->kind == VQActionOp::kEnd) return first;
        previous = last;
        pc = last->nextPc;
    }
}

VQActionOp* VQActionCode::Decode(int pc, VQActionOp*& last) {
    uint8_t code = m_bytes[pc];
    VQActionOp* op = nullptr;
    int record = pc + 1;
    int length = 0;
    bool whole = code != 0;
    if (code >= 0x80) {
        // A header or a payload cut off by the end of the run ends it.
        whole = pc + 3 <= m_length && pc + 3 + ReadU16(m_bytes + pc + 1) <= m_length;
        if (whole) {
            length = ReadU16(m_bytes + pc + 1);
            record = pc + 3;
        }
    }
    if (whole) {
        int nextPc = record + length;
        const uint8_t* payload = m_bytes + record;
        auto branch = [&](VQActionOp::Kind kind) {
            VQActionOp& b = NewOp(kind, code, pc, nextPc, record, length);
            int target = nextPc + int16_t(uint16_t(ReadU16(payload)));
            b.targetPc = target < 0 || target > m_length ? m_length : target;
            return &b;
        };
        switch (code) {
        case 0x96:  // Push
            op = DecodePush(pc, nextPc, record, length, last);
            break;
        case 0x87:  // StoreRegister
            op = &NewOp(length >= 1 ? VQActionOp::kStoreRegister : VQActionOp::kSkip, code, pc, nextPc, record, length);
            if (length >= 1) op->index = payload[0];
            break;
        case 0x99:  // Jump
            op = length >= 2 ? branch(VQActionOp::kJump) : &NewOp(VQActionOp::kSkip, code, pc, nextPc, record, length);
            break;
        case 0x9D:  // If
            op = length >= 2 ? branch(VQActionOp::kIf) : &NewOp(VQActionOp::kHandler, code, pc, nextPc, record, length);
            break;
        default:
            op = &NewOp(KindOf(code), code, pc, nextPc, record, length);
            break;
        }
        if (code != 0x96) last = op;
    } else {
        // Its place is where it stands (a range that ends before it never reaches it).
        op = &NewOp(VQActionOp::kEnd, code, pc, m_length, pc, 0);
        op->next = &m_end;
    }
    return op;
}

VQActionOp* VQActionCode::DecodePush(int pc, int nextPc, int record, int length, VQActionOp*& last) {
    VQActionOp* first = nullptr;
    last = nullptr;
    auto add = [&](VQActionOp::Kind kind) -> VQActionOp& {
        VQActionOp& op = NewOp(kind, 0x96, pc, nextPc, record, length);
        if (last) last->next = &op;
        else first = &op;
        last = &op;
        return op;
    };
    auto constant = [&](VQRenderActionObject value) {
        add(VQActionOp::kPushConstant).constant = Constant(std::move(value));
    };
    // A pool entry: once the block's pool is loaded it never changes, and the run goes
    // with its block as the pool holder, so the entry is a constant of the run (a text
    // of the block, or undefined past the pool's end), decoded once. Before then it is
    // looked up when pushed.
    auto poolEntry = [&](int index) {
        if (!m_block.IsPoolLoaded()) {
            add(VQActionOp::kPushPool).index = uint16_t(index);
            m_pushesPoolEntries = true;
            return;
        }
        const VQString* text = m_block.GetPoolEntry(index);
        if (!text) {
            constant(VQRenderActionObject());
            return;
        }
        constant(VQRenderActionObject(*text));
        last->kind = last->baseKind = VQActionOp::kPushString;
    };
    const uint8_t* p = m_bytes + record;
    const uint8_t* end = p + length;
    // An entry cut off by the end of the payload ends the record.
    while (p < end) {
        switch (*p++) {
        case 0: {
            const void* nul = std::memchr(p, 0, size_t(end - p));
            if (!nul) goto cut;
            size_t n = size_t(static_cast<const uint8_t*>(nul) - p);
            VQString text = m_block.DecodeText(std::string_view(reinterpret_cast<const char*>(p), n));
            constant(VQRenderActionObject(m_block.InternText(text)));
            last->kind = last->baseKind = VQActionOp::kPushString;
            p += n + 1;
            break;
        }
        case 1:
            if (end - p < 4) goto cut;
            constant(VQRenderActionObject(double(std::bit_cast<float>(ReadU32(p)))));
            p += 4;
            break;
        case 2:
            constant(VQRenderActionObject(nullptr));
            break;
        case 3:
            constant(VQRenderActionObject());
            break;
        case 4:
            if (p >= end) goto cut;
            add(VQActionOp::kPushRegister).index = *p++;
            break;
        case 5:
            if (p >= end) goto cut;
            constant(VQRenderActionObject(*p++ != 0));
            break;
        case 6:
            if (end - p < 8) goto cut;
            constant(VQRenderActionObject(std::bit_cast<double>(uint64_t(ReadU32(p)) << 32 | ReadU32(p + 4))));
            p += 8;
            break;
        case 7:
            if (end - p < 4) goto cut;
            constant(VQRenderActionObject(int32_t(ReadU32(p))));
            p += 4;
            break;
        case 8:
            if (p >= end) goto cut;
            poolEntry(*p++);
            break;
        case 9:
            if (end - p < 2) goto cut;
            poolEntry(ReadU16(p));
            p += 2;
            break;
        default:
            break;  // an unknown entry pushes nothing and has no data
        }
    }
cut:
    if (!first) first = last = &NewOp(VQActionOp::kSkip, 0x96, pc, nextPc, record, length);
    return first;
}
