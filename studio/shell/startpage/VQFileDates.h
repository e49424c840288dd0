#pragma once
// The dates the start page and the theme tiles show of a file: its creation time, which
// only a file system that records a birth time has (the change time is no creation time,
// so without one nothing is shown), and its last modification and access times. Times
// are formatted in the user's time locale (LC_TIME of the environment).

#include <ctime>
#include <optional>
#include <string>

struct VQFileDates {
    std::optional<timespec> created;
    timespec modified{};
    timespec accessed{};
};

// The file's dates; nullopt when its status cannot be read.
std::optional<VQFileDates> VQReadFileDates(const std::string& path);

// strftime of the local time with the user's time locale; empty for a time that cannot
// be converted. localeName "" is the environment's; tests name a locale.
std::string VQFormatFileTime(const timespec& time, const char* format, const char* localeName = "");

// The start page's form: "Monday, March 05, 2012 - 09:07:03 AM" in English.
inline constexpr const char* kVQRecentFileTimeFormat = "%A, %B %d, %Y - %I:%M:%S %p";
// The theme tiles' form.
inline constexpr const char* kVQThemeTileTimeFormat = "%B %d, %Y - %I:%M:%S %p";
