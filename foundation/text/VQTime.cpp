/*
 * Reads the system clock and turns times and time spans into text. The clock functions count from
 * different starting points, VQGetSystemTime64 from 1601 and VQGetCurrentTime from 1970. Both
 * Format methods give the empty string for a null format, but a span's text is cut at 127
 * characters, while a date too long for its buffer comes back empty.
 */
#include "foundation/text/VQTime.h"

#include <ctime>
#include <string>

#include "foundation/text/VQCLocale_p.h"
#include "foundation/text/VQCodePage.h"

namespace {
constexpr uint64_t kUnixEpochIn100ns = 116444736000000000ULL;  // 1601 to 1970
}

uint64_t VQGetSystemTime64(bool milliseconds) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // One second after the start of 1970 gives 116444736010000000, or 11644473601000 in
    // milliseconds.
    uint64_t units = kUnixEpochIn100ns + uint64_t(ts.tv_sec) * 10000000ULL + uint64_t(ts.tv_nsec) / 100;
    return milliseconds ? units / 10000 : units;
}

int64_t VQGetCurrentTime() { return int64_t(std::time(nullptr)); }

VQString VQTimeSpan::Format(const char16_t* format) const {
    VQString result;
    if (!format) return result;
    int64_t seconds = m_seconds;
    for (const char16_t* p = format; *p && result.GetLength() < 127; ++p) {
        if (*p != u'%') {
            result += *p;
            continue;
        }
        ++p;
        if (!*p) break;  // a lone '%' at the end
        VQString item;
        // D is the full count of days and the others are remainders: 93784 seconds give 1, 02, 03
        // and 04.
        switch (*p) {
        case u'D': item.Format(u"%lld", (long long)(seconds / 86400)); break;
        case u'H': item.Format(u"%02d", int((seconds / 3600) % 24)); break;
        case u'M': item.Format(u"%02d", int((seconds / 60) % 60)); break;
        case u'S': item.Format(u"%02d", int(seconds % 60)); break;
        default: item = *p; break;
        }
        result += item;
    }
    return result.Left(127);
}

VQString VQTime::Format(const char16_t* format) const {
    if (!format) return VQString();
    std::time_t t = std::time_t(m_time);
    std::tm local{};
    if (!localtime_r(&t, &local)) return VQString();
    std::string narrow = VQUtf16ToUtf8(format);
    char buffer[128];
    VQCLocaleScope cLocale;  // day and month names of the C locale, as the runtime gives them
    size_t n = std::strftime(buffer, sizeof buffer, narrow.c_str(), &local);
    if (n == 0) return VQString();
    return VQString::FromUtf8(std::string_view(buffer, n));
}
