#pragma once
// The Studio's document slot filled with the theme document: the program links the shell
// and the document, and this is the one place where the two meet. The document's
// questions and messages go to the program's services; the asset model's go there too
// while the slot exists.

#include <memory>
#include <string>

#include "studio/shell/app/VQStudioDocumentSlot.h"

std::unique_ptr<VQStudioDocumentSlot> VQMakeStudioThemeDocument(VQStudioDocumentServices& services);
