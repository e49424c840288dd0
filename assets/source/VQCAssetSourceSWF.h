#pragma once
// VQCAssetSourceSWF: an imported SWF movie (or one of the program's built-in movies).
// Its definitions are read into a dictionary under the source's key; the movie's
// background colour and stage size are kept for the import to adopt.

#include "assets/source/VQCAssetSource.h"

class VQRenderSWFFilter;

class VQCAssetSourceSWF : public VQCAssetSource {
    VQ_DECLARE_CLASS(VQCAssetSourceSWF)
public:
    static constexpr int32_t kClassId = VQAssetClassId::kSourceSWF;
    static constexpr uint32_t kVersion = 1;
    // Undo record of the movie's background colour and stage size.
    static constexpr int32_t kChangeHeaderValues = 7902;

    VQCAssetSourceSWF();

    uint32_t GetBackgroundColor() const { return m_backgroundColor; }
    int32_t GetMovieWidth() const { return m_movieWidth; }
    int32_t GetMovieHeight() const { return m_movieHeight; }

    // Whether the file begins with a movie's signature (uncompressed or compressed), as a
    // first look before anything is recorded.
    static bool HasMovieSignature(const std::string& nativePath);
    // Whether the bytes are a movie the reader takes whole: the signature and length of a
    // SWF header and tags that end inside the data.
    static bool IsReadableMovie(const uint8_t* bytes, size_t size);

    // Reads the file (or the resource) again into the dictionary.
    bool ReloadInto(VQRenderDictionary* dictionary);
    // Re-imports without preparing the dictionary and with undo recorded (support elements).
    bool ReloadDefinitions();

    bool ImportFile(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId) override;
    bool ImportFromResource(uint32_t resourceId, const VQString& resourceType, VQRenderDictionary* dictionary,
                            const VQString& name) override;
    bool ReImport(VQRenderDictionary* dictionary) override;
    void ApplyUndo(VQUndoData* entry) override;
    void Serialize(VQArchive& archive) override;

private:
    // Reads the movie into the dictionary under a new root sprite (steps shared by file
    // and resource), keeps its header values and runs its first frame once.
    bool LoadMovie(VQRenderDictionary* dictionary, const std::string* nativePath, uint32_t resourceId,
                   const VQString& resourceType);
    bool ReloadWith(bool prepare);
    // Takes the background colour and stage size of a movie read again (undoable: the
    // update that read it is).
    void SetHeaderValues(uint32_t backgroundColor, int32_t width, int32_t height);

    uint32_t m_backgroundColor = 0;
    int32_t m_movieWidth = 0;
    int32_t m_movieHeight = 0;
};
