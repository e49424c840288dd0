/*
 * Runs the conversion of a source's file on a worker and brings the result into a dictionary.
 * ImportFile and ReImport let the subclass start it through BeginImport or BeginReImport, where
 * StartConversion leaves the worker parked; Adopt then ties its reports to the source and resumes
 * it. OnProgress passes percentages on, and OnFinished has the subclass place the result. While
 * m_conversion is set a further import is refused, and m_target holds a reference to the
 * dictionary from Adopt until the end.
 */
#include "assets/source/VQCAssetSourceConverted.h"

#include <utility>

#include "assets/conversion/VQConversionResults.h"
#include "assets/library/VQAssetPaths.h"
#include "media/import/VQRenderCodecAudioConverter.h"
#include "media/import/VQRenderCodecVideoConverter.h"
#include "swf/core/VQRenderDefinition.h"
#include "swf/core/VQRenderDictionary.h"

template <typename Converter>
VQCAssetSourceConverted<Converter>::~VQCAssetSourceConverted() {
    // The conversion goes first, since its handlers call into this object. The dictionary is still
    // referenced here only when an adopted conversion did not reach OnFinished.
    m_conversion.reset();
    if (m_target) m_target->Release();
}

template <typename Converter>
int VQCAssetSourceConverted<Converter>::ProbeFile(const VQString& path) {
    Converter converter;
    return converter.ProbeFile(path);
}

template <typename Converter>
bool VQCAssetSourceConverted<Converter>::StartConversion(const std::function<void(Converter&)>& setUp) {
    VQConversionHandOver& handOver = VQGetConversionHandOver();
    auto conversion = std::make_unique<Conversion>(handOver);
    setUp(conversion->GetConverter());
    m_progress = 0;
    // The source takes the conversion only once it has begun, so a failed start does not make
    // IsImporting refuse the next attempt.
    if (!VQBeginConversion(conversion, handOver)) return false;
    m_conversion = std::move(conversion);
    return true;
}

template <typename Converter>
bool VQCAssetSourceConverted<Converter>::ImportFile(const VQString& path, VQRenderDictionary* dictionary,
                                                    int32_t characterId) {
    SetFilePath(path);
    // The checks run left to right, so nothing starts without a dictionary or beside a running
    // conversion. A BeginImport that returns true must have left a conversion in m_conversion,
    // because Adopt uses it unchecked.
    if (!dictionary || IsImporting() || !BeginImport(path, dictionary, characterId)) return false;
    Adopt(dictionary);
    return true;
}

template <typename Converter>
bool VQCAssetSourceConverted<Converter>::ReImport(VQRenderDictionary* dictionary) {
    if (!dictionary || IsImporting() || !BeginReImport(dictionary)) return false;
    RefreshFileStatus(static_cast<VQUndoObject*>(this));
    Adopt(dictionary);
    return true;
}

template <typename Converter>
Converter& VQCAssetSourceConverted<Converter>::GetConverter() {
    return m_conversion->GetConverter();
}

template <typename Converter>
void VQCAssetSourceConverted<Converter>::DropConversion() {
    m_conversion.reset();
}

template <typename Converter>
void VQCAssetSourceConverted<Converter>::RecordImport(const VQString& path, int32_t characterId) {
    VQCAssetSource::ImportFile(path, nullptr, characterId);
}

template <typename Converter>
void VQCAssetSourceConverted<Converter>::Adopt(VQRenderDictionary* dictionary) {
    dictionary->AddRef();
    m_target = dictionary;
    // Both handlers are set before Resume lets the parked worker go on, so no later report misses
    // the source.
    m_conversion->SetProgressHandler([this](int percent) { OnProgress(percent); });
    m_conversion->SetFinishedHandler([this](bool succeeded) { OnFinished(succeeded); });
    m_conversion->Resume();
}

template <typename Converter>
void VQCAssetSourceConverted<Converter>::NameResult(VQRenderDefinition* finished, const VQString& exportName) {
    finished->SetExportNameField(exportName);
    finished->SetLinkageName(m_name);
    finished->SetAssetKey(m_sourceId);
}

template <typename Converter>
void VQCAssetSourceConverted<Converter>::OnProgress(int percent) {
    // Stored before the call, so a callback that asks GetProgress reads the same number.
    m_progress = percent;
    if (m_progressCallback) m_progressCallback(m_progressContext, percent);
}

template <typename Converter>
void VQCAssetSourceConverted<Converter>::OnFinished(bool succeeded) {
    // Joins the worker, which ended with the post that called here.
    std::unique_ptr<Conversion> conversion = std::move(m_conversion);
    // Both members are emptied before the result is placed: IsImporting is already false for code
    // called from here, while the local conversion keeps the converter alive for PlaceResult.
    VQRenderDictionary* dictionary = std::exchange(m_target, nullptr);
    Converter& converter = conversion->GetConverter();
    if (!succeeded || !HasResult(converter)) {
        VQGetConversionHandOver().ShowMessage(
            VQConversionFailureText(VQAssetPathName(GetFilePath()), conversion->GetError()), kConversionMessageIcon);
    } else if (PlaceResult(converter, dictionary)) {
        if (VQCAsset* asset = FindOwnAsset()) {
            asset->UpdateDescription();
            asset->GeneratePreview();
        }
    }
    conversion.reset();
    dictionary->Release();
    // Comes last, and after a failure too: 100 means that the conversion is over, not that it
    // succeeded.
    OnProgress(100);
}

// The member functions are defined in this source file, so each converter type in use needs its
// instantiation here to link.
template class VQCAssetSourceConverted<VQRenderCodecAudioConverter>;
template class VQCAssetSourceConverted<VQRenderCodecVideoConverter>;
