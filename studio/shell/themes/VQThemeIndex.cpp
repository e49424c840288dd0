/*
 * Finds theme files under a folder, reads the identity and version record from each, and answers
 * which file holds a wanted theme. Load walks the tree once and keeps a record for every file that
 * can be read; FindThemeFile then searches those records in memory without touching the disk. The
 * walk is sorted, so the order of the records, which decides between equal versions, is the same
 * for the same tree.
 */
#include "studio/shell/themes/VQThemeIndex.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/storage/VQStreamFile.h"

namespace {

// Changes A to Z only, whatever the locale, so the bytes of UTF-8 names stay intact.
std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

using FolderKey = std::pair<dev_t, ino_t>;

void FindFilesIn(const std::filesystem::path& folder, const std::string& extension, std::set<FolderKey>& visited,
                 std::vector<std::string>& out) {
    // The folder itself, through any links: a folder already walked is not walked again.
    struct stat info {};
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    // Device and inode together identify a folder, as inode numbers repeat across file systems.
    // This ends loops made by links and keeps a folder reachable by two paths from being listed
    // twice.
    if (!visited.insert({info.st_dev, info.st_ino}).second) return;

    std::error_code error;
    std::vector<std::filesystem::path> entries;
    // The listing is finished and closed before any subfolder is entered, so deep trees do not
    // hold a handle per level. An error ends it early and keeps the entries found so far.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    for (const std::filesystem::path& entry : entries) {
        std::error_code statError;
        // An entry that cannot be examined counts as a file and is judged by its name alone.
        if (std::filesystem::is_directory(entry, statError)) {
            FindFilesIn(entry, extension, visited, out);
            continue;
        }
        const std::string name = entry.filename().string();
        size_t dot = name.rfind('.');
        // Names without a dot are skipped even when the extension is "*".
        if (dot == std::string::npos) continue;
        // The text after the last dot counts: "a.b.TXT" matches "txt". The wanted extension comes
        // without a dot and already in lower case.
        if (extension == "*" || LowerAscii(name.substr(dot + 1)) == extension) out.push_back(entry.string());
    }
}

}  // namespace

// Appends to out without clearing it; a folder that is missing adds nothing.
void FindFilesRecursive(const std::string& folder, const std::string& extension, std::vector<std::string>& out) {
    std::set<FolderKey> visited;
    FindFilesIn(folder, LowerAscii(extension), visited, out);
}

bool VQThemeIndex::ReadThemeInfo(const std::string& path, ThemeInfoRecord& out) {
    if (path.empty()) return false;
    ThemeInfoRecord record;
    record.filePath = path;
    record.themeId.SetNull();
    VQStorage storage;
    if (!storage.Open(VQString::FromUtf8(path), VQStorage::kOpenRead)) return false;
    try {
        VQArchive archive(&storage, VQArchive::load, false, 4096);
        VQStreamFile* stream = archive.OpenStream(VQString(u"THIN"), VQStorage::kStreamRead);
        // The length is checked before the record is read, so an oversized stream is turned down
        // unread.
        if (!stream || stream->GetLength() > kMaxThinBytes || !ReadThemeInfoRecord(archive, record)) return false;
        archive.CloseStream();
    } catch (const std::exception&) {  // archive, file and allocation failures alike
        return false;
    }
    // Assigned only after a complete read, so a failure leaves the caller's record unchanged.
    out = std::move(record);
    return true;
}

bool VQThemeIndex::ReadThemeInfoRecord(VQArchive& archive, ThemeInfoRecord& record) {
    // Both versions hold the same fields; version 1 has the numbers last.
    const auto readDesigner = [&] {
        record.designerId.Serialize(archive);
        for (VQString* text : {&record.name, &record.designerName, &record.company, &record.contact, &record.notes})
            *text = archive.ReadString();
    };
    const auto readVersion = [&] {
        record.versionMajor = archive.ReadU32();
        record.versionMinor = archive.ReadU32();
        record.versionBuild = archive.ReadU32();
    };
    record.thinVersion = int32_t(archive.ReadU32());
    // Another version has an unknown field order, so it is refused before any further field is
    // read.
    if (record.thinVersion != 1 && record.thinVersion != 2) return false;
    record.themeId.Serialize(archive);
    if (record.thinVersion == 1) {
        readDesigner();
        readVersion();
    } else {
        readVersion();
        readDesigner();
    }
    return true;
}

bool VQThemeIndex::Load(const std::string& themesFolder) {
    // Refuses to add to an index that already has records, which would list themes twice. After a
    // load that found none, it may be called again.
    if (!m_records.empty()) return false;
    std::vector<std::string> files;
    FindFilesRecursive(themesFolder, kThemeExtension, files);
    for (const std::string& path : files) {
        ThemeInfoRecord record;
        // An unreadable file is left out and does not make the load fail.
        if (ReadThemeInfo(path, record)) m_records.push_back(std::move(record));
    }
    return true;
}

std::string VQThemeIndex::FindThemeFile(const VQUniqueID& themeId, uint32_t minimumMajor,
                                        uint32_t minimumMinor) const {
    const ThemeInfoRecord* best = nullptr;
    const auto version = [](const ThemeInfoRecord& r) { return std::make_pair(r.versionMajor, r.versionMinor); };
    for (const ThemeInfoRecord& record : m_records) {
        if (record.themeId != themeId) continue;
        // Pairs compare major first: a minimum of 1.5 rejects 1.4 and accepts 2.0. The build
        // number plays no part.
        if (version(record) < std::make_pair(minimumMajor, minimumMinor)) continue;
        // Strictly less, so of two records with equal versions the earlier one stays.
        if (!best || version(*best) < version(record)) best = &record;
    }
    return best ? best->filePath : std::string();
}
