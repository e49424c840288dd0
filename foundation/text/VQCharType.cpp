#include "foundation/text/VQCharType.h"

bool VQIsSpace(char16_t c) {
    if (c == u' ' || (c >= 0x09 && c <= 0x0D)) return true;
    if (c < 0x85) return false;
    return c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
           c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

bool VQIsAlphaNumeric(char16_t c) {
    if (c < 0x80) return VQIsDigit(c) || VQIsAsciiAlpha(c);
    if (c < 0x100) return c == 0xAA || c == 0xB5 || c == 0xBA || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
    if (VQIsSpace(c)) return false;
    // Punctuation and symbols of the scripts and the blocks that hold nothing else.
    static const struct {
        char16_t first, last;
    } kNotWords[] = {
        {0x037E, 0x037E}, {0x0387, 0x0387}, {0x055A, 0x055F}, {0x0589, 0x058A}, {0x05BE, 0x05BE},
        {0x05C0, 0x05C0}, {0x05C3, 0x05C3}, {0x05F3, 0x05F4}, {0x060C, 0x060D}, {0x061B, 0x061F},
        {0x066A, 0x066D}, {0x06D4, 0x06D4}, {0x0964, 0x0965}, {0x0E4F, 0x0E4F}, {0x0E5A, 0x0E5B},
        {0x10FB, 0x10FB}, {0x1360, 0x1368}, {0x166D, 0x166E}, {0x16EB, 0x16ED}, {0x17D4, 0x17DA},
        {0x1800, 0x180A}, {0x2000, 0x2BFF}, {0x2E00, 0x2E7F}, {0x3000, 0x303F}, {0xD800, 0xF8FF},
        {0xFD3E, 0xFD3F}, {0xFE10, 0xFE1F}, {0xFE30, 0xFE6F}, {0xFF01, 0xFF0F}, {0xFF1A, 0xFF20},
        {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65}, {0xFFE0, 0xFFFF},
    };
    for (const auto& range : kNotWords)
        if (c >= range.first && c <= range.last) return false;
    return true;
}

int VQStrCmp(const char16_t* a, const char16_t* b) {
    if (!a) a = u"";
    if (!b) b = u"";
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return int(*a) - int(*b);
}

int VQStrCmpNoCase(const char16_t* a, const char16_t* b) {
    if (!a) a = u"";
    if (!b) b = u"";
    for (;; ++a, ++b) {
        char16_t ca = VQToLowerAscii(*a), cb = VQToLowerAscii(*b);
        if (ca != cb || ca == 0) return int(ca) - int(cb);
    }
}

int VQStrNCmpNoCase(const char16_t* a, const char16_t* b, int count) {
    if (!a) a = u"";
    if (!b) b = u"";
    for (int i = 0; i < count; ++i) {
        char16_t ca = VQToLowerAscii(a[i]), cb = VQToLowerAscii(b[i]);
        if (ca != cb || ca == 0) return int(ca) - int(cb);
    }
    return 0;
}
