#pragma once
// The Studio's document slot filled with the theme document: the program links the shell
// and the document, and this is the one place where the two meet. The document's
// questions and messages go to the program's services; the asset model's go there too
// while the slot exists.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "studio/shell/app/VQStudioDocumentSlot.h"

class VQAppThemeDoc;
class VQCAsset;
class VQCAssetSource;
class VQDocumentHost;

std::unique_ptr<VQStudioDocumentSlot> VQMakeStudioThemeDocument(VQStudioDocumentServices& services);

// A program built on the Studio with a document of its own (a subclass of the theme
// document): make creates it; changed is told the open document after each open and
// null once it closed.
struct VQThemeDocumentHooks {
    std::function<std::unique_ptr<VQAppThemeDoc>(VQDocumentHost& host)> make;
    std::function<void(VQAppThemeDoc* document)> changed;
};
std::unique_ptr<VQStudioDocumentSlot> VQMakeStudioThemeDocument(VQStudioDocumentServices& services,
                                                                VQThemeDocumentHooks hooks);

// What the side panes' windows ask of the slot.
struct VQStudioPaneServices {
    // A message box over the frame (a refused name).
    std::function<void(const std::string&)> showMessage;
    // Imports the files into the category through the document's import.
    std::function<void(const std::vector<std::string>& paths, VQCAsset* category)> importFiles;
    // Runs the import dialog for media into the category.
    std::function<void(VQCAsset* category)> importAssets;
    // A thumbnail's Update Asset and Remove Asset: the source read again from its file,
    // or removed from the theme.
    std::function<void(VQCAssetSource* source)> updateSource;
    std::function<void(VQCAssetSource* source)> removeSource;
    // A one-time Yes/No question (VQStudioDocumentServices::AskOneTimeQuestion).
    std::function<bool(uint32_t flagBit, const std::string& text, const std::string& caption)> askOneTimeQuestion;
};
// Makes the window of a side pane over the document (null for a pane it does not
// fill). The program with windows sets it before the slot is made; without one the
// slot fills no pane.
using VQStudioPaneMaker = std::unique_ptr<VQAppSlotContent> (*)(VQDocumentPane pane, VQToolkitDialog& window,
                                                                VQStudioPaneHost& host, VQAppThemeDoc& document,
                                                                const VQStudioPaneServices& services);
void VQSetStudioPaneMaker(VQStudioPaneMaker maker);
