/*
 * Tracks the file behind imported assets: its path, its size and modification time when last read,
 * and what it contributed to the library. SetFilePath stores the path relative to the library
 * folder and GetFullPath makes it absolute again, with the folder taken from the nearest
 * VQCAssetBase ancestor. ImportFile and ReImport refresh the file status, which IsOutdated later
 * compares with the disk. They cover naming, status and the dictionary's asset key; converting the
 * content is left to subclasses.
 */
#include "assets/source/VQCAssetSource.h"

#include <sys/stat.h>

#include <climits>
#include <cstring>

#include "assets/core/VQAssetNames.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/library/VQAssetPaths.h"
#include "assets/library/VQCAssetBase.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQList.h"
#include "foundation/errors/VQException.h"
#include "foundation/image/VQMemoryDIB.h"
#include "foundation/io/VQFileAccess.h"
#include "foundation/undo/containers/VQStringUndoList.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "foundation/undo/containers/VQUndoMapDWORDToUndoObject.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"
#include "swf/core/VQRenderDictionary.h"

VQ_IMPLEMENT_CLASS(VQCAssetSource, VQCAsset, VQCAssetSource::kClassId, VQSchemaVersionable | VQCAssetSource::kVersion)

namespace {
// Byte positions of the two fields inside the status record. They are part of the stored format,
// because the record is written to the archive as raw bytes.
constexpr size_t kSizeOffset = 20;
constexpr size_t kModificationOffset = 32;

template <typename T>
T ReadLE(const uint8_t* p) {
    T value = 0;
    // Building the value byte by byte makes it independent of the machine's byte order: 00 10 00
    // 00 reads as 4096. Each byte is widened to T before the shift, since shifting a plain int by
    // 32 or more is undefined.
    for (size_t i = 0; i < sizeof(T); ++i) value |= T(T(p[i]) << (8 * i));
    return value;
}

template <typename T>
void WriteLE(uint8_t* p, T value) {
    using U = std::make_unsigned_t<T>;
    // The value is made unsigned before shifting, so a negative one is written as its two's
    // complement bytes: -1 becomes all FF.
    for (size_t i = 0; i < sizeof(T); ++i) p[i] = uint8_t(U(value) >> (8 * i));
}
}  // namespace

// ---- file status ----

int32_t VQFileStatus::GetFileSize() const { return int32_t(ReadLE<uint32_t>(&bytes[kSizeOffset])); }

int64_t VQFileStatus::GetModificationTime() const {
    return int64_t(ReadLE<uint64_t>(&bytes[kModificationOffset]));
}

void VQFileStatus::SetFileSize(int32_t size) { WriteLE<int32_t>(&bytes[kSizeOffset], size); }

void VQFileStatus::SetModificationTime(int64_t seconds) { WriteLE<int64_t>(&bytes[kModificationOffset], seconds); }

std::optional<VQFileStatus> VQFileStatus::Query(const std::string& nativePath) {
    struct stat info {};
    // An empty path, a failing stat and anything but a regular file, such as a directory, all give
    // no status.
    if (nativePath.empty() || stat(nativePath.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    VQFileStatus status;
    // Files of 2 GiB and more keep the largest size the record holds, never a negative one.
    status.SetFileSize(info.st_size > INT32_MAX ? INT32_MAX : int32_t(info.st_size));
    status.SetModificationTime(int64_t(info.st_mtime));
    return status;
}

std::optional<std::vector<uint8_t>> VQReadWholeFile(const std::string& nativePath) {
    std::vector<uint8_t> data;
    // The size limit is enforced by the reader. On failure the caller gets no value, not a partly
    // filled buffer.
    if (!VQReadRegularFile(nativePath, kMaxBlobFile, data)) return std::nullopt;
    return data;
}

// ---- source ----

VQCAssetSource::VQCAssetSource() {
    m_type = VQAssetType::kSource;
    // The source holds one reference to each map from here until the destructor, so the other
    // methods use both without a null check.
    m_dependents = new VQUndoMapDWORDToDWORD(10);
    m_dependents->SetRefCounted();
    m_dependents->AddRef();
    m_contributed = new VQUndoMapStringToUndoObject(10);
    m_contributed->SetRefCounted();
    m_contributed->AddRef();
}

VQCAssetSource::~VQCAssetSource() {
    m_contributed->Release();
    m_dependents->Release();
}

VQString VQCAssetSource::GetLibraryFolder() const {
    // The search starts at the parent and the nearest library wins. A source outside any library
    // gets an empty folder.
    for (const VQCAsset* asset = GetParent(); asset; asset = asset->GetParent())
        if (asset->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetBase))) return static_cast<const VQCAssetBase*>(asset)->GetBaseFolder();
    return VQString();
}

VQString VQCAssetSource::GetFullPath() const { return VQAssetMakeAbsolute(GetLibraryFolder(), m_storedPath); }

std::string VQCAssetSource::GetNativePath() const {
    const VQString full = GetFullPath();
    return full.IsEmpty() ? std::string() : VQAssetNativePath(full);
}

void VQCAssetSource::SetFilePath(const VQString& path) { SetStoredPath(VQAssetMakeRelative(GetLibraryFolder(), path)); }

VQString VQCAssetSource::GetPathForUndo() const {
    const bool relative = m_storedPath.Left(2) == u".\\" || m_storedPath.Left(3) == u"..\\";
    const VQString folder = relative ? GetLibraryFolder() : VQString();
    return folder.IsEmpty() ? m_storedPath : VQAssetMakeAbsolute(folder, m_storedPath);
}

void VQCAssetSource::SetStoredPath(const VQString& text) {
    if (text.Compare(m_storedPath.c_str()) == 0) return;
    // The old path has to be worked out before the assignment below replaces it.
    RecordStringChange(GetPathForUndo().c_str(), VQAssetChange::kStoredPath);
    m_storedPath = text;
    NotifyChange(VQAssetChange::kStoredPath, nullptr);
}

void VQCAssetSource::RefreshFileStatus(void* parameter) {
    if (!VQAssetIds::IsSourceId(m_sourceId)) return;
    // A file that cannot be found gets a blank status. Its modification time is 0, which
    // IsOutdated takes as nothing to compare with.
    SetFileStatus(VQFileStatus::Query(GetNativePath()).value_or(VQFileStatus{}), parameter);
}

void VQCAssetSource::SetFileStatus(const VQFileStatus& status, void* parameter) {
    // An unchanged status leaves no undo entry and sends no notification, so refreshing is free of
    // side effects while the file stays the same.
    if (status == m_status) return;
    RecordBytesChange(m_status.bytes.data(), uint32_t(VQFileStatus::kSize), VQAssetChange::kFileStatus, nullptr, true);
    m_status = status;
    NotifyChange(VQAssetChange::kFileStatus, parameter);
}

// Answers false whenever there is nothing to compare: an id below the file range, no recorded
// time, or a file that is not there now. Any difference counts, so a file replaced by an older one
// is outdated too. Times are whole seconds; the size also reveals a rewrite within the same second
// if the length changed.
bool VQCAssetSource::IsOutdated() const {
    if (m_sourceId < int32_t(VQAssetIds::kFileSourceFloor)) return false;
    if (m_status.GetModificationTime() == 0) return false;
    std::optional<VQFileStatus> now = VQFileStatus::Query(GetNativePath());
    if (!now) return false;
    return now->GetModificationTime() != m_status.GetModificationTime() ||
           now->GetFileSize() != m_status.GetFileSize();
}

void VQCAssetSource::GetDependentNames(VQStringList& names) const {
    VQCAssetTheme* theme = GetTheme();
    if (!theme) return;
    uint32_t key = 0, value = 0;
    for (VQPosition pos = m_dependents->GetStartPosition(); pos;) {
        m_dependents->GetNextAssoc(pos, key, value);
        VQUndoObject* found = nullptr;
        // The map's keys are source ids. An id the theme no longer knows, or one that now belongs
        // to something other than a source, is skipped.
        if (theme->GetIdMap()->Lookup(key, found) && found && found->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSource)))
            names.AddTail(static_cast<VQCAssetSource*>(found)->GetName());
    }
}

bool VQCAssetSource::IsSWFFile(const VQString& path) {
    // The last dot decides: "clip.old.SWF" counts, "swf" without a dot does not.
    const int dot = path.ReverseFind(u'.');
    return dot >= 0 && path.Mid(dot + 1).CompareNoCase(u"swf") == 0;
}

bool VQCAssetSource::IsImageFile(const VQString& path) {
    VQMemoryDIB image;
    int32_t severity = 0;
    VQString reason, description;
    // Decided by actually loading the picture and not by its extension, so the call costs as much
    // as a load.
    return image.LoadFromFile(VQString::FromUtf8(VQAssetNativePath(path)), severity, reason, description);
}

VQString VQCAssetSource::UniqueExportName(const VQString& name) const {
    VQCAssetBase* library = nullptr;
    for (VQCAsset* asset = GetParent(); asset && !library; asset = asset->GetParent())
        library = VQDynamicCast<VQCAssetBase>(asset);
    // Without a library there is nothing to clash with, and the name is returned unchanged.
    if (!library) return name;
    const VQCAsset* folder = GetParent();
    auto taken = [&](const VQString& candidate) {
        VQUndoObject* found = nullptr;
        // A name is taken if the library's dictionary or name map has it, or if another source in
        // the same folder bears it in any letter case. The source itself is left out of that last
        // test, so its present name is no clash there.
        if (library->GetDictionary()->LookupName(candidate) != -1 || library->GetNameMap()->Lookup(candidate, found))
            return true;
        bool sibling = false;
        VQCAssetBase::ForEachSource(folder, [&](VQCAssetSource* source) {
            sibling |= source != this && source->GetName().CompareNoCase(candidate.c_str()) == 0;
        });
        return sibling;
    };
    return VQMakeUniqueAssetName(name, taken);
}

VQCAsset* VQCAssetSource::FindOwnAsset() const {
    VQCAssetTheme* theme = GetTheme();
    // Works only while the source's name equals the symbol name of the asset it produced, which is
    // why ImportFile takes care to choose a unique name.
    return theme ? theme->FindBySymbolName(m_name) : nullptr;
}

// ---- virtual operations ----

bool VQCAssetSource::ImportFile(const VQString& path, VQRenderDictionary* dictionary, int32_t) {
    // Either separator may come last, and ReverseFind gives -1 when there is none: in "C:\a/b.png"
    // the positions are 2 and 4, so the name starts after 4 and is "b.png".
    const int last = std::max(m_storedPath.ReverseFind(u'\\'), m_storedPath.ReverseFind(u'/'));
    // The name comes from the stored path, so that has to be set before the import. The path
    // argument serves only when the stored path has no separator, as after ImportFromResource,
    // which passes the wanted name this way.
    const VQString fileName = last >= 0 ? m_storedPath.Mid(last + 1) : path;
    // Without a dictionary the subclass binds the name as the export name of its own
    // definition in the library: a picture of the same file name from another folder
    // must not take the first one's name.
    const VQString name = dictionary ? fileName : UniqueExportName(fileName);
    if (name.IsEmpty()) return false;
    SetName(name.c_str());
    // The source id has to be assigned by now: the refresh does nothing without a valid one, and
    // the dictionary is keyed with it below.
    RefreshFileStatus(static_cast<VQUndoObject*>(this));
    if (dictionary) dictionary->SetAssetKey(m_sourceId);
    return true;
}

bool VQCAssetSource::ImportFromResource(uint32_t resourceId, const VQString& resourceType,
                                        VQRenderDictionary* dictionary, const VQString& name) {
    // A resource has no file, so its type and number stand in for the path: type "PNG" and number
    // 12 give "PNG.12".
    SetStoredPath(VQString::Formatted(u"%s.%u", resourceType.c_str(), resourceId));
    // The qualified call stays with the steps of this class even if a subclass overrides
    // ImportFile.
    return VQCAssetSource::ImportFile(name, dictionary, -1);
}

bool VQCAssetSource::ReImport(VQRenderDictionary* dictionary) {
    // The name is kept as it was; only the status and the dictionary key are renewed.
    RefreshFileStatus(static_cast<VQUndoObject*>(this));
    if (dictionary) dictionary->SetAssetKey(m_sourceId);
    return true;
}

namespace {
// Whether a source lies in the asset's tree (the asset itself included): a contributed
// entry bound to such an asset would make the source store itself without end.
bool HoldsSource(const VQCAsset* asset) {
    if (asset->IsKindOf(VQ_RUNTIME_CLASS(VQCAssetSource))) return true;
    for (VQUndoObject* child : *asset->GetChildren())
        if (HoldsSource(static_cast<const VQCAsset*>(child))) return true;
    return false;
}
}  // namespace

void VQCAssetSource::RebindContributedNames(VQUndoMapStringToUndoObject* nameMap) {
    if (!nameMap) return;
    VQString key;
    VQUndoObject* value = nullptr;
    // Replacements are gathered first and applied after the walk, so the map is not changed while
    // a position in it is in use.
    std::vector<std::pair<VQString, VQCAsset*>> rebound;
    for (VQPosition pos = m_contributed->GetStartPosition(); pos;) {
        m_contributed->GetNextAssoc(pos, key, value);
        auto* recorded = VQDynamicCast<VQCAsset>(static_cast<VQObject*>(value));
        VQUndoObject* found = nullptr;
        // Skips entries the library does not know by that name and those already bound to the
        // library's own object.
        if (!recorded || !nameMap->Lookup(key, found) || found == value) continue;
        auto* asset = VQDynamicCast<VQCAsset>(static_cast<VQObject*>(found));
        // The stored copy names the symbol and the source the asset came from: only the
        // library's asset of that symbol from that source is the one it stands for.
        if (!asset || asset->GetSymbolName() != key || recorded->GetSymbolName() != key ||
            recorded->GetSourceId() != asset->GetSourceId() || HoldsSource(asset))
            continue;
        rebound.emplace_back(key, asset);
    }
    for (const auto& [name, asset] : rebound) m_contributed->SetAt(name, asset);
}

void VQCAssetSource::ApplyUndo(VQUndoData* entry) {
    if (!entry) return;
    if (entry->GetPropertyId() == VQAssetChange::kStoredPath && entry->GetKind() == VQUndoKindString) {
        // Goes through SetFilePath, not SetStoredPath, because the entry may hold an absolute path
        // that has to become relative again.
        SetFilePath(VQString(entry->GetString()));
        return;
    }
    // The length has to match exactly before the bytes are copied; an entry of another size goes
    // on to the base class.
    if (entry->GetPropertyId() == VQAssetChange::kFileStatus && entry->GetCount() == VQFileStatus::kSize &&
        entry->GetBytes()) {
        VQFileStatus status;
        std::memcpy(status.bytes.data(), entry->GetBytes(), VQFileStatus::kSize);
        SetFileStatus(status, static_cast<VQUndoObject*>(this));
        return;
    }
    VQCAsset::ApplyUndo(entry);
}

void VQCAssetSource::SerializeSource(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        SerializeAsset(ar);
        ar << m_storedPath;
        ar.Write(m_status.bytes.data(), uint32_t(VQFileStatus::kSize));
        m_contributed->Serialize(ar);
        m_dependents->Serialize(ar);
        return;
    }
    const uint32_t version = ar.ReadU32();
    // Three layouts are accepted. Version 1 has a names list before the contributed map, version 2
    // does without that list, and version 3 adds the dependents after the map.
    if (version < 1 || version > kVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    SerializeAsset(ar);
    ar >> m_storedPath;
    if (ar.Read(m_status.bytes.data(), uint32_t(VQFileStatus::kSize)) != VQFileStatus::kSize)
        VQThrowArchiveException(VQArchiveException::endOfFile);
    if (version == 1) {
        // The names list of the first version is read and dropped.
        VQStringUndoList dropped;
        // The list has to be read in full even though it is thrown away, or the contributed map
        // would start at the wrong place in the archive.
        dropped.Serialize(ar);
    }
    m_contributed->RemoveAll();
    m_contributed->Serialize(ar);
    if (version == 3) m_dependents->Serialize(ar);
    // A loaded source counts as fully converted, and its symbol name is emptied whatever the
    // record held.
    m_progress = 100;
    m_symbolName.Empty();
}

void VQCAssetSource::Serialize(VQArchive& ar) { SerializeSource(ar); }

// Counterpart of LoadRepeatedFields: both need the same order and the same withChildren value,
// since nothing written here tells the reader whether children follow.
void VQCAssetSource::StoreRepeatedFields(VQArchive& ar, bool withChildren) {
    ar.WriteU32(m_flags);
    ar.WriteS32(m_type);
    ar << m_kindText;
    ar.WriteS32(m_sourceId);
    if (withChildren) StoreChildren(ar);
}

void VQCAssetSource::LoadRepeatedFields(VQArchive& ar, bool withChildren) {
    // These values replace whatever the object held before, its type and source id included.
    m_flags = ar.ReadU32();
    m_type = ar.ReadS32();
    ar >> m_kindText;
    m_sourceId = ar.ReadS32();
    if (withChildren) LoadChildren(ar);
}
