// printf-style formatting into UTF-16, with the wide meaning of the Windows runtime:
// %s, %ls and %lS take a char16_t text, %hs, %S and %hS a narrow (Windows-1252)
// text; %c, %lc and %lC a char16_t, %hc, %C and %hC a narrow character. Numbers
// are formatted in the C locale.

#include <cstdio>
#include <cstring>
#include <string>

#include "foundation/text/VQCLocale_p.h"
#include "foundation/text/VQCodePage.h"
#include "foundation/text/VQString.h"

namespace {

void AppendPadded(std::u16string& out, std::u16string_view item, int width, bool leftAlign) {
    int pad = width > int(item.size()) ? width - int(item.size()) : 0;
    if (!leftAlign) out.append(size_t(pad), u' ');
    out.append(item);
    if (leftAlign) out.append(size_t(pad), u' ');
}

void AppendAscii(std::u16string& out, const char* text, int length) {
    for (int i = 0; i < length; ++i) out.push_back(static_cast<unsigned char>(text[i]));
}

}  // namespace

void VQString::FormatV(const char16_t* format, va_list argsIn) {
    VQCLocaleScope cLocale;  // numbers in the C locale, whatever the process locale
    std::u16string out;
    va_list args;
    va_copy(args, argsIn);
    const char16_t* p = format ? format : u"";
    while (*p) {
        if (*p != u'%') {
            out.push_back(*p++);
            continue;
        }
        ++p;
        if (*p == u'%') {
            out.push_back(u'%');
            ++p;
            continue;
        }
        std::string flags;
        while (*p == u'-' || *p == u'+' || *p == u' ' || *p == u'#' || *p == u'0') flags.push_back(char(*p++));
        bool leftAlign = flags.find('-') != std::string::npos;
        int width = -1;
        if (*p == u'*') {
            width = va_arg(args, int);
            if (width < 0) {
                leftAlign = true;
                flags.push_back('-');
                width = -width;
            }
            ++p;
        } else if (*p >= u'0' && *p <= u'9') {
            width = 0;
            while (*p >= u'0' && *p <= u'9') width = width * 10 + (*p++ - u'0');
        }
        int precision = -1;
        if (*p == u'.') {
            ++p;
            precision = 0;
            if (*p == u'*') {
                precision = va_arg(args, int);
                ++p;
            } else {
                while (*p >= u'0' && *p <= u'9') precision = precision * 10 + (*p++ - u'0');
            }
        }
        enum { sizeNone, sizeShort, sizeLong, sizeLongLong, sizeSizeT } size = sizeNone;
        for (;;) {
            if (*p == u'h') {
                size = sizeShort;
                ++p;
            } else if (*p == u'l') {
                size = (size == sizeLong) ? sizeLongLong : sizeLong;
                ++p;
            } else if (p[0] == u'I' && p[1] == u'6' && p[2] == u'4') {
                size = sizeLongLong;
                p += 3;
            } else if (p[0] == u'I' && p[1] == u'3' && p[2] == u'2') {
                size = sizeNone;
                p += 3;
            } else if (*p == u'z' || *p == u'I') {
                size = sizeSizeT;
                ++p;
            } else if (*p == u'L' || *p == u'F' || *p == u'N' || *p == u'q' || *p == u'j' || *p == u't') {
                if (*p == u'q' || *p == u'j') size = sizeLongLong;
                ++p;
            } else {
                break;
            }
        }
        char16_t type = *p;
        if (!type) break;
        ++p;
        std::string directive = "%" + flags;
        if (width >= 0) directive += std::to_string(width);
        if (precision >= 0) {
            directive += '.';
            directive += std::to_string(precision);
        }
        char buffer[512];
        int n = 0;
        switch (type) {
        case u'c':
        case u'C': {
            int value = va_arg(args, int);
            // As %s and %S: %c and %lc wide, %C and %hc narrow, %lC wide, %hC narrow.
            bool narrow = (type == u'C') ? size != sizeLong : size == sizeShort;
            char16_t ch = narrow ? VQAnsiCharToUtf16((unsigned char)value) : char16_t(value);
            AppendPadded(out, std::u16string_view(&ch, 1), width, leftAlign);
            break;
        }
        case u's':
        case u'S': {
            bool narrow = (type == u'S') ? size != sizeLong : size == sizeShort;
            std::u16string item;
            if (narrow) {
                const char* text = va_arg(args, const char*);
                item = text ? VQAnsiToUtf16(text) : u"(null)";
            } else {
                const char16_t* text = va_arg(args, const char16_t*);
                item = text ? std::u16string(text) : u"(null)";
            }
            if (precision >= 0 && size_t(precision) < item.size()) item.resize(size_t(precision));
            AppendPadded(out, item, width, leftAlign);
            break;
        }
        case u'd':
        case u'i':
        case u'o':
        case u'u':
        case u'x':
        case u'X': {
            char conv = char(type);
            if (size == sizeLongLong) {
                n = std::snprintf(buffer, sizeof buffer, (directive + "ll" + conv).c_str(), va_arg(args, long long));
            } else if (size == sizeLong) {
                // A Windows long is 32 bits: %ld and %lu take a 32-bit argument.
                n = std::snprintf(buffer, sizeof buffer, (directive + conv).c_str(), va_arg(args, int));
            } else if (size == sizeSizeT) {
                n = std::snprintf(buffer, sizeof buffer, (directive + "z" + conv).c_str(), va_arg(args, size_t));
            } else if (size == sizeShort) {
                int v = va_arg(args, int);
                n = std::snprintf(buffer, sizeof buffer, (directive + "h" + conv).c_str(), v);
            } else {
                n = std::snprintf(buffer, sizeof buffer, (directive + conv).c_str(), va_arg(args, int));
            }
            AppendAscii(out, buffer, n < 0 ? 0 : (n >= int(sizeof buffer) ? int(sizeof buffer) - 1 : n));
            break;
        }
        case u'p': {
            n = std::snprintf(buffer, sizeof buffer, (directive + "p").c_str(), va_arg(args, void*));
            AppendAscii(out, buffer, n < 0 ? 0 : (n >= int(sizeof buffer) ? int(sizeof buffer) - 1 : n));
            break;
        }
        case u'e':
        case u'E':
        case u'f':
        case u'F':
        case u'g':
        case u'G':
        case u'a':
        case u'A': {
            double v = va_arg(args, double);
            std::string conv = directive + char(type);
            n = std::snprintf(nullptr, 0, conv.c_str(), v);
            if (n > 0) {
                std::string wide(size_t(n) + 1, '\0');
                std::snprintf(wide.data(), wide.size(), conv.c_str(), v);
                AppendAscii(out, wide.data(), n);
            }
            break;
        }
        case u'n':
            // Writing through a pointer taken from the arguments is never done.
            (void)va_arg(args, void*);
            break;
        default:
            // Unknown type characters consume no argument and produce nothing.
            break;
        }
    }
    va_end(args);
    *this = VQString(std::u16string_view(out));
}
