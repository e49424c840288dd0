/*
 * Keeps an asset library consistent: its tree of assets, its definition dictionary and the lookup
 * tables derived from them. A load reads the dictionary first, then the tree, and from these
 * rebuilds the folder slots, name map, id map and use counts, in an order where each step needs
 * the ones before it. Adding a font changes dictionary, tree and name map together and then
 * rebuilds the font table. Source files are stored relative to the library's folder, so moving the
 * library rewrites their paths. Importing and updating sources is handed on to other units.
 */
#include "assets/library/VQCAssetBase.h"

#include <algorithm>
#include <climits>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "assets/media/VQCAssetFont.h"
#include "assets/core/VQAssetNames.h"
#include "assets/core/VQAssetRenderers.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/import/VQAssetImport.h"
#include "assets/update/VQAssetSourceUpdate.h"
#include "assets/library/VQAssetPaths.h"
#include "assets/source/VQCAssetSourceSWF.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/fonts/VQFont.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapDWORDToUndoObject.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/text/VQRenderFontDef.h"

VQ_IMPLEMENT_CLASS(VQCAssetBase, VQCAsset, VQCAssetBase::kClassId, VQSchemaVersionable | VQCAssetBase::kVersion)

namespace {
constexpr int32_t kLibraryFontFirstId = 0x8001;
// Only fonts with this bit in their flags are listed by RebuildFontTable.
constexpr uint32_t kLibraryFontFlag = 0x1;
constexpr uint32_t kFontFlagBold = 0x80;
constexpr uint32_t kFontFlagItalic = 0x40;
// Source ids are stored as signed words: a counter read from a file stays below the
// sign bit, so a hostile counter cannot make ids wrap.
constexpr uint32_t kMaxNextSourceId = 0x7FFFFF00u;

// A loaded library never hands out the first source id again: definitions may carry it
// as their key with no source left to show it. The counter is stored as a load takes it,
// so a file read and written again keeps the same bytes.
uint32_t LoadedNextSourceId(uint32_t counter) {
    // The clamp gives the same result when applied twice: 0 becomes kFirstSourceId + 1 and stays
    // there, and 0xFFFFFFFF becomes 0x7FFFFF00.
    return std::clamp(counter, VQAssetIds::kFirstSourceId + 1, kMaxNextSourceId);
}

// Returns the object with one reference that belongs to the caller, who gives it back with
// Release; the library does so in its destructor.
template <typename T>
T* NewCounted() {
    T* object = new T(10);
    object->SetRefCounted();
    object->AddRef();
    return object;
}
}  // namespace

VQCAssetBase::VQCAssetBase() {
    m_type = VQAssetType::kLibrary;
    m_flags |= VQAssetFlag::kLibraryOrSource;
    m_dictionary = new VQRenderDictionary;
    m_dictionary->SetRefCounted();
    m_dictionary->AddRef();
    m_idMap = NewCounted<VQUndoMapDWORDToUndoObject>();
    m_nameMap = NewCounted<VQUndoMapStringToUndoObject>();
}

VQCAssetBase::~VQCAssetBase() {
    DetachChildren(false);
    // The renderers play the dictionary: they go first.
    m_previewRenderer.reset();
    m_actorRenderer.reset();
    m_analysisRenderer.reset();
    // These go only after the renderers, which may refer to what they made of them until they are
    // destroyed.
    for (VQRenderDictionary* played : m_playedDictionaries) played->Release();
    m_nameMap->Release();
    m_idMap->Release();
    m_dictionary->Release();
}

void VQCAssetBase::KeepPlayedDictionary(VQRenderDictionary* dictionary) {
    // The library's own dictionary already has a reference from the constructor. Leaving it and
    // duplicates out means one AddRef per entry, matched by one Release in the destructor.
    if (!dictionary || dictionary == m_dictionary) return;
    for (VQRenderDictionary* played : m_playedDictionaries)
        if (played == dictionary) return;
    dictionary->AddRef();
    m_playedDictionaries.push_back(dictionary);
}

bool VQCAssetBase::CallProgress(int32_t percent, const VQString* text) {
    return m_progress ? m_progress(m_progressContext, percent, text) : true;
}

void VQCAssetBase::ForEachSource(const VQCAsset* folder, const std::function<void(VQCAssetSource*)>& visit) {
    if (!folder || !folder->GetChildren()) return;
    // The visit runs while the child list is being walked, so it must not add or remove children
    // of this folder.
    for (VQUndoObject* element : *folder->GetChildren()) {
        auto* asset = static_cast<VQCAsset*>(element);
        if (asset->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSource))) visit(static_cast<VQCAssetSource*>(asset));
    }
}

// ---- names and fonts ----

VQString VQCAssetBase::MakeUniqueName(const VQString& baseName) const {
    // The dictionary's names ignore case where the name map's do not: a name is free
    // only when neither knows it.
    auto taken = [&](const VQString& candidate) {
        // Lookup needs somewhere to put the asset, but only its answer counts here; -1 from the
        // dictionary means the name is unknown there.
        VQUndoObject* found = nullptr;
        return m_nameMap->Lookup(candidate, found) || m_dictionary->LookupName(candidate) != -1;
    };
    // An empty name is not tried as it stands but goes straight to the numbered form.
    if (baseName.IsEmpty()) return VQNumberedAssetName(VQAssetString(VQAssetText::kFont), taken);
    return VQMakeUniqueAssetName(baseName, taken);
}

VQRenderDefinition* VQCAssetBase::AddFont(const VQString& fontName, VQRenderDefinition* definition) {
    VQString title;
    title.Format(VQAssetString(VQAssetText::kAddFont).c_str(), fontName.c_str());
    VQUndoTransaction transaction(title.c_str());
    // The counter moves on before the checks below, so a call that returns null has used up a
    // number too.
    ++m_nextAssetId;
    // Name and id are both settled before anything is cloned or entered, so a refusal leaves
    // dictionary, tree and name map as they were.
    const VQString uniqueName = MakeUniqueName(fontName);
    if (uniqueName.IsEmpty() || !definition) return nullptr;
    const int32_t id = m_dictionary->FindFreeIdHigh();
    // An id below the library font range is taken as no free id.
    if (id < kLibraryFontFirstId) return nullptr;
    // The library gets its own copy, because the id and asset key set below must not change the
    // caller's definition.
    VQRenderDefinition* clone = definition->Clone();
    clone->SetId(id);
    m_dictionary->SetDefinition(id, clone);
    m_dictionary->SetExportName(uniqueName, id);
    // The font asset: shared fonts carry source id 1.
    auto* asset = new VQCAssetFont;
    asset->SetRefCounted();
    asset->AddRef();
    asset->SetName(uniqueName.c_str());
    asset->SetSymbolName(uniqueName);
    asset->SetSourceId(VQAssetIds::kSharedFontKey);
    clone->SetAssetKey(VQAssetIds::kSharedFontKey);
    // The use is counted here because RestoreUseCounts passes over fonts.
    asset->IncrementUseCount();
    // A library without a fonts folder takes the asset directly under its root.
    VQCAsset* folder = m_folders[kFontsSlot] ? m_folders[kFontsSlot] : this;
    folder->AddChild(asset, true);
    m_nameMap->SetAt(uniqueName, asset);
    // Gives back the reference taken at creation, as this method keeps no hold of its own on the
    // asset.
    asset->Release();
    // Has to follow SetExportName: the table is built by walking the dictionary's names, so an
    // unnamed clone would be missed.
    RebuildFontTable();
    NotifyChange(VQAssetChange::kBelowTheme, nullptr);
    return clone;
}

VQRenderFontDef* VQCAssetBase::FindFontDefinition(const VQString& fontName, bool bold, bool italic) const {
    VQRenderDefinition* found = m_dictionary->FindFont(fontName, bold, italic);
    if (!found || !found->IsKindOf(VQ_RUNTIME_CLASS(VQRenderFontDef))) return nullptr;
    auto* font = static_cast<VQRenderFontDef*>(found);
    // The name is compared again here, so a definition the dictionary finds under a differing name
    // counts as not found.
    return font->GetFontName() == fontName ? font : nullptr;
}

void VQCAssetBase::ClearFontTable() {
    // GetNext moves the position on before the family is deleted, so the walk does not depend on
    // the deleted element. The list holds plain pointers and the library owns the families.
    for (VQPosition position = m_fontTable.GetHeadPosition(); position;) delete m_fontTable.GetNext(position);
    m_fontTable.RemoveAll();
}

void VQCAssetBase::RebuildFontTable() {
    ClearFontTable();
    // Families are gathered by name first and listed in order at the end: finding and
    // inserting into the sorted list one font at a time cost time squared in the fonts.
    std::map<VQString, std::unique_ptr<VQFontFamily>> families;
    m_dictionary->ForEachName([&](const VQString& name, int32_t id) {
        // Passes over id 0 under a non-empty name and id 1 under the empty name.
        if ((id == 0 && !name.IsEmpty()) || (name.IsEmpty() && id == 1)) return;
        VQRenderDefinition* definition = m_dictionary->GetDefinition(id);
        if (!definition || !definition->IsKindOf(VQ_RUNTIME_CLASS(VQRenderFontDef))) return;
        auto* font = static_cast<VQRenderFontDef*>(definition);
        if (!(font->GetFontFlags() & kLibraryFontFlag)) return;
        // The first font of a family creates an empty entry here, which the next step fills; later
        // styles of the same name find the family ready.
        std::unique_ptr<VQFontFamily>& family = families[font->GetFontName()];
        if (!family) {
            family = std::make_unique<VQFontFamily>();
            family->SetFlags(family->GetFlags() | 1);
            family->SetName(font->GetFontName());
            family->SetDisplayName(font->GetFontName().c_str());
        }
        // The description names the definition by its id in the library dictionary.
        VQFont description;
        description.SetName(m_dictionary->GetSourceName());
        description.SetDisplayName(m_dictionary->GetSourceName().c_str());
        description.SetValue(uint32_t(id));
        const uint32_t flags = font->GetFontFlags();
        // Both bits are tested first, or a bold italic font would end up in the bold slot. With
        // the library bit set, flags 0xC1 give bold italic, 0x81 bold, 0x41 italic and 0x01
        // regular.
        if ((flags & kFontFlagBold) && (flags & kFontFlagItalic)) family->SetBoldItalicFont(description);
        else if (flags & kFontFlagBold) family->SetBoldFont(description);
        else if (flags & kFontFlagItalic) family->SetItalicFont(description);
        else family->SetRegularFont(description);
    });
    // The map iterates in name order, which gives the sorted list; release hands each family to
    // the table, and ClearFontTable deletes it.
    for (auto& [name, family] : families) m_fontTable.AddTail(family.release());
}

void VQCAssetBase::RestoreUseCounts() {
    // Counts the contributed entries that hold each asset, over the sources of the library. The
    // second map finds an asset's own source by id.
    std::unordered_map<const VQUndoObject*, int32_t> users;
    std::unordered_map<int32_t, const VQCAssetSource*> sources;
    ForEachLibrarySource([&](VQCAssetSource* source) {
        sources[source->GetSourceId()] = source;
        VQUndoMapStringToUndoObject* contributed = source->GetContributedNames();
        VQString name;
        VQUndoObject* value = nullptr;
        for (VQPosition position = contributed->GetStartPosition(); position;) {
            contributed->GetNextAssoc(position, name, value);
            // An entry bound to no asset counts for nobody.
            if (value) ++users[value];
        }
    });
    VQString name;
    VQUndoObject* value = nullptr;
    for (VQPosition position = m_nameMap->GetStartPosition(); position;) {
        m_nameMap->GetNextAssoc(position, name, value);
        auto* asset = VQDynamicCast<VQCAsset>(static_cast<VQObject*>(value));
        if (!asset || asset->GetType() == VQAssetType::kFont) continue;
        // An asset that no source contributes is not in the map yet and starts at 0.
        int32_t count = users[value];
        // A merged movie counts its own assets through its contributed names.
        auto own = sources.find(asset->GetSourceId());
        // An asset of a picture file with no contributed entry gets 0 + 1 = 1, while one from a
        // merged movie that two sources contribute once each gets 2 and no extra.
        if (own != sources.end() && !own->second->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSourceSWF))) ++count;
        asset->RestoreUseCount(count);
    }
}

// ---- paths ----

VQString VQCAssetBase::GetBaseFolder() const { return VQAssetPathFolder(m_basePath); }

void VQCAssetBase::SetBasePath(const VQString& path) {
    // Must be read before m_basePath changes, since the folder is derived from it and the stored
    // paths can only be resolved against the old one.
    const VQString oldFolder = GetBaseFolder();
    m_basePath = path;
    const VQString newFolder = GetBaseFolder();
    if (oldFolder.Compare(newFolder.c_str()) == 0) return;
    // A resource source's path names a program resource, not a file.
    auto rebase = [&](VQCAssetSource* source) {
        const VQString& stored = source->GetFilePath();
        if (stored.IsEmpty() || source->GetSourceId() < int32_t(VQAssetIds::kFileSourceFloor)) return;
        // With the old folder "Z:\home\lib\", a stored "..\img\a.png" means "Z:\home\img\a.png";
        // for the new folder "Z:\home\img\" it becomes ".\a.png".
        source->SetStoredPath(VQAssetMakeRelative(newFolder, VQAssetMakeAbsolute(oldFolder, stored)));
    };
    // Remembers which sources are done. A second pass over one would resolve its new path against
    // the old folder and make it name another file.
    std::unordered_set<const VQCAssetSource*> rebased;
    ForEachLibrarySource([&](VQCAssetSource* source) {
        rebase(source);
        rebased.insert(source);
    });
    // The sources the author removed keep their ids until the history lets them go: undo
    // brings them back naming their files from here.
    uint32_t id = 0;
    VQUndoObject* value = nullptr;
    for (VQPosition position = m_idMap->GetStartPosition(); position;) {
        m_idMap->GetNextAssoc(position, id, value);
        auto* source = VQDynamicCast<VQCAssetSource>(static_cast<VQObject*>(value));
        if (source && !rebased.count(source)) rebase(source);
    }
}

bool VQCAssetBase::ContainsSourceFile(const VQString& path) const {
    // The path is brought to the same relative form as the stored ones, so the answer depends on
    // the current base folder.
    const VQString relative = VQAssetMakeRelative(GetBaseFolder(), path);
    bool found = false;
    ForEachLibrarySource([&](VQCAssetSource* source) {
        // The walk cannot be stopped early, so the flag spares the comparisons after the first
        // match.
        if (!found && VQAssetStoredForm(source->GetFilePath()) == relative) found = true;
    });
    return found;
}

std::vector<VQCAsset*> VQCAssetBase::GetSourceFolders() const {
    if (!m_folders[kSourceFilesSlot]) return {};
    return {m_folders[kSourceFilesSlot]};
}

void VQCAssetBase::ForEachLibrarySource(const std::function<void(VQCAssetSource*)>& visit) const {
    for (VQCAsset* folder : GetSourceFolders()) ForEachSource(folder, visit);
}

// ---- maps and folders ----

void VQCAssetBase::EnterSources(VQCAsset* folder, uint32_t floor) {
    // Where the floor lets id 520 through, a counter of 500 becomes 521. An id of kMaxNextSourceId
    // or more is still entered in the map but leaves the counter alone.
    ForEachSource(folder, [&](VQCAssetSource* source) {
        const int32_t id = source->GetSourceId();
        if (id < int32_t(floor)) return;
        // The counter stays past every source it knows; it never goes back.
        if (uint32_t(id) >= m_nextSourceId && uint32_t(id) < kMaxNextSourceId) m_nextSourceId = uint32_t(id) + 1;
        m_idMap->SetAt(uint32_t(id), source);
    });
}

void VQCAssetBase::RebindContributedNames(VQCAsset* sourceFolder) {
    ForEachSource(sourceFolder, [&](VQCAssetSource* source) { source->RebindContributedNames(m_nameMap); });
}

// Adds and overwrites entries but removes none; a load therefore empties the map beforehand.
void VQCAssetBase::RebuildIdMap() { EnterSources(m_folders[kSourceFilesSlot], VQAssetIds::kResourceSourceLimit + 1); }

void VQCAssetBase::TakeImportedMediaFolder(VQCAsset* folder) {
    VQCAsset* fonts = folder->FindChildByName(VQAssetString(VQAssetText::kFonts));
    // Without a fonts child the folder is ignored and no slot changes.
    if (!fonts) return;
    m_folders[kFontsSlot] = fonts;
    m_folders[kImportedMediaSlot] = folder;
    // These four slots take the result of the lookup as it is, so a missing child leaves its slot
    // null.
    m_folders[kPicturesSlot] = folder->FindChildByName(VQAssetString(VQAssetText::kPictures));
    m_folders[kSoundsSlot] = folder->FindChildByName(VQAssetString(VQAssetText::kSounds));
    m_folders[kVideosSlot] = folder->FindChildByName(VQAssetString(VQAssetText::kVideos));
    m_folders[kMovieClipsSlot] = folder->FindChildByName(VQAssetString(VQAssetText::kMovieClips));
}

void VQCAssetBase::FindFolders() {
    // Slots without a matching child keep their value, so a load clears them first. When two
    // children claim the same slot, the later one wins.
    for (VQUndoObject* element : *m_children) {
        auto* child = static_cast<VQCAsset*>(element);
        switch (child->GetType()) {
        case VQAssetType::kFolder: m_folders[kDisplayedMediaSlot] = child; break;
        case VQAssetType::kImportedMediaFolder: TakeImportedMediaFolder(child); break;
        case VQAssetType::kSourceFilesFolder: m_folders[kSourceFilesSlot] = child; break;
        case VQAssetType::kActorsFolder:
            m_folders[kActorsSlot] = child;
            m_folders[kMiscellaneousSlot] = child->FindChildByName(VQAssetString(VQAssetText::kMiscellaneous));
            break;
        case VQAssetType::kPicturesFolder: m_folders[kPicturesSlot] = child; break;
        case VQAssetType::kSoundsFolder: m_folders[kSoundsSlot] = child; break;
        case VQAssetType::kVideosFolder: m_folders[kVideosSlot] = child; break;
        case VQAssetType::kMovieClipsFolder: m_folders[kMovieClipsSlot] = child; break;
        case VQAssetType::kFontsFolder: m_folders[kFontsSlot] = child; break;
        default: break;
        }
    }
}

bool VQCAssetBase::ImportSourceFile(const VQString& path, int32_t idRange, VQCAsset* targetFolder,
                                    const VQString* symbolName, bool adoptBackground, bool adoptStageSize) {
    return VQAssetImport::ImportSourceFile(*this, path, idRange, targetFolder, symbolName, adoptBackground,
                                           adoptStageSize);
}

bool VQCAssetBase::ApplyReimportedDictionary(VQCAssetSource* source, VQRenderDictionary* dictionary) {
    return VQAssetSourceUpdate::ApplyReimportedDictionary(*this, source, dictionary);
}

void VQCAssetBase::CreatePreviewRenderer() {
    // A second call keeps the renderer that is already there.
    if (m_previewRenderer || !m_dictionary) return;
    m_previewRenderer = std::make_unique<VQAssetRenderer>();
    m_previewRenderer->OpenLibraryMovie(m_dictionary);
}

// ---- undo ----

bool VQCAssetBase::ApplyBracketUndo(VQUndoData* entry) {
    int32_t inverse = 0;
    switch (entry->GetPropertyId()) {
    case VQAssetChange::kSourceUpdateBegin: inverse = VQAssetChange::kSourceUpdateEnd; break;
    case VQAssetChange::kSourceUpdateEnd: inverse = VQAssetChange::kSourceUpdateBegin; break;
    case VQAssetChange::kSourceRemovalBegin: inverse = VQAssetChange::kSourceRemovalEnd; break;
    case VQAssetChange::kSourceRemovalEnd: inverse = VQAssetChange::kSourceRemovalBegin; break;
    default: return false;
    }
    // Entries replay newest first, so undo meets the end mark before the begin mark. Turning each
    // into its opposite lets listeners see begin before end in both undo and redo, and the
    // recorded inverse serves the next replay.
    RecordBoolChange(0, inverse, entry->GetDescription().c_str());
    NotifyChange(inverse, nullptr);
    return true;
}

void VQCAssetBase::ApplyUndo(VQUndoData* entry) {
    // A true result means the entry was a bracket mark and is dealt with; other entries, and a
    // null one, go to the base class.
    if (entry && ApplyBracketUndo(entry)) return;
    VQCAsset::ApplyUndo(entry);
}

// ---- stored form ----

void VQCAssetBase::SerializeBase(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        // The marks decide which definitions are written, so they must be set before the
        // dictionary is stored.
        MarkStoredDefinitions();
        m_dictionary->Serialize(ar);
        SerializeAsset(ar);
        ar.WriteU32(m_optionWord);
        // The order of these four words is the file format, and the load below reads them in the
        // same order.
        ar.WriteU32(LoadedNextSourceId(m_nextSourceId));
        ar.WriteU32(m_nextAssetId);
        ar.WriteU32(m_reservedWord);
        return;
    }
    // Only the exact version is accepted; another one throws before the dictionary or the tree is
    // touched.
    if (ar.ReadU32() != kVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    {
        VQArchiveContextScope context(ar, static_cast<VQObject*>(m_dictionary));
        m_dictionary->Serialize(ar);
    }
    // Runs between dictionary and tree: a subclass can use the definitions here, but the assets,
    // folders and maps are not loaded yet.
    OnDictionaryLoaded();
    {
        VQArchiveContextScope context(ar, static_cast<VQObject*>(this));
        SerializeAsset(ar);
    }
    m_optionWord = ar.ReadU32();
    const uint32_t storedNextSourceId = ar.ReadU32();
    m_nextAssetId = ar.ReadU32();
    m_reservedWord = ar.ReadU32();
    // The slots may still point to folders from before the load, and FindFolders fills only those
    // it finds.
    for (VQCAsset*& folder : m_folders) folder = nullptr;
    FindFolders();
    SetOwnerRecursive(this);
    m_nameMap->RemoveAll();
    RegisterNamesRecursive(m_nameMap);
    // Needs the source folder found and the name map filled, because the contributed names are
    // bound to the assets in that map.
    RebindContributedNames(m_folders[kSourceFilesSlot]);
    // The stored counter is the id the library would have handed out next. The next id
    // is the counter or one past the highest source found, whichever is larger (and past
    // the first id), so a new source never takes an id the file holds or held, and a
    // load of what a save wrote stores the same counter again.
    m_idMap->RemoveAll();
    // Set before the id map is rebuilt, as that step only raises the counter past the ids it
    // meets.
    m_nextSourceId = LoadedNextSourceId(storedNextSourceId);
    RebuildIdMap();
    // Comes last: it reads the contributed names, which must be bound by now, and walks the
    // finished name map.
    RestoreUseCounts();
}

void VQCAssetBase::Serialize(VQArchive& ar) { SerializeBase(ar); }

// The two limits span the whole range of ids, negative ones included.
void VQCAssetBase::MarkStoredDefinitions() { m_dictionary->MarkIdRange(INT32_MIN, INT32_MAX); }
