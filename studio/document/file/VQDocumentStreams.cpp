/*
 * Stores and reloads the theme dictionary's entries with ids 0x8000 to 0xBFFF. Write selects them
 * through the dictionary's marks, clearing old marks first so that no other definition is stored.
 */
#include "studio/document/file/VQDocumentStreams.h"

#include "foundation/archive/VQArchive.h"
#include "swf/core/VQRenderDictionary.h"

void VQThemeEntries::Write(VQArchive& archive, VQRenderDictionary& dictionary) {
    dictionary.ClearMarks(false);
    dictionary.MarkIdRange(VQDocumentStreams::kThemeEntryFirst, VQDocumentStreams::kThemeEntryLast);
    dictionary.StoreContents(archive);
    dictionary.ClearMarks(false);
}

void VQThemeEntries::Read(VQArchive& archive, VQRenderDictionary& dictionary) {
    VQArchiveContextScope context(archive, static_cast<VQObject*>(&dictionary));
    dictionary.Serialize(archive);
}
