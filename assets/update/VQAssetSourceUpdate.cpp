#include "assets/update/VQAssetSourceUpdate.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "assets/core/VQAssetHost.h"
#include "assets/core/VQAssetRenderers.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/import/VQAssetImport.h"
#include "assets/import/VQAssetReports.h"
#include "assets/import/VQImportSavepoint.h"
#include "assets/library/VQCAssetBase.h"
#include "assets/media/VQAssetMediaText.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/theme/VQCAssetTheme.h"
#include "assets/update/VQUpdateRefreshOnReplay.h"
#include "foundation/collections/VQList.h"
#include "foundation/collections/VQMap.h"
#include "foundation/messages/VQOutputSink.h"
#include "foundation/messages/VQOutputTexts.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "foundation/undo/containers/VQUndoMapDWORDToUndoObject.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"
#include "player/display/VQPlayerMovieClip.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"

namespace {

// The library's source-update option: bit 1 keeps the bracket notices quiet.
constexpr uint32_t kQuietBrackets = 0x2;

using NamedAssets = std::vector<std::pair<VQString, VQCAsset*>>;

// The entries of a name map that hold an asset, copied (releasing changes the map).
NamedAssets AssetsOf(VQUndoMapStringToUndoObject* map) {
    NamedAssets entries;
    VQString name;
    VQUndoObject* value = nullptr;
    for (VQPosition position = map->GetStartPosition(); position;) {
        map->GetNextAssoc(position, name, value);
        if (auto* asset = VQDynamicCast<VQCAsset>(static_cast<VQObject*>(value))) entries.emplace_back(name, asset);
    }
    return entries;
}

VQUndoMapDWORDToUndoObject* IdMapOf(VQCAssetBase& library) {
    VQCAssetTheme* theme = library.GetTheme();
    return theme ? theme->GetIdMap() : library.GetIdMap();
}

void Progress(VQCAssetBase& library, uint32_t textId, const VQString& name) {
    VQString text;
    text.Format(VQAssetString(textId).c_str(), name.c_str());
    library.CallProgress(0, &text);
}

// Sends the bracket code (unless the library keeps it quiet) and records it, so that
// undo and redo send its inverse.
void Bracket(VQCAssetBase& library, int32_t code, VQCAssetSource* source, const VQString& title) {
    if (!(library.GetOptionWord() & kQuietBrackets)) library.NotifyChange(code, VQAssetParameter(source));
    library.RecordBoolChange(0, code, title.c_str());
}

// The sources in the library's id map.
std::vector<VQCAssetSource*> SourcesOf(VQCAssetBase& library) {
    VQUndoMapDWORDToUndoObject* idMap = IdMapOf(library);
    uint32_t key = 0;
    VQUndoObject* value = nullptr;
    std::vector<VQCAssetSource*> sources;
    for (VQPosition position = idMap->GetStartPosition(); position;) {
        idMap->GetNextAssoc(position, key, value);
        if (auto* source = VQDynamicCast<VQCAssetSource>(static_cast<VQObject*>(value))) sources.push_back(source);
    }
    return sources;
}

// A source that used a name whose asset a kind change replaces.
struct ReplacedUse {
    VQCAssetSource* source;
    VQString name;
};

// An asset whose kind changed goes whatever its use count: the new kind replaces it for
// every source that used it. The updated source's name waits for the new asset (its
// creation enters it); the other users are returned, to be given the new asset.
void DropAsset(VQCAssetBase& library, VQCAssetSource* updated, const VQString& name, VQCAsset* asset,
               std::vector<ReplacedUse>& otherUsers) {
    for (VQCAssetSource* source : SourcesOf(library)) {
        VQUndoObject* entered = nullptr;
        if (!source->GetContributedNames()->Lookup(name, entered) || entered != asset) continue;
        source->GetContributedNames()->SetAt(name, nullptr);
        if (source != updated) otherUsers.push_back({source, name});
    }
    while (asset->GetUseCount() > 1) asset->DecrementUseCount();
    VQAssetSourceUpdate::ReleaseAsset(library, asset);
}

// The other users of replaced assets use the assets of the new kind.
void TakeReplacements(VQCAssetBase& library, const std::vector<ReplacedUse>& users) {
    for (const ReplacedUse& use : users) {
        VQUndoObject* found = nullptr;
        if (!library.GetNameMap()->Lookup(use.name, found)) continue;
        auto* asset = VQDynamicCast<VQCAsset>(static_cast<VQObject*>(found));
        if (!asset) continue;
        asset->IncrementUseCount();
        use.source->GetContributedNames()->SetAt(use.name, asset);
    }
}

// The library's definitions of the source's symbols that the new file no longer has
// but whose assets another source still uses (they outlived the releases), with
// everything of the source they reach.
std::vector<VQRenderDefinition*> StillUsedDefinitions(VQCAssetBase& library, int32_t sourceId,
                                                      VQRenderDictionary* dictionary) {
    VQRenderDictionary* libraryDictionary = library.GetDictionary();
    std::vector<int32_t> symbols;
    for (const auto& [name, asset] : AssetsOf(library.GetNameMap())) {
        if (asset->GetSourceId() != sourceId || dictionary->FindByName(name)) continue;
        const int32_t id = libraryDictionary->LookupName(name);
        if (id > 0) symbols.push_back(id);
    }
    std::vector<VQRenderDefinition*> kept;
    if (symbols.empty()) return kept;
    libraryDictionary->ClearMarks(false);
    for (int32_t id : symbols) libraryDictionary->MarkReachable(id, true, nullptr);
    libraryDictionary->ForEachDefinition([&](int32_t, VQRenderDefinition* definition) {
        if (definition && definition->IsMarked() && definition->GetAssetKey() == sourceId) kept.push_back(definition);
    });
    libraryDictionary->ClearMarks(false);
    return kept;
}

// The names under which the library binds one of the definitions.
std::vector<VQString> NamesOf(VQRenderDictionary* dictionary, const std::vector<VQRenderDefinition*>& definitions) {
    std::vector<VQString> names;
    if (definitions.empty()) return names;
    dictionary->ForEachName([&](const VQString& name, int32_t id) {
        VQRenderDefinition* definition = dictionary->GetDefinition(id);
        if (std::find(definitions.begin(), definitions.end(), definition) != definitions.end()) names.push_back(name);
    });
    return names;
}

void ShowMessage(uint32_t textId, const VQString& first, const VQString& second = VQString()) {
    VQAssetHost* host = VQGetAssetHost();
    if (!host) return;
    VQString text;
    text.Format(VQAssetString(textId).c_str(), first.c_str(), second.c_str());
    host->ShowMessage(text, VQAssetHost::kIconExclamation);
}

// Tells the author why the source's update was taken back.
void ReportFailedUpdate(VQCAssetSource* source, bool scriptsStopped) {
    if (scriptsStopped) {
        ShowMessage(VQAssetMediaText::kMovieScriptTooLong, source->GetName());
        return;
    }
    const bool found = VQFileStatus::Query(source->GetNativePath()).has_value();
    ShowMessage(found ? VQAssetMediaText::kSourceFileUnreadable : VQAssetMediaText::kSourceFileMissing,
                source->GetName(), source->GetFullPath());
}

}  // namespace

bool VQAssetSourceUpdate::MarkOutdatedSources(VQCAssetBase& library) {
    bool flagged = false;
    library.ForEachLibrarySource([&](VQCAssetSource* source) {
        if (!VQAssetIds::IsSourceId(source->GetSourceId()) || (source->GetSecondWord() & 1) || !source->IsOutdated())
            return;
        source->SetSecondWord(source->GetSecondWord() | 1);
        flagged = true;
    });
    return flagged;
}

bool VQAssetSourceUpdate::UpdateAssetFromSource(bool force, VQCAsset* asset, VQCAssetBase& library) {
    if (!asset) return false;
    VQUndoObject* found = nullptr;
    VQCAssetSource* source = nullptr;
    if (IdMapOf(library)->Lookup(uint32_t(asset->GetSourceId()), found) && found)
        source = VQDynamicCast<VQCAssetSource>(static_cast<VQObject*>(found));
    if (!source) return false;
    const bool runs = source->GetSourceId() < int32_t(VQAssetIds::kFileSourceFloor) || source->IsOutdated() || force;
    bool result = true;
    if (runs) {
        source->AddRef();
        VQString title;
        title.Format(VQAssetString(VQAssetMediaText::kUpdateAssets).c_str(), source->GetName().c_str());
        VQImportSavepoint savepoint;
        VQBeginUndoTransaction(title.c_str());
        VQDisableUndoMerging();
        // An update runs the new file's scripts as an import does, under the same budget.
        const int64_t stoppedBefore = VQAssetRenderer::GetStoppedRuns();
        VQUpdateRefreshOnReplay::Record(library, source->GetSourceId());
        Bracket(library, VQAssetChange::kSourceUpdateBegin, source, title);
        result = source->ReImport(library.GetDictionary());
        const bool scriptsStopped = VQAssetRenderer::GetStoppedRuns() != stoppedBefore;
        result = result && !scriptsStopped;
        Bracket(library, VQAssetChange::kSourceUpdateEnd, source, title);
        VQEnableUndoMerging();
        VQEndUndoTransaction();
        if (!result) savepoint.RollBack();
        if (VQAssetRenderer* preview = library.GetPreviewRenderer()) preview->ReloadLibraryMovie();
        if (!result) ReportFailedUpdate(source, scriptsStopped);
        source->Release();
    }
    library.Refresh(library.GetTheme(), source->GetSourceId());
    return result;
}

bool VQAssetSourceUpdate::UpdateAllSources(VQCAssetBase& library, bool force) {
    library.NotifyChange(VQAssetChange::kSourceUpdateBegin, nullptr);
    library.AddFlags(kFlagUpdatingAll);
    // The sources are collected first: an update may change the folders' lists.
    std::vector<VQCAssetSource*> sources;
    library.ForEachLibrarySource([&](VQCAssetSource* source) {
        source->AddRef();
        sources.push_back(source);
    });
    bool result = true;
    VQCAssetSource* last = nullptr;
    for (VQCAssetSource* source : sources) {
        last = source;
        if (!VQAssetIds::IsSourceId(source->GetSourceId()) || (!force && !source->IsOutdated())) continue;
        if (!UpdateAssetFromSource(force, source, library)) result = false;
    }
    library.SetFlags(library.GetFlags() & ~kFlagUpdatingAll);
    library.NotifyChange(VQAssetChange::kSourceUpdateEnd, last);
    for (VQCAssetSource* source : sources) source->Release();
    return result;
}

bool VQAssetSourceUpdate::ApplyReimportedDictionary(VQCAssetBase& library, VQCAssetSource* source,
                                                    VQRenderDictionary* dictionary) {
    if (!source || !dictionary) return false;
    const int32_t sourceId = source->GetSourceId();
    VQRenderDictionary* libraryDictionary = library.GetDictionary();
    VQUndoMapStringToUndoObject* contributed = source->GetContributedNames();
    dictionary->ExportFontsByName();

    // Obsolete: the source's assets whose names the file no longer has, then the assets
    // of other sources it used under names it no longer has. An asset of the source that
    // another source still uses outlives the first update without its name, and then no
    // longer counts the source among its users (its name left the contributed names).
    VQUndoObject* entered = nullptr;
    for (const auto& [name, asset] : AssetsOf(library.GetNameMap())) {
        if (asset->GetSourceId() != sourceId || dictionary->FindByName(name) || !contributed->Lookup(name, entered))
            continue;
        Progress(library, VQAssetMediaText::kRemovingObsoleteAsset, name);
        ReleaseAsset(library, asset);
    }
    for (const auto& [name, asset] : AssetsOf(contributed)) {
        if (dictionary->FindByName(name)) continue;
        if (asset->GetSourceId() != sourceId) {
            Progress(library, VQAssetMediaText::kRemovingObsoleteAsset, name);
            ReleaseAsset(library, asset);
        }
        contributed->RemoveKey(name);
    }

    // Changed: the new dictionary classified in the renderers. The actor renderer plays
    // a private copy of the movie's root, named for the renderer; the merge takes the
    // movie's own root, or the copy would join the library as a symbol.
    VQRenderDefinition* movieRoot = dictionary->GetDefinition(VQRenderDictionary::kRootId);
    if (movieRoot) movieRoot->AddRef();
    library.KeepPlayedDictionary(dictionary);
    if (VQAssetRenderer* actors = library.GetActorRenderer()) actors->OpenLibraryMovie(dictionary, true);
    if (VQAssetRenderer* analysis = library.GetAnalysisRenderer()) analysis->OpenLibraryMovie(dictionary);
    std::vector<ReplacedUse> replacedUses;
    for (const auto& [name, asset] : AssetsOf(library.GetNameMap())) {
        if (asset->GetSourceId() != sourceId || !dictionary->FindByName(name)) continue;
        const int32_t kind = VQAssetImport::ClassifyDefinition(name, library, dictionary);
        if (kind != asset->GetType() + 1) {
            Progress(library, VQAssetMediaText::kRemovingChangedAsset, name);
            DropAsset(library, source, name, asset, replacedUses);
        } else if (kind == VQAssetImport::kDesignElement) {
            Progress(library, VQAssetMediaText::kUpdatingAsset, name);
            RefreshDesignElement(library, asset, name);
        }
    }

    // Names another source provides stay theirs: the source now depends on it for them,
    // as a merge does.
    VQMapDWordToDWord idMap;
    VQStringList found, conflicts;
    libraryDictionary->FindNameConflicts(dictionary, found, sourceId);
    for (const VQString& name : found)
        if (dictionary->LookupName(name) > 0) conflicts.AddTail(name);
    if (!conflicts.IsEmpty())
        VQAssetReports::ReportNames(VQOutput::kColourWarning, VQOutputText::kDuplicatesOnUpdate, VQString(),
                                    VQOutputText::kDuplicateAsset, conflicts);
    VQAssetImport::TakeSharedNames(library, conflicts, sourceId, contributed);
    // What another source still uses stays, and a name of it that the file still has
    // maps onto it.
    const std::vector<VQRenderDefinition*> kept = StillUsedDefinitions(library, sourceId, dictionary);
    for (const VQString& name : NamesOf(libraryDictionary, kept))
        if (dictionary->LookupName(name) > 0) conflicts.AddTail(name);
    if (!conflicts.IsEmpty()) dictionary->RemoveReplacedSymbols(conflicts, libraryDictionary, idMap);

    // The renderers let go of the new dictionary before its definitions move: a
    // definition an instance holds locked would otherwise unlock against the library.
    {
        VQUndoRecordingSuspender quiet;
        if (VQAssetRenderer* actors = library.GetActorRenderer()) actors->OpenLibraryMovie(libraryDictionary);
        if (VQAssetRenderer* analysis = library.GetAnalysisRenderer()) analysis->OpenLibraryMovie(libraryDictionary);
        if (movieRoot && dictionary->GetDefinition(VQRenderDictionary::kRootId) != movieRoot)
            dictionary->SetDefinition(VQRenderDictionary::kRootId, movieRoot);
    }
    if (movieRoot) movieRoot->Release();
    VQMapStringToDWord replaced;
    replaced.SetCaseSensitive(false);
    // Unstamped for the removal of the source's definitions only, the kept ones stay.
    for (VQRenderDefinition* definition : kept) definition->SetAssetKey(-1);
    libraryDictionary->RemoveAssetDefinitions(sourceId, false, &replaced);
    for (VQRenderDefinition* definition : kept) definition->SetAssetKey(sourceId);
    const VQString merging = VQAssetString(VQAssetMediaText::kMergingNewAssets);
    library.CallProgress(0, &merging);
    std::vector<VQString> names;
    dictionary->ForEachName([&](const VQString& name, int32_t) { names.push_back(name); });
    libraryDictionary->Merge(dictionary, nullptr, idMap, false, false);
    for (const VQString& name : names) {
        VQUndoObject* existing = nullptr;
        if (libraryDictionary->FindByName(name) && !contributed->Lookup(name, existing))
            contributed->SetAt(name, nullptr);
    }
    libraryDictionary->RemapForAssetKey(sourceId, replaced);
    VQAssetImport::CreateAssetsForDefinitions(library, sourceId, nullptr, nullptr);
    VQAssetImport::BumpAssetRevisions(library, contributed);
    TakeReplacements(library, replacedUses);
    library.OnDefinitionsReimported(libraryDictionary, &idMap);
    return true;
}

bool VQAssetSourceUpdate::RefreshDesignElement(VQCAssetBase& library, VQCAsset* designElement,
                                               const VQString& symbolName) {
    VQAssetRenderer* renderer = library.GetActorRenderer();
    if (!renderer || !designElement) return false;
    VQPlayerMovieClip* instance = renderer->CreateActorPreview(symbolName, nullptr, nullptr, false);
    if (!instance) return false;
    {
        VQRenderActionObject hold(instance);
        renderer->AdvanceOnce();
        designElement->RefreshFromActorInstance(instance);
    }
    renderer->UpdateNow();
    return true;
}

bool VQAssetSourceUpdate::ReleaseAsset(VQCAssetBase& library, VQCAsset* asset) {
    if (!asset) return false;
    asset->AddRef();
    asset->DecrementUseCount();
    if (asset->GetUseCount() == 0) {
        library.OnAssetRemoved(asset);
        const VQString symbol = asset->GetSymbolName();
        VQUndoObject* named = nullptr;
        if (!symbol.IsEmpty() && library.GetNameMap()->Lookup(symbol, named) && named == asset)
            library.GetNameMap()->RemoveKey(symbol);
        if (VQCAsset* parent = asset->GetParent()) parent->RemoveChild(asset);
        VQRenderDictionary* dictionary = library.GetDictionary();
        asset->RemoveGeneratedSymbols(dictionary);
        if (!symbol.IsEmpty() && dictionary->LookupName(symbol) != -1) dictionary->RemoveName(symbol);
    }
    asset->Release();
    return true;
}

bool VQAssetSourceUpdate::RemoveSource(VQCAssetBase& library, VQCAssetSource* source) {
    if (!source || !VQAssetIds::IsSourceId(source->GetSourceId())) return false;
    VQStringList dependents;
    source->GetDependentNames(dependents);
    if (!dependents.IsEmpty()) {
        VQString list;
        for (const VQString& name : dependents) list += VQString(u"\r\n") + name;
        VQString text;
        text.Format(VQAssetString(VQAssetMediaText::kSourceHasDependents).c_str(), source->GetName().c_str(),
                    source->GetName().c_str(), list.c_str());
        if (VQAssetHost* host = VQGetAssetHost()) host->ShowMessage(text, VQAssetHost::kIconStop);
        // The asset library's errors are written in the warning colour, as its warnings
        // are: the author asked for the removal and has the message already, so the output
        // pane is not brought to the front.
        VQAssetReports::ReportNames(VQOutput::kColourWarning, VQOutputText::kCannotRemoveSource, source->GetName(),
                                    VQOutputText::kDependentAsset, dependents);
        return false;
    }
    const int32_t sourceId = source->GetSourceId();
    source->AddRef();
    VQString title;
    title.Format(VQAssetString(VQAssetMediaText::kRemoveSource).c_str(), source->GetName().c_str());
    VQBeginUndoTransaction(title.c_str());
    VQDisableUndoMerging();
    if (!(library.GetOptionWord() & kQuietBrackets)) library.NotifyChange(VQAssetChange::kSourceRemovalBegin,
                                                                          VQAssetParameter(source));
    library.RecordBoolChange(0, VQAssetChange::kSourceRemovalBegin, title.c_str());

    for (VQCAssetSource* other : SourcesOf(library)) {
        uint32_t owner = 0;
        if (other->GetDependents()->Lookup(uint32_t(sourceId), owner)) other->GetDependents()->RemoveKey(uint32_t(sourceId));
    }
    for (const auto& [name, asset] : AssetsOf(library.GetNameMap()))
        if (asset->GetSourceId() == sourceId) ReleaseAsset(library, asset);
    // The assets of other sources this one used under its names lose that user.
    for (const auto& [name, asset] : AssetsOf(source->GetContributedNames()))
        if (asset->GetSourceId() != sourceId && asset->GetSourceId() != VQAssetIds::kSharedFontKey)
            ReleaseAsset(library, asset);
    ReleaseAsset(library, source);
    library.GetDictionary()->RemoveAssetDefinitions(sourceId, true, nullptr);

    if (!(library.GetOptionWord() & kQuietBrackets)) library.NotifyChange(VQAssetChange::kSourceRemovalEnd,
                                                                          VQAssetParameter(source));
    library.RecordBoolChange(0, VQAssetChange::kSourceRemovalEnd, title.c_str());
    VQEnableUndoMerging();
    VQEndUndoTransaction();
    source->Release();
    return true;
}
