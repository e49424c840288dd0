/*
 * Walks an ActionScript 2 syntax tree and writes the stack-machine actions of a SWF file for it.
 * Block sets up a writer, a constant pool and a function state, runs an emitter and returns the
 * finished bytes. Statements go through EmitStatement and expressions through EmitExpr, and both
 * write to the current writer m_w and read the current state m_f, so these must be set before
 * anything is emitted. The value flag of EmitExpr says whether one result stays on the stack or
 * none. Emitters must keep that balance, because for-in loops keep names on the stack beneath the
 * code of their bodies. Register 0 serves as a short-lived scratch register.
 */
#include "VQAs2CodeGen.h"

#include <cmath>
#include <map>

#include "VQAs2Actions.h"

namespace {
using EK = VQAs2ExprKind;
using SK = VQAs2StmtKind;
using NK = VQAs2NameKind;
namespace Op = VQAs2Op;

}  // namespace

// Returns at least one part, so callers may read parts[0] unchecked: "a.b.C" gives a, b and C, and
// a path without a dot comes back whole.
std::vector<std::string> VQAs2SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t dot = path.find('.', start);
        parts.push_back(path.substr(start, dot == std::string::npos ? std::string::npos : dot - start));
        if (dot == std::string::npos) return parts;
        start = dot + 1;
    }
}

VQAs2CodeGen::VQAs2CodeGen(VQAs2ClassTable& classes, int swfVersion) : m_classes(classes), m_version(swfVersion) {}

// Throws and so does not return. The break and continue case of EmitStatement relies on this: it
// has no break statement after the call.
void VQAs2CodeGen::Fail(const VQAs2Location& where, const std::string& message) const {
    throw VQAs2Error(where, message);
}

// The writer, pool and state live on this call's stack, and m_w and m_f point at them only while
// emit runs. The previous pointers are put back before the bytes are finished. The registers in
// temps are the ones AcquireTemp may hand out.
std::vector<uint8_t> VQAs2CodeGen::Block(VQAs2Function& top, std::vector<int> temps,
                                         const std::function<void()>& emit) {
    VQAs2ConstantPool pool;
    VQAs2ActionWriter writer(&pool);
    FunctionState state;
    state.fn = &top;
    // Below version 7 AcquireTemp answers 0 even when the caller passed registers in temps.
    state.canUseTemps = m_version >= 7;
    state.freeTemps = std::move(temps);
    VQAs2ActionWriter* savedWriter = m_w;
    FunctionState* savedState = m_f;
    m_w = &writer;
    m_f = &state;
    emit();
    m_w = savedWriter;
    m_f = savedState;
    return writer.FinishBlock();
}

std::vector<uint8_t> VQAs2CodeGen::CompileScript(VQAs2Function& script) {
    // AcquireTemp takes from the back, so register 1 goes out first, then 2, then 3. Register 0
    // stays off the list because assignments and for-in loops overwrite it.
    return Block(script, {3, 2, 1}, [&] { EmitBody(script.body); });
}

// Emits Object.registerClass(linkage, class). Arguments go on the stack last first, so the class
// comes before the linkage name, followed by the count 2, the object and the method name. The
// call's result is dropped, which leaves the stack empty.
std::vector<uint8_t> VQAs2CodeGen::CompileRegisterClass(const std::string& linkage, const VQAs2Class& cls) {
    VQAs2Function top;
    top.isTopLevel = true;
    return Block(top, {}, [&] {
        EmitClassPath(cls.fullName, false);
        m_w->PushString(linkage, false);
        m_w->PushNumber(2);
        m_w->PushString("Object", false);
        Op(Op::kGetVariable);
        m_w->PushString("registerClass", false);
        Op(Op::kCallMethod);
        Op(Op::kPop);
    });
}

// ---- registers and temporaries ----

int VQAs2CodeGen::AcquireTemp() {
    // A result of 0 means that no register could be reserved. Callers then have to make do with
    // register 0, which later code may overwrite at any moment.
    if (!m_f->canUseTemps) return 0;
    if (!m_f->freeTemps.empty()) {
        int reg = m_f->freeTemps.back();
        m_f->freeTemps.pop_back();
        return reg;
    }
    // Only a DefineFunction2 body can grow its register count. The old count is the number of the
    // new register: with a count of 4, register 4 is handed out and the count becomes 5.
    // EmitFunction therefore writes the count after the body.
    if (!m_f->df2 || m_f->fn->registerCount >= VQAs2Function::kMaxRegisters) return 0;
    return m_f->fn->registerCount++;
}

void VQAs2CodeGen::ReleaseTemp(int reg) {
    // Register 0 stands for a failed request and must not get onto the free list, or a later
    // AcquireTemp would hand it out as reserved.
    if (reg > 0) m_f->freeTemps.push_back(reg);
}

int VQAs2CodeGen::PreloadRegister(const std::string& name) const {
    // Register numbers apply only inside a DefineFunction2 body. A result of 0 tells the caller to
    // reach the name in another way.
    if (!m_f->df2) return 0;
    const VQAs2Function& fn = *m_f->fn;
    if (name == "arguments") return fn.argumentsReg;
    if (name == "_root") return fn.rootReg;
    if (name == "_parent") return fn.parentReg;
    if (name == "_global") return fn.globalReg;
    return 0;
}

// A variable may carry a register number and still be reached by name when the current function is
// not a DefineFunction2, so the state is checked as well as the variable.
bool VQAs2CodeGen::InRegister(const VQAs2Expr& e) const {
    return e.kind == EK::kName && e.nameKind == NK::kLocal && e.var && e.var->reg > 0 && m_f->df2;
}

// Tells whether an expression can be evaluated twice without a second side effect, which
// EmitMemberTargetTwice depends on. a.b[i] passes, while f().b and a[i++] do not, because a call
// or an update anywhere inside falls to the default. A new expression kind counts as not simple
// until it is listed here.
bool VQAs2CodeGen::IsSimple(const VQAs2Expr& e) const {
    switch (e.kind) {
        case EK::kNumber:
        case EK::kString:
        case EK::kTrue:
        case EK::kFalse:
        case EK::kNull:
        case EK::kUndefined:
        case EK::kName:
        case EK::kThis:
        case EK::kSuper:
        case EK::kSlashPath: return true;
        case EK::kMember: return IsSimple(*e.items[0]);
        case EK::kIndex: return IsSimple(*e.items[0]) && IsSimple(*e.items[1]);
        default: return false;
    }
}

// ---- functions and bodies ----

void VQAs2CodeGen::EmitBody(std::vector<VQAs2StmtPtr>& body) {
    // Function declarations come first, so that code before them can call them.
    for (VQAs2StmtPtr& s : body)
        if (s && s->kind == SK::kFunction) EmitStatement(*s);
    // The kind test keeps the declarations of the first pass from being emitted again. Within each
    // pass the source order holds.
    for (VQAs2StmtPtr& s : body)
        if (s && s->kind != SK::kFunction) EmitStatement(*s);
}

// Writes the function's header with placeholders, then the body straight after it into the same
// writer, then fills in the register count and the body size. The body gets a fresh FunctionState,
// so a break inside it cannot reach a loop of the enclosing function and the two do not share
// temporaries.
void VQAs2CodeGen::EmitFunction(VQAs2Function& fn, const std::string& name, const VQAs2Class* cls) {
    FunctionState state;
    state.fn = &fn;
    state.df2 = m_version >= 7;
    state.cls = cls;
    state.canUseTemps = state.df2;
    m_w->SetLocation(fn.where);
    std::vector<uint8_t> payload;
    VQAs2PutText(payload, name);
    VQAs2PutU16(payload, uint32_t(fn.params.size()));
    size_t registerAt = 0;
    if (state.df2) {
        // Remembers where the register count sits in the payload, since the final count is known
        // only once the body has been emitted.
        registerAt = payload.size();
        payload.push_back(0);
        uint32_t flags = 0;
        // For this, arguments and super exactly one bit of each pair is set, depending on use. A
        // function that uses only this gets 0x01 | 0x08 | 0x20 = 0x29; if it also uses _root, the
        // flags become 0x69.
        flags |= fn.usesThis ? 0x01 : 0x02;
        flags |= fn.usesArguments ? 0x04 : 0x08;
        flags |= fn.usesSuper ? 0x10 : 0x20;
        if (fn.usesRoot) flags |= 0x40;
        if (fn.usesParent) flags |= 0x80;
        if (fn.usesGlobal) flags |= 0x100;
        VQAs2PutU16(payload, flags);
        for (const VQAs2Param& p : fn.params) {
            // Register 0 means that the parameter arrives as a named variable instead of in a
            // register.
            payload.push_back(uint8_t(p.var ? p.var->reg : 0));
            VQAs2PutText(payload, p.name);
        }
    } else {
        for (const VQAs2Param& p : fn.params) VQAs2PutText(payload, p.name);
    }
    // The body size is the last field of the header. It is written as 0 here and patched at the
    // same offset once the body's end is known.
    size_t sizeField = payload.size();
    VQAs2PutU16(payload, 0);
    size_t at = m_w->BeginRecord(state.df2 ? Op::kDefineFunction2 : Op::kDefineFunction, payload);
    size_t start = m_w->Position();
    // Only the function state changes here. The writer stays, because the body belongs to the same
    // run of actions as the code around it.
    FunctionState* saved = m_f;
    m_f = &state;
    EmitFunctionBody(fn, cls);
    m_f = saved;
    // Must come after the body: AcquireTemp may have raised registerCount while the body was
    // emitted.
    if (state.df2) m_w->PatchU8(at + registerAt, uint8_t(fn.registerCount));
    m_w->SetLocation(fn.end);
    m_w->PatchSize(at + sizeField, start);
}

void VQAs2CodeGen::EmitFunctionBody(VQAs2Function& fn, const VQAs2Class* cls) {
    // Calls the parent constructor without arguments before the first statement of the body. The 0
    // is the argument count that EmitSuperCall expects on the stack, and the unused result is
    // popped.
    if (fn.implicitSuper) {
        m_w->PushNumber(0);
        EmitSuperCall();
        Op(Op::kPop);
    }
    EmitBody(fn.body);
    if (fn.accessor == VQAs2Accessor::kSetter && cls) {
        // A setter gives the property's new value: what its getter reads.
        bool hasGetter = false;
        // Name and staticness must both match, so a static getter does not count for an instance
        // setter of the same name.
        for (const VQAs2Member& m : cls->members)
            if (m.function && m.function->accessor == VQAs2Accessor::kGetter && m.name == fn.name &&
                m.isStatic == fn.isStatic)
                hasGetter = true;
        if (hasGetter) {
            // Returns this.__get__name(), called with no arguments. These actions follow the body,
            // so they run only when the body ends without a return of its own. EmitAssign uses the
            // returned value as the result of an assignment through super.
            m_w->PushNumber(0);
            EmitThis();
            m_w->PushString("__get__" + fn.name);
            Op(Op::kCallMethod);
            Op(Op::kReturn);
        }
    }
}

// ---- statements ----

void VQAs2CodeGen::EmitStatements(std::vector<VQAs2StmtPtr>& body) {
    // Unlike EmitBody, this emits function declarations where they stand, so a function declared
    // inside a block exists only from that point on.
    for (VQAs2StmtPtr& s : body)
        if (s) EmitStatement(*s);
}

// The loop is on the list just while its body is emitted. The back of the list is therefore the
// innermost loop, and EmitReturn can count the for-in loops that are open around a return.
void VQAs2CodeGen::EmitLoopBody(VQAs2Stmt& body, const Loop& loop) {
    m_f->loops.push_back(loop);
    EmitStatement(body);
    m_f->loops.pop_back();
}

// Jumps to falseLabel when the condition does not hold. If jumps on a true value, hence the Not.
// The condition is consumed on both paths, so the stack depth is the same at the label and after
// the jump.
void VQAs2CodeGen::EmitCondition(VQAs2Expr& cond, int falseLabel) {
    EmitExpr(cond, true);
    Op(Op::kNot);
    m_w->If(falseLabel);
}

void VQAs2CodeGen::EmitVar(VQAs2VarDecl& d) {
    if (d.var && d.var->reg > 0 && m_f->df2) {
        // A register variable needs no declaring action, so without an initial value nothing is
        // emitted.
        if (!d.init) return;
        EmitExpr(*d.init, true);
        // StoreRegister leaves the value on the stack, so a Pop has to follow whenever the value
        // is not needed again. The same pair returns throughout the generator.
        m_w->StoreRegister(d.var->reg);
        Op(Op::kPop);
        return;
    }
    m_w->PushString(d.name);
    if (d.init) {
        EmitExpr(*d.init, true);
        Op(Op::kDefineLocal);
    } else {
        Op(Op::kDefineLocal2);
    }
}

// Moves a value from a register into a variable. For a variable kept by name, declare chooses
// between defining a local in the current scope and assigning to whichever variable the name
// finds.
void VQAs2CodeGen::StoreToVariable(VQAs2VarInfo* var, const std::string& name, int fromRegister, bool declare) {
    if (var && var->reg > 0 && m_f->df2) {
        if (var->reg == fromRegister) return;
        m_w->PushRegister(fromRegister);
        m_w->StoreRegister(var->reg);
        Op(Op::kPop);
        return;
    }
    // DefineLocal and SetVariable expect the name beneath the value, so the name is pushed first.
    m_w->PushString(name);
    m_w->PushRegister(fromRegister);
    Op(declare ? Op::kDefineLocal : Op::kSetVariable);
}

// A statement leaves the stack as deep as it found it. Loops, switch and for-in count on that when
// their labels are reached from several places.
void VQAs2CodeGen::EmitStatement(VQAs2Stmt& s) {
    m_w->SetLocation(s.where);
    switch (s.kind) {
        case SK::kExpression: EmitExpr(*s.exprs[0], false); break;
        case SK::kVar:
            for (VQAs2VarDecl& d : s.vars) EmitVar(d);
            break;
        case SK::kFunction: EmitFunction(*s.function, s.function->name, nullptr); break;
        case SK::kBlock: EmitStatements(s.body); break;
        case SK::kIf: {
            int end = m_w->NewLabel();
            for (size_t i = 0; i < s.exprs.size(); ++i) {
                // The last branch without an else jumps straight to the end when its condition
                // fails and needs no jump after its body. For "if (a) .. else if (b) .." the first
                // branch gets a label of its own and the second uses end. With an else, last is
                // never true, and the else body is the extra entry at the back of s.body.
                bool last = i + 1 == s.exprs.size() && !s.hasElse;
                int next = last ? end : m_w->NewLabel();
                EmitCondition(*s.exprs[i], next);
                EmitStatement(*s.body[i]);
                if (last) break;
                m_w->JumpChained(end);
                m_w->Bind(next);
            }
            if (s.hasElse) EmitStatement(*s.body.back());
            m_w->Bind(end);
            break;
        }
        case SK::kWhile: {
            Loop loop{m_w->NewLabel(), m_w->NewLabel(), false};
            // The continue label sits before the condition, so continue tests it again.
            m_w->Bind(loop.continueLabel);
            EmitCondition(*s.exprs[0], loop.breakLabel);
            EmitLoopBody(*s.body[0], loop);
            m_w->Jump(loop.continueLabel);
            m_w->Bind(loop.breakLabel);
            break;
        }
        case SK::kDoWhile: {
            Loop loop{m_w->NewLabel(), m_w->NewLabel(), false};
            int top = m_w->NewLabel();
            m_w->Bind(top);
            EmitLoopBody(*s.body[0], loop);
            // Bound after the body, so continue goes to the condition and not back to the top,
            // which would skip the test.
            m_w->Bind(loop.continueLabel);
            EmitExpr(*s.exprs[0], true);
            m_w->If(top);
            m_w->Bind(loop.breakLabel);
            break;
        }
        case SK::kFor: {
            if (s.body[0]) EmitStatement(*s.body[0]);
            Loop loop{m_w->NewLabel(), m_w->NewLabel(), false};
            int top = m_w->NewLabel();
            m_w->Bind(top);
            // Without a condition no exit test is emitted, and the loop ends only through a jump
            // or a return in its body.
            if (s.exprs[0]) EmitCondition(*s.exprs[0], loop.breakLabel);
            EmitLoopBody(*s.body[1], loop);
            // Continue has to land on the step expression. If it went to the top, the step would
            // be skipped and a counting loop might not end.
            m_w->Bind(loop.continueLabel);
            if (s.exprs[1]) EmitExpr(*s.exprs[1], false);
            m_w->Jump(top);
            m_w->Bind(loop.breakLabel);
            break;
        }
        case SK::kForIn: EmitForIn(s); break;
        case SK::kSwitch: EmitSwitch(s); break;
        case SK::kBreak:
        case SK::kContinue: {
            bool isBreak = s.kind == SK::kBreak;
            // Searches from the innermost entry outwards. A switch is on the list with a continue
            // label of -1: in a while loop that holds a switch, break takes the switch, while
            // continue passes over it and takes the while loop.
            for (size_t i = m_f->loops.size(); i-- > 0;) {
                const Loop& loop = m_f->loops[i];
                if (isBreak) {
                    m_w->Jump(loop.breakLabel);
                    return;
                }
                if (loop.continueLabel >= 0) {
                    m_w->Jump(loop.continueLabel);
                    return;
                }
            }
            Fail(s.where, isBreak ? "break must be inside a loop or a switch statement."
                                  : "continue must be inside a loop.");
        }
        case SK::kReturn: EmitReturn(s); break;
        case SK::kWith: {
            EmitExpr(*s.exprs[0], true);
            // The two zero bytes hold the place of the body's size, which is patched after the
            // body has been emitted.
            size_t at = m_w->BeginRecord(Op::kWith, {0, 0});
            size_t start = m_w->Position();
            EmitStatement(*s.body[0]);
            m_w->SetLocation(s.where);
            m_w->PatchSize(at, start);
            break;
        }
        case SK::kTry: EmitTry(s); break;
        case SK::kThrow:
            EmitExpr(*s.exprs[0], true);
            Op(Op::kThrow);
            break;
        case SK::kTellTarget: {
            VQAs2Expr& target = *s.exprs[0];
            // A literal path is stored in the record itself. Any other expression is evaluated at
            // run time and the target is taken from the stack.
            if (target.kind == EK::kString) {
                std::vector<uint8_t> payload;
                VQAs2PutText(payload, target.text);
                m_w->Record(Op::kSetTarget, payload);
            } else {
                EmitExpr(target, true);
                Op(Op::kSetTarget2);
            }
            EmitStatement(*s.body[0]);
            m_w->Record(Op::kSetTarget, {0});
            break;
        }
        case SK::kIfFrameLoaded: {
            if (s.exprs.size() > 1) Fail(s.where, "Scenes are not supported: ifFrameLoaded takes a frame only.");
            EmitExpr(*s.exprs[0], true);
            size_t at = m_w->BeginRecord(Op::kWaitForFrame2, {0});
            size_t start = m_w->Position();
            EmitStatement(*s.body[0]);
            // WaitForFrame2 skips a number of actions, not bytes, and holds that number in one
            // byte. This is why the records are counted and why a body of more than 255 is
            // refused.
            int count = m_w->CountRecords(start);
            if (count > 255) Fail(s.where, "The body of ifFrameLoaded may hold at most 255 actions.");
            m_w->PatchU8(at, uint8_t(count));
            break;
        }
        case SK::kEmpty:
        case SK::kImport: break;
    }
}

// Each pass compares the top entry with null and consumes it. With two names left above the null
// it runs three times, and the third pass takes the null and ends the loop. The null must still be
// on the stack, or the loop would eat into the values beneath it.
void VQAs2CodeGen::EmitForInCleanup(int label) {
    // Drops the names the enumeration left, down to and including its null.
    m_w->Bind(label);
    m_w->PushNull();
    Op(Op::kEquals2);
    Op(Op::kNot);
    m_w->If(label);
}

void VQAs2CodeGen::EmitForIn(VQAs2Stmt& s) {
    EmitExpr(*s.exprs[0], true);
    // Leaves a null on the stack with the property names above it, so the loop takes one name per
    // round and ends when it meets the null.
    Op(Op::kEnumerate2);
    Loop loop{m_w->NewLabel(), m_w->NewLabel(), true};
    int end = m_w->NewLabel();
    m_w->Bind(loop.continueLabel);
    // The comparison below consumes the name, so a copy is kept in register 0. It is moved to the
    // loop variable before the body runs, because the body may overwrite that register.
    m_w->StoreRegister(0);
    m_w->PushNull();
    Op(Op::kEquals2);
    // The comparison has already consumed the null here, so the normal end must jump past the
    // cleanup. Only break enters the cleanup, with names and null still on the stack, and then
    // runs on into end.
    m_w->If(end);
    if (!s.vars.empty()) {
        StoreToVariable(s.vars[0].var, s.vars[0].name, 0, true);
    } else {
        VQAs2Expr& target = *s.exprs[1];
        if (InRegister(target)) {
            StoreToVariable(target.var, target.text, 0, false);
        } else if (IsMemberTarget(target)) {
            EmitMemberObjectAndKey(target);
            m_w->PushRegister(0);
            Op(Op::kSetMember);
        } else {
            m_w->PushString(target.text);
            m_w->PushRegister(0);
            Op(Op::kSetVariable);
        }
    }
    EmitLoopBody(*s.body[0], loop);
    m_w->Jump(loop.continueLabel);
    EmitForInCleanup(loop.breakLabel);
    m_w->Bind(end);
}

// Emits all comparisons first, then the jump for no match, then a short entry per tested case,
// then the bodies in source order. For "case 1, default, case 2" the tests are 1 and 2, and the
// bodies still follow as 1, default, 2, so falling through works as written.
void VQAs2CodeGen::EmitSwitch(VQAs2Stmt& s) {
    // The value stays on the stack while the cases are compared; each match drops it
    // before entering its body, so that fall-through and break see a clean stack.
    EmitExpr(*s.exprs[0], true);
    std::vector<int> bodies, entries;
    int defaultBody = -1;
    for (VQAs2SwitchCase& c : s.cases) {
        bodies.push_back(m_w->NewLabel());
        entries.push_back(m_w->NewLabel());
        if (!c.test) {
            // The default is only noted here, because cases written after it must still be
            // compared before it is chosen.
            defaultBody = bodies.back();
            continue;
        }
        // The comparison consumes both operands, so a copy is compared and the original stays for
        // the next case.
        Op(Op::kPushDuplicate);
        EmitExpr(*c.test, true);
        Op(m_version >= 6 ? Op::kStrictEquals : Op::kEquals2);
        m_w->If(entries.back());
    }
    // The continue label of -1 marks a switch, so that continue looks further out for a real loop.
    Loop loop{m_w->NewLabel(), -1, false};
    // No case matched, so the switch value is dropped here, just as the entries do on a match.
    Op(Op::kPop);
    m_w->Jump(defaultBody >= 0 ? defaultBody : loop.breakLabel);
    for (size_t i = 0; i < s.cases.size(); ++i) {
        if (!s.cases[i].test) continue;
        m_w->Bind(entries[i]);
        Op(Op::kPop);
        m_w->Jump(bodies[i]);
    }
    m_f->loops.push_back(loop);
    for (size_t i = 0; i < s.cases.size(); ++i) {
        m_w->Bind(bodies[i]);
        EmitStatements(s.cases[i].body);
    }
    m_f->loops.pop_back();
    m_w->Bind(loop.breakLabel);
}

void VQAs2CodeGen::EmitTry(VQAs2Stmt& s) {
    bool hasCatch = !s.catches.empty();
    // Several clauses, or one with a type, need a test at run time. A single clause without a type
    // takes whatever was thrown.
    bool typed = hasCatch && (s.catches.size() > 1 || s.catches[0].type.IsSet());
    // Where the caught value goes: a register for typed catches and register locals, else
    // the catch variable by name.
    int catchRegister = -1;
    int temp = 0;
    if (hasCatch) {
        VQAs2VarInfo* var = s.catches[0].var;
        if (!typed && var && var->reg > 0 && m_f->df2) {
            // The caught value goes straight into the variable's own register, so no copy is
            // needed afterwards.
            catchRegister = var->reg;
        } else if (typed) {
            temp = AcquireTemp();
            catchRegister = temp;  // register 0 when there is no free one: read at once
        }
    }
    // The first byte holds the flags: 1 for catch, 2 for finally, 4 when the value goes to a
    // register. A typed catch with finally gives 7. The six zero bytes are the 16-bit sizes of the
    // try, catch and finally blocks, patched at offsets 1, 3 and 5. Register 0 is a valid target,
    // hence the test for >= 0.
    std::vector<uint8_t> payload{uint8_t((hasCatch ? 1 : 0) | (s.hasFinally ? 2 : 0) | (catchRegister >= 0 ? 4 : 0)),
                                 0, 0, 0, 0, 0, 0};
    if (catchRegister >= 0) payload.push_back(uint8_t(catchRegister));
    else VQAs2PutText(payload, hasCatch ? s.catches[0].name : std::string());
    size_t at = m_w->BeginRecord(Op::kTry, payload);
    size_t tryStart = m_w->Position();
    EmitStatement(*s.body[0]);
    // A try body that ends without a jump goes on into the catch code.
    const int afterCatch = m_w->NewLabel();
    if (hasCatch) m_w->Jump(afterCatch);
    m_w->SetLocation(s.where);
    // Measured after the jump was written, so that the jump counts as part of the try block and
    // not as the start of the catch block.
    m_w->PatchSize(at + 1, tryStart);
    size_t catchStart = m_w->Position();
    if (hasCatch && !typed) {
        EmitStatements(s.catches[0].body);
    } else if (typed) {
        int end = m_w->NewLabel();
        bool catchesAll = false;
        for (VQAs2Catch& c : s.catches) {
            int next = m_w->NewLabel();
            // A clause without a class matches any value and gets no test. A failed test goes on
            // to the next clause.
            if (c.typeClass) {
                m_w->PushRegister(catchRegister);
                EmitClassPath(c.typeClass->fullName, true);
                Op(Op::kInstanceOf);
                Op(Op::kNot);
                m_w->If(next);
            } else {
                catchesAll = true;
            }
            StoreToVariable(c.var, c.name, catchRegister, true);
            EmitStatements(c.body);
            m_w->Jump(end);
            m_w->Bind(next);
            // Clauses after one that catches everything could not be reached, so they are not
            // emitted.
            if (catchesAll) break;
        }
        // No clause matched, so the value is thrown again for an enclosing try to handle.
        if (!catchesAll) {
            m_w->PushRegister(catchRegister);
            Op(Op::kThrow);
        }
        m_w->Bind(end);
    }
    m_w->SetLocation(s.where);
    m_w->PatchSize(at + 3, catchStart);
    // Bound before the finally block, so that a try body that ends normally still runs it.
    m_w->Bind(afterCatch);
    size_t finallyStart = m_w->Position();
    if (s.hasFinally) EmitStatement(*s.body[1]);
    m_w->SetLocation(s.where);
    m_w->PatchSize(at + 5, finallyStart);
    // The register was taken before the try body and is held until here, so a typed try nested in
    // the body or in a clause gets a different one.
    ReleaseTemp(temp);
}

void VQAs2CodeGen::EmitReturn(VQAs2Stmt& s) {
    // Return takes a value from the stack, so a return without one has to supply undefined.
    if (s.exprs.empty()) m_w->PushUndefined();
    else EmitExpr(*s.exprs[0], true);
    int forIns = 0;
    for (const Loop& loop : m_f->loops)
        if (loop.isForIn) ++forIns;
    if (forIns > 0) {
        // Leave no enumerated names behind: keep the value aside while they are dropped.
        m_w->StoreRegister(0);
        Op(Op::kPop);
        // Each open for-in loop has its own null and names on the stack, the innermost on top, so
        // a return from two nested loops needs two cleanups. The cleanup does not touch register
        // 0, where the return value waits.
        for (int i = 0; i < forIns; ++i) EmitForInCleanup(m_w->NewLabel());
        m_w->PushRegister(0);
    }
    Op(Op::kReturn);
}

// ---- expressions ----

void VQAs2CodeGen::EmitPreloaded(int reg, const char* name) {
    // The register is used only if this function has the value preloaded. Otherwise the name is
    // looked up at run time, as it is in top-level scripts.
    if (m_f->df2 && reg > 0) {
        m_w->PushRegister(reg);
        return;
    }
    m_w->PushString(name);
    Op(Op::kGetVariable);
}

void VQAs2CodeGen::EmitSuperCall() {
    // The arguments and their count are on the stack. The preloaded super is called as a
    // method without a name; before DefineFunction2, super is called by name.
    if (m_f->df2) {
        EmitSuper();
        m_w->PushUndefined();
        Op(Op::kCallMethod);
    } else {
        m_w->PushString("super");
        Op(Op::kCallFunction);
    }
}

void VQAs2CodeGen::EmitThis() { EmitPreloaded(m_f->fn->thisReg, "this"); }
void VQAs2CodeGen::EmitSuper() { EmitPreloaded(m_f->fn->superReg, "super"); }

// Leaves the class on the stack. For "a.b.C" it reads the variable a, then the member b, then the
// member C, so a name without a dot is a single variable lookup.
void VQAs2CodeGen::EmitClassPath(const std::string& fullName, bool pooled) {
    std::vector<std::string> parts = VQAs2SplitPath(fullName);
    m_w->PushString(parts[0], pooled);
    Op(Op::kGetVariable);
    for (size_t i = 1; i < parts.size(); ++i) {
        m_w->PushString(parts[i], pooled);
        Op(Op::kGetMember);
    }
}

// Follows the first count segments starting from _global. A count of 0 leaves _global itself, and
// count must not exceed the number of segments.
void VQAs2CodeGen::EmitGlobalPath(const std::vector<std::string>& segments, size_t count) {
    m_w->PushString("_global", false);
    Op(Op::kGetVariable);
    for (size_t i = 0; i < count; ++i) {
        m_w->PushString(segments[i], false);
        Op(Op::kGetMember);
    }
}

void VQAs2CodeGen::EmitName(VQAs2Expr& e) {
    switch (e.nameKind) {
        case NK::kInstanceMember:
            // A bare name that belongs to the instance is read as this.name.
            EmitThis();
            m_w->PushString(e.text);
            Op(Op::kGetMember);
            return;
        case NK::kStaticMember:
            EmitClassPath(e.owner->fullName, true);
            m_w->PushString(e.text);
            Op(Op::kGetMember);
            return;
        case NK::kClass: EmitClassPath(e.classRef->fullName, true); return;
        default: break;
    }
    if (InRegister(e)) {
        m_w->PushRegister(e.var->reg);
        return;
    }
    // The special names below apply only when no variable was found for the name, so a declared
    // variable called newline or _x takes precedence.
    if (e.nameKind == NK::kGlobal && !e.var) {
        if (int reg = PreloadRegister(e.text)) {
            m_w->PushRegister(reg);
            return;
        }
        if (e.text == "newline") {
            m_w->PushString("\n");
            return;
        }
        if (int property = VQAs2PropertyIndex(e.text); property >= 0) {
            // A property of the current clip by its bare name (_x, _name): GetProperty.
            m_w->PushString("");
            m_w->PushNumber(property);
            Op(Op::kGetProperty);
            return;
        }
    }
    m_w->PushString(e.text);
    Op(Op::kGetVariable);
}

// Leaves exactly one value on the stack when value is true and nothing when it is false. Cases
// that return have dealt with the flag themselves. Cases that break have left one value, and the
// Pop at the end removes it if it is not wanted. A new case must follow one of these two ways.
void VQAs2CodeGen::EmitExpr(VQAs2Expr& e, bool value) {
    switch (e.kind) {
        case EK::kNumber:
            // Literals and plain names have no effect of their own, so nothing is emitted when
            // their value is not used.
            if (value) m_w->PushNumber(e.number);
            return;
        case EK::kString:
            if (value) m_w->PushString(e.text);
            return;
        case EK::kTrue:
        case EK::kFalse:
            if (value) m_w->PushBool(e.kind == EK::kTrue);
            return;
        case EK::kNull:
            if (value) m_w->PushNull();
            return;
        case EK::kUndefined:
            if (value) m_w->PushUndefined();
            return;
        case EK::kName:
            if (value) EmitName(e);
            return;
        case EK::kThis:
            if (value) EmitThis();
            return;
        case EK::kSuper:
            if (value) EmitSuper();
            return;
        case EK::kSlashPath:
            m_w->PushString(e.text);
            Op(Op::kGetVariable);
            break;
        case EK::kMember:
            // Reading a property through super calls its getter as a method without arguments. The
            // 0 is the argument count and goes below the object and the method name.
            if (e.superAccessor) {
                m_w->PushNumber(0);
                EmitSuper();
                m_w->PushString("__get__" + e.text);
                Op(Op::kCallMethod);
                break;
            }
            EmitExpr(*e.items[0], true);
            m_w->PushString(e.text);
            Op(Op::kGetMember);
            break;
        case EK::kIndex:
            EmitExpr(*e.items[0], true);
            EmitExpr(*e.items[1], true);
            Op(Op::kGetMember);
            break;
        case EK::kCall: EmitCall(e, value); return;
        case EK::kNew: EmitNew(e); break;
        case EK::kUnary: {
            const std::string& op = e.text;
            VQAs2Expr& operand = *e.items[0];
            if (op == "void") {
                EmitExpr(operand, false);
                if (value) m_w->PushUndefined();
                return;
            }
            if (op == "delete") {
                EmitDelete(operand, value);
                return;
            }
            if (op == "++" || op == "--") {
                EmitUpdate(operand, op == "++", false, value);
                return;
            }
            // Negation is computed as 0 - x, so the zero has to be on the stack before the
            // operand.
            if (op == "-") m_w->PushNumber(0);
            EmitExpr(operand, true);
            if (op == "!") Op(Op::kNot);
            else if (op == "-") Op(Op::kSubtract);
            else if (op == "+") Op(Op::kToNumber);
            else if (op == "typeof") Op(Op::kTypeOf);
            else if (op == "~") {
                // The complement is x XOR -1: for 5 that gives -6.
                m_w->PushNumber(-1);
                Op(Op::kBitXor);
            }
            break;
        }
        case EK::kPostfix: EmitUpdate(*e.items[0], e.text == "++", true, value); return;
        case EK::kBinary:
        case EK::kLogical: EmitChain(e, value); return;
        case EK::kConditional: {
            // If jumps on true, so the code for the false branch comes first. Both branches get
            // the same value flag and so reach end with equal stack depth.
            int whenTrue = m_w->NewLabel(), end = m_w->NewLabel();
            EmitExpr(*e.items[0], true);
            m_w->If(whenTrue);
            EmitExpr(*e.items[2], value);
            m_w->Jump(end);
            m_w->Bind(whenTrue);
            EmitExpr(*e.items[1], value);
            m_w->Bind(end);
            return;
        }
        case EK::kAssign: EmitAssign(e, value); return;
        case EK::kArray:
            // InitArray takes the first element from the top, so the elements are pushed, and
            // evaluated, from last to first.
            for (size_t i = e.items.size(); i-- > 0;) EmitExpr(*e.items[i], true);
            m_w->PushNumber(double(e.items.size()));
            Op(Op::kInitArray);
            break;
        case EK::kObject:
            for (size_t i = 0; i < e.items.size(); ++i) {
                m_w->PushString(e.names[i]);
                EmitExpr(*e.items[i], true);
            }
            // The count is the number of name and value pairs, not of stack entries: {a: 1, b: 2}
            // pushes four entries and then 2.
            m_w->PushNumber(double(e.items.size()));
            Op(Op::kInitObject);
            break;
        // A function without a name is left on the stack as a value, whereas the named form in
        // EmitStatement defines a variable and leaves nothing.
        case EK::kFunction: EmitFunction(*e.function, std::string(), nullptr); break;
        case EK::kComma:
            for (size_t i = 0; i + 1 < e.items.size(); ++i) EmitExpr(*e.items[i], false);
            EmitExpr(*e.items.back(), value);
            return;
    }
    if (!value) Op(Op::kPop);
}

// Expects the left operand beneath the right one and replaces both with the result.
void VQAs2CodeGen::EmitOperator(const std::string& op) {
    static const std::map<std::string, uint8_t> simple = {
        {"+", Op::kAdd2},        {"-", Op::kSubtract},     {"*", Op::kMultiply},    {"/", Op::kDivide},
        {"%", Op::kModulo},      {"&", Op::kBitAnd},       {"|", Op::kBitOr},       {"^", Op::kBitXor},
        {"<<", Op::kBitLShift},  {">>", Op::kBitRShift},   {">>>", Op::kBitURShift}, {"<", Op::kLess2},
        {"==", Op::kEquals2},    {"===", Op::kStrictEquals}, {"instanceof", Op::kInstanceOf},
        {"eq", Op::kStringEquals}, {"lt", Op::kStringLess}, {"add", Op::kStringAdd}};
    auto found = simple.find(op);
    if (found != simple.end()) {
        Op(found->second);
        return;
    }
    // Greater and StringGreater came with SWF 6; before, the operands change places.
    auto greater = [&](bool strings) {
        if (m_version >= 6) {
            Op(strings ? Op::kStringGreater : Op::kGreater);
        } else {
            // a > b becomes b < a: for 3 > 2 the operands are swapped and 2 < 3 is tested.
            Op(Op::kStackSwap);
            Op(strings ? Op::kStringLess : Op::kLess2);
        }
    };
    // The comparisons that negate another one: that one, then Not.
    static const std::map<std::string, std::string> negated = {
        {"<=", ">"}, {"le", "gt"}, {">=", "<"}, {"ge", "lt"}, {"!=", "=="}, {"!==", "==="}, {"ne", "eq"}};
    if (op == ">") {
        greater(false);
    } else if (op == "gt") {
        greater(true);
    } else if (auto n = negated.find(op); n != negated.end()) {
        // Recurses one level only, because the operators on the right side of the table are not in
        // it as keys. "<=" becomes ">" followed by Not, and before SWF 6 that ">" in turn becomes
        // a swapped "<".
        EmitOperator(n->second);
        Op(Op::kNot);
    }
}

void VQAs2CodeGen::EmitChain(VQAs2Expr& e, bool value) {
    // An operator chain nests on its left as deep as it is long: its leftmost operand
    // first, then each operator with its right operand, innermost first, without recursion.
    std::vector<VQAs2Expr*> spine;
    // Collects the operators from the outermost to the innermost. For a + b - c the spine is "-",
    // "+"; the loop below runs backwards and gives a, b, add, c, subtract.
    for (VQAs2Expr* node = &e; node->kind == EK::kBinary || node->kind == EK::kLogical; node = node->Item(0))
        spine.push_back(node);
    EmitExpr(*spine.back()->Item(0), true);
    for (size_t i = spine.size(); i-- > 0;) {
        VQAs2Expr& node = *spine[i];
        bool keep = value || i > 0;  // only the outermost operator may drop its value
        if (node.kind == EK::kBinary) {
            EmitExpr(*node.Item(1), true);
            EmitOperator(node.text);
            if (!keep) Op(Op::kPop);
            continue;
        }
        // && and ||: the left value decides; it stays as the result when it does.
        bool isAnd = node.text == "&&";
        int end = m_w->NewLabel();
        // The jump consumes the copy and leaves the original as the result. For a && b with a
        // equal to 0, Not gives true, the jump is taken and 0 stays. Otherwise the left value is
        // popped and the right one replaces it, so both paths leave one value.
        if (keep) Op(Op::kPushDuplicate);
        if (isAnd) Op(Op::kNot);
        m_w->If(end);
        if (keep) Op(Op::kPop);
        EmitExpr(*node.Item(1), keep);
        m_w->Bind(end);
    }
}

// Returns -1 for anything that is not a bare global name of a clip property. A variable declared
// under the same name hides the property.
int VQAs2CodeGen::ClipProperty(const VQAs2Expr& e) const {
    if (e.kind != EK::kName || e.nameKind != NK::kGlobal || e.var) return -1;
    return VQAs2PropertyIndex(e.text);
}

// True for targets that are reached through an object and a key, including bare names that stand
// for a member of this or of a class. EmitMemberObjectAndKey expects such a target or an item pair
// of the same form.
bool VQAs2CodeGen::IsMemberTarget(const VQAs2Expr& e) const {
    return e.kind == EK::kMember || e.kind == EK::kIndex ||
           (e.kind == EK::kName && (e.nameKind == NK::kInstanceMember || e.nameKind == NK::kStaticMember));
}

// Leaves the object and then the key on top, the order that GetMember, SetMember, Delete,
// CallMethod and NewMethod take them in.
void VQAs2CodeGen::EmitMemberObjectAndKey(VQAs2Expr& target) {
    if (target.kind == EK::kName) {
        if (target.nameKind == NK::kInstanceMember) EmitThis();
        else EmitClassPath(target.owner->fullName, true);
        m_w->PushString(target.text);
        return;
    }
    EmitExpr(*target.items[0], true);
    if (target.kind == EK::kMember) m_w->PushString(target.text);
    else EmitExpr(*target.items[1], true);
}

// Leaves object, key, object, key. The upper pair is for reading the old value and the lower pair
// waits for the SetMember that writes the new one.
void VQAs2CodeGen::EmitMemberTargetTwice(VQAs2Expr& target) {
    if (target.kind == EK::kName || IsSimple(target)) {
        // Cheap names and paths without side effects are read twice.
        EmitMemberObjectAndKey(target);
        EmitMemberObjectAndKey(target);
        return;
    }
    // Anything else is evaluated once: object, object; key (kept in register 0 for the
    // instant of the swap); object, key, object, key.
    EmitExpr(*target.items[0], true);
    Op(Op::kPushDuplicate);
    // A fixed name can simply be pushed twice, so this branch needs no register to hold the key.
    if (target.kind == EK::kMember) {
        m_w->PushString(target.text);
        Op(Op::kStackSwap);
        m_w->PushString(target.text);
        return;
    }
    EmitExpr(*target.items[1], true);
    m_w->StoreRegister(0);
    Op(Op::kStackSwap);
    m_w->PushRegister(0);
}

// Each kind of target has its own way to store, and compound forms put the old value on the stack
// before the right side is evaluated. The operator is the text without its last character, so
// ">>>=" gives ">>>".
void VQAs2CodeGen::EmitAssign(VQAs2Expr& e, bool value) {
    VQAs2Expr& target = *e.items[0];
    VQAs2Expr& rhs = *e.items[1];
    bool compound = e.text != "=";
    std::string op = compound ? e.text.substr(0, e.text.size() - 1) : std::string();
    // Assigning through super calls the setter with one argument. The compound form first reads
    // the old value through the getter. The result of the expression is whatever the setter
    // returns.
    if (target.superAccessor) {
        if (compound) EmitExpr(target, true);
        EmitExpr(rhs, true);
        if (compound) EmitOperator(op);
        m_w->PushNumber(1);
        EmitSuper();
        m_w->PushString("__set__" + target.text);
        Op(Op::kCallMethod);
        if (!value) Op(Op::kPop);
        return;
    }
    if (InRegister(target)) {
        if (compound) m_w->PushRegister(target.var->reg);
        EmitExpr(rhs, true);
        if (compound) EmitOperator(op);
        m_w->StoreRegister(target.var->reg);
        if (!value) Op(Op::kPop);
        return;
    }
    bool member = IsMemberTarget(target);
    int property = ClipProperty(target);
    if (property >= 0) {
        // A property of the current clip by its bare name (_x = 5): SetProperty.
        m_w->PushString("");
        m_w->PushNumber(property);
        if (compound) EmitName(target);
        EmitExpr(rhs, true);
        if (compound) EmitOperator(op);
        // SetProperty leaves nothing on the stack, so a wanted result is kept in register 0 and
        // pushed again afterwards.
        if (value) m_w->StoreRegister(0);
        Op(Op::kSetProperty);
        if (value) m_w->PushRegister(0);
        return;
    }
    if (member) {
        if (compound) {
            // GetMember consumes the upper object and key, and the lower pair stays for the
            // SetMember at the end.
            EmitMemberTargetTwice(target);
            Op(Op::kGetMember);
            EmitExpr(rhs, true);
            EmitOperator(op);
        } else {
            EmitMemberObjectAndKey(target);
            EmitExpr(rhs, true);
        }
    } else {
        // The name to store to goes first and stays at the bottom. The compound form pushes it a
        // second time to read the old value.
        m_w->PushString(target.text);
        if (compound) {
            m_w->PushString(target.text);
            Op(Op::kGetVariable);
        }
        EmitExpr(rhs, true);
        if (compound) EmitOperator(op);
    }
    // The right side is complete by now, so an assignment inside it can no longer overwrite
    // register 0. In a = b = 1 the inner assignment puts 1 back on the stack before the outer one
    // stores it here.
    if (value) m_w->StoreRegister(0);
    Op(member ? Op::kSetMember : Op::kSetVariable);
    if (value) m_w->PushRegister(0);
}

void VQAs2CodeGen::EmitUpdate(VQAs2Expr& target, bool increment, bool postfix, bool value) {
    uint8_t code = increment ? Op::kIncrement : Op::kDecrement;
    if (InRegister(target)) {
        m_w->PushRegister(target.var->reg);
        // For x++ with x at 5 the copy keeps 5 as the result, while 6 goes to the register and is
        // then popped. For ++x there is no copy and the 6 itself stays as the result.
        if (postfix && value) Op(Op::kPushDuplicate);
        Op(code);
        m_w->StoreRegister(target.var->reg);
        if (!value || postfix) Op(Op::kPop);
        return;
    }
    bool member = IsMemberTarget(target);
    int property = ClipProperty(target);
    if (property >= 0) {
        m_w->PushString("");
        m_w->PushNumber(property);
        EmitName(target);
    } else if (member) {
        EmitMemberTargetTwice(target);
        Op(Op::kGetMember);
    } else {
        m_w->PushString(target.text);
        m_w->PushString(target.text);
        Op(Op::kGetVariable);
    }
    // Register 0 keeps the result, since the storing action consumes the new value. The postfix
    // form saves it before the change and the prefix form after it: from 5, x++ yields 5 and ++x
    // yields 6.
    if (postfix && value) m_w->StoreRegister(0);
    Op(code);
    if (!postfix && value) m_w->StoreRegister(0);
    Op(property >= 0 ? Op::kSetProperty : member ? Op::kSetMember : Op::kSetVariable);
    if (value) m_w->PushRegister(0);
}

void VQAs2CodeGen::EmitDelete(VQAs2Expr& target, bool value) {
    // A member is deleted by object and key, a variable by its name alone. Both actions leave a
    // result, which is popped if nobody wants it.
    if (IsMemberTarget(target)) {
        EmitMemberObjectAndKey(target);
        Op(Op::kDelete);
    } else {
        m_w->PushString(target.text);
        Op(Op::kDelete2);
    }
    if (!value) Op(Op::kPop);
}

// Pushes the arguments from last to first, then their count, so the first argument lies directly
// beneath the count. With first = 1 the callee in items[0] is skipped: f(a, b) emits b, a, 2. Side
// effects in arguments therefore happen from right to left.
void VQAs2CodeGen::EmitArguments(VQAs2Expr& e, size_t first) {
    for (size_t i = e.items.size(); i-- > first;) EmitExpr(*e.items[i], true);
    m_w->PushNumber(double(e.items.size() - first));
}

// The special forms, which are casts, global functions and conversions, are tried before any
// argument is pushed, because they lay out the stack their own way. The general path pushes
// arguments and count first and the callee last.
void VQAs2CodeGen::EmitCall(VQAs2Expr& e, bool value) {
    VQAs2Expr& callee = *e.items[0];
    m_w->SetLocation(e.where);
    if (e.isCast) {
        const VQAs2Class* cls = callee.classRef;
        // Only a cast to a class that is not built in becomes a CastOp, and only from version 7
        // on. Otherwise the cast emits just its operand, with no check at run time.
        if (cls && !cls->IsBuiltIn() && m_version >= 7) {
            EmitClassPath(cls->fullName, true);
            EmitExpr(*e.items[1], true);
            Op(Op::kCastOp);
        } else {
            EmitExpr(*e.items[1], true);
        }
        if (!value) Op(Op::kPop);
        return;
    }
    // A true result means that the call has been emitted in full, including the handling of value,
    // so nothing may follow it here.
    if (callee.kind == EK::kName && callee.nameKind == NK::kGlobal && !callee.var && EmitGlobalCall(e, value)) return;
    // Two items are the callee and one argument. Number() with no argument, or with several, is
    // emitted as an ordinary call.
    if (callee.kind == EK::kName && callee.nameKind == NK::kClass && callee.classRef->IsBuiltIn() &&
        e.items.size() == 2 && (callee.text == "Number" || callee.text == "String")) {
        // The conversion functions have actions of their own.
        EmitExpr(*e.items[1], true);
        Op(callee.text == "Number" ? Op::kToNumber : Op::kToString);
        if (!value) Op(Op::kPop);
        return;
    }
    EmitArguments(e, 1);
    switch (callee.kind) {
        case EK::kSuper: EmitSuperCall(); break;
        case EK::kName:
            // A function held in a register has no name to look up, so it is called as a method
            // with an undefined name, which calls the object itself.
            if (InRegister(callee)) {
                m_w->PushRegister(callee.var->reg);
                m_w->PushUndefined();
                Op(Op::kCallMethod);
            } else if (callee.nameKind == NK::kInstanceMember || callee.nameKind == NK::kStaticMember) {
                EmitMemberObjectAndKey(callee);
                Op(Op::kCallMethod);
            } else if (callee.nameKind == NK::kClass && callee.classRef->fullName.find('.') != std::string::npos) {
                EmitClassPath(callee.classRef->fullName, true);
                m_w->PushUndefined();
                Op(Op::kCallMethod);
            } else if (int reg = callee.nameKind == NK::kGlobal && !callee.var ? PreloadRegister(callee.text) : 0) {
                m_w->PushRegister(reg);
                m_w->PushUndefined();
                Op(Op::kCallMethod);
            } else {
                m_w->PushString(callee.text);
                Op(Op::kCallFunction);
            }
            break;
        case EK::kMember:
        case EK::kIndex: EmitMemberObjectAndKey(callee); Op(Op::kCallMethod); break;
        default:
            EmitExpr(callee, true);
            m_w->PushUndefined();
            Op(Op::kCallMethod);
            break;
    }
    if (!value) Op(Op::kPop);
}

// Leaves the new object on the stack in all cases; EmitExpr drops it when it is not wanted. As in
// EmitCall, the arguments and their count go on the stack before the constructor.
void VQAs2CodeGen::EmitNew(VQAs2Expr& e) {
    VQAs2Expr& callee = *e.items[0];
    EmitArguments(e, 1);
    // A plain name can be looked up by NewObject itself. Register variables, members and classes
    // inside a package cannot and go on to NewMethod.
    if (callee.kind == EK::kName && !InRegister(callee) && callee.nameKind != NK::kInstanceMember &&
        callee.nameKind != NK::kStaticMember &&
        !(callee.nameKind == NK::kClass && callee.classRef->fullName.find('.') != std::string::npos)) {
        m_w->PushString(callee.text);
        Op(Op::kNewObject);
        return;
    }
    if (IsMemberTarget(callee) || callee.kind == EK::kMember) {
        EmitMemberObjectAndKey(callee);
    } else if (callee.kind == EK::kName && callee.nameKind == NK::kClass) {
        std::vector<std::string> parts = VQAs2SplitPath(callee.classRef->fullName);
        // Cuts off the last part and its dot: "a.b.C" has 5 characters, and 5 - 1 - 1 leaves the 3
        // of "a.b". A dot is certain to be there, because class names without one were handled by
        // NewObject above.
        std::string owner = callee.classRef->fullName.substr(0, callee.classRef->fullName.size() - parts.back().size() - 1);
        EmitClassPath(owner, true);
        m_w->PushString(parts.back());
    } else {
        // The expression yields the constructor itself, and the undefined name tells NewMethod to
        // use that object instead of one of its members.
        EmitExpr(callee, true);
        m_w->PushUndefined();
    }
    Op(Op::kNewMethod);
}
