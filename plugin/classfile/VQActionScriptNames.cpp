#include "plugin/classfile/VQActionScriptNames.h"

namespace {

// The words ActionScript 2 keeps for itself, the literals among them, and the old
// operator words.
constexpr std::u16string_view kReservedWords[] = {
    u"add",       u"and",        u"break",      u"case",     u"catch",   u"class",        u"continue",
    u"default",   u"delete",     u"do",         u"dynamic",  u"else",    u"eq",           u"extends",
    u"false",     u"finally",    u"for",        u"function", u"ge",      u"gt",           u"if",
    u"ifFrameLoaded", u"implements", u"import", u"in",       u"instanceof", u"interface", u"intrinsic",
    u"le",        u"lt",         u"ne",         u"new",      u"not",     u"null",         u"on",
    u"onClipEvent", u"or",       u"private",    u"public",   u"return",  u"static",       u"super",
    u"switch",    u"tellTarget", u"this",       u"throw",    u"true",    u"try",          u"typeof",
    u"undefined", u"var",        u"void",       u"while",    u"with",
};

bool IsIdentifierStart(char16_t ch) {
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || ch == u'_' || ch == u'$';
}

bool IsIdentifierPart(char16_t ch) { return IsIdentifierStart(ch) || (ch >= u'0' && ch <= u'9'); }

// Identifiers between single dots, with or without one dot after the last.
bool IsDottedPath(std::u16string_view path, bool trailingDot) {
    while (!path.empty()) {
        const size_t dot = path.find(u'.');
        if (!VQIsActionScriptIdentifier(path.substr(0, dot))) return false;
        if (dot == std::u16string_view::npos) return true;
        path.remove_prefix(dot + 1);
        if (path.empty()) return trailingDot;
    }
    return false;
}

}  // namespace

bool VQIsActionScriptIdentifier(std::u16string_view name) {
    if (name.empty() || !IsIdentifierStart(name.front())) return false;
    for (const char16_t ch : name)
        if (!IsIdentifierPart(ch)) return false;
    for (const std::u16string_view word : kReservedWords)
        if (name == word) return false;
    return true;
}

bool VQIsActionScriptClassPath(std::u16string_view name) { return IsDottedPath(name, false); }

bool VQIsActionScriptParentPath(std::u16string_view path) { return path.empty() || IsDottedPath(path, true); }
