#include "studio/shell/frame/VQFrameDrop.h"

#include "studio/shell/app/VQStudioDocumentSlot.h"

bool VQIsThemeFileName(const std::string& path) {
    const size_t dot = path.find_last_of('.');
    const size_t slash = path.find_last_of('/');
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
    bool importing = false;
    for (const std::string& path : paths) {
        if (path.empty()) continue;
        const bool intoDocument = !VQIsThemeFileName(path) && m_document.IsOpen() && m_canImport();
        if (intoDocument) {
            if (!importing) m_document.BeginImport();
            importing = true;
            m_document.ImportFile(path);
            continue;
        }
        if (importing) m_document.EndImport();
        importing = false;
        m_openDocument(path);
    }
    if (importing) m_document.EndImport();
}
