/*
 * Brings a media file into a library inside one undo transaction guarded by a savepoint. A SWF to
 * be merged is first read into a dictionary of its own and checked for names the library already
 * has; other kinds are read straight into the library's dictionary. The named definitions are then
 * classified, some sprites by running them in the analysis renderer, and get assets. For a merged
 * movie the contributed names link the steps: a name is entered with null, filled when its asset
 * is made, and one still null at the end counts as another use of an existing asset.
 */
#include "assets/import/VQAssetImport.h"

#include <utility>
#include <vector>

#include "assets/core/VQAssetHost.h"
#include "assets/core/VQAssetNames.h"
#include "assets/core/VQAssetRenderers.h"
#include "assets/core/VQAssetScriptBudget.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/import/VQAssetImportHooks.h"
#include "assets/import/VQAssetReports.h"
#include "assets/import/VQImportSavepoint.h"
#include "assets/library/VQCAssetBase.h"
#include "assets/media/VQAssetMediaText.h"
#include "assets/source/VQCAssetSourceSWF.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/collections/VQList.h"
#include "foundation/collections/VQMap.h"
#include "foundation/messages/VQOutputSink.h"
#include "foundation/messages/VQOutputTexts.h"
#include "foundation/object/VQClassRegistry.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "foundation/undo/containers/VQUndoMapDWORDToUndoObject.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "render/bitmap/VQRenderBitmapDef.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/movie/VQRenderSWFDef.h"
#include "swf/sound/VQRenderSoundDef.h"
#include "swf/text/VQRenderFontDef.h"
#include "swf/timeline/VQRenderSpriteDef.h"
#include "swf/video/VQRenderVideoStreamDef.h"

namespace {

int32_t FirstFreeIdOfRange(VQRenderDictionary* dictionary, int32_t idRange) {
    if (idRange == 0) return dictionary->FindFreeId();
    if (idRange == 2) return dictionary->FindFreeIdTop();
    return dictionary->FindFreeIdHigh();
}

// The part after the last separator (either form), the whole path without one.
VQString FileNameOf(const VQString& path) {
    // The later of the two separators wins, so mixed paths work: in "C:\media/a.swf" they stand at
    // 2 and 8, and Mid(9) gives "a.swf". With neither, both searches give a negative index and the
    // path is returned whole.
    const int last = std::max(path.ReverseFind(u'\\'), path.ReverseFind(u'/'));
    return last >= 0 ? path.Mid(last + 1) : path;
}

// The text of textId is a format string that takes the argument. Without a host nothing is shown,
// and the caller carries on as if it had been.
void ShowMessage(uint32_t textId, const VQString& argument, VQMessageIcon icon) {
    VQAssetHost* host = VQGetAssetHost();
    if (!host) return;
    VQString text;
    text.Format(VQAssetString(textId).c_str(), argument.c_str());
    host->ShowMessage(text, icon);
}

// A merge question: asked while its warning bit is set; otherwise answered Yes (with
// the asterisk sound for the duplicate-names question).
bool Agrees(uint32_t warningBit, const VQString& text) {
    VQAssetHost* host = VQGetAssetHost();
    if (!host) return true;
    if (!host->IsWarningEnabled(warningBit)) {
        if (warningBit == VQAssetImport::kWarnDuplicateNames) host->Beep(VQAssetHost::kIconInformation);
        return true;
    }
    // Only an explicit No declines; another answer counts as agreement. A missing host agrees too,
    // so an import without a user interface runs through its merge questions.
    return host->AskQuestion(warningBit, text, VQAssetString(VQAssetText::kWarning)) != VQAssetHost::kAnswerNo;
}

// The class of the assets of a classifier value (design elements come from their own
// module through the class registry).
int32_t ClassIdOf(int32_t classification) {
    switch (classification) {
    case VQAssetImport::kDesignElement: return VQAssetClassId::kDesignElement;
    case VQAssetImport::kImage: return VQAssetClassId::kImage;
    case VQAssetImport::kSound: return VQAssetClassId::kSound;
    case VQAssetImport::kVideo: return VQAssetClassId::kVideo;
    case VQAssetImport::kMovieClip: return VQAssetClassId::kMovieClip;
    case VQAssetImport::kFont: return VQAssetClassId::kFont;
    default: return 0;
    }
}

// Design elements and fonts go to their fixed folders even when a target folder is given. The
// other kinds prefer the target folder and fall back to the folder of their kind, with movie clips
// as the default.
VQCAsset* DefaultFolder(VQCAssetBase& library, int32_t classification, VQCAsset* targetFolder) {
    switch (classification) {
    case VQAssetImport::kDesignElement: return library.GetFolder(VQCAssetBase::kMiscellaneousSlot);
    case VQAssetImport::kFont: return library.GetFolder(VQCAssetBase::kFontsSlot);
    default: break;
    }
    if (targetFolder) return targetFolder;
    switch (classification) {
    case VQAssetImport::kImage: return library.GetFolder(VQCAssetBase::kPicturesSlot);
    case VQAssetImport::kSound: return library.GetFolder(VQCAssetBase::kSoundsSlot);
    case VQAssetImport::kVideo: return library.GetFolder(VQCAssetBase::kVideosSlot);
    default: return library.GetFolder(VQCAssetBase::kMovieClipsSlot);
    }
}

// Searches the theme's id map when the library has a theme, otherwise the library's own. Null when
// the id is unknown, its entry is empty or the object is not a source.
VQCAssetSource* SourceOf(VQCAssetBase& library, int32_t sourceId) {
    VQCAssetTheme* theme = library.GetTheme();
    VQUndoMapDWORDToUndoObject* idMap = theme ? theme->GetIdMap() : library.GetIdMap();
    VQUndoObject* found = nullptr;
    if (!idMap->Lookup(uint32_t(sourceId), found) || !found) return nullptr;
    return VQDynamicCast<VQCAssetSource>(static_cast<VQObject*>(found));
}

// The names the new dictionary binds (only those kept, when only marked ones move).
std::vector<VQString> NamesOf(VQRenderDictionary* dictionary, bool onlyMarked) {
    std::vector<VQString> names;
    dictionary->ForEachName([&](const VQString& name, int32_t id) {
        // A name whose id has no definition is left out, since no asset could be made for it.
        VQRenderDefinition* definition = dictionary->GetDefinition(id);
        if (definition && (!onlyMarked || definition->IsMarked())) names.push_back(name);
    });
    return names;
}

// Enters the names without an entry yet, with no asset (the assets follow).
void EnterContributedNames(VQUndoMapStringToUndoObject* contributed, const std::vector<VQString>& names,
                           VQRenderDictionary* library) {
    if (!contributed) return;
    for (const VQString& name : names) {
        VQUndoObject* existing = nullptr;
        // A name must already resolve in the library's dictionary, so this runs after the merge.
        // An existing entry is kept as it is; writing null over it would lose its asset and make
        // BumpAssetRevisions count that asset again.
        if (library->FindByName(name) && !contributed->Lookup(name, existing)) contributed->SetAt(name, nullptr);
    }
}

}  // namespace

bool VQAssetImport::ImportSourceFile(VQCAssetBase& library, const VQString& path, int32_t idRange,
                                     VQCAsset* targetFolder, const VQString* symbolName, bool adoptBackground,
                                     bool adoptStageSize) {
    if (library.ContainsSourceFile(path)) {
        ShowMessage(VQAssetMediaText::kFileAlreadyAdded, path, VQAssetHost::kIconExclamation);
        return false;
    }
    VQRenderDictionary* libraryDictionary = library.GetDictionary();
    // Taken before anything is read, as the starting id handed to the source's ImportFile.
    const int32_t freeId = FirstFreeIdOfRange(libraryDictionary, idRange);
    const VQString fileName = FileNameOf(path);
    const VQImportChoice choice = VQChooseImportSource(path, targetFolder != nullptr);
    if (!choice.found) {
        // Refused before anything is recorded: the author's own steps, undo and redo,
        // stay as they were.
        if (choice.messageId) ShowMessage(choice.messageId, fileName, VQAssetHost::kIconExclamation);
        return false;
    }

    // One script budget for the whole import: the first runaway ends it.
    VQAssetScriptBudget scripts;
    // Set up before the transaction opens, so that a rollback covers all the transaction records.
    VQImportSavepoint savepoint;
    VQString title;
    title.Format(VQAssetString(VQAssetMediaText::kImportAssets).c_str(), fileName.c_str());
    VQBeginUndoTransaction(title.c_str());

    VQCAsset* folder = library.GetFolder(VQCAssetBase::kSourceFilesSlot);
    VQCAssetSource* source = folder ? VQCreateImportSource(choice.kind) : nullptr;
    // Zero means fail() shows nothing. That is how a declined merge ends quietly: the author has
    // just answered No and needs no second message.
    uint32_t messageId = source ? 0 : VQAssetMediaText::kFileNotSupported;
    VQRenderDictionary* newDictionary = nullptr;

    // The common way out after the transaction has begun. The source is taken out of the folder
    // while the transaction is still open, then the transaction is ended and rolled back; the
    // message follows once the library is restored. The source is released last, because the
    // earlier steps may still use it. Each later failure must return through here, or the
    // transaction stays open.
    auto fail = [&]() {
        if (source && source->GetParent() == folder) folder->RemoveChild(source);
        if (newDictionary) newDictionary->Release();
        VQEndUndoTransaction();
        savepoint.RollBack();
        if (messageId) ShowMessage(messageId, fileName, VQAssetHost::kIconExclamation);
        if (source) source->Release();
        return false;
    };
    auto scriptsStopped = [&]() {
        if (!VQAssetScriptBudget::IsSpent()) return false;
        messageId = VQAssetMediaText::kMovieScriptTooLong;
        return true;
    };
    if (!source) return fail();

    // This reference keeps the source alive until the end of the import, even after fail() has
    // taken it out of the folder.
    source->SetRefCounted();
    source->AddRef();
    const int32_t sourceId = int32_t(library.TakeNextSourceId());
    source->AddFlags(VQAssetFlag::kLibraryOrSource);
    source->SetSourceId(sourceId);

    if (choice.kind == VQImportSourceKind::kMovie) {
        auto* movie = VQDynamicCast<VQCAssetSourceSWF>(source);
        if (!movie) return fail();
        // The movie is read apart from the library, so that name conflicts can be settled before
        // its definitions mix with the library's.
        newDictionary = new VQRenderDictionary;
        newDictionary->SetRefCounted();
        newDictionary->AddRef();
        folder->AddChild(source, false);
        const bool imported = source->ImportFile(path, newDictionary, freeId);
        // Asked before the result of the read, so a movie stopped by its scripts is reported as
        // such and not as unreadable.
        if (scriptsStopped()) return fail();
        if (!imported) {
            messageId = VQAssetMediaText::kMovieUnreadable;
            return fail();
        }
        if (adoptBackground) library.ApplyImportedBackgroundColor(movie->GetBackgroundColor());
        if (adoptStageSize) library.ApplyImportedStageSize(movie->GetMovieWidth(), movie->GetMovieHeight());
        library.PrepareImportDictionary(newDictionary);
        // Done before MergeDictionary, so that the fonts' names take part in the search for
        // conflicts.
        newDictionary->ExportFontsByName();
        VQMapDWordToDWord idMap;
        VQUndoMapStringToUndoObject* contributed = source->GetContributedNames();
        if (!MergeDictionary(newDictionary, library, source->GetName(), sourceId, idMap, contributed)) return fail();

        library.GetIdMap()->SetAt(uint32_t(sourceId), source);
        const VQString merging = VQAssetString(VQAssetMediaText::kMergingNewAssets);
        library.CallProgress(0, &merging);
        const bool onlyMarked = symbolName != nullptr;
        if (onlyMarked) {
            // Marks select what Merge takes. For the symbol "Clip" the roots are "Clip" and
            // "__Packages.Clip", the name under which its class code is exported, each with what
            // it reaches. A root the movie lacks gives -1 and is passed over.
            newDictionary->ClearMarks(false);
            for (const VQString& kept : {*symbolName, VQString(u"__Packages.") + *symbolName}) {
                const int32_t id = newDictionary->LookupName(kept);
                if (id != -1) newDictionary->MarkReachable(id, true, nullptr);
            }
        }
        // Collected before the merge, while the new dictionary still holds its definitions and
        // their marks.
        const std::vector<VQString> names = NamesOf(newDictionary, onlyMarked);
        libraryDictionary->Merge(newDictionary, nullptr, idMap, false, onlyMarked);
        // These calls depend on their order. Say the movie brings "A", which is new, and "B",
        // which the library has. MergeDictionary has entered "B" with null, and this call enters
        // "A" with null. CreateAssetsForDefinitions makes an asset for "A", counts one use and
        // fills its entry, but skips "B". BumpAssetRevisions then finds only "B" still null,
        // raises its asset's use count and fills the entry.
        EnterContributedNames(contributed, names, libraryDictionary);
        CreateAssetsForDefinitions(library, sourceId, symbolName, nullptr);
        if (scriptsStopped()) return fail();
        BumpAssetRevisions(library, contributed);
        library.OnDefinitionsImported(libraryDictionary);
        library.RebuildFontTable();
        newDictionary->Release();
        // Cleared because fail() releases whatever dictionary this still points to.
        newDictionary = nullptr;
    } else {
        folder->AddChild(source, true);
        // There is no separate dictionary here and no merge question. Definitions added before a
        // failure are already in the library, and only the savepoint takes them out again.
        if (!source->ImportFile(path, libraryDictionary, freeId)) {
            if (choice.kind == VQImportSourceKind::kMovieBlob) messageId = VQAssetMediaText::kMovieUnreadable;
            return fail();
        }
        library.GetIdMap()->SetAt(uint32_t(sourceId), source);
        // The target folder matters only in this branch: a SWF with a target folder is chosen as
        // kMovieBlob, so the merging branch has none to pass.
        CreateAssetsForDefinitions(library, sourceId, nullptr, targetFolder);
        if (scriptsStopped()) return fail();
        library.OnDefinitionsImported(libraryDictionary);
    }
    VQEndUndoTransaction();
    library.Refresh(library.GetTheme(), sourceId);
    source->Release();
    return true;
}

// Follows the merging branch of ImportSourceFile without the conflict check, so the id map goes
// into the merge empty. It opens no transaction or savepoint of its own and does not release the
// dictionary, which stays with the caller.
void VQAssetImport::MergeBuiltInMovie(VQCAssetBase& library, VQCAssetSource* source, VQRenderDictionary* dictionary) {
    VQRenderDictionary* libraryDictionary = library.GetDictionary();
    dictionary->RemoveOwnClassPackages();
    dictionary->ExportFontsByName();
    VQMapDWordToDWord idMap;
    VQUndoMapStringToUndoObject* contributed = source->GetContributedNames();
    const std::vector<VQString> names = NamesOf(dictionary, false);
    libraryDictionary->Merge(dictionary, nullptr, idMap, false, false);
    EnterContributedNames(contributed, names, libraryDictionary);
    CreateAssetsForDefinitions(library, source->GetSourceId(), nullptr, nullptr);
    BumpAssetRevisions(library, contributed);
    library.CallProgress(0, nullptr);
    library.RebuildFontTable();
}

// Without conflicts neither question is asked and nothing is changed. On false the caller must
// drop the dictionary and roll back, because a No to the second question comes after symbols have
// been removed.
bool VQAssetImport::MergeDictionary(VQRenderDictionary* dictionary, VQCAssetBase& library, const VQString& sourceName,
                                    int32_t sourceId, VQMapDWordToDWord& idMap,
                                    VQUndoMapStringToUndoObject* contributed) {
    VQRenderDictionary* libraryDictionary = library.GetDictionary();
    VQStringList found;
    libraryDictionary->FindNameConflicts(dictionary, found, -1);
    // The stage symbols a renderer enters under negative ids are no symbols of the movie.
    VQStringList conflicts;
    for (const VQString& name : found)
        if (dictionary->LookupName(name) > 0) conflicts.AddTail(name);
    if (conflicts.IsEmpty()) return true;
    VQString question;
    question.Format(VQAssetString(VQAssetMediaText::kDuplicateNames).c_str(), sourceName.c_str());
    if (!Agrees(kWarnDuplicateNames, question)) return false;
    // Reported even when the warning is off and the question was answered without the author, so
    // the replaced names are still listed.
    VQAssetReports::ReportNames(VQOutput::kColourWarning, VQOutputText::kDuplicatesOnImport, VQString(),
                                VQOutputText::kDuplicateAsset, conflicts);
    // The caller passes the same idMap on to Merge, so that references to the removed symbols lead
    // to the library's definitions.
    dictionary->RemoveReplacedSymbols(conflicts, libraryDictionary, idMap);
    if ((dictionary->GetFlags() & VQRenderDictionary::kFlagSharedDependency) &&
        !Agrees(kWarnSharedResources, VQAssetString(VQAssetMediaText::kSharedResourcesRecovered)))
        return false;
    TakeSharedNames(library, conflicts, sourceId, contributed);
    return true;
}

void VQAssetImport::TakeSharedNames(VQCAssetBase& library, const VQStringList& names, int32_t sourceId,
                                    VQUndoMapStringToUndoObject* contributed) {
    for (const VQString& name : names) {
        // The source takes this asset as it is: it counts as one more user of it.
        VQUndoObject* entered = nullptr;
        if (contributed && !contributed->Lookup(name, entered)) contributed->SetAt(name, nullptr);
        VQCAsset* asset = library.FindBySymbolName(name);
        if (!asset) continue;
        VQCAssetTheme* theme = asset->GetTheme();
        VQUndoObject* found = nullptr;
        // An asset with no theme, or whose source id is not in the theme's map, has no source to
        // record a dependent on. Its name has still been entered above.
        if (!theme || !theme->GetIdMap()->Lookup(uint32_t(asset->GetSourceId()), found) || !found) continue;
        auto* owner = VQDynamicCast<VQCAssetSource>(static_cast<VQObject*>(found));
        // A source is not its own dependent.
        if (!owner || owner->GetSourceId() == sourceId) continue;
        uint32_t recorded = 0;
        // If source 9 takes a name provided by source 4, the dependents of 4 get the entry 9 to 4.
        // A second name from source 4 finds that entry and writes nothing, which avoids a needless
        // undo record.
        if (!owner->GetDependents()->Lookup(uint32_t(sourceId), recorded) || recorded != uint32_t(owner->GetSourceId()))
            owner->GetDependents()->SetAt(uint32_t(sourceId), uint32_t(owner->GetSourceId()));
    }
}

void VQAssetImport::CreateAssetsForDefinitions(VQCAssetBase& library, int32_t sourceId, const VQString* symbolName,
                                               VQCAsset* targetFolder) {
    // Reloaded before the loop, because classifying a sprite puts it on the stage of the analysis
    // renderer. Any of the three may be missing.
    for (VQAssetRenderer* renderer :
         {library.GetAnalysisRenderer(), library.GetActorRenderer(), library.GetPreviewRenderer()})
        if (renderer) renderer->ReloadLibraryMovie();
    VQRenderDictionary* dictionary = library.GetDictionary();
    // Copied first, so that making assets, which can run scripts, does not happen in the middle of
    // a walk over the dictionary.
    std::vector<std::pair<VQString, int32_t>> names;
    dictionary->ForEachName([&](const VQString& name, int32_t id) { names.emplace_back(name, id); });
    for (const auto& [name, id] : names) {
        if (name.IsEmpty()) continue;
        VQUndoObject* existing = nullptr;
        // A name that already has an asset is skipped, so a repeated call makes no duplicates. An
        // entry holding null does not count as an asset.
        if (library.GetNameMap()->Lookup(name, existing) && existing) continue;
        VQRenderDefinition* definition = dictionary->GetDefinition(id);
        if (!definition) continue;
        // Only sprites are held to the requested symbol, ignoring case. Fonts, sounds, bitmaps and
        // other definitions that came along with it still get their assets.
        if (symbolName && VQDynamicCast<VQRenderSpriteDef>(definition) && name.CompareNoCase(symbolName->c_str()) != 0)
            continue;
        // The library's dictionary holds the definitions of other sources too; the key keeps this
        // call to its own source and the shared fonts.
        const int32_t key = definition->GetAssetKey();
        if (key != sourceId && key != VQAssetIds::kSharedFontKey) continue;
        // A runaway script ended the job: the import stops here.
        if (VQAssetScriptBudget::IsSpent()) return;
        VQString progress;
        progress.Format(VQAssetString(VQAssetMediaText::kAnalyzingAsset).c_str(), name.c_str());
        library.CallProgress(0, &progress);
        CreateAssetForDefinition(targetFolder, library, dictionary, name, sourceId);
    }
}

// Returns null when the definition gets no asset: its kind is unknown, its class is not
// registered, it has no folder or no free name, or the folder refuses it. The returned asset is
// not owned by the caller, since the creation reference is given back at the end.
VQCAsset* VQAssetImport::CreateAssetForDefinition(VQCAsset* targetFolder, VQCAssetBase& library,
                                                  VQRenderDictionary* dictionary, const VQString& name,
                                                  int32_t sourceId) {
    const int32_t classification = ClassifyDefinition(name, library, dictionary);
    // A classification cut short by the budget may be wrong, so it is dropped and not turned into
    // an asset.
    if (VQAssetScriptBudget::IsSpent()) return nullptr;
    const VQRuntimeClass* record = VQClassRegistry::Get()->FindById(ClassIdOf(classification));
    VQCAsset* folder = DefaultFolder(library, classification, targetFolder);
    if (!record || !folder) return nullptr;
    // Symbols whose names differ only in case ("Clip", "clip") are siblings whose names
    // must not: the later one shows a numbered name and keeps its symbol.
    const VQString shown = VQMakeUniqueAssetName(
        name, [&](const VQString& candidate) { return folder->FindChildByName(candidate) != nullptr; });
    if (shown.IsEmpty()) return nullptr;
    auto* asset = VQDynamicCast<VQCAsset>(record->CreateObject());
    if (!asset) return nullptr;
    asset->SetRefCounted();
    asset->AddRef();
    asset->SetName(shown.c_str());
    asset->SetSymbolName(name);
    // A font carries the shared key in place of the source's id, so it is not tied to the source
    // that happened to bring it. It is also not flagged as made from a definition, and its use is
    // not counted here.
    if (classification == kFont) {
        asset->SetSourceId(VQAssetIds::kSharedFontKey);
    } else {
        asset->AddFlags(VQAssetFlag::kFromDefinition);
        asset->SetSourceId(sourceId);
        asset->IncrementUseCount();
    }
    // Nothing outside the asset has been changed yet, so giving up the one reference is all the
    // cleanup a refusal needs.
    if (!folder->AddChild(asset, true)) {
        asset->Release();
        return nullptr;
    }
    // Keyed by the symbol name, not the shown one, because CreateAssetsForDefinitions looks here
    // by symbol name to see what already has an asset.
    library.GetNameMap()->SetAt(name, asset);
    library.ListenTo(asset);
    // The source that brought the name now provides this asset.
    if (VQCAssetSource* source = SourceOf(library, sourceId)) {
        VQUndoObject* entered = nullptr;
        // Only an entry waiting with null is filled. A name the source never entered stays out,
        // and an asset already entered is not replaced.
        if (source->GetContributedNames()->Lookup(name, entered) && !entered)
            source->GetContributedNames()->SetAt(name, asset);
    }
    asset->UpdateFromDefinition();
    asset->GeneratePreview();
    asset->Release();
    return asset;
}

// Goes from cheap to costly: the definition's type decides first, then a sprite's content, and
// only a sprite still undecided is run. kNoAsset also stands for a sprite that could not be run,
// for want of a renderer, budget or instance.
int32_t VQAssetImport::ClassifyDefinition(const VQString& name, VQCAssetBase& library, VQRenderDictionary* dictionary) {
    VQRenderDefinition* definition = dictionary ? dictionary->FindByName(name) : nullptr;
    if (!definition) return kNoAsset;
    if (VQDynamicCast<VQRenderFontDef>(definition)) return kFont;
    if (VQDynamicCast<VQRenderSoundDef>(definition)) return kSound;
    if (VQDynamicCast<VQRenderBitmapDef>(definition)) return kImage;
    if (VQDynamicCast<VQRenderVideoStreamDef>(definition)) return kVideo;
    if (VQDynamicCast<VQRenderSWFDef>(definition)) return kMovieClip;
    auto* sprite = VQDynamicCast<VQRenderSpriteDef>(definition);
    if (!sprite) return kNoAsset;
    if (sprite->IsSingleImage()) return kImage;
    if (sprite->IsVideoOnly()) return kVideo;
    VQAssetRenderer* renderer = library.GetAnalysisRenderer();
    if (!renderer || VQAssetScriptBudget::IsSpent()) return kNoAsset;
    // The instance's constructors and the member lookups (a member may be a getter) run
    // scripts outside the renderer's ticks: they are held to the budget too.
    VQAssetScriptBudget::Run budget;
    renderer->UpdateNow();
    VQPlayerDisplayObject* instance = renderer->InstantiateSymbol(dictionary, name);
    if (!instance) {
        renderer->UpdateNow();
        return kNoAsset;
    }
    int32_t result = kMovieClip;
    {
        VQRenderActionObject hold(instance);
        // One step forward before the members are looked up, so that those set by the first
        // frame's scripts can be found.
        renderer->AdvanceOnce();
        bool actor = true;
        // All three members must be present and defined. A sprite with only two of them stays a
        // movie clip.
        for (const char16_t* member : {u"VQAddActor", u"VQRemoveActor", u"VQPreview"}) {
            VQRenderActionObject value;
            if (!instance->GetMember(VQRenderActionObject(member), value) || value.IsUndefined()) actor = false;
        }
        if (actor) result = kDesignElement;
    }
    // The instance leaves the stage, so the next symbol is looked at alone.
    renderer->ResetStage();
    renderer->UpdateNow();
    return result;
}

void VQAssetImport::BumpAssetRevisions(VQCAssetBase& library, VQUndoMapStringToUndoObject* contributed) {
    if (!contributed) return;
    VQCAssetTheme* theme = library.GetTheme();
    // The entries are copied because SetAt below changes the map, which must not happen while its
    // positions are being walked.
    std::vector<std::pair<VQString, VQUndoObject*>> entries;
    VQString name;
    VQUndoObject* value = nullptr;
    for (VQPosition position = contributed->GetStartPosition(); position;) {
        contributed->GetNextAssoc(position, name, value);
        entries.emplace_back(name, value);
    }
    for (const auto& [entryName, entryAsset] : entries) {
        if (theme) theme->CallProgress(0, nullptr);
        // An entry with an asset has been dealt with already. Since the entry is filled below
        // after counting, a second call does not count the same use twice.
        if (entryAsset) continue;
        VQUndoObject* found = nullptr;
        if (!library.GetNameMap()->Lookup(entryName, found) || !found) continue;
        auto* asset = VQDynamicCast<VQCAsset>(static_cast<VQObject*>(found));
        if (!asset) continue;
        asset->IncrementUseCount();
        contributed->SetAt(entryName, asset);
    }
}
