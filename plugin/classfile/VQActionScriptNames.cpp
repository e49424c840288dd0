/*
 * Decides whether a name may be written into generated ActionScript. The path check cuts at the
 * dots and puts each piece through the identifier check, which tests the first character, then the
 * rest, then the reserved words. The two public path functions differ in how they treat an empty
 * string and a dot at the end.
 */
#include "plugin/classfile/VQActionScriptNames.h"

namespace {

// The words ActionScript 2 keeps for itself, the literals among them, and the old
// operator words, between single spaces.
constexpr std::u16string_view kReservedWords =
    u"add and break case catch class continue default delete do dynamic else eq "
    u"extends false finally for function ge gt if ifFrameLoaded implements import "
    u"in instanceof interface intrinsic le lt ne new not null on onClipEvent or "
    u"private public return static super switch tellTarget this throw true try "
    u"typeof undefined var void while with";

bool IsReservedWord(std::u16string_view name) {
    for (size_t at = 0; at < kReservedWords.size();) {
        size_t end = kReservedWords.find(u' ', at);
        if (end == std::u16string_view::npos) end = kReservedWords.size();
        // Whole words are compared, so "newClip" passes although it begins with "new".
        if (kReservedWords.substr(at, end - at) == name) return true;
        at = end + 1;
    }
    return false;
}

bool IsIdentifierStart(char16_t ch) {
    return (ch >= u'a' && ch <= u'z') || (ch >= u'A' && ch <= u'Z') || ch == u'_' || ch == u'$';
}

bool IsIdentifierPart(char16_t ch) { return IsIdentifierStart(ch) || (ch >= u'0' && ch <= u'9'); }

// Identifiers between single dots, with or without one dot after the last.
bool IsDottedPath(std::u16string_view path, bool trailingDot) {
    // For "mHolder." the first pass accepts mHolder and removes it with its dot, and the empty
    // rest makes trailingDot the answer. "a..b" fails because its second piece is empty.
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
    return !IsReservedWord(name);
}

bool VQIsActionScriptClassPath(std::u16string_view name) { return IsDottedPath(name, false); }

bool VQIsActionScriptParentPath(std::u16string_view path) { return path.empty() || IsDottedPath(path, true); }
