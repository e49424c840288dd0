#pragma once
// Character classification and case mapping for UTF-16 code units, independent of
// the process locale. Case folding for names, keys and comparisons touches ASCII
// letters only, as the stored maps and script name matching rely on.

#include <cstdint>

constexpr char16_t VQToLowerAscii(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }
constexpr char16_t VQToUpperAscii(char16_t c) { return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c; }
constexpr bool VQIsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }
constexpr bool VQIsAsciiAlpha(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }
constexpr bool VQIsHexDigit(char16_t c) {
    return VQIsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// White space as the wide runtime's test gives it: the ASCII controls 9 to 13, the
// space, and the Unicode space separators.
bool VQIsSpace(char16_t c);

// Letters and digits: ASCII and Latin-1 letters and digits, and every code unit from
// U+0100 on except spaces, punctuation and symbol blocks, surrogates, private use and the
// specials (the letters of other scripts count as letters, their marks too).
bool VQIsAlphaNumeric(char16_t c);

// Code-unit comparisons of NUL-terminated texts; null counts as empty.
int VQStrCmp(const char16_t* a, const char16_t* b);
int VQStrCmpNoCase(const char16_t* a, const char16_t* b);
int VQStrNCmpNoCase(const char16_t* a, const char16_t* b, int count);
