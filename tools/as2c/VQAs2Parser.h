#pragma once
// VQAs2Parser: tokens to the syntax tree. A file holds either statements (a frame
// script, which may import classes) or, after its imports, one class or interface.
// "#include" directives are replaced by the tokens of the named file (relative to the
// including file's folder) before parsing. Throws VQAs2Error at the first fault.

#include <string>
#include <vector>

#include "VQAs2Ast.h"
#include "VQAs2Lexer.h"

class VQAs2Parser {
public:
    VQAs2Parser(VQAs2SourceTable& sources, int file);
    VQAs2Program ParseProgram();

    // Deepest nesting of expressions and statements accepted (an operator chain counts a
    // level per operator, as its tree does); deeper sources are refused, since parsing,
    // analysis and code generation all recurse on the tree.
    static constexpr int kMaxDepth = 500;
    // The most that "#include" directives may bring in, counted over the whole expansion
    // (a file included twice counts twice).
    static constexpr int kMaxIncludedFiles = 1024;
    static constexpr size_t kMaxIncludedTokens = size_t(1) << 20;

private:
    struct DepthGuard {
        explicit DepthGuard(VQAs2Parser& parser);
        ~DepthGuard() { --m_parser.m_depth; }
        VQAs2Parser& m_parser;
    };

    void ExpandIncludes(std::vector<VQAs2Token>& tokens, int depth, std::vector<int>& chain);
    const VQAs2Token& Peek(size_t ahead = 0) const;
    const VQAs2Token& Next();
    bool Accept(const char* punct);
    void Expect(const char* punct, const char* message = nullptr);
    bool AcceptWord(const char* word);
    std::string ExpectName(const char* what);
    [[noreturn]] void Fail(const VQAs2Token& at, const std::string& message) const;
    [[noreturn]] void Unexpected(const VQAs2Token& at) const;
    void EndStatement();
    bool IsClassStart() const;

    // Statements.
    VQAs2StmtPtr ParseStatement();
    void ParseBlockBody(std::vector<VQAs2StmtPtr>& out);
    VQAs2StmtPtr ParseBlockOrStatement();
    VQAs2ExprPtr ParseParenthesized();  // "( expression )" of if, while, switch
    VQAs2StmtPtr ParseVar(bool inFor);
    VQAs2StmtPtr ParseIf();
    VQAs2StmtPtr ParseFor();
    VQAs2StmtPtr ParseSwitch();
    VQAs2StmtPtr ParseTry();
    VQAs2StmtPtr ParseImport();
    std::unique_ptr<VQAs2Function> ParseFunction(bool inClass, bool requireName);
    VQAs2TypeRef ParseOptionalType();
    VQAs2TypeRef ParseTypeName();
    std::string ParseDottedName(const char* what, bool allowStar);

    // Classes.
    std::unique_ptr<VQAs2Class> ParseClass(std::vector<std::string> imports);
    void ParseClassMember(VQAs2Class& cls);
    // Refuses a member whose name the class already declares (a get and set pair aside).
    void CheckNewMember(const VQAs2Class& cls, const VQAs2Member& added) const;

    // Expressions, from the lowest precedence up.
    VQAs2ExprPtr ParseExpression();  // with commas
    VQAs2ExprPtr ParseAssignment();
    VQAs2ExprPtr ParseConditional();
    VQAs2ExprPtr ParseBinary(int minLevel);
    VQAs2ExprPtr ParseUnary();
    VQAs2ExprPtr ParsePostfix();
    VQAs2ExprPtr ParseCallOrMember(VQAs2ExprPtr base, bool allowCall);
    VQAs2ExprPtr ParsePrimary();
    VQAs2ExprPtr ParseNew();
    void ParseArguments(VQAs2Expr& call);

    VQAs2SourceTable& m_sources;
    std::vector<VQAs2Token> m_tokens;
    size_t m_pos = 0;
    int m_depth = 0;
    int m_includedFiles = 0;
    size_t m_includedTokens = 0;
};

// The binary operator a word stands for ("and" is "&&", "eq" is the string comparison
// "eq" ...), or empty when the word is no operator.
std::string VQAs2WordOperator(const std::string& word);
