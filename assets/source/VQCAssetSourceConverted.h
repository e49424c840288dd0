#pragma once
// VQCAssetSourceConverted: what the sound and video sources share. Such a source owns at
// most one running conversion of its file into SWF definitions. The import returns once
// the converter has reported progress, with empty definitions of the result's kind under
// the source's name; later reports reach the source's progress callback, and the
// finished definitions replace the empty ones, on the user-interface thread when the
// hand-over is drained.
//
// A C++ base only: the class records, stored forms and class ids are the subclasses'.

#include <functional>
#include <memory>

#include "assets/conversion/VQConverterConversion.h"
#include "assets/source/VQCAssetSource.h"

template <typename Converter>
class VQCAssetSourceConverted : public VQCAssetSource {
public:
    // The settings of a new source (for a sound, 22050 Hz at 32000 bits a second).
    static constexpr uint32_t kDefaultQuality = 2;

    // Stops a running conversion and waits for its worker.
    ~VQCAssetSourceConverted() override;

    // True from the start of a conversion until its result is in the library.
    bool IsImporting() const override { return bool(m_conversion); }
    // Both refused without a dictionary or while a conversion runs; they return once the
    // converter has reported, the conversion going on behind.
    bool ImportFile(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId) override;
    bool ReImport(VQRenderDictionary* dictionary) override;

    // What a converter finds in the file (its probe flags; 0 when it cannot open it).
    static int ProbeFile(const VQString& path);

protected:
    VQCAssetSourceConverted() = default;

    // Starts converting the file with the converter as setUp leaves it; true when the
    // converter reported (its worker is parked until Adopt or DropConversion).
    bool StartConversion(const std::function<void(Converter&)>& setUp);
    // The converter of the running conversion.
    Converter& GetConverter();
    // Stops a started conversion that the import does not go on with.
    void DropConversion();
    // The source's own part of an import: its name from the path, its file's status.
    void RecordImport(const VQString& path, int32_t characterId);

    // Starts the conversion of the file under ids after characterId, and holds empty
    // definitions of the result's kind and size in the dictionary under the source's name
    // until it is finished; false when nothing was started or nothing can be held.
    virtual bool BeginImport(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId) = 0;
    // Starts the conversion again into the ids of the definitions bound to the source's
    // name, which stay until it is finished; false when the name holds none of the
    // result's kind or nothing was started.
    virtual bool BeginReImport(VQRenderDictionary* dictionary) = 0;
    // Whether the finished converter holds everything the result is made of.
    virtual bool HasResult(Converter& converter) const = 0;
    // Moves the finished result into the library over the definitions held under the
    // source's name; false when the name is no longer bound (the import was undone
    // meanwhile), leaving the library alone.
    virtual bool PlaceResult(Converter& converter, VQRenderDictionary* library) = 0;
    // A finished definition takes over what the one it replaced was known by: its export
    // name, the source's name as linkage name and the source id as asset key.
    void NameResult(VQRenderDefinition* finished, const VQString& exportName);

private:
    using Conversion = VQConverterConversion<Converter>;

    // Takes the running conversion into the source: its reports now reach the source,
    // and its result goes to the dictionary.
    void Adopt(VQRenderDictionary* dictionary);
    void OnProgress(int percent);
    void OnFinished(bool succeeded);

    std::unique_ptr<Conversion> m_conversion;
    // The dictionary the running conversion's result goes to (referenced).
    VQRenderDictionary* m_target = nullptr;
};

class VQRenderCodecAudioConverter;
class VQRenderCodecVideoConverter;
extern template class VQCAssetSourceConverted<VQRenderCodecAudioConverter>;
extern template class VQCAssetSourceConverted<VQRenderCodecVideoConverter>;
