/*
 * Turns the tokens of one source file into a syntax tree by recursive descent, stopping at the
 * first error with a VQAs2Error. Construction tokenizes the file and splices included files into a
 * single token list; parsing then walks that list with one forward position. Statement methods
 * call the expression methods, which go from commas and assignments down through binary and unary
 * operators to primaries, and functions lead back to statements. A shared depth counter bounds the
 * recursion. A source holds either imports and one class or interface, or a plain list of
 * statements.
 */
#include "VQAs2Parser.h"

#include <algorithm>
#include <filesystem>

#include "foundation/text/VQNumberText.h"

namespace {
using TT = VQAs2TokenType;

// The precedence level of a binary operator (1 binds loosest), 0 for none.
int BinaryLevel(const std::string& op) {
    // The row number gives the level, so "||" is 1, "+" is 9 and "*" is 10. Operators in one row
    // bind equally. Moving a row changes how expressions group without any error to show it.
    static const std::vector<std::vector<std::string>> levels = {
        {"||"},
        {"&&"},
        {"|"},
        {"^"},
        {"&"},
        {"==", "!=", "<>", "===", "!==", "eq", "ne"},
        {"<", ">", "<=", ">=", "instanceof", "lt", "gt", "le", "ge"},
        {"<<", ">>", ">>>"},
        {"+", "-", "add"},
        {"*", "/", "%"},
    };
    for (size_t i = 0; i < levels.size(); ++i)
        if (std::find(levels[i].begin(), levels[i].end(), op) != levels[i].end()) return int(i) + 1;
    // Level 0 is what ends an operand chain: closing brackets, commas, "?" and the assignment
    // operators all land here.
    return 0;
}
const int kTopLevel = 1;

bool IsAssignOp(const std::string& s) {
    static const char* const ops[] = {"=", "+=", "-=", "*=", "/=", "%=", "<<=", ">>=", ">>>=", "&=", "|=", "^="};
    for (const char* op : ops)
        if (s == op) return true;
    return false;
}

// Looks only at the kind of the node. Parentheses do not change the kind, so "(a) = 1" passes,
// while a call or a literal on the left is refused.
bool IsAssignable(const VQAs2Expr& e) {
    return e.kind == VQAs2ExprKind::kName || e.kind == VQAs2ExprKind::kMember || e.kind == VQAs2ExprKind::kIndex ||
           e.kind == VQAs2ExprKind::kSlashPath;
}

// Words that cannot name a variable.
bool IsReserved(const std::string& w) {
    // Words that have a meaning only in some places, such as "get", "set", "static", "dynamic" or
    // "tellTarget", are absent, so they stay usable as names.
    static const char* const words[] = {"break",  "case",     "catch",  "class",  "continue", "default", "delete",
                                        "do",     "else",     "extends", "false", "finally",  "for",     "function",
                                        "if",     "implements", "import", "in",   "instanceof", "interface", "new",
                                        "null",   "return",   "super",  "switch", "this",     "throw",   "true",
                                        "try",    "typeof",   "var",    "void",   "while",    "with"};
    for (const char* r : words)
        if (w == r) return true;
    return false;
}
}  // namespace

// Symbols and words meet here: "and" and "or" become "&&" and "||", and the others keep their
// spelling because BinaryLevel lists them. An empty result means the word is no binary operator.
// "in" gives an empty result, which is how ParseFor can find it right after an expression.
std::string VQAs2WordOperator(const std::string& word) {
    if (word == "and") return "&&";
    if (word == "or") return "||";
    if (word == "eq" || word == "ne" || word == "lt" || word == "gt" || word == "le" || word == "ge" || word == "add" ||
        word == "instanceof")
        return word;
    return "";
}

// Counts one level of recursion in m_depth, the counter that ParseCallOrMember also raises for its
// links. Without the limit, input such as thousands of opening parentheses would exhaust the stack
// instead of giving a located error.
VQAs2Parser::DepthGuard::DepthGuard(VQAs2Parser& parser) : m_parser(parser) {
    if (++m_parser.m_depth > kMaxDepth) m_parser.Fail(m_parser.Peek(), "The source is nested too deeply.");
}

// Includes are expanded before parsing starts, so the parse methods work on one flat list that
// still ends with the main file's end token. The chain holds the files being expanded, starting
// with this one.
VQAs2Parser::VQAs2Parser(VQAs2SourceTable& sources, int file) : m_sources(sources) {
    m_tokens = VQAs2Lexer(sources.File(file).text, file).Tokenize();
    std::vector<int> chain{file};
    ExpandIncludes(m_tokens, 0, chain);
}

// Rebuilds the list in a second vector: ordinary tokens are moved over, and an include token is
// replaced by the expanded tokens of its file. Tokens keep their own location, so errors point
// into the included file.
void VQAs2Parser::ExpandIncludes(std::vector<VQAs2Token>& tokens, int depth, std::vector<int>& chain) {
    std::vector<VQAs2Token> out;
    out.reserve(tokens.size());
    for (VQAs2Token& token : tokens) {
        if (token.type != TT::kInclude) {
            out.push_back(std::move(token));
            continue;
        }
        // The main file is depth 0, so includes can nest 16 deep and a directive at depth 16
        // fails.
        if (depth >= 16) throw VQAs2Error(token.where, "#include is nested too deeply.");
        namespace fs = std::filesystem;
        // A relative path is resolved against the folder of the file that holds the directive,
        // found through the token's own location, and not against the main file's folder.
        fs::path folder = fs::path(m_sources.File(token.where.file).path).parent_path();
        fs::path target = fs::path(token.text).is_absolute() ? fs::path(token.text) : folder / token.text;
        // Only the files currently open are compared, so the same file may be included twice side
        // by side but not from within itself. Normalising makes "lib/../a.as" equal to "a.as"; the
        // test is on the text of the paths.
        for (int f : chain)
            if (fs::path(m_sources.File(f).path).lexically_normal() == target.lexically_normal())
                throw VQAs2Error(token.where, "#include of \"" + token.text + "\" includes itself.");
        // Includes that include others many times grow as a power of their nesting: the
        // whole expansion is bounded.
        if (++m_includedFiles > kMaxIncludedFiles)
            throw VQAs2Error(token.where, "#include brings in more than " + std::to_string(kMaxIncludedFiles) +
                                              " files in all.");
        int file = m_sources.Load(target.string());
        if (file < 0) throw VQAs2Error(token.where, "Error opening include file " + token.text + ".");
        // The lexer keeps a reference to the text rather than a copy, so it is used up within this
        // one expression.
        std::vector<VQAs2Token> included = VQAs2Lexer(m_sources.File(file).text, file).Tokenize();
        // Counted before the nested expansion, when the list holds just this file's own tokens.
        // Files further down add theirs in their own call, so no token is counted twice.
        m_includedTokens += included.size();
        if (m_includedTokens > kMaxIncludedTokens)
            throw VQAs2Error(token.where, "#include brings in more than " + std::to_string(kMaxIncludedTokens) +
                                              " tokens in all.");
        // The file is on the chain only while its own includes are expanded; popping it afterwards
        // is what allows a later include of the same file.
        chain.push_back(file);
        ExpandIncludes(included, depth + 1, chain);
        chain.pop_back();
        // The nested expansion copies the end token through, so it is still last. Left in place,
        // it would end the script in the middle of the list.
        included.pop_back();  // its end token
        // Needed besides the loop below: when one file is included twice in a row, the file number
        // does not change at the seam, and the loop would see no border there.
        if (!included.empty()) included.front().newlineBefore = true;
        for (VQAs2Token& t : included) out.push_back(std::move(t));
    }
    if (!out.empty()) {
        // The token after an include starts a new statement.
        for (size_t i = 1; i < out.size(); ++i)
            if (out[i - 1].where.file != out[i].where.file) out[i].newlineBefore = true;
    }
    tokens = std::move(out);
}

// Looking past the end gives the last token, which is the end token, so callers can look ahead
// freely without a bounds check. This relies on the list never being empty.
const VQAs2Token& VQAs2Parser::Peek(size_t ahead) const {
    size_t i = std::min(m_pos + ahead, m_tokens.size() - 1);
    return m_tokens[i];
}

// The position never leaves the end token, so repeated calls keep returning it. The reference
// points into m_tokens, which parsing does not alter, so callers can still use a token after
// moving on.
const VQAs2Token& VQAs2Parser::Next() {
    const VQAs2Token& t = m_tokens[m_pos];
    if (m_pos + 1 < m_tokens.size()) ++m_pos;
    return t;
}

bool VQAs2Parser::Accept(const char* punct) {
    if (!Peek().IsPunct(punct)) return false;
    Next();
    return true;
}

bool VQAs2Parser::AcceptWord(const char* word) {
    if (!Peek().IsWord(word)) return false;
    Next();
    return true;
}

// Without a message of its own the error names the punctuator, as in "'(' expected."
void VQAs2Parser::Expect(const char* punct, const char* message) {
    if (Accept(punct)) return;
    Fail(Peek(), message ? message : std::string("'") + punct + "' expected.");
}

// Takes a word that is not reserved; the argument only completes the error message. Callers that
// accept reserved words, such as member names after a dot, test the token type themselves instead.
std::string VQAs2Parser::ExpectName(const char* what) {
    const VQAs2Token& t = Peek();
    if (t.type != TT::kWord || IsReserved(t.text)) Fail(t, std::string("Expected ") + what + ".");
    return Next().text;
}

void VQAs2Parser::Fail(const VQAs2Token& at, const std::string& message) const { throw VQAs2Error(at.where, message); }

// No case needs a break, because Fail throws. Callers rely on this too: ParsePrimary has no return
// after its calls.
void VQAs2Parser::Unexpected(const VQAs2Token& at) const {
    switch (at.type) {
        case TT::kEnd: Fail(at, "Unexpected end of the script.");
        case TT::kString: Fail(at, "Unexpected string \"" + at.text + "\".");
        default: Fail(at, "Unexpected '" + at.text + "' encountered.");
    }
}

// A statement may end without a semicolon before "}", at the end of the script or at a line break.
// So "a = 1" and "b = 2" on two lines are two statements, while "a = 1 b = 2" on one line fails at
// "b". The token that ends the statement is not consumed unless it is the semicolon.
void VQAs2Parser::EndStatement() {
    if (Accept(";")) return;
    const VQAs2Token& t = Peek();
    if (t.type == TT::kEnd || t.IsPunct("}") || t.newlineBefore) return;
    Fail(t, "';' expected before '" + t.text + "'.");
}

// Looks past the modifiers without consuming them, so ParseClass can read them again. The loop
// ends at the latest on the end token, which matches neither word.
bool VQAs2Parser::IsClassStart() const {
    size_t i = 0;
    while (Peek(i).IsWord("dynamic") || Peek(i).IsWord("intrinsic")) ++i;
    return Peek(i).IsWord("class") || Peek(i).IsWord("interface");
}

// Leading imports are read before it is known which form the source has. A class takes them as a
// list of names; otherwise they go back to the front of the statements, in their order.
VQAs2Program VQAs2Parser::ParseProgram() {
    VQAs2Program program;
    std::vector<std::string> imports;
    std::vector<VQAs2StmtPtr> leading;
    while (Peek().IsWord("import")) {
        VQAs2StmtPtr import = ParseImport();
        imports.push_back(import->text);
        leading.push_back(std::move(import));
    }
    if (IsClassStart()) {
        program.cls = ParseClass(std::move(imports));
        if (Peek().type != TT::kEnd) Fail(Peek(), "Only one class or interface may be defined per ActionScript 2.0 file.");
        return program;
    }
    program.statements = std::move(leading);
    while (Peek().type != TT::kEnd) program.statements.push_back(ParseStatement());
    return program;
}

// ---- statements ----

VQAs2StmtPtr VQAs2Parser::ParseStatement() {
    // Blocks, branches and loop bodies all come back through this method, so guarding it bounds
    // statement nesting.
    DepthGuard guard(*this);
    const VQAs2Token& t = Peek();
    VQAs2Location where = t.where;
    // A brace at the start of a statement always opens a block, so an object literal can only
    // appear where an expression has already begun, as in "a = {x: 1}".
    if (t.IsPunct("{")) {
        Next();
        auto block = std::make_unique<VQAs2Stmt>(VQAs2StmtKind::kBlock, where);
        ParseBlockBody(block->body);
        return block;
    }
    if (t.IsPunct(";")) {
        Next();
        return std::make_unique<VQAs2Stmt>(VQAs2StmtKind::kEmpty, where);
    }
    if (t.type == TT::kWord) {
        const std::string& w = t.text;
        if (w == "var") {
            VQAs2StmtPtr s = ParseVar(false);
            EndStatement();
            return s;
        }
        // Only a function followed by a word is a declaration. "function (" falls through to the
        // expression statement at the end. A declaration ends with its closing brace, so no
        // EndStatement follows.
        if (w == "function" && Peek(1).type == TT::kWord) {
            auto s = std::make_unique<VQAs2Stmt>(VQAs2StmtKind::kFunction, where);
            s->function = ParseFunction(false, true);
            return s;
        }
        if (w == "if") return ParseIf();
        if (w == "while") {
            Next();
            auto s = std::make_unique<VQAs2Stmt>(VQAs2StmtKind::kWhile, where);
            s->exprs.push_back(ParseParenthesized());
            s->body.push_back(ParseBlockOrStatement());
            return s;
        }
        if (w == "do") {
            Next();
            auto s = std::make_unique<VQAs2Stmt>(VQAs2StmtKind::kDoWhile, where);
            s->body.push_back(ParseBlockOrStatement());
            if (!AcceptWord("while")) Fail(Peek(), "'while' expected after the body of a do statement.");
            s->exprs.push_back(ParseParenthesized());
            EndStatement();
            return s;
        }
        if (w == "for") return ParseFor();
        if (w == "switch") return ParseSwitch();
        if (w == "break" || w == "continue") {
            Next();
            auto s = std::make_unique<VQAs2Stmt>(w == "break" ? VQAs2StmtKind::kBreak : VQAs2StmtKind::kContinue, where);
            EndStatement();
            return s;
        }
        if (w == "return") {
            Next();
            auto s = std::make_unique<VQAs2Stmt>(VQAs2StmtKind::kReturn, where);
            const VQAs2Token& n = Peek();
            // A line break directly after "return" ends the statement: with "x" on the next line,
            // nothing is returned and "x" becomes a statement of its own. An empty exprs stands
            // for a return without a value.
            if (!(n.IsPunct(";") || n.IsPunct("}") || n.type == TT::kEnd || n.newlineBefore))
                s->exprs.push_back(ParseExpression());
            EndStatement();
            return s;
        }
        if (w == "throw") {
            Next();
            auto s = std::make_unique<VQAs2Stmt>(VQAs2StmtKind::kThrow, where);
            s->exprs.push_back(ParseExpression());
            EndStatement();
            return s;
        }
        // "with" is reserved, but the other two are statements only before "(", so a variable may
        // bear their names.
        if (w == "with" || ((w == "tellTarget" || w == "ifFrameLoaded") && Peek(1).IsPunct("("))) {
            Next();
            VQAs2StmtKind kind = w == "with"         ? VQAs2StmtKind::kWith
                                 : w == "tellTarget" ? VQAs2StmtKind::kTellTarget
                                                     : VQAs2StmtKind::kIfFrameLoaded;
            auto s = std::make_unique<VQAs2Stmt>(kind, where);
            Expect("(");
            // Read with ParseAssignment so that a comma is left alone. Only ifFrameLoaded takes
            // one, for an optional second argument; in the other two it fails at the ")" check.
            s->exprs.push_back(ParseAssignment());
            if (kind == VQAs2StmtKind::kIfFrameLoaded && Accept(",")) s->exprs.push_back(ParseAssignment());
            Expect(")");
            s->body.push_back(ParseBlockOrStatement());
            return s;
        }
        if (w == "try") return ParseTry();
        if (w == "import") return ParseImport();
        // These words are refused only in front of "(", and "asm" only in front of "{", so "on =
        // 1" is still an ordinary assignment.
        if ((w == "on" || w == "onClipEvent") && Peek(1).IsPunct("("))
            Fail(t, "The " + w + " handler is not supported in a frame script; it belongs to a button or a clip.");
        if (w == "asm" && Peek(1).IsPunct("{")) Fail(t, "Inline action blocks (asm) are not supported.");
        // ParseProgram has already taken a class that opens the source, so one met here follows
        // other statements or sits inside a block.
        if (IsClassStart())
            Fail(t, "Classes may only be defined in external ActionScript 2.0 class scripts.");
        if (w == "else" || w == "case" || w == "default" || w == "catch" || w == "finally") Unexpected(t);
    }
    if (t.IsPunct("}") || t.type == TT::kEnd) Unexpected(t);
    auto s = std::make_unique<VQAs2Stmt>(VQAs2StmtKind::kExpression, where);
    s->exprs.push_back(ParseExpression());
    EndStatement();
    return s;
}

void VQAs2Parser::ParseBlockBody(std::vector<VQAs2StmtPtr>& out) {
    // The opening brace is consumed by the caller.
    while (!Peek().IsPunct("}")) {
        // Without this test an unclosed block would surface as an unexpected end of the script, a
        // less helpful message. The loop itself ends by consuming the closing brace.
        if (Peek().type == TT::kEnd) Fail(Peek(), "'}' expected: the block is not closed.");
        out.push_back(ParseStatement());
    }
    Next();
}

VQAs2StmtPtr VQAs2Parser::ParseBlockOrStatement() { return ParseStatement(); }

VQAs2ExprPtr VQAs2Parser::ParseParenthesized() {
    Expect("(");
    VQAs2ExprPtr e = ParseExpression();
    Expect(")");
    return e;
}

// Leaves the end of the statement to the caller, because a "for" header goes on with ";" or "in"
// where EndStatement would be wrong.
VQAs2StmtPtr VQAs2Parser::ParseVar(bool inFor) {
    auto s = std::make_unique<VQAs2Stmt>(VQAs2StmtKind::kVar, Next().where);
    do {
        VQAs2VarDecl decl;
        decl.where = Peek().where;
        if (Peek().type == TT::kSlashPath) Fail(Peek(), "A variable declaration cannot name a path.");
        decl.name = ExpectName("a variable name");
        if (Peek().IsPunct(".")) Fail(Peek(), "A variable declaration cannot name a member.");
        decl.type = ParseOptionalType();
        // ParseAssignment stops at a comma, so in "var a = 1, b = 2" the comma separates
        // declarations instead of becoming a comma expression.
        if (Accept("=")) decl.init = ParseAssignment();
        s->vars.push_back(std::move(decl));
        if (inFor && Peek().IsWord("in")) break;
    } while (Accept(","));
    return s;
}

VQAs2StmtPtr VQAs2Parser::ParseIf() {
    // "else if" chains are one statement, a condition and a body for each link, so that
    // thousands of links take no deeper recursion than one.
    auto s = std::make_unique<VQAs2Stmt>(VQAs2StmtKind::kIf, Next().where);
    // "if (a) X else if (b) Y else Z" gives exprs a, b and body X, Y, Z with hasElse set. Without
    // a final else, exprs and body have the same length. An else after a nested if is taken by the
    // inner one, since its statement is parsed first.
    while (true) {
        s->exprs.push_back(ParseParenthesized());
        s->body.push_back(ParseBlockOrStatement());
        if (!AcceptWord("else")) break;
        if (!Peek().IsWord("if")) {
            s->hasElse = true;
            s->body.push_back(ParseBlockOrStatement());
            break;
        }
        Next();
    }
    return s;
}

// Reads the first part of the header before it can tell which loop this is, and then builds either
// a kForIn or a kFor node, whose exprs and body have different layouts.
VQAs2StmtPtr VQAs2Parser::ParseFor() {
    VQAs2Location where = Next().where;
    bool each = false;
    if (Peek().IsWord("each")) Fail(Peek(), "'for each' is not supported in ActionScript 2.");
    Expect("(");
    VQAs2StmtPtr init;
    VQAs2ExprPtr target;
    if (Peek().IsWord("var")) {
        init = ParseVar(true);
        // Only a single variable without an initial value can head a for-in. With "var a, b in o"
        // the flag stays false and the missing ";" is reported instead.
        if (init->vars.size() == 1 && !init->vars[0].init && Peek().IsWord("in")) each = true;
    } else if (!Peek().IsPunct(";")) {
        VQAs2Location at = Peek().where;
        VQAs2ExprPtr e = ParseExpression();
        // "in" is not a binary operator here, so the expression before it stops by itself and can
        // serve as the target.
        if (Peek().IsWord("in")) {
            if (!IsAssignable(*e)) Fail(Peek(), "The left side of 'in' must be a variable or a property.");
            target = std::move(e);
            each = true;
        } else {
            init = std::make_unique<VQAs2Stmt>(VQAs2StmtKind::kExpression, at);
            init->exprs.push_back(std::move(e));
        }
    }
    if (each) {
        Next();  // in
        auto s = std::make_unique<VQAs2Stmt>(VQAs2StmtKind::kForIn, where);
        // The object to walk is always the first entry of exprs. The loop variable is either a
        // second entry, for an existing variable or property, or the one declaration in vars.
        s->exprs.push_back(ParseExpression());
        if (target) s->exprs.push_back(std::move(target));
        else s->vars = std::move(init->vars);
        Expect(")");
        s->body.push_back(ParseBlockOrStatement());
        return s;
    }
    auto s = std::make_unique<VQAs2Stmt>(VQAs2StmtKind::kFor, where);
    Expect(";");
    // The condition and the step keep fixed places 0 and 1, so an omitted part is stored as null
    // rather than skipped: "for (;;)" gives two nulls.
    s->exprs.push_back(Peek().IsPunct(";") ? nullptr : ParseExpression());
    Expect(";");
    s->exprs.push_back(Peek().IsPunct(")") ? nullptr : ParseExpression());
    Expect(")");
    // body holds the initial statement at 0 and the loop's body at 1. The first is null when the
    // header leaves it out, so readers of the tree must test it.
    s->body.push_back(std::move(init));
    s->body.push_back(ParseBlockOrStatement());
    return s;
}

VQAs2StmtPtr VQAs2Parser::ParseSwitch() {
    auto s = std::make_unique<VQAs2Stmt>(VQAs2StmtKind::kSwitch, Next().where);
    s->exprs.push_back(ParseParenthesized());
    Expect("{");
    bool sawDefault = false;
    // Cases are kept in source order, with the default wherever it was written; a case with no
    // test is the default.
    while (!Accept("}")) {
        VQAs2SwitchCase c;
        c.where = Peek().where;
        if (AcceptWord("case")) {
            c.test = ParseExpression();
        } else if (AcceptWord("default")) {
            if (sawDefault) Fail(Peek(), "A switch statement may have only one default case.");
            sawDefault = true;
        } else {
            Fail(Peek(), "'case' or 'default' expected in a switch statement.");
        }
        Expect(":");
        // A body may be empty: "case 1: case 2: f();" gives two entries, the first without
        // statements, which keeps the fall-through visible in the tree.
        while (!Peek().IsWord("case") && !Peek().IsWord("default") && !Peek().IsPunct("}")) {
            if (Peek().type == TT::kEnd) Fail(Peek(), "'}' expected: the switch statement is not closed.");
            c.body.push_back(ParseStatement());
        }
        s->cases.push_back(std::move(c));
    }
    return s;
}

VQAs2StmtPtr VQAs2Parser::ParseTry() {
    auto s = std::make_unique<VQAs2Stmt>(VQAs2StmtKind::kTry, Next().where);
    if (!Peek().IsPunct("{")) Fail(Peek(), "'{' expected after try.");
    // body holds the guarded block at 0 and, when hasFinally is set, the finally block at 1.
    // Checking for the brace beforehand ensures that ParseStatement returns a block.
    s->body.push_back(ParseStatement());
    while (Peek().IsWord("catch")) {
        VQAs2Catch c;
        c.where = Next().where;
        Expect("(");
        c.name = ExpectName("the name of the caught value");
        c.type = ParseOptionalType();
        Expect(")");
        if (!Peek().IsPunct("{")) Fail(Peek(), "'{' expected after catch.");
        Next();
        ParseBlockBody(c.body);
        // Tests the catch before this one: an untyped catch is accepted when it is read and
        // refused only once another follows it.
        if (!s->catches.empty() && !s->catches.back().type.IsSet())
            Fail(Peek(), "A catch without a type must be the last catch of a try statement.");
        s->catches.push_back(std::move(c));
    }
    if (AcceptWord("finally")) {
        if (!Peek().IsPunct("{")) Fail(Peek(), "'{' expected after finally.");
        s->hasFinally = true;
        s->body.push_back(ParseStatement());
    }
    if (s->catches.empty() && !s->hasFinally) Fail(Peek(), "A try statement needs a catch or a finally block.");
    return s;
}

VQAs2StmtPtr VQAs2Parser::ParseImport() {
    auto s = std::make_unique<VQAs2Stmt>(VQAs2StmtKind::kImport, Next().where);
    s->text = ParseDottedName("the name of a class or a package", true);
    EndStatement();
    return s;
}

// Only the first part must be free of reserved words; later parts can be any word. A star is
// allowed for imports and ends the name, so "a.b.*" is returned whole, while "a.*.b" leaves ".b"
// behind for the caller to refuse.
std::string VQAs2Parser::ParseDottedName(const char* what, bool allowStar) {
    std::string name = ExpectName(what);
    while (Accept(".")) {
        if (allowStar && Accept("*")) return name + ".*";
        if (Peek().type != TT::kWord) Fail(Peek(), std::string("Expected ") + what + ".");
        name += "." + Next().text;
    }
    return name;
}

VQAs2TypeRef VQAs2Parser::ParseTypeName() {
    VQAs2TypeRef type;
    type.where = Peek().where;
    // Any word will do, without the check for reserved words, so a return type written as "void"
    // is accepted.
    if (Peek().type != TT::kWord) Fail(Peek(), "Expected a type name after ':'.");
    type.name = Next().text;
    while (Accept(".")) {
        if (Peek().type != TT::kWord) Fail(Peek(), "Expected a type name after '.'.");
        type.name += "." + Next().text;
    }
    return type;
}

// Without a colon the result is a default type reference, which callers such as ParseTry tell
// apart through IsSet.
VQAs2TypeRef VQAs2Parser::ParseOptionalType() {
    if (!Accept(":")) return {};
    return ParseTypeName();
}

// Serves three callers: statements need a name, class members need one and may be accessors or
// lack a body, and expressions may leave the name out.
std::unique_ptr<VQAs2Function> VQAs2Parser::ParseFunction(bool inClass, bool requireName) {
    auto f = std::make_unique<VQAs2Function>();
    f->where = Next().where;  // function
    // "get" and "set" mark an accessor only when another word follows. In "function get()" the
    // next token is "(", so the method is simply called "get".
    if (inClass && (Peek().IsWord("get") || Peek().IsWord("set")) && Peek(1).type == TT::kWord) {
        f->accessor = Next().text == "get" ? VQAs2Accessor::kGetter : VQAs2Accessor::kSetter;
    }
    if (Peek().type == TT::kWord) {
        if (Peek(1).IsPunct(".") || Peek(1).type == TT::kSlashPath)
            Fail(Peek(), "A function name cannot be a path.");
        f->name = ExpectName("a function name");
    } else if (Peek().type == TT::kSlashPath) {
        Fail(Peek(), "A function name cannot be a path.");
    } else if (requireName) {
        Fail(Peek(), "Expected a function name.");
    }
    Expect("(");
    if (!Peek().IsPunct(")")) {
        do {
            VQAs2Param p;
            p.where = Peek().where;
            p.name = ExpectName("a parameter name");
            p.type = ParseOptionalType();
            f->params.push_back(std::move(p));
        } while (Accept(","));
    }
    Expect(")", "')' or ',' expected in the parameter list.");
    f->returnType = ParseOptionalType();
    if (f->accessor == VQAs2Accessor::kGetter && !f->params.empty())
        Fail(Peek(), "A get function must have no parameters.");
    if (f->accessor == VQAs2Accessor::kSetter && f->params.size() != 1)
        Fail(Peek(), "A set function must have exactly one parameter.");
    // In a class anything but "{" means a declaration without a body. Whether that is allowed
    // depends on the kind of class, which ParseClassMember checks afterwards.
    if (inClass && (Peek().IsPunct(";") || !Peek().IsPunct("{"))) {
        f->hasBody = false;
        EndStatement();
        f->end = Peek().where;
        return f;
    }
    if (!Peek().IsPunct("{")) Fail(Peek(), "'{' expected: a function needs a body.");
    Next();
    ParseBlockBody(f->body);
    // The closing brace has just been consumed, so the token before the current position is that
    // brace. The end token always follows it, so the position did advance.
    f->end = m_tokens[m_pos > 0 ? m_pos - 1 : 0].where;
    return f;
}

// ---- classes ----

std::unique_ptr<VQAs2Class> VQAs2Parser::ParseClass(std::vector<std::string> imports) {
    auto cls = std::make_unique<VQAs2Class>();
    cls->imports = std::move(imports);
    // The modifiers are accepted in any order, matching what IsClassStart looked past.
    while (true) {
        if (AcceptWord("dynamic")) cls->isDynamic = true;
        else if (AcceptWord("intrinsic")) cls->isIntrinsic = true;
        else break;
    }
    cls->where = Peek().where;
    cls->isInterface = Next().text == "interface";
    cls->fullName = ParseDottedName(cls->isInterface ? "an interface name" : "a class name", false);
    // "com.game.Hero" splits at the last dot into package "com.game" and short name "Hero". A name
    // without a dot has an empty package. ParseClassMember recognises constructors by the short
    // name.
    size_t dot = cls->fullName.rfind('.');
    cls->shortName = dot == std::string::npos ? cls->fullName : cls->fullName.substr(dot + 1);
    cls->packageName = dot == std::string::npos ? "" : cls->fullName.substr(0, dot);
    if (AcceptWord("extends")) {
        if (cls->isInterface) {
            // What an interface extends goes into interfaceNames and may be several names; a class
            // takes just one superclass in superName.
            do cls->interfaceNames.push_back(ParseTypeName());
            while (Accept(","));
        } else {
            cls->superName = ParseTypeName();
        }
    }
    if (AcceptWord("implements")) {
        if (cls->isInterface) Fail(Peek(), "An interface may not implement other interfaces; it extends them.");
        do cls->interfaceNames.push_back(ParseTypeName());
        while (Accept(","));
    }
    Expect("{");
    while (!Accept("}")) {
        if (Peek().type == TT::kEnd) Fail(Peek(), "'}' expected: the class is not closed.");
        ParseClassMember(*cls);
    }
    return cls;
}

void VQAs2Parser::ParseClassMember(VQAs2Class& cls) {
    DepthGuard guard(*this);
    if (Accept(";")) return;
    VQAs2Member m;
    m.where = Peek().where;
    bool sawAccess = false;
    // Modifiers come in any order before "var" or "function". "static" may be repeated, but a
    // second "public" or "private" is an error even if it is the same word.
    while (true) {
        if (Peek().IsWord("static") && !Peek(1).IsPunct("(")) {
            Next();
            m.isStatic = true;
        } else if ((Peek().IsWord("public") || Peek().IsWord("private")) && !Peek(1).IsPunct("(")) {
            if (sawAccess) Fail(Peek(), "A member may have only one of public and private.");
            sawAccess = true;
            m.isPrivate = Next().text == "private";
        } else {
            break;
        }
    }
    if (Peek().IsWord("var")) {
        if (cls.isInterface) Fail(Peek(), "Interfaces may only declare functions.");
        Next();
        // Each name in the list becomes a member of its own with the shared modifiers, so "private
        // static var a, b;" adds two private static members.
        do {
            VQAs2Member v;
            v.kind = VQAs2Member::kVar;
            v.isStatic = m.isStatic;
            v.isPrivate = m.isPrivate;
            v.where = Peek().where;
            v.name = ExpectName("a variable name");
            v.type = ParseOptionalType();
            if (Accept("=")) v.init = ParseAssignment();
            // Checked before it is added, since the check compares against the members already
            // there and would otherwise find the member itself.
            CheckNewMember(cls, v);
            cls.members.push_back(std::move(v));
        } while (Accept(","));
        EndStatement();
        return;
    }
    if (Peek().IsWord("function")) {
        m.kind = VQAs2Member::kFunction;
        m.function = ParseFunction(true, true);
        m.function->isStatic = m.isStatic;
        m.function->isPrivate = m.isPrivate;
        m.name = m.function->name;
        // The constructor is the function that bears the class's short name; in an interface the
        // same name has no special meaning.
        if (m.name == cls.shortName && !cls.isInterface) {
            if (m.isStatic) Fail(Peek(), "A constructor may not be static.");
            if (m.function->accessor != VQAs2Accessor::kNone) Fail(Peek(), "A constructor may not be a get or set function.");
            m.function->isConstructor = true;
        }
        if (cls.isInterface && m.function->hasBody) Fail(Peek(), "Interface methods may not have a body.");
        // An intrinsic class may declare functions with or without a body, so it is left out of
        // both body checks.
        if (!cls.isInterface && !cls.isIntrinsic && !m.function->hasBody)
            Fail(Peek(), "The function '" + m.name + "' needs a body.");
        CheckNewMember(cls, m);
        cls.members.push_back(std::move(m));
        return;
    }
    Fail(Peek(), "Expected a variable or function definition in the class body.");
}

void VQAs2Parser::CheckNewMember(const VQAs2Class& cls, const VQAs2Member& added) const {
    // A name is declared once among the instance members and once among the statics; a
    // get and a set function of one property are the one exception.
    auto accessor = [](const VQAs2Member& m) {
        // Variables have no function object, so they count as plain members and clash with an
        // accessor of the same name.
        return m.function ? m.function->accessor : VQAs2Accessor::kNone;
    };
    for (const VQAs2Member& m : cls.members) {
        if (m.name != added.name || m.isStatic != added.isStatic) continue;
        VQAs2Accessor a = accessor(m), b = accessor(added);
        // Goes on to the next member instead of returning, because a get and a set may both be
        // there already: a second get passes the set but must still be caught at the first get.
        if (a != VQAs2Accessor::kNone && b != VQAs2Accessor::kNone && a != b) continue;
        throw VQAs2Error(added.where, "The member '" + added.name + "' is declared twice.");
    }
}

// ---- expressions ----

VQAs2ExprPtr VQAs2Parser::ParseExpression() {
    // Only a comma makes a node here, and the list is flat: "a, b, c" is one kComma with three
    // items. Places where a comma separates things, such as arguments, call ParseAssignment
    // instead.
    VQAs2ExprPtr first = ParseAssignment();
    if (!Peek().IsPunct(",")) return first;
    auto comma = std::make_unique<VQAs2Expr>(VQAs2ExprKind::kComma, first->where);
    comma->items.push_back(std::move(first));
    while (Accept(",")) comma->items.push_back(ParseAssignment());
    return comma;
}

VQAs2ExprPtr VQAs2Parser::ParseAssignment() {
    DepthGuard guard(*this);
    VQAs2ExprPtr left = ParseConditional();
    const VQAs2Token& t = Peek();
    if (t.type == TT::kPunct && IsAssignOp(t.text)) {
        // The left side is parsed as a full conditional and checked afterwards, so "a + b = 1" is
        // refused here with a clear message.
        if (!IsAssignable(*left)) Fail(t, "Left side of assignment operator must be variable or property.");
        auto e = std::make_unique<VQAs2Expr>(VQAs2ExprKind::kAssign, t.where);
        e->text = Next().text;
        e->items.push_back(std::move(left));
        // Recursing on the right makes assignment right-associative: "a = b = 3" becomes a = (b =
        // 3).
        e->items.push_back(ParseAssignment());
        return e;
    }
    return left;
}

VQAs2ExprPtr VQAs2Parser::ParseConditional() {
    VQAs2ExprPtr cond = ParseBinary(kTopLevel);
    if (!Peek().IsPunct("?")) return cond;
    auto e = std::make_unique<VQAs2Expr>(VQAs2ExprKind::kConditional, Next().where);
    e->items.push_back(std::move(cond));
    // Both branches are read as assignments, so "a ? b : c = 3" assigns within the last branch,
    // and "a ? b : c ? d : e" nests to the right.
    e->items.push_back(ParseAssignment());
    Expect(":", "':' expected in the conditional expression.");
    e->items.push_back(ParseAssignment());
    return e;
}

VQAs2ExprPtr VQAs2Parser::ParseBinary(int minLevel) {
    // Precedence climbing: one frame per operand rather than one per precedence level. A
    // chain grows the tree on its left, which the later stages walk without recursion, so
    // a chain of any length costs no depth; its right operands nest at most a frame per
    // precedence level.
    VQAs2ExprPtr left = ParseUnary();
    while (true) {
        // Line breaks are not looked at, so "a" followed by "- b" on the next line is one
        // subtraction.
        const VQAs2Token& t = Peek();
        std::string op;
        if (t.type == TT::kPunct) op = t.text;
        else if (t.type == TT::kWord) op = VQAs2WordOperator(t.text);
        int level = op.empty() ? 0 : BinaryLevel(op);
        // An operator looser than minLevel is left for a caller further up. Level 0 is tested as
        // well, so that a token that is no operator ends the loop whatever the minimum is.
        if (level < minLevel || level == 0) return left;
        VQAs2Location where = Next().where;
        if (op == "<>") op = "!=";  // the inequality of ActionScript 1
        // Asking for one level more makes equal operators group to the left: in "8 - 4 - 2" the
        // right side of the first minus stops at 4, giving (8 - 4) - 2. In "1 + 2 * 3" the right
        // side starts at level 10 and takes 2 * 3 whole.
        VQAs2ExprPtr right = ParseBinary(level + 1);
        // The words "and" and "or" have already become symbols, so both spellings yield the same
        // kLogical node.
        bool logical = op == "&&" || op == "||";
        auto e = std::make_unique<VQAs2Expr>(logical ? VQAs2ExprKind::kLogical : VQAs2ExprKind::kBinary, where);
        e->text = op;
        e->items.push_back(std::move(left));
        e->items.push_back(std::move(right));
        left = std::move(e);
    }
}

VQAs2ExprPtr VQAs2Parser::ParseUnary() {
    DepthGuard guard(*this);
    const VQAs2Token& t = Peek();
    std::string op;
    if (t.type == TT::kPunct && (t.text == "!" || t.text == "-" || t.text == "+" || t.text == "~" || t.text == "++" ||
                                 t.text == "--"))
        op = t.text;
    else if (t.IsWord("typeof") || t.IsWord("void") || t.IsWord("delete"))
        op = t.text;
    else if (t.IsWord("not") && !Peek(1).IsPunct(".") && !Peek(1).IsPunct("=") && !Peek(1).IsPunct(";"))
        op = std::string(1, '!');
    if (op.empty()) return ParsePostfix();
    VQAs2Location where = Next().where;
    VQAs2ExprPtr operand = ParseUnary();
    // A minus before a plain number is folded into the literal, so "-5" is one number node placed
    // at the sign. "-(5)" stays a unary node because the literal is marked as parenthesized.
    if (op == "-" && operand->kind == VQAs2ExprKind::kNumber && !operand->parenthesized) {
        operand->number = -operand->number;
        operand->where = where;
        return operand;
    }
    // The operand already includes its member links, so "++a.b" counts up the property b. "++a++"
    // fails, since its operand is a postfix node.
    if ((op == "++" || op == "--") && !IsAssignable(*operand))
        Fail(t, "The operand of " + op + " must be a variable or a property.");
    if (op == "delete" && !IsAssignable(*operand))
        Fail(t, "delete needs a variable or a property.");
    auto e = std::make_unique<VQAs2Expr>(VQAs2ExprKind::kUnary, where);
    e->text = op;
    e->items.push_back(std::move(operand));
    return e;
}

VQAs2ExprPtr VQAs2Parser::ParsePostfix() {
    VQAs2ExprPtr e = ParseCallOrMember(ParsePrimary(), true);
    const VQAs2Token& t = Peek();
    // After a line break the sign belongs to the next statement: "a" followed by "++b" on a new
    // line is two statements. Without this test, it would be read as "a++" and a stray "b".
    if ((t.IsPunct("++") || t.IsPunct("--")) && !t.newlineBefore) {
        if (!IsAssignable(*e)) Fail(t, "The operand of " + t.text + " must be a variable or a property.");
        auto p = std::make_unique<VQAs2Expr>(VQAs2ExprKind::kPostfix, t.where);
        p->text = Next().text;
        p->items.push_back(std::move(e));
        return p;
    }
    return e;
}

// Wraps the base once for each link, so "a.b[1](2)" becomes a call of an index of the member b of
// a. A "(" on a new line still continues the chain as a call.
VQAs2ExprPtr VQAs2Parser::ParseCallOrMember(VQAs2ExprPtr base, bool allowCall) {
    int chain = 0;
    while (true) {
        const VQAs2Token& t = Peek();
        if (t.IsPunct(".") || t.IsPunct("[") || (t.IsPunct("(") && allowCall)) {
            ++chain;
            // The loop does not recurse, but each link makes the tree one level deeper, so links
            // count towards the same limit. They are given back together when the chain ends.
            if (++m_depth > kMaxDepth) Fail(t, "The expression is nested too deeply.");
        }
        if (t.IsPunct(".")) {
            Next();
            // Any word can follow the dot, reserved ones included, so "a.delete" names a field.
            if (Peek().type != TT::kWord) Fail(Peek(), "Expected a field name after '.' operator.");
            auto e = std::make_unique<VQAs2Expr>(VQAs2ExprKind::kMember, Peek().where);
            e->text = Next().text;
            e->items.push_back(std::move(base));
            base = std::move(e);
        } else if (t.IsPunct("[")) {
            auto e = std::make_unique<VQAs2Expr>(VQAs2ExprKind::kIndex, Next().where);
            e->items.push_back(std::move(base));
            e->items.push_back(ParseExpression());
            Expect("]");
            base = std::move(e);
        } else if (t.IsPunct("(") && allowCall) {
            auto e = std::make_unique<VQAs2Expr>(VQAs2ExprKind::kCall, t.where);
            e->items.push_back(std::move(base));
            Next();
            ParseArguments(*e);
            base = std::move(e);
        } else {
            m_depth -= chain;
            return base;
        }
    }
}

// Appends to the node's items, which already hold the callee at 0, so arguments start at 1. A
// trailing comma is an error, because an argument must follow each comma.
void VQAs2Parser::ParseArguments(VQAs2Expr& call) {
    // The opening parenthesis is consumed by the caller.
    if (Accept(")")) return;
    do call.items.push_back(ParseAssignment());
    while (Accept(","));
    Expect(")", "')' or ',' expected in the argument list.");
}

VQAs2ExprPtr VQAs2Parser::ParseNew() {
    DepthGuard guard(*this);
    VQAs2Location where = Next().where;  // new
    // Calls are switched off for the callee, so in "new a.B(1)" the parenthesis is left for the
    // arguments of new and not taken as a call of a.B. In "new new A()()" the inner new takes the
    // first pair and the outer one the second.
    VQAs2ExprPtr callee = Peek().IsWord("new") ? ParseNew() : ParseCallOrMember(ParsePrimary(), false);
    auto e = std::make_unique<VQAs2Expr>(VQAs2ExprKind::kNew, where);
    e->items.push_back(std::move(callee));
    // The parentheses are optional, and "new A" and "new A()" give the same tree. Further links,
    // as in "new A().b", are added by ParsePostfix.
    if (Accept("(")) ParseArguments(*e);
    return e;
}

VQAs2ExprPtr VQAs2Parser::ParsePrimary() {
    DepthGuard guard(*this);
    const VQAs2Token& t = Peek();
    VQAs2Location where = t.where;
    switch (t.type) {
        case TT::kNumber: {
            auto e = std::make_unique<VQAs2Expr>(VQAs2ExprKind::kNumber, where);
            e->number = Next().number;
            return e;
        }
        case TT::kString: {
            auto e = std::make_unique<VQAs2Expr>(VQAs2ExprKind::kString, where);
            e->text = Next().text;
            return e;
        }
        case TT::kSlashPath: {
            auto e = std::make_unique<VQAs2Expr>(VQAs2ExprKind::kSlashPath, where);
            e->text = Next().text;
            return e;
        }
        case TT::kPunct:
            if (t.text == "(") {
                Next();
                VQAs2ExprPtr e = ParseExpression();
                Expect(")");
                // No node is made for the parentheses; the mark is what keeps ParseUnary from
                // folding a minus into the number.
                e->parenthesized = true;
                return e;
            }
            if (t.text == "[") {
                Next();
                auto e = std::make_unique<VQAs2Expr>(VQAs2ExprKind::kArray, where);
                // The closing bracket is tested before each item, so a trailing comma is accepted:
                // "[1, 2,]" has two items. A gap as in "[1,,2]" fails at the second comma.
                while (!Accept("]")) {
                    e->items.push_back(ParseAssignment());
                    if (!Peek().IsPunct("]")) Expect(",", "']' or ',' expected in the array.");
                }
                return e;
            }
            if (t.text == "{") {
                Next();
                auto e = std::make_unique<VQAs2Expr>(VQAs2ExprKind::kObject, where);
                // names and items run in parallel, one name for one value. Repeated names are all
                // kept in source order, and a trailing comma is accepted as in arrays.
                while (!Accept("}")) {
                    const VQAs2Token& key = Peek();
                    // Keys may be reserved words, strings or numbers. A number is turned into
                    // text, so names holds strings throughout.
                    if (key.type == TT::kWord || key.type == TT::kString) e->names.push_back(key.text);
                    else if (key.type == TT::kNumber) e->names.push_back(VQFormatNumber(key.number).ToUtf8());
                    else Fail(key, "Expected a property name in the object.");
                    Next();
                    Expect(":", "':' expected after the property name.");
                    e->items.push_back(ParseAssignment());
                    if (!Peek().IsPunct("}")) Expect(",", "'}' or ',' expected in the object.");
                }
                return e;
            }
            Unexpected(t);
        case TT::kWord: {
            const std::string& w = t.text;
            if (w == "function") {
                auto e = std::make_unique<VQAs2Expr>(VQAs2ExprKind::kFunction, where);
                e->function = ParseFunction(false, false);
                return e;
            }
            if (w == "new") return ParseNew();
            VQAs2ExprKind kind = VQAs2ExprKind::kName;
            // The reserved words that are values must be matched first, because IsReserved lists
            // them too; whatever reserved word is left cannot start an expression.
            if (w == "true") kind = VQAs2ExprKind::kTrue;
            else if (w == "false") kind = VQAs2ExprKind::kFalse;
            else if (w == "null") kind = VQAs2ExprKind::kNull;
            else if (w == "undefined") kind = VQAs2ExprKind::kUndefined;
            else if (w == "this") kind = VQAs2ExprKind::kThis;
            else if (w == "super") kind = VQAs2ExprKind::kSuper;
            else if (IsReserved(w)) Unexpected(t);
            if (w == "__bytecode__") Fail(t, "__bytecode__ (inline action bytes of another compiler) is not supported.");
            auto e = std::make_unique<VQAs2Expr>(kind, where);
            e->text = Next().text;
            return e;
        }
        default: Unexpected(t);
    }
}
