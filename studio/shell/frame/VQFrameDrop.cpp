/*
 * Sorts dropped paths into files to import and documents to open, keeping their order. Imports
 * gather in a list that is handed over before the next open and at the end: a.png, b.png, c.vqct,
 * d.png gives an import of two, an open, then an import of one if importing is still possible.
 */
#include "studio/shell/frame/VQFrameDrop.h"

#include "studio/shell/app/VQStudioDocumentSlot.h"

bool VQIsThemeFileName(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder, so "a.vqct/readme" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return false;
    std::string extension = path.substr(dot + 1);
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return extension.find("vqct") != std::string::npos;
}

VQFrameDrop::VQFrameDrop(VQStudioDocumentSlot& document, std::function<bool(const std::string&)> openDocument,
                         std::function<bool()> canImport)
    : m_document(document), m_openDocument(std::move(openDocument)), m_canImport(std::move(canImport)) {}

void VQFrameDrop::Drop(const std::vector<std::string>& paths) {
    // Files in a row that go into the document are one drop, one undo step.
    std::vector<std::string> imported;
    auto importRun = [&] {
        if (!imported.empty()) m_document.ImportDroppedFiles(imported);
        imported.clear();
    };
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        // Asked anew for each path, since an open earlier in the loop can change the answer.
        if (!VQIsThemeFileName(path) && m_document.IsOpen() && m_canImport()) {
            imported.push_back(path);
            continue;
        }
        importRun();
        m_openDocument(path);
    }
    importRun();
}
