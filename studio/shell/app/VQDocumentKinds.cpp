/*
 * Maps a path's extension to the program that owns it and words the message for a file opened in
 * the wrong one. Both public functions look only at the path text, never at the file.
 */
#include "studio/shell/app/VQDocumentKinds.h"

#include <cctype>

namespace {

std::string LowerExtension(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder: "a.b/file" has no extension, while
    // "a.b/file.VQCS" gives "vqcs".
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    std::string extension = path.substr(dot + 1);
    // The cast keeps bytes above 127 from reaching tolower as negative values, which is undefined.
    for (char& c : extension) c = char(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

std::string FileNameOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

VQDocumentProgram VQDocumentProgramOf(const std::string& path) {
    const std::string extension = LowerExtension(path);
    if (extension == "vqcs" || extension == "vqct") return VQDocumentProgram::kStudio;
    if (extension == "vqcd") return VQDocumentProgram::kDesigner;
    return VQDocumentProgram::kUnknown;
}

std::string VQForeignDocumentMessage(const std::string& path, VQDocumentProgram self) {
    const VQDocumentProgram owner = VQDocumentProgramOf(path);
    // An empty result means there is nothing to tell.
    if (owner == VQDocumentProgram::kUnknown || owner == self) return {};
    const std::string name = "\"" + FileNameOf(path) + "\"";
    if (owner == VQDocumentProgram::kDesigner)
        return name +
               " is a Corvantide Designer theme design, not a presentation. Open it with Corvantide "
               "Designer; publish it there for the Studio to use its theme.";
    // The owner can only be the Studio here, so the extension just separates themes from
    // presentations.
    if (LowerExtension(path) == "vqct")
        return name +
               " is a theme published for Corvantide Studio. Open it with Corvantide Studio; the "
               "Designer opens theme designs (.vqcd).";
    return name + " is a Corvantide Studio presentation, not a theme design. Open it with Corvantide Studio.";
}
