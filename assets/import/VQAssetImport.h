#pragma once
// The import of media files into a library: one file becomes a source asset (which
// remembers the file), definitions in the library's dictionary and assets for them, as
// one undo step that is taken back whole when anything fails. A SWF is merged (its
// symbols become assets; symbols whose names the library already has are mapped onto
// the library's) or, dropped into a folder, kept whole as one embedded movie.

#include <cstdint>

#include "foundation/text/VQString.h"

class VQCAsset;
class VQCAssetBase;
class VQCAssetSource;
class VQMapDWordToDWord;
class VQRenderDictionary;
class VQStringList;
class VQUndoMapStringToUndoObject;

class VQAssetImport {
public:
    // Classifier values: the asset type code plus one; 0 makes no asset.
    enum Classification : int32_t {
        kNoAsset = 0,
        kDesignElement = 3,
        kImage = 4,
        kSound = 5,
        kVideo = 6,
        kMovieClip = 7,
        kFont = 8,
    };
    // "Warning Flags" bits of the two merge questions.
    static constexpr uint32_t kWarnDuplicateNames = 0x80;
    static constexpr uint32_t kWarnSharedResources = 0x100;

    // Imports the file. idRange 0 takes ids of 1 to 0x7FFF, 2 of 0xC001 to 0xFFFE, any
    // other 0x8001 to 0xBFFF. With a target folder a SWF stays whole and the new media
    // go there. A symbol name keeps only that symbol (and what it reaches) of a SWF.
    static bool ImportSourceFile(VQCAssetBase& library, const VQString& path, int32_t idRange, VQCAsset* targetFolder,
                                 const VQString* symbolName, bool adoptBackground, bool adoptStageSize);
    // Maps the new dictionary's names that the library already has onto the library's
    // definitions (asking the author first, unless the warning is off) and records the
    // new source as a dependent of the sources it takes symbols from. False when the
    // author declined.
    static bool MergeDictionary(VQRenderDictionary* dictionary, VQCAssetBase& library, const VQString& sourceName,
                                int32_t sourceId, VQMapDWordToDWord& idMap, VQUndoMapStringToUndoObject* contributed);
    // The source takes the listed names from the sources that provide them: each such
    // source records it as a dependent, and the names enter its contributed names
    // without an asset (BumpAssetRevisions then counts it as one more user). Names it
    // already has stay as they are.
    static void TakeSharedNames(VQCAssetBase& library, const VQStringList& names, int32_t sourceId,
                                VQUndoMapStringToUndoObject* contributed);
    // Makes the assets of the library's named definitions of the source (and shared
    // fonts) that have none yet.
    static void CreateAssetsForDefinitions(VQCAssetBase& library, int32_t sourceId, const VQString* symbolName,
                                           VQCAsset* targetFolder);
    static VQCAsset* CreateAssetForDefinition(VQCAsset* targetFolder, VQCAssetBase& library,
                                              VQRenderDictionary* dictionary, const VQString& name, int32_t sourceId);
    static int32_t ClassifyDefinition(const VQString& name, VQCAssetBase& library, VQRenderDictionary* dictionary);
    // Raises the use count of each library asset a contributed name maps onto that has
    // no asset yet, and enters it.
    static void BumpAssetRevisions(VQCAssetBase& library, VQUndoMapStringToUndoObject* contributed);
    // Merges a movie the program carries (read into dictionary for source, which is
    // already in the library's source folder) into the library: its fonts by name, its
    // symbols, their assets and the names the source contributes. Nothing is asked.
    static void MergeBuiltInMovie(VQCAssetBase& library, VQCAssetSource* source, VQRenderDictionary* dictionary);
};
