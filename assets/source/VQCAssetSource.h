#pragma once
// VQCAssetSource: one imported file (or program resource) of a library. It remembers
// where the file is (stored relative to the library's folder, so that a document and
// its media move together), the file's status at import (to tell later whether it
// changed), the sources that took definitions of the same names, and the names of the
// definitions it brought with the assets made for them.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "assets/core/VQCAsset.h"

class VQUndoMapDWORDToDWORD;
class VQUndoMapStringToUndoObject;
class VQStringList;

// The 48-byte status record of a file, little-endian, in the layout the documents
// keep: u32 device, u16 inode, u16 mode, i16 links, i16 user, i16 group, 2 bytes
// padding, u32 special device, i32 size, i64 access, modification and creation times
// (seconds since 1970). On Linux only the size (saturated at the largest i32) and the
// modification time are filled; the other fields stay 0.
struct VQFileStatus {
    static constexpr size_t kSize = 48;
    std::array<uint8_t, kSize> bytes{};

    int32_t GetFileSize() const;
    int64_t GetModificationTime() const;
    void SetFileSize(int32_t size);
    void SetModificationTime(int64_t seconds);
    bool operator==(const VQFileStatus&) const = default;

    // The status of a Linux path; nullopt when it cannot be examined.
    static std::optional<VQFileStatus> Query(const std::string& nativePath);
};

// The whole file, read to its end; nullopt when it cannot be opened or read or is
// larger than kMaxBlobFile.
std::optional<std::vector<uint8_t>> VQReadWholeFile(const std::string& nativePath);
inline constexpr uint64_t kMaxBlobFile = 256u << 20;

class VQCAssetSource : public VQCAsset {
    VQ_DECLARE_CLASS(VQCAssetSource)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kSource;
    static constexpr uint32_t kVersion = 3;

    using ProgressCallback = void (*)(void* context, int32_t percent);

    VQCAssetSource();
    ~VQCAssetSource() override;

    // The base folder of the library that owns the source (the theme's for sources of
    // the theme and of its presentation library); empty outside a library.
    VQString GetLibraryFolder() const;
    // The stored path made absolute against the library's base folder.
    VQString GetFullPath() const;
    // The Linux path of GetFullPath.
    std::string GetNativePath() const;
    const VQString& GetFilePath() const { return m_storedPath; }
    // Stores the path relative to the owning theme's base folder.
    void SetFilePath(const VQString& path);
    // Records the old path for undo as the file it names (a relative path made
    // absolute), so that undo and redo after a Save As into another folder name the
    // same file; stores the text as it is and notifies.
    void SetStoredPath(const VQString& text);
    void RefreshFileStatus(void* parameter);
    void SetFileStatus(const VQFileStatus& status, void* parameter);
    const VQFileStatus& GetFileStatus() const { return m_status; }
    // Whether the file changed since it was examined: its size or modification time
    // differs from the stored one. Resource sources, sources never examined and
    // missing files are not outdated.
    bool IsOutdated() const;
    void GetDependentNames(VQStringList& names) const;
    // After a load the contributed entries hold stored copies of their assets: each is
    // bound again to the library's asset of the same symbol and source (the name map's),
    // never to whatever else in the tree has that name.
    void RebindContributedNames(VQUndoMapStringToUndoObject* nameMap);
    VQUndoMapDWORDToDWORD* GetDependents() const { return m_dependents; }
    VQUndoMapStringToUndoObject* GetContributedNames() const { return m_contributed; }
    int32_t GetProgress() const { return m_progress; }
    uint32_t GetSecondWord() const { return m_secondWord; }
    void SetSecondWord(uint32_t word) { m_secondWord = word; }
    void SetProgressCallback(ProgressCallback callback, void* context) {
        m_progressCallback = callback;
        m_progressContext = context;
    }

    // True when the path names a SWF file by its extension (any case).
    static bool IsSWFFile(const VQString& path);
    // True when the image decoder reads the file.
    static bool IsImageFile(const VQString& path);

    // ---- virtual operations ----
    void ApplyUndo(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;
    virtual bool IsImporting() const { return false; }
    virtual bool ImportFromResource(uint32_t resourceId, const VQString& resourceType, VQRenderDictionary* dictionary,
                                    const VQString& name);
    virtual bool ImportFile(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId);
    virtual bool ReImport(VQRenderDictionary* dictionary);

protected:
    // The source part of the stored form (version 3; 1 and 2 read).
    void SerializeSource(VQArchive& archive);
    // The fields the subclasses store a second time after the source part.
    void StoreRepeatedFields(VQArchive& archive, bool withChildren);
    void LoadRepeatedFields(VQArchive& archive, bool withChildren);
    // The theme's asset whose symbol name is the source's name.
    VQCAsset* FindOwnAsset() const;
    // The name, or the first of "name-000" to "name-999" that no definition or asset of
    // the library and no other source of the folder has; empty when all are taken.
    VQString UniqueExportName(const VQString& name) const;
    // The stored path as its undo record keeps it.
    VQString GetPathForUndo() const;

    VQString m_storedPath;
    VQFileStatus m_status;
    VQUndoMapDWORDToDWORD* m_dependents = nullptr;
    VQUndoMapStringToUndoObject* m_contributed = nullptr;
    int32_t m_progress = 100;
    uint32_t m_secondWord = 0;
    ProgressCallback m_progressCallback = nullptr;
    void* m_progressContext = nullptr;
};
