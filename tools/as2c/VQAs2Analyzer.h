#pragma once
// VQAs2Analyzer: the pass between parsing and code generation. It finds what every name
// refers to (a register or named local, a member of the class, a class, or a variable
// looked up at run time), notes which of this, arguments, super, _root, _parent and
// _global each function uses, gives registers to the locals of functions (DefineFunction2,
// SWF 7 and later), marks the classes the program uses, and checks types where the
// language's compiler checks them: annotations must name classes, assignments and
// returns must match declared types, members of classes that are not dynamic must exist,
// private members stay private and instance members stay out of static functions.

#include <string>
#include <vector>

#include "VQAs2Ast.h"
#include "VQAs2ClassTable.h"

class VQAs2Analyzer {
public:
    VQAs2Analyzer(VQAs2ClassTable& classes, int swfVersion);

    // A frame script, given as a top-level function (its imports are its own statements).
    void AnalyzeScript(VQAs2Function& script);
    // A class or interface of the program: its members, methods and initial values.
    void AnalyzeClass(const VQAs2Class& cls);

    // Folds a local's name for lookups: below SWF 7 names ignore case.
    std::string LocalKey(const std::string& name) const;

private:
    // The static type of an expression: an instance of cls, or cls itself (isClass).
    struct Type {
        const VQAs2Class* cls = nullptr;
        bool isClass = false;
    };
    struct Context {
        const VQAs2Class* cls = nullptr;  // the class whose code this is
        bool isStatic = false;
        std::vector<std::string> imports;
        std::string package;
    };

    void AnalyzeFunction(VQAs2Function& fn);
    void CollectDeclarations(VQAs2Function& fn, std::vector<VQAs2StmtPtr>& body);
    VQAs2VarInfo* Declare(VQAs2Function& fn, const std::string& name, const VQAs2TypeRef& type,
                          const VQAs2Location& where);
    void AssignRegisters(VQAs2Function& fn);

    void AnalyzeStatements(std::vector<VQAs2StmtPtr>& body);
    void AnalyzeStatement(VQAs2Stmt& s);
    Type AnalyzeExpr(VQAs2Expr& e, bool asCallee = false);
    Type AnalyzeName(VQAs2Expr& e, bool asCallee);
    Type AnalyzeMember(VQAs2Expr& e, bool asCallee);
    Type AnalyzeCall(VQAs2Expr& e);
    Type AnalyzeChain(VQAs2Expr& e);  // binary and logical operators
    Type BinaryType(const std::string& op, const Type& left, const Type& right) const;
    Type MemberType(const VQAs2Member& member, const VQAs2Class* owner, bool asCallee);
    void CheckAccess(const VQAs2Member& member, const VQAs2Class* owner, const VQAs2Location& where);
    void CheckAssign(const Type& to, const Type& from, const VQAs2Location& where, const char* what);
    VQAs2VarInfo* FindLocal(const std::string& name, bool& outer, bool& timeline);
    const VQAs2Class* ResolveType(const VQAs2TypeRef& type);
    const VQAs2Class* ResolveClassName(const std::string& name, const VQAs2Location& where);
    void CheckInterfaces(const VQAs2Class& cls);
    VQAs2Function& Current() { return *m_functions.back(); }

    VQAs2ClassTable& m_classes;
    int m_version;
    Context m_context;
    std::vector<VQAs2Function*> m_functions;  // the function being analysed, innermost last
    std::vector<const VQAs2Class*>* m_initDependencies = nullptr;  // while a field's value is analysed
    void NoteClass(const VQAs2Class* cls);
};
