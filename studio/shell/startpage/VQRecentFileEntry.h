#pragma once
// What the start page shows of one recent document, read from the document itself: its
// preview snapshot and background colour ("VQPreviewSnapshot"), the theme it uses (the
// theme information record that begins "VQPresentationTheme", version 1 or 2), its dates
// and its folder.
//
// Documents on the list are whatever is on the disk now, so reading never throws: a file
// that cannot be opened gives an entry that says why; a damaged snapshot or theme record
// drops only that part of the entry.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "studio/shell/themes/VQThemeIndex.h"

class VQMemoryDIB;

enum class VQRecentFileProblem {
    none,
    gone,          // no such file
    unreachable,   // its folder cannot be reached (a disk that is not mounted)
    locked,        // another program holds it
    accessDenied,  // the user may not read it
    unreadable,    // another error of the system
    notDocument,   // no storage, or a damaged one
};

struct VQRecentFileEntry {
    // The size the snapshot is fitted to, letterboxed on its background colour.
    static constexpr int32_t kSnapshotWidth = 354;
    static constexpr int32_t kSnapshotHeight = 200;

    std::string path;
    std::string folder;    // up to the last '/'
    std::string title;     // the file name without its extension
    VQRecentFileProblem problem = VQRecentFileProblem::none;
    std::string problemText;  // why it cannot open; empty when it can

    std::shared_ptr<VQMemoryDIB> snapshot;  // fitted; null when the document has no snapshot stream
    uint32_t backgroundColor = 0;           // ARGB
    bool snapshotDamaged = false;

    std::optional<ThemeInfoRecord> theme;  // only a record with a theme id
    std::string themeVersionText;          // "1.000.0002"
    bool themeDamaged = false;

    std::string createdText;  // empty when the file system keeps no birth time
    std::string modifiedText;

    bool CanOpen() const { return problem == VQRecentFileProblem::none; }
};

// Reads the entry of the document at path. localeName selects the time locale of the
// dates ("" the user's).
VQRecentFileEntry VQReadRecentFileEntry(const std::string& path, const char* localeName = "");

// "%d.%0.3d.%0.4d" of a theme's version numbers.
std::string VQThemeVersionText(uint32_t major, uint32_t minor, uint32_t build);

// The user's text for a problem.
std::string VQDescribeRecentFileProblem(VQRecentFileProblem problem);
