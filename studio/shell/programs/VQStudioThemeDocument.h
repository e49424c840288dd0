#pragma once
// The Studio's document slot filled with the theme document: the program links the shell
// and the document, and this is the one place where the two meet. The document's
// questions and messages go to the program's services; the asset model's go there too
// while the slot exists.

#include <functional>
#include <memory>
#include <string>

#include "studio/shell/app/VQStudioDocumentSlot.h"

class VQAppThemeDoc;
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
