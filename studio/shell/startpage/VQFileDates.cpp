/*
 * Reads a path's birth, modification and access times from the system, and separately turns one
 * time into local text in a named locale.
 */
#include "studio/shell/startpage/VQFileDates.h"

#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>

std::optional<VQFileDates> VQReadFileDates(const std::string& path) {
    struct statx info {};
    // Plain stat reports no birth time, hence statx.
    if (::statx(AT_FDCWD, path.c_str(), AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &info) != 0)
        return std::nullopt;
    VQFileDates dates;
    const auto toTimespec = [](const statx_timestamp& t) { return timespec{time_t(t.tv_sec), long(t.tv_nsec)}; };
    // Only a file system that keeps a birth time says so in the mask.
    if (info.stx_mask & STATX_BTIME) dates.created = toTimespec(info.stx_btime);
    dates.modified = toTimespec(info.stx_mtime);
    dates.accessed = toTimespec(info.stx_atime);
    return dates;
}

std::string VQFormatFileTime(const timespec& time, const char* format, const char* localeName) {
    struct tm local {};
    if (!::localtime_r(&time.tv_sec, &local)) return {};
    locale_t locale = ::newlocale(LC_TIME_MASK, localeName, locale_t(nullptr));
    // An unknown locale name falls back to C, so a date still gets text.
    if (!locale) locale = ::newlocale(LC_TIME_MASK, "C", locale_t(nullptr));
    if (!locale) return {};
    char buffer[256];
    // Text that does not fit gives length 0, so the result is empty and the undefined buffer
    // content is not used.
    const size_t length = ::strftime_l(buffer, sizeof buffer, format, &local, locale);
    ::freelocale(locale);
    return std::string(buffer, length);
}
