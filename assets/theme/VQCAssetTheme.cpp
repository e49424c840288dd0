/*
 * Keeps one theme's library: its folders, output aspects, version and designer data, splash files
 * and renderers, together with an optional attached presentation library. Most property setters
 * follow one path: compare, record the old value for undo, assign, notify; ApplyUndo sends
 * recorded values back through the same setters. Changes in the aspect list, the default aspect
 * and the splashes arrive in OnChange, which refits the preview or passes them on as theme change
 * codes. Imports are steered by the m_folders slots, above all the source-files slot, which may
 * point into the attached library while m_ownSourceFolder keeps the theme's own folder. Initialize
 * builds a new theme, Serialize restores a stored one, and ReadAssetFile loads a dictionary before
 * it calls Initialize.
 */
#include "assets/theme/VQCAssetTheme.h"

#include <algorithm>
#include <cstring>

#include "assets/core/VQAssetRenderers.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/import/VQAssetImport.h"
#include "assets/presentation/VQAssetsForPresentation.h"
#include "assets/presentation/VQCAssetPresentation.h"
#include "assets/source/VQCAssetSourceBlob.h"
#include "assets/source/VQCAssetSourceSWF.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/geometry/VQPoint.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQNamedUndoObjectList.h"
#include "foundation/undo/containers/VQUndoMapDWORDToUndoObject.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"
#include "presentation/section/VQPresentationAspect.h"
#include "swf/core/VQRenderDictionary.h"

VQ_IMPLEMENT_CLASS(VQCAssetTheme, VQCAssetBase, VQCAssetTheme::kClassId, VQSchemaVersionable | VQCAssetTheme::kVersion)

namespace {
// Side of the square box that the default aspect's FitSize fits the preview into; without an
// aspect the preview takes the full 256 by 256.
constexpr int32_t kThumbnailSide = 256;
// Movie bounds used while there is no default aspect, so that the preview renderer still starts
// with a rectangle that is not empty.
constexpr int32_t kNoAspectTwips = 10;
// The theme stores the definitions of its own movie; the presentation's media
// (0x8001 and up) travel with the document.
constexpr int32_t kThemeFirstStoredId = -3;
constexpr int32_t kThemeLastStoredId = 0x7FFF;
// Names of the definitions a re-imported movie keeps for the theme.
constexpr const char16_t* kPreparedNames[] = {u"VQSoundElement", u"VQPresentationPointPicker",
                                              u"__VQPresentationMovieClip"};
// AddSupportElementsAsset gives the source this name and ImportSupportElements looks it up by the
// same name, so both must use this constant.
constexpr const char16_t* kSupportElementsName = u"VQSupportElements";

// Returns the blob with one reference held for the caller, which the theme's destructor gives
// back. The theme listens so that OnChange can turn a change of path, status or data into the
// splash's own theme code.
VQCAssetSourceBlob* NewSplash(VQCAssetTheme* theme) {
    auto* splash = new VQCAssetSourceBlob;
    splash->SetRefCounted();
    splash->AddRef();
    splash->SetParent(theme);
    splash->AddListener(theme);
    return splash;
}

// One row of the table below. A parent must stand in an earlier row, because CreateDefaultFolders
// makes the folders in a single pass and looks the parent up among those already made.
struct DefaultFolder {
    int parent;  // index in this table, -1 for the theme
    int32_t type;
    uint32_t name;
    uint32_t flags;
};

// The folders of a new theme, in creation order.
constexpr DefaultFolder kDefaultFolders[] = {
    {-1, VQAssetType::kActorsFolder, VQAssetText::kActors, 0x1 | 0x4},
    {-1, VQAssetType::kInternalActorsFolder, VQAssetText::kInternalActors, 0x4},
    {0, VQAssetType::kActorsFolder, VQAssetText::kMiscellaneous, 0x1},
    {-1, VQAssetType::kSourceFilesFolder, VQAssetText::kSourceFiles, 0},
    {-1, VQAssetType::kFolder, VQAssetText::kDisplayedMedia, 0x4},
    {4, VQAssetType::kFolder, VQAssetText::kPictures, 0x1 | 0x8},
    {4, VQAssetType::kFolder, VQAssetText::kMovieClips, 0x1 | 0x8},
    {4, VQAssetType::kFolder, VQAssetText::kSounds, 0x1 | 0x8},
    {4, VQAssetType::kFolder, VQAssetText::kVideos, 0x1 | 0x8},
    {-1, VQAssetType::kImportedMediaFolder, VQAssetText::kImportedMedia, 0x4},
    {9, VQAssetType::kFontsFolder, VQAssetText::kFonts, 0},
    {9, VQAssetType::kPicturesFolder, VQAssetText::kPictures, 0},
    {9, VQAssetType::kMovieClipsFolder, VQAssetText::kMovieClips, 0},
    {9, VQAssetType::kSoundsFolder, VQAssetText::kSounds, 0},
    {9, VQAssetType::kVideosFolder, VQAssetText::kVideos, 0},
};
}  // namespace

VQCAssetTheme::VQCAssetTheme() {
    VQInstallPresentationAssetResolver();
    m_flags |= VQAssetFlag::kLibraryOrSource;
    m_aspects = new VQNamedUndoObjectList(32);
    m_aspects->SetRefCounted();
    m_aspects->AddRef();
    m_aspects->AddListener(this);
    m_designerSplash = NewSplash(this);
    m_presentationSplash = NewSplash(this);
}

VQCAssetTheme::~VQCAssetTheme() {
    // Listeners are removed before the references are dropped, since an object that somebody else
    // still holds would otherwise go on notifying a destroyed theme.
    for (VQCAssetSourceBlob* splash : {m_designerSplash, m_presentationSplash}) {
        splash->RemoveListener(this);
        splash->Release();
    }
    // Must run while m_aspects is still alive, because it walks the list to stop listening to its
    // members.
    ReleaseAspects();
    m_aspects->RemoveListener(this);
    m_aspects->Release();
    if (m_presentationLibrary) {
        m_presentationLibrary->RemoveListenerFromDescendants(this);
        m_presentationLibrary->Release();
    }
}

// Stops listening to the listed aspects and gives up the theme's separate reference to the default
// one. The list itself keeps its contents; LoadAspects empties it afterwards. The default is
// handled on its own because it need not be in the list.
void VQCAssetTheme::ReleaseAspects() {
    for (VQUndoObject* aspect : *m_aspects) aspect->RemoveListener(this);
    if (m_defaultAspect) {
        m_defaultAspect->RemoveListener(this);
        m_defaultAspect->Release();
        m_defaultAspect = nullptr;
    }
}

// ---- set-up ----

void VQCAssetTheme::CreateLibraryRenderers() {
    const VQRect bounds(0, 0, 20, 20);
    const VQRect view(0, 0, 1, 1);
    m_actorRenderer = VQCreateAssetRenderer(m_dictionary, bounds, view);
    m_analysisRenderer = VQCreateAssetRenderer(m_dictionary, bounds, view);
}

// The library renderers take m_dictionary when they are created, so they are made again once the
// dictionary has been loaded.
void VQCAssetTheme::OnDictionaryLoaded() { CreateLibraryRenderers(); }

void VQCAssetTheme::MarkStoredDefinitions() { m_dictionary->MarkIdRange(kThemeFirstStoredId, kThemeLastStoredId); }

// The order matters: the aspect comes first because CreatePreviewRenderer takes its movie bounds
// and fitted size from m_defaultAspect, and that call does nothing once a preview renderer exists.
// m_dictionary must be set beforehand, or no preview renderer is made.
void VQCAssetTheme::Initialize() {
    VQPresentationAspect* aspect = CreateDefaultAspect();
    if (m_defaultAspect) m_defaultAspect->Release();
    m_defaultAspect = aspect;
    // CreateDefaultAspect returns a pointer that only the list holds a reference to. The theme
    // takes its own, so the default survives being removed from the list, as happens in
    // DeleteDefaultAspect.
    m_defaultAspect->AddRef();
    CreateLibraryRenderers();
    CreatePreviewRenderer();
    m_kindText = VQAssetString(VQAssetText::kTheme);
    m_flags |= VQAssetFlag::kFromDefinition;
    CreateDefaultFolders();
}

// Creates the table's folders and fills the slots from them. Row 2 names row 0 as its parent, for
// example, so the miscellaneous folder is added to made[0], the actors folder.
void VQCAssetTheme::CreateDefaultFolders() {
    VQCAsset* made[std::size(kDefaultFolders)] = {};
    for (size_t i = 0; i < std::size(kDefaultFolders); ++i) {
        const DefaultFolder& folder = kDefaultFolders[i];
        VQCAsset* parent = folder.parent < 0 ? this : made[folder.parent];
        // A parent that could not be created leaves a null entry, and its children are skipped
        // instead of landing in the theme itself.
        if (!parent) continue;
        made[i] = parent->AddFolder(folder.type, folder.name);
        if (made[i]) made[i]->AddFlags(folder.flags);
    }
    // These indices are row numbers of kDefaultFolders. Inserting or moving a row means
    // renumbering them and the parent column together. Rows 5 to 8, the subfolders of displayed
    // media, have no slot.
    m_folders[kActorsSlot] = made[0];
    m_folders[kInternalActorsSlot] = made[1];
    m_folders[kMiscellaneousSlot] = made[2];
    m_folders[kSourceFilesSlot] = m_ownSourceFolder = made[3];
    m_folders[kDisplayedMediaSlot] = made[4];
    m_folders[kImportedMediaSlot] = made[9];
    m_folders[kFontsSlot] = made[10];
    m_folders[kPicturesSlot] = made[11];
    m_folders[kMovieClipsSlot] = made[12];
    m_folders[kSoundsSlot] = made[13];
    m_folders[kVideosSlot] = made[14];
    m_flags |= VQAssetFlag::kLibraryOrSource;
}

// Detaches the old library completely before it attaches the new one; passing null only detaches.
// The theme keeps a reference to the attached library and becomes its parent and the owner of its
// assets.
void VQCAssetTheme::SetPresentationLibrary(VQCAssetPresentation* library) {
    if (m_presentationLibrary) {
        VQCAssetPresentation* old = m_presentationLibrary;
        // Cleared before the old library is taken apart, so that a lookup or refresh during the
        // detaching no longer reaches it through the theme.
        m_presentationLibrary = nullptr;
        old->RemoveListenerFromDescendants(this);
        old->SetParent(nullptr);
        old->Release();
        // The slot may still point at the old library's folder, so it goes back to the theme's own
        // before the old library's folder can disappear.
        m_folders[kSourceFilesSlot] = m_ownSourceFolder;
    }
    m_presentationLibrary = library;
    if (library) {
        library->AddRef();
        if (library->GetParent() != this) library->SetParent(this);
        library->SetOwnerRecursive(this);
        library->RegisterNamesRecursive(m_nameMap);
        // The sources of either side may hold assets of the other.
        RebindContributedNames(m_ownSourceFolder);
        RebindContributedNames(library->GetSourceFolder());
        m_folders[kSourceFilesSlot] = library->GetSourceFolder();
    }
    // Runs after the source-files slot is settled, because RebuildIdMap compares that slot with
    // the theme's own source folder to decide what it has to add.
    RebuildIdMap();
    RebuildFontTable();
    // The library's sources may use the theme's assets, and the other way round.
    RestoreUseCounts();
}

// The choice outlasts the import: the slot stays as set until another import or a change of
// library moves it. Code that needs the theme's own sources therefore uses m_ownSourceFolder, not
// the slot.
VQCAsset* VQCAssetTheme::RouteImport(int32_t& idRange) {
    if (idRange == 0 || idRange == 1) {
        // Range 0 is treated as 1, and the reference carries that back to the caller.
        // ImportSourceFile called with 0 thus hands 1 to the base class.
        idRange = 1;
        // Without an attached library the author's media stay in the theme.
        m_folders[kSourceFilesSlot] =
            m_presentationLibrary && m_presentationLibrary->GetSourceFolder() ? m_presentationLibrary->GetSourceFolder()
                                                                               : m_ownSourceFolder;
    } else {
        m_folders[kSourceFilesSlot] = m_ownSourceFolder;
    }
    return m_folders[kSourceFilesSlot];
}

bool VQCAssetTheme::ImportSourceFile(const VQString& path, int32_t idRange, VQCAsset* targetFolder,
                                     const VQString* symbolName, bool adoptBackground, bool adoptStageSize) {
    RouteImport(idRange);
    return VQCAssetBase::ImportSourceFile(path, idRange, targetFolder, symbolName, adoptBackground, adoptStageSize);
}

// Reads the support elements again from the program. Does nothing when the theme has no asset of
// that name or when the asset found is not a source.
void VQCAssetTheme::ImportSupportElements() {
    VQCAsset* found = FindByName(kSupportElementsName);
    if (!found || !found->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSource))) return;
    // New design elements go to the miscellaneous slot, so it is pointed at the internal actors
    // folder during the reload and then put back for later imports.
    VQCAsset* savedMiscellaneous = m_folders[kMiscellaneousSlot];
    m_folders[kMiscellaneousSlot] = m_folders[kInternalActorsSlot];
    ReloadResourceSource(static_cast<VQCAssetSource*>(found));
    m_folders[kMiscellaneousSlot] = savedMiscellaneous;
}

bool VQCAssetTheme::AddSupportElementsAsset() {
    VQUndoRecordingSuspender quiet;
    auto* source = new VQCAssetSourceSWF;
    source->SetRefCounted();
    source->AddRef();
    source->AddFlags(VQAssetFlag::kLibraryOrSource);
    source->SetSourceId(kSupportElementsSourceId);
    auto* dictionary = new VQRenderDictionary;
    dictionary->SetRefCounted();
    dictionary->AddRef();
    // The theme is not touched until the import has succeeded. On failure the two references taken
    // above are the only things to give back.
    if (!source->ImportFromResource(kSupportElementsResourceId, VQString(kSupportElementsResourceType), dictionary,
                                    VQString(kSupportElementsName))) {
        dictionary->Release();
        source->Release();
        return false;
    }
    // Must come before the miscellaneous slot is saved below, because CreateDefaultFolders fills
    // that slot as well.
    if (!m_ownSourceFolder) CreateDefaultFolders();
    m_ownSourceFolder->AddChild(source, true);
    // Enters the source in the id map under its fixed id, so that it can be found by id before the
    // merge and the refresh that follow.
    GetIdMap()->SetAt(uint32_t(kSupportElementsSourceId), source);
    // The design elements go to "Actors - Internal", not to the folder of imported ones.
    VQCAsset* savedMiscellaneous = m_folders[kMiscellaneousSlot];
    m_folders[kMiscellaneousSlot] = m_folders[kInternalActorsSlot];
    VQAssetImport::MergeBuiltInMovie(*this, source, dictionary);
    m_folders[kMiscellaneousSlot] = savedMiscellaneous;
    dictionary->Release();
    // Gives up the local reference taken after creation; the source now belongs to the source
    // folder it was added to.
    source->Release();
    Refresh(this, kSupportElementsSourceId);
    return true;
}

// Accepts sources with ids below the file floor, since those are read from the program's
// resources. A null source or one with a file id is ignored. The begin and end notifications
// enclose the reload, so listeners can tell that definitions are being replaced.
void VQCAssetTheme::ReloadResourceSource(VQCAssetSource* source) {
    if (!source || source->GetSourceId() >= int32_t(VQAssetIds::kFileSourceFloor)) return;
    NotifyChange(VQAssetChange::kSourceUpdateBegin, nullptr);
    if (source->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSourceSWF))) static_cast<VQCAssetSourceSWF*>(source)->ReloadDefinitions();
    NotifyChange(VQAssetChange::kSourceUpdateEnd, nullptr);
    Refresh(this, int32_t(VQAssetIds::kFirstAssetId));
}

// ---- aspects ----

VQPresentationAspect* VQCAssetTheme::CreateDefaultAspect() {
    auto* aspect = new VQPresentationAspect;
    aspect->SetRefCounted();
    aspect->AddRef();
    aspect->SetName(VQAssetString(VQAssetText::kDefaultAspect).c_str());
    aspect->AddListener(this);
    m_aspects->AddSorted(aspect);
    aspect->Release();
    NotifyChange(kChangeAspectList, nullptr);
    return aspect;
}

// Accepts null and aspects outside the list. ApplyUndo also ends here, so a former default can
// return after it has left the list.
void VQCAssetTheme::SetDefaultAspect(VQPresentationAspect* aspect) {
    if (aspect == m_defaultAspect) return;
    VQString description;
    description.Format(VQAssetString(VQAssetText::kChangeDefaultAspect).c_str(),
                       m_defaultAspect ? m_defaultAspect->GetName().c_str() : u"",
                       aspect ? aspect->GetName().c_str() : u"");
    // Recorded while m_defaultAspect still points to the old aspect, because that is the value an
    // undo has to restore.
    RecordObjectChange(m_defaultAspect, kChangeDefaultAspect, description.c_str());
    if (aspect) {
        aspect->AddRef();
        aspect->AddListener(this);
    }
    if (m_defaultAspect) {
        // An old default that is still listed stays under observation like the other members. One
        // that has left the list is let go here, because OnChange deliberately kept listening to
        // it when it was removed.
        if (!m_aspects->Find(m_defaultAspect)) m_defaultAspect->RemoveListener(this);
        m_defaultAspect->Release();
    }
    m_defaultAspect = aspect;
    if (FitThumbnailToDefaultAspect()) GeneratePreviews(kChangeDefaultAspect);
    NotifyChange(kChangeDefaultAspect, nullptr);
}

// Removes the default and makes the head of the remaining list the new one. With aspects A and B
// and A as default, A is removed and B is returned. Returns null and changes nothing when fewer
// than two aspects exist or the default is not in the list.
VQPresentationAspect* VQCAssetTheme::DeleteDefaultAspect() {
    if (!m_defaultAspect || m_aspects->GetCount() < 2) return nullptr;
    VQPosition position = m_aspects->Find(m_defaultAspect);
    if (!position) return nullptr;
    // OnChange sees this removal while the aspect is still the default and keeps the listener. The
    // SetDefaultAspect call below finds it gone from the list and removes the listener then.
    m_aspects->RemoveAt(position);
    SetDefaultAspect(static_cast<VQPresentationAspect*>(m_aspects->GetHead()));
    NotifyChange(kChangeDefaultAspectDeleted, nullptr);
    return m_defaultAspect;
}

void VQCAssetTheme::FitToDefaultAspect(int32_t& width, int32_t& height) const {
    if (m_defaultAspect) m_defaultAspect->FitSize(width, height);
}

// Brings the preview renderer's movie bounds and view into line with the default aspect and
// returns true when the thumbnail size changed. If the fitted size is 256 by 192 before and after,
// the bounds may still be updated, but the existing preview is kept and the result is false.
bool VQCAssetTheme::FitThumbnailToDefaultAspect() {
    if (!m_defaultAspect) return false;
    int32_t width = kThumbnailSide, height = kThumbnailSide;
    m_defaultAspect->FitSize(width, height);
    if (m_previewRenderer) {
        const VQRect bounds(0, 0, m_defaultAspect->GetWidth(), m_defaultAspect->GetHeight());
        if (!(m_previewRenderer->GetMovieBounds() == bounds)) m_previewRenderer->SetMovieBounds(bounds);
        const VQRect view(0, 0, width, height);
        if (!(m_previewRenderer->GetViewRect() == view)) m_previewRenderer->SetViewRect(view, true);
    }
    if (m_preview.IsValid() && m_preview.GetWidth() == width && m_preview.GetHeight() == height) return false;
    GeneratePreviews(kChangeDefaultAspect);
    NotifyChange(kChangeDefaultAspect, nullptr);
    return true;
}

void VQCAssetTheme::CreatePreviewRenderer() {
    // An existing renderer is kept, so a caller that wants one built from new data has to reset it
    // first, as Serialize does.
    if (m_previewRenderer || !m_dictionary) return;
    VQRect bounds(0, 0, kNoAspectTwips, kNoAspectTwips);
    int32_t width = kThumbnailSide, height = kThumbnailSide;
    if (m_defaultAspect) {
        bounds = VQRect(0, 0, m_defaultAspect->GetWidth(), m_defaultAspect->GetHeight());
        m_defaultAspect->FitSize(width, height);
    }
    m_previewRenderer = VQCreateAssetRenderer(m_dictionary, bounds, VQRect(0, 0, width, height));
    m_previewRenderer->SetBackgroundColor(m_backgroundColor, true);
    m_previewRenderer->SetPlaying(false);
}

// ---- setters ----

void VQCAssetTheme::ApplyImportedBackgroundColor(uint32_t color) {
    if (color == m_backgroundColor) return;
    RecordIntChange(int32_t(m_backgroundColor), kChangeBackground,
                    VQAssetString(VQAssetText::kBackgroundColor).c_str());
    m_backgroundColor = color;
    // The renderer gets the new color before GeneratePreviews runs, so that the new previews show
    // it.
    if (m_previewRenderer) m_previewRenderer->SetBackgroundColor(color, true);
    NotifyChange(kChangeBackground, nullptr);
    GeneratePreviews(kChangeBackground);
}

// The size belongs to the default aspect, not to the theme. When the aspect reports kChangeSize,
// OnChange refits the thumbnail. Without a default aspect the imported size is dropped.
void VQCAssetTheme::ApplyImportedStageSize(int32_t width, int32_t height) {
    if (m_defaultAspect) m_defaultAspect->SetSizeTwips(width, height);
}

void VQCAssetTheme::SetFrameRate(uint32_t rate) {
    if (rate == m_frameRate) return;
    RecordIntChange(int32_t(m_frameRate), kChangeFrameRate, VQAssetString(VQAssetText::kFrameRate).c_str());
    m_frameRate = rate;
    NotifyChange(kChangeFrameRate, nullptr);
}

void VQCAssetTheme::SetOperatingMode(int32_t mode) {
    if (mode == m_operatingMode) return;
    RecordIntChange(m_operatingMode, kChangeOperatingMode, VQAssetString(VQAssetText::kOperatingMode).c_str());
    m_operatingMode = mode;
    NotifyChange(kChangeOperatingMode, nullptr);
}

// Uses the first VQUniqueID::kSize bytes and ignores a null or shorter buffer. An equal id causes
// neither an undo record nor a notification.
void VQCAssetTheme::SetUniqueIdProperty(VQUniqueID& id, const uint8_t* bytes, int length, int32_t code) {
    if (!bytes || length < VQUniqueID::kSize) return;
    uint8_t current[VQUniqueID::kSize];
    id.GetBytes(current, VQUniqueID::kSize);
    if (std::memcmp(current, bytes, VQUniqueID::kSize) == 0) return;
    RecordBytesChange(current, VQUniqueID::kSize, code);
    id.SetBytes(bytes, VQUniqueID::kSize);
    NotifyChange(code, nullptr);
}

void VQCAssetTheme::SetThemeId(const uint8_t* bytes, int length) {
    SetUniqueIdProperty(m_themeId, bytes, length, kChangeThemeId);
}

void VQCAssetTheme::SetVersion(uint32_t major, uint32_t minor, uint32_t build) {
    if (major == m_versionMajor && minor == m_versionMinor && build == m_versionBuild) return;
    // The three numbers are recorded as one array, so a single undo step restores them together.
    // Going from 1.0.1 to 1.0.2 records 1, 0, 1, and ApplyUndo insists on exactly three values.
    const int32_t old[3] = {int32_t(m_versionMajor), int32_t(m_versionMinor), int32_t(m_versionBuild)};
    RecordIntArrayChange(old, 3, kChangeVersion, VQAssetString(VQAssetText::kThemeVersion).c_str());
    m_versionMajor = major;
    m_versionMinor = minor;
    m_versionBuild = build;
    NotifyChange(kChangeVersion, nullptr);
}

// Shared path of the four designer texts. The old text is recorded before the field is
// overwritten, and the code serves both as the undo property id and as the notification.
void VQCAssetTheme::SetStringProperty(VQString& field, const VQString& text, int32_t code, uint32_t descriptionId) {
    if (text.Compare(field.c_str()) == 0) return;
    RecordStringChange(field.c_str(), code, VQAssetString(descriptionId).c_str());
    field = text;
    NotifyChange(code, nullptr);
}

void VQCAssetTheme::SetDesignerName(const VQString& text) {
    SetStringProperty(m_designerName, text, kChangeDesignerName, VQAssetText::kDesignerName);
}

void VQCAssetTheme::SetDesignerCompany(const VQString& text) {
    SetStringProperty(m_designerCompany, text, kChangeDesignerCompany, VQAssetText::kDesignerCompany);
}

void VQCAssetTheme::SetDesignerContact(const VQString& text) {
    SetStringProperty(m_designerContact, text, kChangeDesignerContact, VQAssetText::kDesignerContact);
}

void VQCAssetTheme::SetDesignerNotes(const VQString& text) {
    SetStringProperty(m_designerNotes, text, kChangeDesignerNotes, VQAssetText::kDesignerNotes);
}

void VQCAssetTheme::SetFlag(bool on) {
    if (on == ((m_themeOptions & kOptionIncrementBuild) != 0)) return;
    // Records the bit's old state as 0 or 1, which ApplyUndo turns back into on or off. The stored
    // bit is left alone by this setter.
    RecordIntChange(int32_t(m_themeOptions & kOptionIncrementBuild), kChangeOption);
    m_themeOptions = on ? (m_themeOptions | kOptionIncrementBuild) : (m_themeOptions & ~kOptionIncrementBuild);
    NotifyChange(kChangeOption, nullptr);
}

void VQCAssetTheme::PrepareForSave() {
    constexpr uint32_t both = kOptionIncrementBuild | kOptionIncrementBuildStored;
    // Both bits must be set: an option word of 0x3 raises build 1 to 2, while 0x1 or 0x2 alone
    // changes nothing. Going through SetVersion is what makes the step undoable.
    if ((m_themeOptions & both) == both) SetVersion(m_versionMajor, m_versionMinor, m_versionBuild + 1);
}

// ---- queries ----

bool VQCAssetTheme::IsImporting() const {
    bool importing = false;
    ForEachLibrarySource([&](VQCAssetSource* source) { importing |= source->IsImporting(); });
    return importing;
}

std::vector<VQCAsset*> VQCAssetTheme::GetSourceFolders() const {
    std::vector<VQCAsset*> folders;
    VQCAsset* presentationFolder = m_presentationLibrary ? m_presentationLibrary->GetSourceFolder() : nullptr;
    // The source-files slot usually repeats one of the first two folders, so duplicates are
    // filtered out; otherwise a caller would visit the same sources twice. Null folders are left
    // out too.
    for (VQCAsset* folder : {m_ownSourceFolder, presentationFolder, m_folders[kSourceFilesSlot]})
        if (folder && std::find(folders.begin(), folders.end(), folder) == folders.end()) folders.push_back(folder);
    return folders;
}

// The theme's own assets are searched first, so they win when the attached library holds an asset
// of the same name. FindBySymbolName keeps the same order.
VQCAsset* VQCAssetTheme::FindByName(const VQString& name) const {
    if (VQCAsset* found = VQCAsset::FindByName(name)) return found;
    return m_presentationLibrary ? m_presentationLibrary->FindByName(name) : nullptr;
}

VQCAsset* VQCAssetTheme::FindBySymbolName(const VQString& symbolName) const {
    if (VQCAsset* found = VQCAsset::FindBySymbolName(symbolName)) return found;
    return m_presentationLibrary ? m_presentationLibrary->FindBySymbolName(symbolName) : nullptr;
}

void VQCAssetTheme::Refresh(VQCAsset* owner, int32_t sourceId) {
    VQCAsset::Refresh(owner, sourceId);
    if (m_presentationLibrary) m_presentationLibrary->Refresh(owner, sourceId);
}

void VQCAssetTheme::RebuildIdMap() {
    m_idMap->RemoveAll();
    VQCAssetBase::RebuildIdMap();
    // While the slot points at the presentation library's folder, the theme's own sources have to
    // be entered separately. When both are the same folder, this step is skipped.
    if (m_ownSourceFolder && m_ownSourceFolder != m_folders[kSourceFilesSlot])
        EnterSources(m_ownSourceFolder, VQAssetIds::kFileSourceFloor);
}

void VQCAssetTheme::PrepareImportDictionary(VQRenderDictionary* dictionary) {
    if (!dictionary) return;
    for (const char16_t* name : kPreparedNames) dictionary->MarkUsedByName(name);
}

// Refills the slots from the types of the theme's direct children. If two children share a type,
// the later one takes the slot.
void VQCAssetTheme::FindFolders() {
    for (VQUndoObject* element : *m_children) {
        auto* child = static_cast<VQCAsset*>(element);
        switch (child->GetType()) {
        case VQAssetType::kFolder: m_folders[kDisplayedMediaSlot] = child; break;
        case VQAssetType::kImportedMediaFolder: TakeImportedMediaFolder(child); break;
        case VQAssetType::kSourceFilesFolder: m_folders[kSourceFilesSlot] = m_ownSourceFolder = child; break;
        case VQAssetType::kActorsFolder:
            m_folders[kActorsSlot] = child;
            // This folder has the same type as its parent, so it is recognized by its localized
            // name among the parent's children.
            m_folders[kMiscellaneousSlot] = child->FindChildByName(VQAssetString(VQAssetText::kMiscellaneous));
            break;
        case VQAssetType::kInternalActorsFolder: m_folders[kInternalActorsSlot] = child; break;
        case VQAssetType::kFontsFolder: m_folders[kFontsSlot] = child; break;
        default: break;
        }
    }
}

// ---- listener ----

void VQCAssetTheme::OnChange(VQChangeObject* sender, int code, void* parameter) {
    if (!sender) return;
    if (sender == m_aspects) {
        // The theme listens to the aspects of its list only: an aspect that leaves it may
        // outlive the theme in the undo history.
        auto* aspect = static_cast<VQUndoObject*>(parameter);
        // Both tests compare against ranges of list codes, so they depend on the insert codes and
        // the remove codes each being contiguous in VQUndoObjectUndoList.
        const bool inserted = code >= VQUndoObjectUndoList::kAddHead && code <= VQUndoObjectUndoList::kInsertBefore;
        const bool removed = code >= VQUndoObjectUndoList::kRemoveAt && code <= VQUndoObjectUndoList::kRemoveTail;
        if (aspect && inserted) aspect->AddListener(this);
        // A removed default keeps its listener for now, because its size still drives the
        // thumbnail until SetDefaultAspect replaces it.
        if (aspect && removed && aspect != m_defaultAspect) aspect->RemoveListener(this);
        // Outside undo and redo, CreateDefaultAspect announces its own insertion. When the undo
        // history puts an aspect back, that method does not run, so the notice is sent from here.
        if (IsUndoOrRedoInProgress() && inserted) NotifyChange(kChangeAspectList, nullptr);
        return;
    }
    if (m_defaultAspect && sender == m_defaultAspect && code == VQPresentationAspect::kChangeSize) {
        FitThumbnailToDefaultAspect();
        return;
    }
    const bool splashCode =
        code == VQAssetChange::kStoredPath || code == VQAssetChange::kFileStatus || code == VQAssetChange::kBlobData;
    if (!splashCode) return;
    if (sender == m_designerSplash) NotifyChange(kChangeDesignerSplash, nullptr);
    else if (sender == m_presentationSplash) NotifyChange(kChangePresentationSplash, nullptr);
}

// ---- undo ----

void VQCAssetTheme::ApplyUndo(VQUndoData* entry) {
    if (!entry) return;
    switch (entry->GetPropertyId()) {
    case kChangeBackground: ApplyImportedBackgroundColor(uint32_t(entry->GetInt())); return;
    case kChangeFrameRate: SetFrameRate(uint32_t(entry->GetInt())); return;
    case kChangeDefaultAspect: {
        VQUndoObject* aspect = entry->GetObjectValue();
        // Null is a valid old value, meaning that there was no default aspect. An object of
        // another class is ignored, which keeps the cast below valid.
        if (!aspect || aspect->IsKindOf(VQ_RUNTIME_CLASS(VQPresentationAspect)))
            SetDefaultAspect(static_cast<VQPresentationAspect*>(aspect));
        return;
    }
    case kChangeOperatingMode: SetOperatingMode(entry->GetInt()); return;
    case kChangeThemeId:
        if (entry->GetBytes()) SetThemeId(static_cast<const uint8_t*>(entry->GetBytes()), int(entry->GetCount()));
        return;
    case kChangeVersion:
        if (entry->GetKind() == VQUndoKindIntArray && entry->GetCount() == 3)
            SetVersion(uint32_t(entry->GetIntAt(0)), uint32_t(entry->GetIntAt(1)), uint32_t(entry->GetIntAt(2)));
        return;
    case kChangeDesignerName: SetDesignerName(VQString(entry->GetString())); return;
    case kChangeDesignerCompany: SetDesignerCompany(VQString(entry->GetString())); return;
    case kChangeDesignerContact: SetDesignerContact(VQString(entry->GetString())); return;
    case kChangeDesignerNotes: SetDesignerNotes(VQString(entry->GetString())); return;
    case kChangeOption: SetFlag(entry->GetInt() != 0); return;
    default: VQCAssetBase::ApplyUndo(entry);
    }
}

// ---- stored forms ----

void VQCAssetTheme::LoadAspects(VQArchive& ar) {
    ReleaseAspects();
    m_aspects->RemoveAll(false);
    if (ar.ReadU32() != 1) VQThrowArchiveException(VQArchiveException::badSchema);
    const uint32_t count = ar.ReadCount();
    for (uint32_t i = 0; i < count; ++i) {
        auto* aspect = static_cast<VQPresentationAspect*>(ar.ReadObject(VQ_RUNTIME_CLASS(VQPresentationAspect)));
        if (!aspect) continue;
        aspect->SetRefCounted();
        m_aspects->AddTail(aspect);
    }
}

// Reads into the existing blob instead of replacing it, so the listener attached in the
// constructor stays in place. The parent is set again after the read.
void VQCAssetTheme::LoadSplash(VQArchive& ar, VQCAssetSourceBlob* splash) {
    splash->Serialize(ar);
    splash->SetParent(this);
}

// The loading half reads the fields in exactly the order in which the storing half writes them; a
// field added to one must go to the same place in the other. Loading assigns the theme's fields
// directly, bypassing the setters with their undo records and notifications.
void VQCAssetTheme::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        SerializeBase(ar);
        m_themeId.Serialize(ar);
        m_designerId.Serialize(ar);
        ar.WriteU32(m_themeOptions);
        ar.WriteU32(m_backgroundColor);
        ar.WriteU32(m_frameRate);
        ar.WriteS32(m_assetWindowSize[0]);
        ar.WriteS32(m_assetWindowSize[1]);
        ar.WriteU32(m_stateWord);
        m_aspects->Serialize(ar);
        // The default is stored as its position in the aspect list, or -1 for none, so the aspects
        // must be loaded before the index can be resolved.
        ar.WriteS32(m_defaultAspect ? m_aspects->IndexOf(m_defaultAspect) : -1);
        ar.WriteS32(m_operatingMode);
        ar << m_designerName << m_designerCompany << m_designerContact << m_designerNotes;
        m_designerSplash->Serialize(ar);
        m_presentationSplash->Serialize(ar);
        ar.WriteU32(m_versionMajor);
        ar.WriteU32(m_versionMinor);
        ar.WriteU32(m_versionBuild);
        return;
    }
    if (ar.ReadU32() != kVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    SerializeBase(ar);
    m_themeId.Serialize(ar);
    m_designerId.Serialize(ar);
    m_themeOptions = ar.ReadU32();
    m_backgroundColor = ar.ReadU32();
    m_frameRate = ar.ReadU32();
    m_assetWindowSize[0] = ar.ReadS32();
    m_assetWindowSize[1] = ar.ReadS32();
    m_stateWord = ar.ReadU32();
    LoadAspects(ar);
    const int32_t index = ar.ReadS32();
    if (auto* aspect = static_cast<VQPresentationAspect*>(m_aspects->GetAtIndex(index))) {
        m_defaultAspect = aspect;
        m_defaultAspect->AddRef();
    }
    for (VQUndoObject* aspect : *m_aspects) aspect->AddListener(this);
    m_operatingMode = ar.ReadS32();
    // Reset first, because CreatePreviewRenderer keeps an existing renderer. By now the background
    // color and the default aspect have been read, and both go into the new one.
    m_previewRenderer.reset();
    CreatePreviewRenderer();
    ar >> m_designerName >> m_designerCompany >> m_designerContact >> m_designerNotes;
    LoadSplash(ar, m_designerSplash);
    LoadSplash(ar, m_presentationSplash);
    m_versionMajor = ar.ReadU32();
    m_versionMinor = ar.ReadU32();
    m_versionBuild = ar.ReadU32();
}

void VQCAssetTheme::OnUnknownTag(VQArchive& ar, int32_t tagId, uint32_t tagLength) {
    if (tagId == 0) {
        VQString dropped;
        // Tag 0 carries a string that the theme does not keep. It is still read so that the
        // archive moves past it to the data that follows.
        ar >> dropped;
        return;
    }
    VQCAssetBase::OnUnknownTag(ar, tagId, tagLength);
}

void VQCAssetTheme::SerializeThemeInfo(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kThemeInfoVersion);
        m_themeId.Serialize(ar);
        ar.WriteU32(m_versionMajor);
        ar.WriteU32(m_versionMinor);
        ar.WriteU32(m_versionBuild);
        m_designerId.Serialize(ar);
        ar << m_name << m_designerName << m_designerCompany << m_designerContact << m_designerNotes;
        return;
    }
    // Read into locals: a record that fails part-way leaves the theme as it was.
    VQUniqueID themeId, designerId;
    uint32_t major = 0, minor = 0, build = 0;
    VQString name, designerName, company, contact, notes;
    const uint32_t version = ar.ReadU32();
    if (version == 2) {
        themeId.Serialize(ar);
        major = ar.ReadU32();
        minor = ar.ReadU32();
        build = ar.ReadU32();
        designerId.Serialize(ar);
        ar >> name >> designerName >> company >> contact >> notes;
    } else if (version == 1) {
        themeId.Serialize(ar);
        designerId.Serialize(ar);
        ar >> name >> designerName >> company >> contact >> notes;
        major = ar.ReadU32();
        minor = ar.ReadU32();
        build = ar.ReadU32();
    } else {
        VQThrowArchiveException(VQArchiveException::badSchema);
    }
    m_themeId = themeId;
    m_designerId = designerId;
    m_versionMajor = major;
    m_versionMinor = minor;
    m_versionBuild = build;
    m_name = name;
    m_designerName = designerName;
    m_designerCompany = company;
    m_designerContact = contact;
    m_designerNotes = notes;
}

void VQCAssetTheme::ReadAssetFile(VQArchive& ar) {
    // Serialize writes the state word, so this mark of the theme's origin is kept when the theme
    // is saved.
    m_stateWord |= kStateFromAssetData;
    {
        VQArchiveContextScope context(ar, static_cast<VQObject*>(m_dictionary));
        m_dictionary->Serialize(ar);
    }
    m_backgroundColor = ar.ReadU32();
    m_frameRate = ar.ReadU32();
    const int32_t key = int32_t(TakeNextSourceId());
    m_dictionary->SetAssetKey(key);
    // Runs after the dictionary, color and frame rate are read, because the renderers are built
    // from the loaded dictionary and the preview takes the loaded color. It also creates the
    // folders before the next call makes assets for the definitions.
    Initialize();
    VQAssetImport::CreateAssetsForDefinitions(*this, key, nullptr, nullptr);
    RebuildFontTable();
    // Uses the same key that was given to the dictionary and to the new assets, so the refresh is
    // directed at what was just loaded.
    Refresh(this, key);
}
