/*
 * Turns script text into a list of tokens in one pass, each with its position and whether a line
 * break came before it, closed by an end token. Tokenize skips blanks and comments and picks a
 * reader by the next few characters; the readers move on through Advance, which also keeps line
 * and column. A slash can mean division or begin a path to a clip, so that choice rests on the
 * token before it and on a stack that remembers which open parentheses head a statement. The first
 * error is thrown and ends the pass.
 */
#include "VQAs2Lexer.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {
// Bytes from 0x80 up count as letters, so names in UTF-8 are read whole without being decoded.
bool IsWordStart(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}
bool IsWordChar(char c) { return IsWordStart(c) || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Gives -1 for a character that is no hex digit, which callers use to end a number or to reject an
// escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// A character as UTF-8. A NUL would end the text in the movie (and shift every later
// entry of a constant pool), and a lone surrogate has no UTF-8 form: both become U+FFFD.
void AppendUtf8(std::string& out, uint32_t code) {
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = 0xFFFD;
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        // The lead byte takes the top bits and each byte after it six more: 0xE9 is stored as C3
        // A9.
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// Longest first, so that ">>>=" wins over ">>>" and ">>".
const char* const kPunctuators[] = {">>>=", "===", "!==", ">>>", "<<=", ">>=", "==", "!=", "<>", "<=", ">=", "&&", "||",
                                    "++",   "--",  "+=",  "-=",  "*=",  "/=",  "%=", "&=", "|=", "^=", "<<", ">>",
                                    "{",    "}",   "(",   ")",   "[",   "]",   ".",  ";",  ",",  "<",  ">",  "+",
                                    "-",    "*",   "/",   "%",   "&",   "|",   "^",  "!",  "~",  "?",  ":",  "="};
}  // namespace

// After one of these words an operand is still to come, so a slash can begin a path, as in "return
// /a/b"; after another word, as in "x /b", it divides. The match is case-sensitive.
bool VQAs2IsOperatorWord(const std::string& word) {
    static const char* const words[] = {"typeof", "new",  "delete", "void", "return", "throw", "case", "in",
                                        "instanceof", "else", "do", "and",  "or",     "not",   "eq",   "ne",
                                        "lt",     "gt",   "le",   "ge",   "add"};
    for (const char* w : words)
        if (word == w) return true;
    return false;
}

// The readers move through the text only by this method, as m_pos, line and column must change
// together. It stops at the end of the text. UTF-8 continuation bytes (10xxxxxx) add no column, so
// a two-byte letter counts as one.
void VQAs2Lexer::Advance(size_t n) {
    for (size_t i = 0; i < n && m_pos < m_text.size(); ++i) {
        char c = m_text[m_pos++];
        if (c == '\n') {
            ++m_line;
            m_column = 1;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++m_column;
        }
    }
}

bool VQAs2Lexer::SkipSpace() {
    bool newline = false;
    while (m_pos < m_text.size()) {
        char c = Peek();
        if (c == '\n' || c == '\r') {
            newline = true;
            Advance();
        } else if (c == ' ' || c == '\t' || c == '\f' || c == '\v') {
            Advance();
        } else if (c == '/' && Peek(1) == '/') {
            while (m_pos < m_text.size() && Peek() != '\n' && Peek() != '\r') Advance();
        } else if (c == '/' && Peek(1) == '*') {
            // Kept so that an unclosed comment is reported where it opens and not at the end of
            // the text.
            VQAs2Location start = Here();
            Advance(2);
            while (m_pos < m_text.size() && !(Peek() == '*' && Peek(1) == '/')) {
                if (Peek() == '\n') newline = true;
                Advance();
            }
            if (m_pos >= m_text.size()) throw VQAs2Error(start, "The comment is not closed.");
            Advance(2);
        } else if (static_cast<unsigned char>(c) == 0xC2 && static_cast<unsigned char>(Peek(1)) == 0xA0) {
            Advance(2);  // a no-break space counts as a blank
        } else {
            break;
        }
    }
    return newline;
}

// Tells whether a value may start at this point, judged by the last token. After "3" or "]" a
// slash divides; after "=" or "(" it can begin a path, as it can at the very start of the text.
bool VQAs2Lexer::OperandExpected(const std::vector<VQAs2Token>& tokens) const {
    if (tokens.empty()) return true;
    const VQAs2Token& last = tokens.back();
    switch (last.type) {
        case VQAs2TokenType::kNumber:
        case VQAs2TokenType::kString:
        case VQAs2TokenType::kSlashPath: return false;
        case VQAs2TokenType::kWord: return VQAs2IsOperatorWord(last.text);
        case VQAs2TokenType::kPunct:
            // The ")" that closes the head of if, while, for or with is followed by a statement.
            if (last.text == ")") return m_closedHead;
            return !(last.text == "]" || last.text == "}" || last.text == "++" || last.text == "--");
        default: return true;
    }
}

void VQAs2Lexer::ReadNumber(VQAs2Token& token) {
    token.type = VQAs2TokenType::kNumber;
    size_t start = m_pos;
    if (Peek() == '0' && (Peek(1) == 'x' || Peek(1) == 'X')) {
        Advance(2);
        double value = 0;
        bool any = false;
        while (HexValue(Peek()) >= 0) {
            // The sum is a double, so a long run of digits does not wrap as an integer would. 0xFF
            // gives 15 * 16 + 15 = 255.
            value = value * 16 + HexValue(Peek());
            any = true;
            Advance();
        }
        if (!any) throw VQAs2Error(token.where, "A hexadecimal number needs digits after 0x.");
        token.number = value;
    } else {
        while (IsDigit(Peek())) Advance();
        // Looks for the e, an optional sign and a digit before anything is consumed. "1e+" fails
        // the test, and its e then raises the error at the end of the method.
        auto exponentAt = [&](size_t at) {
            return (Peek(at) == 'e' || Peek(at) == 'E') &&
                   (IsDigit(Peek(at + 1)) || ((Peek(at + 1) == '+' || Peek(at + 1) == '-') && IsDigit(Peek(at + 2))));
        };
        // The order of these cases decides what the point means: "1.e5" and "1.5" keep it in the
        // number, while "5.x" leaves it to be read as a token of its own.
        if (Peek() == '.' && exponentAt(1)) {
            Advance();  // "1.e5": the point, then the exponent below
        } else if (Peek() == '.' && IsDigit(Peek(1))) {
            Advance();
            while (IsDigit(Peek())) Advance();
        } else if (Peek() == '.' && !IsWordStart(Peek(1)) && Peek(1) != '.') {
            Advance();  // "5." is a number
        }
        if (exponentAt(0)) {
            // Passes the e and the sign or digit after it, which exponentAt has already checked.
            Advance(2);
            while (IsDigit(Peek())) Advance();
        }
        token.number = std::strtod(m_text.substr(start, m_pos - start).c_str(), nullptr);
    }
    token.text = m_text.substr(start, m_pos - start);
    if (IsWordStart(Peek())) throw VQAs2Error(Here(), "A number cannot run into a name.");
}

// Must be called on the opening quote. The token's text becomes the value without quotes and with
// its escapes decoded.
void VQAs2Lexer::ReadString(VQAs2Token& token, char quote) {
    token.type = VQAs2TokenType::kString;
    Advance();
    std::string value;
    while (true) {
        if (m_pos >= m_text.size() || Peek() == '\n' || Peek() == '\r')
            throw VQAs2Error(token.where, "String literal was not properly terminated.");
        char c = Peek();
        if (c == quote) {
            Advance();
            break;
        }
        if (c != '\\') {
            if (c == '\0') AppendUtf8(value, 0);
            else value += c;
            Advance();
            continue;
        }
        if (m_pos + 1 >= m_text.size()) throw VQAs2Error(token.where, "String literal was not properly terminated.");
        char e = Peek(1);
        Advance(2);
        switch (e) {
            case 'n': value += '\n'; break;
            case 'r': value += '\r'; break;
            case 't': value += '\t'; break;
            case 'b': value += '\b'; break;
            case 'f': value += '\f'; break;
            case 'v': value += '\v'; break;
            case 'x': {
                // Both digits are checked before either is consumed, so a bad escape keeps its
                // letter and the rest is read as plain text: "\xZ1" gives "xZ1".
                int h = HexValue(Peek()), l = HexValue(Peek(1));
                if (h < 0 || l < 0) {
                    value += 'x';
                    break;
                }
                Advance(2);
                AppendUtf8(value, uint32_t(h * 16 + l));
                break;
            }
            case 'u': {
                uint32_t code = 0;
                bool ok = true;
                for (size_t k = 0; k < 4; ++k)
                    if (HexValue(Peek(k)) < 0) ok = false;
                if (!ok) {
                    value += 'u';
                    break;
                }
                for (int k = 0; k < 4; ++k) {
                    code = code * 16 + uint32_t(HexValue(Peek()));
                    Advance();
                }
                // A high surrogate and the low one escaped after it are one character.
                if (code >= 0xD800 && code <= 0xDBFF && Peek() == '\\' && Peek(1) == 'u') {
                    uint32_t low = 0;
                    bool hex = true;
                    // The position is on the second backslash, so its digits lie at offsets 2 to
                    // 5. Nothing is consumed until they prove to be a low surrogate; otherwise
                    // that escape is read by itself on the next turn and the high one becomes
                    // U+FFFD.
                    for (size_t k = 2; k < 6; ++k) {
                        if (HexValue(Peek(k)) < 0) hex = false;
                        else low = low * 16 + uint32_t(HexValue(Peek(k)));
                    }
                    if (hex && low >= 0xDC00 && low <= 0xDFFF) {
                        Advance(6);
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    }
                }
                AppendUtf8(value, code);
                break;
            }
            case '\r':
            case '\n':
                // A backslash before a line break continues the string on the next line.
                if (e == '\r' && Peek() == '\n') Advance();
                break;
            case '\0': AppendUtf8(value, 0); break;
            // An escaped quote or backslash stands for itself. If e is the first byte of a longer
            // UTF-8 character, the next turns of the loop append the rest.
            default: value += e; break;
        }
    }
    token.text = value;
}

void VQAs2Lexer::ReadWord(VQAs2Token& token) {
    token.type = VQAs2TokenType::kWord;
    size_t start = m_pos;
    while (IsWordChar(Peek())) Advance();
    token.text = m_text.substr(start, m_pos - start);
}

bool VQAs2Lexer::ReadPunct(VQAs2Token& token) {
    for (const char* p : kPunctuators) {
        size_t n = std::strlen(p);
        // The first match in table order wins. Near the end of the text fewer than n characters
        // may remain, and those cannot equal p.
        if (m_text.compare(m_pos, n, p) == 0) {
            token.type = VQAs2TokenType::kPunct;
            token.text = p;
            Advance(n);
            return true;
        }
    }
    return false;
}

void VQAs2Lexer::ReadSlashPath(VQAs2Token& token) {
    // A path of clip names separated by "/", "." in "..", and an optional ":variable".
    token.type = VQAs2TokenType::kSlashPath;
    size_t start = m_pos;
    while (IsWordChar(Peek()) || Peek() == '/' || Peek() == '.' || Peek() == ':') {
        // The colon belongs to the path only when a variable name follows. In "c ? /a: b" it is
        // left to become a token of its own.
        if (Peek() == ':' && !IsWordStart(Peek(1))) break;
        Advance();
    }
    token.text = m_text.substr(start, m_pos - start);
}

void VQAs2Lexer::ReadDirective(VQAs2Token& token) {
    Advance();  // '#'
    size_t start = m_pos;
    while (IsWordChar(Peek())) Advance();
    std::string name = m_text.substr(start, m_pos - start);
    if (name != "include") throw VQAs2Error(token.where, "#" + name + " is not supported.");
    while (Peek() == ' ' || Peek() == '\t') Advance();
    if (Peek() != '"' && Peek() != '\'') throw VQAs2Error(Here(), "#include needs a file name in quotes.");
    VQAs2Token path;
    path.where = Here();
    // Going through ReadString gives the file name the same rules on escapes and a missing end
    // quote as a literal. Only the name is stored here; the file is not opened.
    ReadString(path, Peek());
    token.type = VQAs2TokenType::kInclude;
    token.text = path.text;
    // Whatever follows on the line (a stray semicolon) is ignored, as the directive ends there.
    while (Peek() == ' ' || Peek() == '\t' || Peek() == ';') Advance();
}

std::vector<VQAs2Token> VQAs2Lexer::Tokenize() {
    std::vector<VQAs2Token> tokens;
    while (true) {
        VQAs2Token token;
        // SkipSpace must run before the position is taken, so that the token points at its own
        // first character. The first token counts as starting a line.
        token.newlineBefore = SkipSpace() || tokens.empty();
        token.where = Here();
        if (m_pos >= m_text.size()) {
            token.type = VQAs2TokenType::kEnd;
            tokens.push_back(token);
            return tokens;
        }
        char c = Peek();
        // Tested before the punctuators, as ".5" would otherwise lose its point to the "." token.
        if (IsDigit(c) || (c == '.' && IsDigit(Peek(1)))) {
            ReadNumber(token);
        } else if (c == '"' || c == '\'') {
            ReadString(token, c);
        } else if (IsWordStart(c)) {
            ReadWord(token);
        } else if (c == '#') {
            ReadDirective(token);
        } else if (OperandExpected(tokens) &&
                   ((c == '/' && (IsWordStart(Peek(1)) || Peek(1) == ':' || Peek(1) == '/')) ||
                    (c == '.' && Peek(1) == '.' && (Peek(2) == '/' || Peek(2) == ':')))) {
            // This choice has to come before ReadPunct, which would take the "/" or "." as an
            // operator.
            ReadSlashPath(token);
        } else if (c == '@') {
            Advance();
            size_t start = m_pos;
            while (IsWordChar(Peek())) Advance();
            std::string word = m_text.substr(start, m_pos - start);
            throw VQAs2Error(token.where, "Inline action blocks (@" + word + ") of another tool are not supported.");
        } else if (!ReadPunct(token)) {
            std::string shown(1, c);
            throw VQAs2Error(token.where, "Unexpected character '" + shown + "'.");
        }
        // Which parentheses hold the head of a statement (if, while, for, with ...).
        if (token.IsPunct("(")) {
            // The "(" joins the list only at the end of the turn, so tokens.back() is still the
            // word before it.
            bool head = !tokens.empty() && tokens.back().type == VQAs2TokenType::kWord &&
                        (tokens.back().text == "if" || tokens.back().text == "while" || tokens.back().text == "for" ||
                         tokens.back().text == "with" || tokens.back().text == "tellTarget" ||
                         tokens.back().text == "ifFrameLoaded");
            m_heads.push_back(head);
        }
        // Cleared for each token, so it can be true only directly after a ")". In "if (f(a)) /b/c"
        // the stack holds true, then false; the first ")" pops false and the second true, and the
        // slash begins a path.
        m_closedHead = false;
        if (token.IsPunct(")") && !m_heads.empty()) {
            m_closedHead = m_heads.back();
            m_heads.pop_back();
        }
        tokens.push_back(std::move(token));
    }
}
