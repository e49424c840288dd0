#pragma once
// VQAs2Lexer: ActionScript source text to tokens. Words (identifiers and keywords alike;
// the parser tells them apart), numbers, strings with their escapes decoded, punctuators,
// the slash paths of ActionScript 1 ("/:x", "/clip/child:y", "../:z") where an operand
// is expected, and "#include" directives. Every token knows where it starts and whether
// a line break comes before it (for statements that end without a semicolon).

#include <string>
#include <vector>

#include "VQAs2Source.h"

enum class VQAs2TokenType { kEnd, kWord, kNumber, kString, kPunct, kSlashPath, kInclude };

struct VQAs2Token {
    VQAs2TokenType type = VQAs2TokenType::kEnd;
    std::string text;  // word, punctuator, decoded string, slash path or include path
    double number = 0;
    VQAs2Location where;
    bool newlineBefore = false;

    bool Is(VQAs2TokenType t, const char* s) const { return type == t && text == s; }
    bool IsPunct(const char* s) const { return Is(VQAs2TokenType::kPunct, s); }
    bool IsWord(const char* s) const { return Is(VQAs2TokenType::kWord, s); }
};

class VQAs2Lexer {
public:
    VQAs2Lexer(const std::string& text, int file) : m_text(text), m_file(file) {}
    // The whole text as tokens, ending with one kEnd token; throws VQAs2Error.
    std::vector<VQAs2Token> Tokenize();

private:
    VQAs2Location Here() const { return {m_file, m_line, m_column}; }
    char Peek(size_t ahead = 0) const { return m_pos + ahead < m_text.size() ? m_text[m_pos + ahead] : '\0'; }
    void Advance(size_t n = 1);
    // Skips blanks and comments; true when a line break was passed.
    bool SkipSpace();
    void ReadNumber(VQAs2Token& token);
    void ReadString(VQAs2Token& token, char quote);
    void ReadWord(VQAs2Token& token);
    bool ReadPunct(VQAs2Token& token);
    void ReadSlashPath(VQAs2Token& token);
    void ReadDirective(VQAs2Token& token);
    // Whether an operand may start here, judged by the previous token.
    bool OperandExpected(const std::vector<VQAs2Token>& tokens) const;

    const std::string& m_text;
    int m_file;
    size_t m_pos = 0;
    int m_line = 1;
    int m_column = 1;
    std::vector<bool> m_heads;  // the open parentheses: true for a statement's head
    bool m_closedHead = false;  // the last token closed a statement's head
};

// True for the words that start or sit inside expressions as operators (typeof, new,
// and, eq ...), after which an operand follows.
bool VQAs2IsOperatorWord(const std::string& word);
