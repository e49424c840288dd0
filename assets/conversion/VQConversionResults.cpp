/*
 * Moves converted definitions into the library under their new ids and words the message for a
 * conversion that failed.
 */
#include "assets/conversion/VQConversionResults.h"

#include "foundation/collections/VQMap.h"
#include "foundation/undo/VQUndoManager.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"

void VQMoveConvertedDefinitions(const std::vector<VQConvertedDefinition>& moves, VQRenderDictionary* library) {
    VQMapDWordToDWord idMap;
    // The map must be complete before the first move, since a definition may refer to a later one.
    // With moves 3 to 40 and 4 to 41, a reference to 4 inside definition 3 becomes 41.
    for (const VQConvertedDefinition& move : moves)
        idMap[uint32_t(move.definition->GetId())] = uint32_t(move.targetId);
    // Suspends undo recording until the function returns.
    VQUndoRecordingSuspender noRecords;
    for (const VQConvertedDefinition& move : moves) {
        VQRenderDefinition* definition = move.definition;
        // Held while it leaves the converter's dictionary for the library's.
        definition->AddRef();
        definition->SetDictionary(library);
        definition->AddFlags(VQRenderDefinition::flagRemapPending);
        definition->SetRemappedId(move.targetId);
        definition->ApplyIdRemap(idMap);
        library->SetDefinition(move.targetId, definition);
        definition->Release();
    }
}

VQString VQConversionFailureText(const VQString& fileName, const std::string& reason) {
    VQString text;
    // The reason arrives as UTF-8 and is converted; its temporary string lives until Format
    // returns.
    text.Format(u"Corvantide could not finish importing the media file \"%s\": %s.\r\n\r\nNothing of the file was "
                u"added to the library; undo the import to remove its empty entry.",
                fileName.c_str(), VQString::FromUtf8(reason).c_str());
    return text;
}
