#pragma once
// The C locale for number parsing and printing, whatever the process locale (the
// toolkit sets the user's locale, where the decimal point may be a comma).

#include <locale.h>

// The C locale object, made once.
inline locale_t VQCLocale() {
    static const locale_t c = newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

// Makes the calling thread use the C locale while it lives.
class VQCLocaleScope {
public:
    VQCLocaleScope() : m_previous(VQCLocale() ? uselocale(VQCLocale()) : locale_t(0)) {}
    ~VQCLocaleScope() {
        if (m_previous) uselocale(m_previous);
    }
    VQCLocaleScope(const VQCLocaleScope&) = delete;
    VQCLocaleScope& operator=(const VQCLocaleScope&) = delete;

private:
    locale_t m_previous;
};
