#include "assets/update/VQAssetSourceUpdate.h"

#include <utility>
#include <vector>

#include "assets/core/VQAssetHost.h"
#include "assets/core/VQAssetRenderers.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/import/VQAssetImport.h"
#include "assets/import/VQImportSavepoint.h"
#include "assets/library/VQCAssetBase.h"
#include "assets/media/VQAssetMediaText.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/theme/VQCAssetTheme.h"
#include "assets/update/VQUpdateRefreshOnReplay.h"
#include "foundation/collections/VQList.h"
#include "foundation/collections/VQMap.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "foundation/undo/containers/VQUndoMapDWORDToUndoObject.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"
#include "player/display/VQPlayerMovieClip.h"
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

// An asset whose kind changed goes whatever its use count: the new kind replaces it.
void DropAsset(VQCAssetBase& library, VQCAsset* asset) {
    while (asset->GetUseCount() > 1) asset->DecrementUseCount();
    VQAssetSourceUpdate::ReleaseAsset(library, asset);
}

}  // namespace

bool VQAssetSourceUpdate::MarkOutdatedSources(VQCAssetBase& library) {
    VQCAsset* folder = library.GetFolder(VQCAssetBase::kSourceFilesSlot);
    if (!folder) return false;
    bool flagged = false;
    VQCAssetBase::ForEachSource(folder, [&](VQCAssetSource* source) {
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
        VQUpdateRefreshOnReplay::Record(library, source->GetSourceId());
        Bracket(library, VQAssetChange::kSourceUpdateBegin, source, title);
        result = source->ReImport(library.GetDictionary());
        Bracket(library, VQAssetChange::kSourceUpdateEnd, source, title);
        VQEnableUndoMerging();
        VQEndUndoTransaction();
        if (!result) savepoint.RollBack();
        if (VQAssetRenderer* preview = library.GetPreviewRenderer()) preview->ReloadLibraryMovie();
        source->Release();
    }
    library.Refresh(library.GetTheme(), source->GetSourceId());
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
    // of other sources it used under names it no longer has.
    for (const auto& [name, asset] : AssetsOf(library.GetNameMap())) {
        if (asset->GetSourceId() != sourceId || dictionary->FindByName(name)) continue;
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

    // Changed: the new dictionary classified in the renderers.
    library.KeepPlayedDictionary(dictionary);
    if (VQAssetRenderer* actors = library.GetActorRenderer()) actors->OpenLibraryMovie(dictionary, true);
    if (VQAssetRenderer* analysis = library.GetAnalysisRenderer()) analysis->OpenLibraryMovie(dictionary);
    for (const auto& [name, asset] : AssetsOf(library.GetNameMap())) {
        if (asset->GetSourceId() != sourceId || !dictionary->FindByName(name)) continue;
        const int32_t kind = VQAssetImport::ClassifyDefinition(name, library, dictionary);
        if (kind != asset->GetType() + 1) {
            Progress(library, VQAssetMediaText::kRemovingChangedAsset, name);
            DropAsset(library, asset);
        } else if (kind == VQAssetImport::kDesignElement) {
            Progress(library, VQAssetMediaText::kUpdatingAsset, name);
            RefreshDesignElement(library, asset, name);
        }
    }

    // Names another source provides stay theirs.
    VQMapDWordToDWord idMap;
    VQStringList found, conflicts;
    libraryDictionary->FindNameConflicts(dictionary, found, sourceId);
    for (const VQString& name : found)
        if (dictionary->LookupName(name) > 0) conflicts.AddTail(name);
    if (!conflicts.IsEmpty()) dictionary->RemoveReplacedSymbols(conflicts, libraryDictionary, idMap);

    // The renderers let go of the new dictionary before its definitions move: a
    // definition an instance holds locked would otherwise unlock against the library.
    {
        VQUndoRecordingSuspender quiet;
        if (VQAssetRenderer* actors = library.GetActorRenderer()) actors->OpenLibraryMovie(libraryDictionary);
        if (VQAssetRenderer* analysis = library.GetAnalysisRenderer()) analysis->OpenLibraryMovie(libraryDictionary);
    }
    VQMapStringToDWord replaced;
    replaced.SetCaseSensitive(false);
    libraryDictionary->RemoveAssetDefinitions(sourceId, false, &replaced);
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

    VQUndoMapDWORDToUndoObject* idMap = IdMapOf(library);
    uint32_t key = 0;
    VQUndoObject* value = nullptr;
    std::vector<VQCAssetSource*> sources;
    for (VQPosition position = idMap->GetStartPosition(); position;) {
        idMap->GetNextAssoc(position, key, value);
        if (auto* other = VQDynamicCast<VQCAssetSource>(static_cast<VQObject*>(value))) sources.push_back(other);
    }
    for (VQCAssetSource* other : sources) {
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
