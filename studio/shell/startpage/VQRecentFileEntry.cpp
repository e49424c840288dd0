/*
 * Builds the start page's entry for one path. Name parts and dates come first, so they are filled
 * even for a file that then fails to open. A path that is not a regular file, or a storage that
 * will not open, ends the reading with a problem. Otherwise one archive over the storage reads the
 * snapshot and then the theme, each step catching its own failures so that one damaged part leaves
 * the other readable.
 */
#include "studio/shell/startpage/VQRecentFileEntry.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/storage/VQStorage.h"
#include "foundation/storage/VQStreamFile.h"
#include "studio/shell/startpage/VQFileDates.h"
#include "studio/shell/startpage/VQRecentFileList.h"

namespace {

constexpr const char16_t* kSnapshotStream = u"VQPreviewSnapshot";
constexpr const char16_t* kThemeStream = u"VQPresentationTheme";
// The image library's triangle filter.
constexpr int32_t kFitFilter = 3;

VQRecentFileProblem ProblemOfOpenFailure(const std::string& path, const VQFileException& error) {
    switch (error.m_cause) {
        case VQFileException::fileNotFound:
        case VQFileException::badPath:
            // Both causes can mean a deleted file or an absent disk, so the folder decides: with
            // /mnt/disk missing, /mnt/disk/a.x is unreachable, while a.x missing from a folder
            // that is there is gone.
            return VQRecentFileList::IsGone(path) ? VQRecentFileProblem::gone : VQRecentFileProblem::unreachable;
        case VQFileException::accessDenied:
            return VQRecentFileProblem::accessDenied;
        case VQFileException::sharingViolation:
        case VQFileException::lockViolation:
            return VQRecentFileProblem::locked;
        case VQFileException::invalidFile:
        case VQFileException::endOfFile:
            return VQRecentFileProblem::notDocument;
        default:
            if (error.m_cause >= VQFileException::storageFirst && error.m_cause <= VQFileException::storageLast)
                return VQRecentFileProblem::notDocument;
            return VQRecentFileProblem::unreadable;
    }
}

// An opened stream, or null when the document has none.
VQStreamFile* OpenOptionalStream(VQArchive& archive, const VQStorage& storage, const char16_t* name) {
    if (!storage.StreamExists(VQString(name))) return nullptr;
    return archive.OpenStream(VQString(name), VQStorage::kStreamRead);
}

void ReadSnapshot(VQArchive& archive, const VQStorage& storage, VQRecentFileEntry& entry) {
    try {
        if (!OpenOptionalStream(archive, storage, kSnapshotStream)) return;
        VQMemoryDIB stored;
        stored.Serialize(archive);
        // The colour follows the picture in the stream and must be read before the fitting below,
        // which takes it as an argument.
        entry.backgroundColor = archive.ReadU32();
        archive.CloseStream();
        // A document saved before anything was drawn has an empty picture: its face
        // shows the background colour.
        auto fitted = std::make_shared<VQMemoryDIB>();
        const bool made =
            stored.IsValid()
                ? fitted->FitFrom(stored, VQRecentFileEntry::kSnapshotWidth, VQRecentFileEntry::kSnapshotHeight, true,
                                  false, true, entry.backgroundColor, kFitFilter)
                : fitted->Create(VQRecentFileEntry::kSnapshotWidth, VQRecentFileEntry::kSnapshotHeight, 32) &&
                      fitted->Fill(entry.backgroundColor);
        if (made)
            entry.snapshot = std::move(fitted);
        else
            entry.snapshotDamaged = true;
    } catch (const std::exception&) {  // archive, file and allocation failures alike
        entry.snapshotDamaged = true;
        // The failure may come after the colour was read, so it goes back to its default. The
        // stream is closed here too because ReadTheme opens its own on the same archive next.
        entry.backgroundColor = 0;
        archive.CloseStream();
    }
}

void ReadTheme(VQArchive& archive, const VQStorage& storage, VQRecentFileEntry& entry) {
    try {
        if (!OpenOptionalStream(archive, storage, kThemeStream)) return;
        ThemeInfoRecord record;
        record.themeId.SetNull();
        const bool known = VQThemeIndex::ReadThemeInfoRecord(archive, record);
        archive.CloseStream();
        // A record that is not known or has no theme id counts as no theme, not as damage; the id
        // was nulled above so that one left unset is noticed here.
        if (!known || record.themeId.IsNull()) return;
        record.filePath = entry.path;
        entry.themeVersionText = VQThemeVersionText(record.versionMajor, record.versionMinor, record.versionBuild);
        entry.theme = std::move(record);
    } catch (const std::exception&) {
        entry.themeDamaged = true;
        archive.CloseStream();
    }
}

}  // namespace

std::string VQThemeVersionText(uint32_t major, uint32_t minor, uint32_t build) {
    char text[48];
    // The precision pads with zeros but does not cut: 2, 15, 304 gives 2.015.0304, and a build of
    // 12345 stays 12345. Three ints of at most 11 characters, two dots and the end mark need 36 of
    // the 48 bytes.
    std::snprintf(text, sizeof text, "%d.%.3d.%.4d", int(major), int(minor), int(build));
    return text;
}

std::string VQDescribeRecentFileProblem(VQRecentFileProblem problem) {
    switch (problem) {
        case VQRecentFileProblem::none: return {};
        case VQRecentFileProblem::gone: return "The file no longer exists.";
        case VQRecentFileProblem::unreachable: return "The folder of the file cannot be reached.";
        case VQRecentFileProblem::locked: return "The file is in use by another program.";
        case VQRecentFileProblem::accessDenied: return "You do not have permission to open the file.";
        case VQRecentFileProblem::unreadable: return "The file cannot be read.";
        case VQRecentFileProblem::notDocument: return "The file is either corrupt or not a Corvantide presentation.";
    }
    // With no default in the switch, a compiler can warn of a new problem that has no text; a
    // value outside the enum ends here.
    return {};
}

VQRecentFileEntry VQReadRecentFileEntry(const std::string& path, const char* localeName) {
    VQRecentFileEntry entry;
    entry.path = path;
    const size_t slash = path.rfind('/');
    entry.folder = slash == std::string::npos ? std::string() : path.substr(0, slash);
    const std::string fileName = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last extension goes: Talk.v2.abc becomes Talk.v2. Without a dot rfind gives npos,
    // and substr then keeps the whole name.
    entry.title = fileName.substr(0, fileName.rfind('.'));

    if (const std::optional<VQFileDates> dates = VQReadFileDates(path)) {
        if (dates->created) entry.createdText = VQFormatFileTime(*dates->created, kVQRecentFileTimeFormat, localeName);
        entry.modifiedText = VQFormatFileTime(dates->modified, kVQRecentFileTimeFormat, localeName);
    }

    struct stat info {};
    // A failing stat is not judged here: the entry goes on to Open below, whose error names the
    // cause.
    if (::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        // A folder, a pipe or a device under a document's name; a pipe would block.
        entry.problem = VQRecentFileProblem::notDocument;
        entry.problemText = VQDescribeRecentFileProblem(entry.problem);
        return entry;
    }
    VQStorage storage;
    VQFileException error;
    if (!storage.Open(VQString::FromUtf8(path), VQStorage::kOpenRead, &error)) {
        entry.problem = ProblemOfOpenFailure(path, error);
        entry.problemText = VQDescribeRecentFileProblem(entry.problem);
        return entry;
    }
    try {
        VQArchive archive(&storage, VQArchive::load, false, 4096);
        ReadSnapshot(archive, storage, entry);
        ReadTheme(archive, storage, entry);
    } catch (const std::exception&) {
        entry.problem = VQRecentFileProblem::notDocument;
        entry.problemText = VQDescribeRecentFileProblem(entry.problem);
    }
    // The archive works on this storage, and its block has ended by now, so it is destroyed before
    // the storage is let go.
    storage.Abort();
    return entry;
}
