#pragma once
// VQRenderActionFunction: a script function (type 14) defined by a DefineFunction or a
// DefineFunction2 record. It keeps the block whose bytes hold its body, the record read
// once at definition, the scope it was defined in (counted) and the interfaces given by
// ImplementsOp. Its prototype carries "apply" and "call".

#include <memory>
#include <vector>

#include "foundation/text/VQString.h"
#include "script/exec/VQActionBlock.h"
#include "script/value/VQRenderActionObject.h"

class VQVariableScope;

// A DefineFunction or DefineFunction2 record, read and checked once.
struct VQActionFunctionRecord {
    VQString name;
    bool isFunction2 = false;
    int registerCount = 0;
    uint16_t flags = 0;
    struct Parameter {
        int reg = 0;  // DefineFunction2: the register of the parameter (0 for none)
        VQRenderActionObject name;
    };
    std::vector<Parameter> parameters;
    int parameterRegisterLimit = 0;  // one more than the highest register of a parameter
    int bodyStart = 0;  // offset of the body in the block's bytes
    int bodySize = 0;

    // Reads a record's payload. bodyStart is where the body begins in the block and
    // bytesLeft how many bytes of the running range follow the record: a body size that
    // runs past them is cut there. False for a payload too short for its fields.
    // Texts are Windows-1252 with ansiTexts, else UTF-8.
    static bool Read(const uint8_t* payload, int length, bool function2, int bodyStart, int bytesLeft,
                     VQActionFunctionRecord& out, bool ansiTexts = false);
};

// DefineFunction2 flags.
enum : uint16_t {
    kPreloadThis = 0x0001,
    kSuppressThis = 0x0002,
    kPreloadArguments = 0x0004,
    kSuppressArguments = 0x0008,
    kPreloadSuper = 0x0010,
    kSuppressSuper = 0x0020,
    kPreloadRoot = 0x0040,
    kPreloadParent = 0x0080,
    kPreloadGlobal = 0x0100,
    kPreloadAny = kPreloadThis | kPreloadArguments | kPreloadSuper | kPreloadRoot | kPreloadParent | kPreloadGlobal,
};

// What a call of a function sets up, worked out from its record and body once (at its
// first call), so that a call reads it from one place in place of testing the record's
// flags and the body's scans each time.
struct VQActionCallPlan {
    int ownRegisters = -1;     // registers of its own (DefineFunction2, 0 or more); -1: the shared ones
    int storedRegisters = 0;   // of those, how many a call can store to (from 0)
    int parameterCount = 0;
    uint16_t preloads = 0;     // the registers it preloads (DefineFunction2 flags)
    bool function2 = false;
    // Its body looks no name up and it preloads neither "arguments" nor "super": a call
    // needs neither its home nor its arguments kept.
    bool namesNothing = false;
    // It preloads this alone, into register 1, which no parameter takes: a method. An
    // empty register can stand for this then.
    bool methodThis = false;
    bool preloadsArguments = false;
    // A DefineFunction2 that preloads nothing, whose parameters all live in registers of
    // its own and whose body only computes on the stack and its registers
    // (VQActionCode::OnlyComputes): its call sets up those registers and its block alone.
    bool computesOnly = false;
};

class VQRenderActionFunction : public VQRenderActionObject {
public:
    static VQRenderActionFunction* Create(VQActionPlayer* owner, VQActionBlockRef block,
                                          std::shared_ptr<const VQActionFunctionRecord> record,
                                          VQVariableScope* definingScope);
    ~VQRenderActionFunction() override;

    void Clear() override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;
    bool ToBoolean() const override { return true; }
    double ToNumber() const override { return kNaN; }

    const VQActionBlockRef& GetBlock() const { return m_block; }
    // The decoded records of the body (the block keeps them).
    VQActionCode& GetCode() {
        if (!m_code) m_code = &m_block->GetCode(m_record->bodyStart, m_record->bodySize);
        return *m_code;
    }
    // How many of its registers, from 0, a call can store to: those its body stores to
    // and those of its parameters (DefineFunction2).
    int GetStoredRegisterCount() {
        if (m_storedRegisters < 0) m_storedRegisters = WorkOutStoredRegisterCount();
        return m_storedRegisters;
    }
    // The plan of a call: see VQActionCallPlan.
    const VQActionCallPlan& GetCallPlan() {
        if (!m_planned) WorkOutCallPlan();
        return m_plan;
    }
    // The scope its calls use when they only compute (VQActionCallPlan::computesOnly),
    // made at the first with registerCount registers; kept until the function goes.
    VQVariableScope* GetComputingScope(int registerCount) {
        if (!m_computingScope) MakeComputingScope(registerCount);
        return m_computingScope;
    }
    const VQActionFunctionRecord& GetRecord() const { return *m_record; }
    bool IsFunction2() const { return m_record->isFunction2; }
    VQVariableScope* GetDefiningScope() const { return m_scope; }
    // How many with entries the defining scope held when the function was made.
    int GetDefiningWithCount() const { return m_definingWithCount; }

    // ImplementsOp: the interfaces (references), replacing the list.
    std::vector<VQRenderActionObject>& Interfaces() { return m_interfaces; }

    // "apply" and "call" on a prototype (Function's).
    static void InitPrototype(VQRenderActionObject* prototype);
    static void NativeApply(VQRenderActionContext& context, int argumentCount);
    static void NativeCall(VQRenderActionContext& context, int argumentCount);

private:
    VQRenderActionFunction();

    VQActionBlockRef m_block;
    VQActionCode* m_code = nullptr;
    int m_storedRegisters = -1;  // -1 until asked
    int WorkOutStoredRegisterCount();
    void WorkOutCallPlan();
    VQActionCallPlan m_plan;
    VQVariableScope* m_computingScope = nullptr;
    void MakeComputingScope(int registerCount);
    // The plan holds until the function goes (asked again while its body's names are
    // not settled: see VQActionCode::ResolvesNoNames).
    bool m_planned = false;
    std::shared_ptr<const VQActionFunctionRecord> m_record;
    VQVariableScope* m_scope = nullptr;
    int m_definingWithCount = 0;
    std::vector<VQRenderActionObject> m_interfaces;
};

// The function object of a value (following references), or null.
inline VQRenderActionFunction* VQAsScriptFunction(const VQRenderActionObject* value) {
    if (!value) return nullptr;
    const VQRenderActionObject* target = value->Dereference();
    if (target->GetType() != kActionFunction || !target->IsCounted()) return nullptr;
    return static_cast<VQRenderActionFunction*>(const_cast<VQRenderActionObject*>(target));
}
