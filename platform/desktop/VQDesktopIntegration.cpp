/*
 * Registers a program and its file type with a freedesktop.org desktop for one user. A program
 * description is checked once per output, formatted as a desktop entry and as a shared MIME info
 * package, and written below a data folder, which is the user's own when the caller passes an
 * empty one. Registration only writes the files; VQRefreshDesktopDatabases runs the system tools
 * that index them and is a separate call to make afterwards.
 */
#include "platform/desktop/VQDesktopIntegration.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "foundation/text/VQString.h"
#include "platform/files/VQReplacementFile.h"
#include "platform/files/VQUserFolders.h"

// POSIX leaves this declaration to the program; spawned tools receive the whole environment
// through it.
extern char** environ;

namespace {

// Accepted names go into file names and list values without desktop escaping, so separators such
// as ';', spaces and line breaks must not get through. A leading dot is refused, which rules out
// hidden files and "..".
bool IsPlainDesktopName(const std::string& text, bool allowSlash) {
    if (text.empty() || text.size() > 200) return false;
    for (char c : text) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
                  c == '_' || c == '+' || (allowSlash && c == '/');
        if (!ok) return false;
    }
    return text.front() != '.';
}

bool HasDesktopControl(const std::string& text) {
    for (char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// A desktop entry's string value: backslashes doubled (control characters are refused
// before this).
std::string EscapeDesktopString(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out;
}

// One argument of an Exec line: quoted, with '"', '`', '$' and '\' escaped inside the
// quotes and '%' doubled; then escaped as a string value.
std::string QuoteDesktopArgument(const std::string& arg) {
    std::string quoted = "\"";
    for (char c : arg) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return EscapeDesktopString(quoted);
}

// Serves both element text and double-quoted attributes, which is why '"' is escaped as well.
std::string EscapeMimeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// Menu categories: plain names, each ended by ";".
bool AcceptCategories(const std::string& categories) {
    if (categories.empty() || categories.back() != ';' || categories.size() > 200) return false;
    for (char c : categories)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == ';'))
            return false;
    return categories.front() != ';' && categories.find(";;") == std::string::npos;
}

// Both formatters rely on this check, since the escaping functions do not deal with control
// characters. The path must be absolute, and the magic is either absent or exactly four bytes, as
// the MIME match needs.
bool AcceptDesktopProgram(const VQDesktopProgram& p) {
    return IsPlainDesktopName(p.id, false) && IsPlainDesktopName(p.fileType.mimeType, true) &&
           p.fileType.mimeType.find('/') != std::string::npos && IsPlainDesktopName(p.fileType.extension, false) &&
           !p.executablePath.empty() && p.executablePath.front() == '/' && !HasDesktopControl(p.executablePath) &&
           !HasDesktopControl(p.name) && !HasDesktopControl(p.comment) && !HasDesktopControl(p.fileType.comment) &&
           (p.fileType.magic.empty() || p.fileType.magic.size() == 4) && AcceptCategories(p.categories);
}

std::string DataFolderOr(const std::string& dataFolder) { return dataFolder.empty() ? VQUserDataFolder() : dataFolder; }

bool WriteDesktopFile(const std::string& path, const std::string& text, VQFileException* error) {
    size_t slash = path.find_last_of('/');
    // Folders created here are private to the user, while the file itself is readable by others.
    // The callers' paths contain a '/', so the cut always finds one.
    if (!VQMakeFolders(path.substr(0, slash), 0700)) {
        if (error) {
            // errno is read before the path string is built, because that work could change it.
            int32_t os = VQFileException::ErrnoToOsError(errno);
            *error = VQFileException(VQFileException::OsErrorToCause(os), os, VQString::FromUtf8(path.substr(0, slash)));
        }
        return false;
    }
    return VQReplaceFileContents(path, text.data(), text.size(), 0644, error);
}

// 0 when the tool ran and succeeded, 1 when it is not installed, -1 when it failed.
int RunDesktopTool(const char* tool, const std::string& argument) {
    std::string program(tool);
    std::vector<char*> argv{program.data(), const_cast<char*>(argument.c_str()), nullptr};
    pid_t pid = 0;
    int rc = ::posix_spawnp(&pid, tool, nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns the error number itself and does not report through errno.
    if (rc == ENOENT) return 1;
    if (rc != 0) return -1;
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so only other errors give up.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // The shell's "command not found" status, for a tool found but not runnable.
    if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return 1;
    // A tool killed by a signal has no exit status and counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? 0 : -1;
}

}  // namespace

VQDesktopProgram VQViewerDesktopProgram(const std::string& executablePath) {
    return {"corvantide-viewer",
            "Corvantide Viewer",
            "Plays Corvantide presentations",
            executablePath,
            {"application/x-corvantide-viewer-file", "Corvantide Viewer File", "vqcv", "vqcv"}};
}

VQDesktopProgram VQProjectorDesktopProgram(const std::string& executablePath) {
    return {"corvantide-projector",
            "Corvantide Projector",
            "Plays Corvantide take-away presentations",
            executablePath,
            {"application/x-corvantide-projector-file", "Corvantide Projector File", "vqce", "vqce"}};
}

VQDesktopProgram VQStudioDesktopProgram(const std::string& executablePath) {
    return {"corvantide-studio",
            "Corvantide Studio",
            "Authors Corvantide presentations",
            executablePath,
            {"application/x-corvantide-studio-document", "Corvantide Studio Document", "vqcs", ""},
            "Office;Presentation;"};
}

bool VQFormatDesktopEntry(const VQDesktopProgram& p, std::string& out) {
    out.clear();
    if (!AcceptDesktopProgram(p)) return false;
    out += "[Desktop Entry]\n";
    out += "Type=Application\n";
    out += "Name=" + EscapeDesktopString(p.name) + "\n";
    if (!p.comment.empty()) out += "Comment=" + EscapeDesktopString(p.comment) + "\n";
    // TryExec holds a plain path, not a command line, so it gets string escaping without the
    // quoting that Exec needs.
    out += "TryExec=" + EscapeDesktopString(p.executablePath) + "\n";
    // %f is added after quoting: inside the argument its '%' would be doubled, and the desktop
    // would no longer replace it with the opened file.
    out += "Exec=" + QuoteDesktopArgument(p.executablePath) + " %f\n";
    out += "Terminal=false\n";
    out += "MimeType=" + p.fileType.mimeType + ";\n";
    out += "Categories=" + p.categories + "\n";
    return true;
}

bool VQFormatMimeTypeXml(const VQDesktopProgram& p, std::string& out) {
    out.clear();
    if (!AcceptDesktopProgram(p)) return false;
    out += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    out += "  <mime-type type=\"" + EscapeMimeXml(p.fileType.mimeType) + "\">\n";
    out += "    <comment>" + EscapeMimeXml(p.fileType.comment) + "</comment>\n";
    out += "    <glob pattern=\"*." + EscapeMimeXml(p.fileType.extension) + "\"/>\n";
    if (p.fileType.magic.size() == 4) {
        // The archive string: FF FE FF, the length 4, then four UTF-16LE characters.
        const auto& m = p.fileType.magic;
        // Builds the big-endian value of two UTF-16LE characters: 'v' and 'q' are stored as 76 00
        // 71 00 and give 0x76007100. Unsigned parameters keep high bytes from being sign-extended
        // into extra digits.
        auto word = [](unsigned char a, unsigned char b) {
            char text[16];
            std::snprintf(text, sizeof text, "0x%02x00%02x00", unsigned(a), unsigned(b));
            return std::string(text);
        };
        out += "    <magic priority=\"60\">\n";
        // Nested matches must all hold, so the header at offset 0 and both character pairs at 4
        // and 8 are required.
        out += "      <match type=\"big32\" offset=\"0\" value=\"0xfffeff04\">\n";
        out += "        <match type=\"big32\" offset=\"4\" value=\"" + word(m[0], m[1]) + "\">\n";
        out += "          <match type=\"big32\" offset=\"8\" value=\"" + word(m[2], m[3]) + "\"/>\n";
        out += "        </match>\n";
        out += "      </match>\n";
        out += "    </magic>\n";
    }
    out += "  </mime-type>\n";
    out += "</mime-info>\n";
    return true;
}

std::string VQDesktopEntryPath(const VQDesktopProgram& program, const std::string& dataFolder) {
    return DataFolderOr(dataFolder) + "/applications/" + program.id + ".desktop";
}

std::string VQMimeTypePath(const VQDesktopProgram& program, const std::string& dataFolder) {
    return DataFolderOr(dataFolder) + "/mime/packages/" + program.id + ".xml";
}

bool VQRegisterDesktopProgram(const VQDesktopProgram& program, const std::string& dataFolder, VQFileException* error) {
    std::string entry, mime;
    // Resolved once, so both files go under the same folder; the path functions return a non-empty
    // folder unchanged.
    const std::string folder = DataFolderOr(dataFolder);
    // Both texts are formatted before anything is written, so a refused program leaves no file
    // behind.
    if (folder.empty() || folder.front() != '/' || !VQFormatDesktopEntry(program, entry) ||
        !VQFormatMimeTypeXml(program, mime)) {
        if (error) *error = VQFileException(VQFileException::badPath, 3, VQString::FromUtf8(program.executablePath));
        return false;
    }
    // The MIME package goes first, and a failure there skips the desktop entry. If the entry fails
    // instead, the package stays on disk.
    return WriteDesktopFile(VQMimeTypePath(program, folder), mime, error) &&
           WriteDesktopFile(VQDesktopEntryPath(program, folder), entry, error);
}

bool VQRefreshDesktopDatabases(const std::string& dataFolder) {
    const std::string folder = DataFolderOr(dataFolder);
    if (folder.empty()) return false;
    // The tool takes the folder above "packages", where the XML files are written.
    int mime = RunDesktopTool("update-mime-database", folder + "/mime");
    int apps = RunDesktopTool("update-desktop-database", folder + "/applications");
    // Both tools run even if the first fails. A missing tool returns 1 and is accepted, so results
    // of 1 and 0 give true, while a -1 from either gives false.
    return mime >= 0 && apps >= 0;
}
