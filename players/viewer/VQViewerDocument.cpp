/*
 * Loads a presentation from a viewer file or from resources appended to an executable. Both routes
 * read into a local object first and reach Adopt only after success, so a failed read leaves the
 * current content, path and title alone. The file-name helpers choose how a path is opened and
 * what title the document gets.
 */
#include "players/viewer/VQViewerDocument.h"

#include <filesystem>
#include <system_error>
#include <vector>

#include "platform/resources/VQAppendedResources.h"

namespace {

// Only '/' separates folders; a path without one is already the file name.
std::string ViewerDocFileName(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Folds only ASCII letters, so the locale has no effect.
bool ViewerDocEqualsIgnoringCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    // Both texts must end together; otherwise "ex" would match "exe".
    return i == a.size() && !b[i];
}

}  // namespace

// The folder is cut off first, so a dot in a folder name doesn't count: "/a.b/show" has no
// extension, while "show.v1.vqcv" gives "vqcv".
std::string VQFileNameExtension(const std::string& path) {
    const std::string name = ViewerDocFileName(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? std::string() : name.substr(dot + 1);
}

// Only the last part goes: "show.v1.vqcv" gives "show.v1". A name whose only dot comes first, such
// as ".vqcv", gives an empty stem.
std::string VQFileNameStem(const std::string& path) {
    const std::string name = ViewerDocFileName(path);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The choice rests on the name alone; nothing is opened here. For the Viewer, even "show.exe" is a
// viewer file.
VQOpenKind VQClassifyOpenPath(const std::string& path, VQPlayerProgram program) {
    if (program == VQPlayerProgram::projector) {
        const std::string extension = VQFileNameExtension(path);
        if (ViewerDocEqualsIgnoringCase(extension, "exe") || ViewerDocEqualsIgnoringCase(extension, "vqce"))
            return VQOpenKind::takeAway;
    }
    return VQOpenKind::viewerFile;
}

bool VQViewerDocument::OpenDocument(const std::string& path) {
    VQViewerFile loaded;
    if (loaded.ReadFile(path) != VQViewerFile::Status::ok) {
        m_error = loaded.GetError();
        return false;
    }
    // An opened file keeps its extension in the title, unlike an embedded one.
    Adopt(std::move(loaded), path, false, ViewerDocFileName(path));
    return true;
}

bool VQViewerDocument::LoadEmbedded(const std::string& executablePath) {
    // The running program is read through its open image, so a file renamed over it
    // since it started is not what is read; its name gives the title.
    std::string path = executablePath;
    VQAppendedResources resources;
    VQAppendedResources::Status status;
    if (path.empty()) {
        std::error_code error;
        // The error_code form doesn't throw. If the link can't be read, path is just empty, which
        // affects the title and messages but not which image is read.
        path = std::filesystem::read_symlink("/proc/self/exe", error).string();
        status = resources.OpenRunningExecutable();
    } else {
        status = resources.OpenFile(path);
    }
    // Damaged resources are the only status here that sets a message; the others mean there is no
    // presentation to report on.
    if (status == VQAppendedResources::Status::damaged) {
        m_error = VQViewerFile::Describe(VQViewerFile::Status::badSizes, path);
        return false;
    }
    if (status != VQAppendedResources::Status::ok) return false;
    const bool projector = m_program == VQPlayerProgram::projector;
    const VQAppendedResources::Resource* resource =
        resources.Find(projector ? kProjectorResourceType : kViewerResourceType,
                       projector ? kProjectorResourceName : kViewerResourceName);
    // Resources without this program's own entry also count as having no presentation, so no
    // message is set.
    if (!resource) return false;
    std::vector<uint8_t> bytes;
    VQViewerFile loaded;
    if (!resources.Read(*resource, bytes, VQViewerFile::kHeaderSize + VQViewerFile::kMaxRawSize)) {
        m_error = VQViewerFile::Describe(VQViewerFile::Status::unreadable, path);
        return false;
    }
    if (loaded.Read(bytes.data(), bytes.size(), path) != VQViewerFile::Status::ok) {
        m_error = loaded.GetError();
        return false;
    }
    Adopt(std::move(loaded), path, true, VQFileNameStem(path));
    return true;
}

// Replaces every part of the document together and clears the message of an earlier failure.
void VQViewerDocument::Adopt(VQViewerFile&& loaded, const std::string& path, bool embedded, const std::string& title) {
    m_content = std::move(loaded);
    m_embedded = embedded;
    m_path = path;
    m_title = VQString::FromUtf8(title);
    m_error.clear();
}

// The last error message and the program kind stay as they are.
void VQViewerDocument::DeleteContents() {
    m_content.Clear();
    m_embedded = false;
    m_path.clear();
    m_title = VQString();
}
