#pragma once
// VQAs2CodeGen: analysed syntax trees to action bytes. A frame script becomes one block
// (its constant pool, the code, End); each class or interface of the program becomes the
// init actions of its "__Packages." sprite, laid out as the authoring tool lays classes
// out: the package objects under _global, the constructor stored under its full name
// once, the superclass by Extends, methods on the prototype (statics on the class),
// get and set functions joined by addProperty, and the prototype hidden by
// ASSetPropFlags. Functions are DefineFunction2 records from SWF 7 on (registers for
// locals, preloads for what the function uses), DefineFunction records before.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "VQAs2ActionWriter.h"
#include "VQAs2Ast.h"
#include "VQAs2ClassTable.h"

// The number of a clip property (_x is 0 ... _ymouse 21) by name, ignoring case; -1 for
// other names.
int VQAs2PropertyIndex(const std::string& name);
// The parts of a dotted name ("a.b.C": a, b, C).
std::vector<std::string> VQAs2SplitPath(const std::string& path);

class VQAs2CodeGen {
public:
    VQAs2CodeGen(VQAs2ClassTable& classes, int swfVersion);

    // The action block of an analysed frame script.
    std::vector<uint8_t> CompileScript(VQAs2Function& script);
    // The init actions that define an analysed class or interface.
    std::vector<uint8_t> CompileClass(const VQAs2Class& cls);
    // Init actions that link a symbol to its class: Object.registerClass(linkage, class).
    std::vector<uint8_t> CompileRegisterClass(const std::string& linkage, const VQAs2Class& cls);

private:
    struct Loop {
        int breakLabel = -1;
        int continueLabel = -1;  // -1 for a switch
        bool isForIn = false;
    };
    struct FunctionState {
        VQAs2Function* fn = nullptr;
        bool df2 = false;
        const VQAs2Class* cls = nullptr;  // the class whose method this is
        std::vector<Loop> loops;
        std::vector<int> freeTemps;
        bool canUseTemps = false;
    };

    // Blocks and functions.
    // One block: its pool, the code that emit writes at top level, End. temps are the
    // global registers the block may use for temporary values.
    std::vector<uint8_t> Block(VQAs2Function& top, std::vector<int> temps, const std::function<void()>& emit);
    void EmitBody(std::vector<VQAs2StmtPtr>& body);
    void EmitFunction(VQAs2Function& fn, const std::string& name, const VQAs2Class* cls);
    void EmitFunctionBody(VQAs2Function& fn, const VQAs2Class* cls);

    // Statements.
    void EmitStatement(VQAs2Stmt& s);
    void EmitStatements(std::vector<VQAs2StmtPtr>& body);
    void EmitVar(VQAs2VarDecl& d);
    void EmitCondition(VQAs2Expr& cond, int falseLabel);
    void EmitForIn(VQAs2Stmt& s);
    void EmitSwitch(VQAs2Stmt& s);
    void EmitTry(VQAs2Stmt& s);
    void EmitReturn(VQAs2Stmt& s);
    void EmitLoopBody(VQAs2Stmt& body, const Loop& loop);
    void EmitForInCleanup(int label);
    void StoreToVariable(VQAs2VarInfo* var, const std::string& name, int fromRegister, bool declare);

    // Expressions: leave one value when `value`, none otherwise.
    void EmitExpr(VQAs2Expr& e, bool value);
    void EmitName(VQAs2Expr& e);
    void EmitAssign(VQAs2Expr& e, bool value);
    void EmitUpdate(VQAs2Expr& target, bool increment, bool postfix, bool value);
    void EmitCall(VQAs2Expr& e, bool value);
    void EmitNew(VQAs2Expr& e);
    void EmitArguments(VQAs2Expr& e, size_t first);
    bool EmitGlobalCall(VQAs2Expr& e, bool value);
    void EmitChain(VQAs2Expr& e, bool value);  // binary and logical operators
    void EmitOperator(const std::string& op);
    void EmitDelete(VQAs2Expr& target, bool value);
    void EmitThis();
    void EmitSuper();
    void EmitSuperCall();  // super(...): the superclass's constructor on this
    // A name the function may hold preloaded in a register (0: none): the register, else
    // the name looked up.
    void EmitPreloaded(int reg, const char* name);
    void EmitClassPath(const std::string& fullName, bool pooled);
    void EmitGlobalPath(const std::vector<std::string>& segments, size_t count);
    void Op(uint8_t code) { m_w->Op(code); }

    // A member target (obj.name, obj[key], this.name, Class.name) as object and key on
    // the stack; twice, for a read before the write, each part evaluated once.
    bool IsMemberTarget(const VQAs2Expr& e) const;
    // The property number of a bare clip property name (_x ...); -1 otherwise.
    int ClipProperty(const VQAs2Expr& e) const;
    void EmitMemberObjectAndKey(VQAs2Expr& target);
    void EmitMemberTargetTwice(VQAs2Expr& target);
    bool IsSimple(const VQAs2Expr& e) const;
    int AcquireTemp();
    void ReleaseTemp(int reg);
    int PreloadRegister(const std::string& name) const;
    bool InRegister(const VQAs2Expr& e) const;
    [[noreturn]] void Fail(const VQAs2Location& where, const std::string& message) const;

    // Class layout.
    void EmitClassDefinition(const VQAs2Class& cls);
    void EmitClassHead(const VQAs2Class& cls);
    void EmitClassMembers(const VQAs2Class& cls, const std::function<void(const std::function<void()>&)>& unit);

    VQAs2ClassTable& m_classes;
    int m_version;
    VQAs2ActionWriter* m_w = nullptr;
    FunctionState* m_f = nullptr;
};
