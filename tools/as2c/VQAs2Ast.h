#pragma once
// The syntax tree of ActionScript 1 and 2: expressions, statements, functions and
// classes. Nodes own their children. The analysis before code generation writes its
// findings into the nodes (what a name refers to, the registers of a function).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "VQAs2Source.h"

struct VQAs2Function;
struct VQAs2Class;

// A parameter or local of a function (or a variable of a frame script).
struct VQAs2VarInfo {
    std::string name;
    const VQAs2Class* type = nullptr;  // the declared type, when there is one
    bool isParam = false;
    bool isFunction = false;  // a function declaration: always held by name
    bool captured = false;    // used by a nested function: held by name
    int reg = 0;              // the register holding it, 0 for none
};

// A type annotation: a class name, dotted for a package ("a.b.C").
struct VQAs2TypeRef {
    std::string name;
    VQAs2Location where;
    bool IsSet() const { return !name.empty(); }
};

enum class VQAs2ExprKind {
    kNumber,
    kString,
    kTrue,
    kFalse,
    kNull,
    kUndefined,
    kName,       // text: the identifier
    kThis,
    kSuper,
    kSlashPath,  // text: the path
    kMember,     // items[0].text
    kIndex,      // items[0][items[1]]
    kCall,       // items[0](items[1..])
    kNew,        // new items[0](items[1..])
    kUnary,      // text: operator ("!", "-", "+", "~", "typeof", "void", "delete", "++", "--")
    kPostfix,    // text: "++" or "--"
    kBinary,     // text: operator
    kLogical,    // text: "&&" or "||"
    kConditional,
    kAssign,     // text: "=" or the compound operator ("+=" ...)
    kArray,
    kObject,     // names[i]: items[i]
    kFunction,   // function
    kComma,
};

// What a name in an expression turned out to be.
enum class VQAs2NameKind {
    kUnresolved,
    kGlobal,          // looked up by name through the scope chain
    kRegister,        // a local held in a register of the function
    kLocal,           // a local held by name in the function's activation object
    kInstanceMember,  // a member of the class: this.name
    kStaticMember,    // a static member of the class: Class.name
    kClass,           // a class or interface known to the compiler
};

struct VQAs2Expr {
    VQAs2ExprKind kind;
    VQAs2Location where;
    std::string text;
    double number = 0;
    std::vector<std::unique_ptr<VQAs2Expr>> items;
    std::vector<std::string> names;
    std::unique_ptr<VQAs2Function> function;
    bool parenthesized = false;

    // Filled by the analysis.
    VQAs2NameKind nameKind = VQAs2NameKind::kUnresolved;
    VQAs2VarInfo* var = nullptr;           // kLocal, kRegister and timeline variables
    const VQAs2Class* owner = nullptr;     // kStaticMember: the class declaring it; kClass: the class
    const VQAs2Class* classRef = nullptr;  // a name or member chain that names a class ("a.b.C")
    bool isCast = false;                   // a call that casts to a class
    bool superAccessor = false;            // super.p where p is a get/set property: calls them
    std::string dottedPath;                // a name or member chain that may name a package

    VQAs2Expr(VQAs2ExprKind k, const VQAs2Location& w) : kind(k), where(w) {}
    VQAs2Expr(const VQAs2Expr&) = delete;
    VQAs2Expr& operator=(const VQAs2Expr&) = delete;
    ~VQAs2Expr();
    VQAs2Expr* Item(size_t i) const { return items[i].get(); }
};
using VQAs2ExprPtr = std::unique_ptr<VQAs2Expr>;

enum class VQAs2StmtKind {
    kExpression,   // exprs[0]
    kVar,          // vars
    kFunction,     // function (a declaration)
    kBlock,        // body
    kIf,           // exprs[i] with body[i] (an "else if" chain), body[exprs.size()] else (optional)
    kWhile,        // exprs[0], body[0]
    kDoWhile,      // body[0], exprs[0]
    kFor,          // init (body[0] optional: a var or expression statement), exprs: cond, update (null allowed), body[1]
    kForIn,        // vars[0] or exprs[1] (the target), exprs[0] the object, body[0]
    kSwitch,       // exprs[0]; cases
    kBreak,
    kContinue,
    kReturn,       // exprs[0] optional
    kWith,         // exprs[0], body[0]
    kTry,          // body[0] try block; catches; body[1] finally (optional)
    kThrow,        // exprs[0]
    kTellTarget,   // exprs[0], body[0]
    kIfFrameLoaded,  // exprs[0] (frame) or exprs[0], exprs[1] (scene, frame); body[0]
    kEmpty,
    kImport,       // text: the imported name ("a.b.C" or "a.b.*")
};

struct VQAs2VarDecl {
    std::string name;
    VQAs2TypeRef type;
    VQAs2ExprPtr init;
    VQAs2Location where;
    VQAs2VarInfo* var = nullptr;  // filled by the analysis
};

struct VQAs2Stmt;
using VQAs2StmtPtr = std::unique_ptr<VQAs2Stmt>;

struct VQAs2SwitchCase {
    VQAs2ExprPtr test;  // null for default
    std::vector<VQAs2StmtPtr> body;
    VQAs2Location where;
};

struct VQAs2Catch {
    std::string name;
    VQAs2TypeRef type;  // a typed catch takes only exceptions of that class
    std::vector<VQAs2StmtPtr> body;
    VQAs2Location where;
    VQAs2VarInfo* var = nullptr;                // filled by the analysis
    const VQAs2Class* typeClass = nullptr;      // filled by the analysis
};

struct VQAs2Stmt {
    VQAs2StmtKind kind;
    VQAs2Location where;
    std::vector<VQAs2ExprPtr> exprs;
    std::vector<VQAs2StmtPtr> body;
    std::vector<VQAs2VarDecl> vars;
    std::vector<VQAs2SwitchCase> cases;
    std::vector<VQAs2Catch> catches;
    std::unique_ptr<VQAs2Function> function;
    std::string text;
    bool hasElse = false;
    bool hasFinally = false;

    VQAs2Stmt(VQAs2StmtKind k, const VQAs2Location& w) : kind(k), where(w) {}
};

struct VQAs2Param {
    std::string name;
    VQAs2TypeRef type;
    VQAs2Location where;
    VQAs2VarInfo* var = nullptr;  // filled by the analysis
};

// How a function of a class is declared.
enum class VQAs2Accessor { kNone, kGetter, kSetter };

struct VQAs2Function {
    std::string name;  // empty for an anonymous function
    std::vector<VQAs2Param> params;
    VQAs2TypeRef returnType;
    std::vector<VQAs2StmtPtr> body;
    bool hasBody = true;  // false for an intrinsic or interface declaration
    VQAs2Location where;
    VQAs2Location end;

    // Class members.
    bool isStatic = false;
    bool isPrivate = false;
    VQAs2Accessor accessor = VQAs2Accessor::kNone;
    bool isConstructor = false;

    // Filled by the analysis.
    bool isTopLevel = false;  // a frame script or a class's init actions, not a function
    bool usesThis = false, usesArguments = false, usesSuper = false;
    bool usesRoot = false, usesParent = false, usesGlobal = false;
    bool usesEval = false, usesWith = false;
    bool returnsValue = false;
    bool callsSuper = false;     // a constructor that calls super(...) itself
    bool implicitSuper = false;  // a constructor that calls super() first without saying so
    const VQAs2Class* returnClass = nullptr;
    static constexpr int kMaxRegisters = 255;  // DefineFunction2 counts its registers in a byte
    int registerCount = 1;
    int thisReg = 0, argumentsReg = 0, superReg = 0, rootReg = 0, parentReg = 0, globalReg = 0;
    std::vector<std::unique_ptr<VQAs2VarInfo>> locals;  // parameters first, in order
    std::map<std::string, VQAs2VarInfo*> localIndex;   // by name (folded to lower case below SWF 7)
};

struct VQAs2Member {
    enum Kind { kVar, kFunction } kind = kVar;
    std::string name;
    bool isStatic = false;
    bool isPrivate = false;
    VQAs2TypeRef type;               // a variable's type
    VQAs2ExprPtr init;               // a variable's initial value
    std::unique_ptr<VQAs2Function> function;
    VQAs2Location where;
};

struct VQAs2Class {
    std::string fullName;  // "a.b.C"
    std::string shortName;
    std::string packageName;
    bool isInterface = false;
    bool isDynamic = false;
    bool isIntrinsic = false;
    VQAs2TypeRef superName;
    std::vector<VQAs2TypeRef> interfaceNames;  // implements, or extends of an interface
    std::vector<std::string> imports;
    std::vector<VQAs2Member> members;
    VQAs2Location where;
    std::string file;

    // Filled when the class is loaded.
    const VQAs2Class* super = nullptr;
    std::vector<const VQAs2Class*> interfaces;
    // Filled by the analysis: the classes the initial values of its fields name, which
    // must be defined before it.
    std::vector<const VQAs2Class*> initDependencies;
    bool IsBuiltIn() const { return file.empty(); }

    const VQAs2Member* FindOwnMember(const std::string& name, bool isStatic) const;
};

// What a source file holds: statements (a frame script) or one class.
struct VQAs2Program {
    std::vector<VQAs2StmtPtr> statements;
    std::unique_ptr<VQAs2Class> cls;
};

// An operator chain nests on its left as deep as it is long: the tree is taken apart
// without recursion.
inline VQAs2Expr::~VQAs2Expr() {
    std::vector<std::unique_ptr<VQAs2Expr>> pending;
    auto take = [&pending](VQAs2Expr& e) {
        for (std::unique_ptr<VQAs2Expr>& item : e.items)
            if (item && !item->items.empty()) pending.push_back(std::move(item));
    };
    take(*this);
    while (!pending.empty()) {
        std::unique_ptr<VQAs2Expr> e = std::move(pending.back());
        pending.pop_back();
        take(*e);
    }
}
