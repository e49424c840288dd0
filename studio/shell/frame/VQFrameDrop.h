#pragma once
// Files dropped on the main frame, in drop order: a theme file (its extension, in any
// case, contains "vqct") opens as a document; any other file is imported into the open
// document as an asset while the authoring frame shows it, and opens as a document
// otherwise. An import runs from the first file that is imported to the end of the
// drop, and is ended before a theme file opens (a new one begins after it when a file
// after it is imported).

#include <functional>
#include <string>
#include <vector>

class VQStudioDocumentSlot;

// Whether a file's extension names a theme file ("design.VQCT").
bool VQIsThemeFileName(const std::string& path);

class VQFrameDrop {
public:
    // openDocument: the application's OpenDocumentFile (it reports failures itself);
    // canImport: whether the active workspace's frame is the open document's.
    VQFrameDrop(VQStudioDocumentSlot& document, std::function<bool(const std::string&)> openDocument,
                std::function<bool()> canImport);
    void Drop(const std::vector<std::string>& paths);

private:
    VQStudioDocumentSlot& m_document;
    std::function<bool(const std::string&)> m_openDocument;
    std::function<bool()> m_canImport;
};
