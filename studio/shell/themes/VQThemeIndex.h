#pragma once
// The installed-theme index: at start-up every published theme file (".vqct") under the
// Themes folder is read for its small theme-information stream "THIN" only, and the
// Studio keeps one record per theme. Presentations name their theme by id and version;
// FindThemeFile answers with the file that serves such a reference.
//
// Theme files are other people's: a file that cannot be opened, has no "THIN" stream,
// holds an unknown version, a damaged record or a record over the size bound is left
// out, and the scan goes on. Folders are walked in name order (so equal ids break their
// tie the same way on every machine), and a folder reached again through a symbolic
// link is not walked twice.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/text/VQString.h"
#include "foundation/uniqueid/VQUniqueID.h"

class VQArchive;

struct ThemeInfoRecord {
    std::string filePath;
    int32_t thinVersion = 0;  // 1 or 2
    VQUniqueID themeId;
    uint32_t versionMajor = 0, versionMinor = 0, versionBuild = 0;
    VQUniqueID designerId;
    VQString name, designerName, company, contact, notes;
};

// The full paths of the files under folder (and its subfolders, at any depth) whose
// name has a "." and whose text after the last "." equals extension ignoring ASCII case
// ("*": any such file), appended in name order, each folder's files and subfolders
// merged in that order. A folder met again through a link is skipped.
void FindFilesRecursive(const std::string& folder, const std::string& extension, std::vector<std::string>& out);

class VQThemeIndex {
public:
    // A "THIN" stream larger than this is not a theme-information record.
    static constexpr int64_t kMaxThinBytes = 64 * 1024;
    static constexpr const char* kThemeExtension = "vqct";

    // Builds the index from the theme files under themesFolder; false, changing nothing,
    // when it already holds records. A missing folder gives an empty index.
    bool Load(const std::string& themesFolder);
    // Reads one theme file's record; false when the file is left out.
    static bool ReadThemeInfo(const std::string& path, ThemeInfoRecord& out);
    // Reads a "THIN" record from the archive's position into record (its file path
    // aside): false for a version other than 1 and 2; damaged data throws the archive's
    // exceptions.
    static bool ReadThemeInfoRecord(VQArchive& archive, ThemeInfoRecord& record);

    // The file of the highest indexed version of the theme that is at least
    // (minimumMajor, minimumMinor) as a pair; among equal versions the first found.
    // Empty when none.
    std::string FindThemeFile(const VQUniqueID& themeId, uint32_t minimumMajor, uint32_t minimumMinor) const;

    const std::vector<ThemeInfoRecord>& GetRecords() const { return m_records; }

private:
    std::vector<ThemeInfoRecord> m_records;
};
