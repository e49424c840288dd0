#pragma once
// VQActionCode: the records of one run of a block's bytes (the whole block, or the body
// of a function), decoded once into ops that the interpreter loop steps through. A
// record is decoded the first time the program counter reaches its offset, so a branch
// into the middle of another record decodes the bytes found there, exactly as stepping
// through the bytes would. Push records become one op per entry with the constant
// already made; the records the loop does itself get an op kind of their own; every
// other record is an op that calls its handler.

#include <bitset>
#include <cstdint>
#include <deque>
#include <unordered_map>

#include "script/exec/VQActionBodyScan.h"
#include "script/value/VQRenderActionObject.h"

class VQActionBlock;

struct VQNumberRun;

struct VQActionOp {
    enum Kind : uint8_t {
        kEnd,        // End, a record cut off by the end of the run, or the run's end: the run ends
        kSkip,       // a code without handler, or a record that does nothing
        kHandler,    // the record's handler does it
        kPushConstant,
        kPushString,  // a text constant, which lives as long as the ops (and a pool entry
                      // of a block whose pool was loaded when the record was decoded)
        kPushRegister,
        kPushPool,    // a pool entry looked up when pushed: the pool was not loaded yet
        kPop,
        kStoreRegister,
        kJump,
        kIf,
        kNot,
        kIncrement,
        kDecrement,
        kAdd,
        kAdd2,
        kSubtract,
        kMultiply,
        kDivide,
        kLess2,
        kGreater,
        kReturn,
        kGetMember,
        kSetMember,
        kGetVariable,
        kSetVariable,
        // Runs of records that compilers emit for loops, done as one step while their
        // operands are plain numbers; otherwise the first op runs as its own kind.
        kCompareBranch,  // two number operands, Less2 or Greater, Nots, If
        kOperands,       // two number operands and an arithmetic or comparison op
        kRegisterStep,   // push a register, Increment or Decrement, StoreRegister, Pop
        kStepJump,       // a register step followed by a Jump, the closing step of a loop
        kStorePop,       // StoreRegister, Pop
        kRegisterMember, // push a register, push a text constant, GetMember
        kNumberRun,      // pushes of number operands and arithmetic ops, an optional StoreRegister (and Pop)
        kPushThis,       // push the text "this", GetVariable
        kThisMember,     // push the text "this", GetVariable, push a text constant, GetMember
        // A number operand pushed onto the value on top and an arithmetic op, done in
        // place of the top while both are plain numbers.
        kTopOperand,
        kTopCompareBranch,  // the same with Less2 or Greater, Nots, If
        kTopAdd,            // a number constant other than NaN added to (or subtracted from) the top
        kCallFunction,      // CallFunction: a script function the calling scope's locals hold, called straight
        kCallByName,        // push a number constant (the count), push a text constant (the name), CallFunction
    };
    Kind kind = kEnd;
    Kind baseKind = kEnd;  // the op's own kind, which kind replaces at the head of a run
    Kind runOp = kEnd;     // the operator of a run
    bool runNegates = false;  // an odd number of Nots before the If of a run
    uint8_t code = 0;      // the action code
    uint16_t index = 0;    // a register or pool index
    uint16_t storeIndex = 0;  // the register a register step stores to
    double stepBy = 0;        // what a register step adds: 1 or -1
    int32_t pc = 0;        // where the record starts
    int32_t nextPc = 0;    // where it ends
    int32_t record = 0;    // where its payload starts
    int32_t recordLength = 0;
    int32_t targetPc = 0;  // a branch's target
    VQActionOp* next = nullptr;    // the op at nextPc
    VQActionOp* target = nullptr;  // the op at targetPc, once looked up
    const VQRenderActionObject* constant = nullptr;
    VQActionOp* runLast = nullptr;  // the last op of a run
    VQActionOp* after = nullptr;    // the op after a run (runLast's next, one load nearer)
    bool runJumpsBack = false;      // a run's closing Jump goes backward
    const VQNumberRun* numberRun = nullptr;
    // The two number operands of a compare-and-branch or an operator run (the first
    // alone for a run on the top), read without going through their push ops: a
    // register, or -1 and a constant.
    int16_t operandRegister[2] = {-1, -1};
    double operandConstant[2] = {0, 0};
    // GetVariable and SetVariable: the last name text found to be a plain variable name
    // or "this" (which nameKind tells), held so that its buffer stays that text; a name
    // in the same buffer is of the same kind.
    VQString name;
    const char16_t* nameChars = nullptr;
    uint8_t nameKind = 0;
    // CallFunction of a kCallByName run: the local record that held the function last,
    // and the activation object it belongs to, kept while the member removal epoch keeps
    // its value (as the kept prototype lookups are).
    VQRenderActionObject* calleeHolder = nullptr;
    VQRenderActionVariable* calleeRecord = nullptr;
    uint64_t calleeEpoch = UINT64_MAX;
};

// An arithmetic expression of registers and number constants, as its ops compute it: the
// values are numbered in the order of the ops that give them; the operands are read
// first, then the steps run in order. The last step's value is the result, stored to a
// register and/or pushed. A constant operand is never the NaN value.
struct VQNumberRun {
    static constexpr int kMaxOperands = 8;
    static constexpr int kMaxSteps = 8;
    static constexpr int kMaxValues = kMaxOperands + kMaxSteps;
    struct Operand {
        int register_ = -1;  // a register, or -1 for the constant
        double constant = 0;
        uint8_t value = 0;   // the value it gives
    };
    struct Step {
        VQActionOp::Kind op;  // Add, Add2, Subtract, Multiply, Divide, Increment or Decrement
        uint8_t left, right;  // the values it reads; a step of one operand reads left
        uint8_t value;        // the value it gives
    };
    Operand operands[kMaxOperands];
    Step steps[kMaxSteps];
    int operandCount = 0;
    int registerCount = 0;   // the operands that are registers, which come first
    int stepCount = 0;
    int storeRegister = -1;  // the register of a closing StoreRegister, or -1
    int maxRegister = -1;    // the highest register the run reads or stores to, or -1
    std::bitset<256> reads;  // the registers it reads
    bool pushes = true;      // false when a Pop follows the StoreRegister
    bool storeReads = false; // the store is to a register the run reads (which holds a plain number then)
    // The common shapes, A op B, (A op B) op C and A op (B op C) (an Increment or a
    // Decrement being an Add or a Subtract of 1), done by one function of the operands
    // in that order; null for every other run, which the steps do. The function gives
    // the NaN value when a step before the last gives it.
    using Form = double (*)(double a, double b, double c);
    Form form = nullptr;
    Operand formOperands[3];
};

class VQActionCode {
public:
    // The run of block's bytes that starts at start and holds length bytes.
    VQActionCode(VQActionBlock& block, int start, int length);
    VQActionCode(const VQActionCode&) = delete;
    VQActionCode& operator=(const VQActionCode&) = delete;

    const uint8_t* GetBytes() const { return m_bytes; }
    int GetLength() const { return m_length; }

    // The op of the record at pc (pc at or past the length: the end). Decoding a record
    // decodes the records that follow it too, up to the end or to one decoded before, so
    // that every op's next is known.
    VQActionOp* At(int pc) {
        if (pc >= m_length) return &m_end;
        if (pc == 0 && m_first) return m_first;  // where every call of a body starts
        auto found = m_at.find(pc);
        return found != m_at.end() ? found->second : DecodeFrom(pc);
    }
    static VQActionOp* Next(VQActionOp* op) { return op->next; }
    // Whether no record of the run can look a name up (VQActionBodyResolvesNoNames, with
    // the block's pool), worked out the first time it is asked; asked again while the
    // answer is no and the pool is not loaded, since pool names may answer it.
    bool ResolvesNoNames() {
        if (m_resolvesNoNames < 0) return WorkOutResolvesNoNames();
        return m_resolvesNoNames != 0;
    }
    // Whether the answer of ResolvesNoNames stays what it is now.
    bool ResolvesNoNamesSettled() const { return m_resolvesNoNames >= 0; }
    // How many registers, from 0, the run can store to (VQActionBodyRegisterStoreLimit),
    // worked out the first time it is asked.
    int RegisterStoreLimit() {
        if (m_registerStoreLimit < 0) m_registerStoreLimit = int16_t(VQActionBodyRegisterStoreLimit(m_bytes, m_length));
        return m_registerStoreLimit;
    }
    // Whether the run only computes on the stack and its registers
    // (VQActionBodyOnlyComputes), worked out the first time it is asked.
    bool OnlyComputes() {
        if (m_onlyComputes < 0) m_onlyComputes = VQActionBodyOnlyComputes(m_bytes, m_length) ? 1 : 0;
        return m_onlyComputes != 0;
    }
    VQActionOp* Target(VQActionOp* op) { return op->target ? op->target : (op->target = At(op->targetPc)); }
    // Whether a record decoded so far pushes a pool entry looked up at each push.
    bool PushesPoolEntries() const { return m_pushesPoolEntries; }

private:
    bool WorkOutResolvesNoNames();
    VQActionOp* DecodeFrom(int pc);
    VQActionOp* DecodeChain(int pc);
    // Marks op as the head of a run of ops that the loop does in one step, when it is one.
    void Fuse(VQActionOp& op);
    // Marks op as the head of a number run when an arithmetic expression starts there.
    bool FuseNumberRun(VQActionOp& op);
    // The op (or the first op of a Push) of the one record at pc, its last op in last.
    VQActionOp* Decode(int pc, VQActionOp*& last);
    VQActionOp& NewOp(VQActionOp::Kind kind, uint8_t code, int pc, int nextPc, int record, int recordLength);
    // One op per entry, chained; a Push of no entries skips.
    VQActionOp* DecodePush(int pc, int nextPc, int record, int recordLength, VQActionOp*& last);
    const VQRenderActionObject* Constant(VQRenderActionObject value);

    VQActionBlock& m_block;
    const uint8_t* m_bytes;
    int m_length;
    std::deque<VQActionOp> m_ops;  // a deque: ops never move once made
    std::deque<VQRenderActionObject> m_constants;
    std::deque<VQNumberRun> m_numberRuns;
    std::unordered_map<int32_t, VQActionOp*> m_at;
    VQActionOp m_end;
    VQActionOp* m_first = nullptr;  // the op at 0, once decoded
    int8_t m_resolvesNoNames = -1;  // -1 until asked
    int16_t m_registerStoreLimit = -1;  // -1 until asked
    int8_t m_onlyComputes = -1;         // -1 until asked
    bool m_pushesPoolEntries = false;
};
