#include "assets/source/VQCAssetSourceSound.h"

#include "assets/conversion/VQConversionResults.h"
#include "assets/conversion/VQSoundConversion.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/library/VQAssetPaths.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/text/VQPath.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/sound/VQRenderSoundDef.h"

VQ_IMPLEMENT_CLASS(VQCAssetSourceSound, VQCAssetSource, VQCAssetSourceSound::kClassId,
                   VQSchemaVersionable | VQCAssetSourceSound::kVersion)

VQCAssetSourceSound::VQCAssetSourceSound() { m_kindText = VQAssetString(VQAssetText::kSound); }

VQCAssetSourceSound::~VQCAssetSourceSound() {
    m_conversion.reset();
    if (m_target) m_target->Release();
}

int VQCAssetSourceSound::ProbeFile(const VQString& path) {
    VQRenderCodecAudioConverter converter;
    return converter.ProbeFile(path);
}

bool VQCAssetSourceSound::StartConversion(int32_t soundId) {
    VQConversionHandOver& handOver = VQGetConversionHandOver();
    auto conversion = std::make_unique<VQSoundConversion>(handOver);
    VQRenderCodecAudioConverter& converter = conversion->GetConverter();
    converter.SetSource(VQPathFromNative(GetNativePath()), false, int(m_quality));
    // The converter fills a dictionary of its own.
    converter.SetTarget(nullptr, soundId, nullptr);
    m_convertedId = soundId;
    m_progress = 0;
    if (!VQBeginConversion(conversion, handOver)) return false;
    m_conversion = std::move(conversion);
    return true;
}

void VQCAssetSourceSound::Adopt(VQRenderDictionary* dictionary) {
    dictionary->AddRef();
    m_target = dictionary;
    m_conversion->SetProgressHandler([this](int percent) { OnProgress(percent); });
    m_conversion->SetFinishedHandler([this](bool succeeded) { OnFinished(succeeded); });
    m_conversion->Resume();
}

bool VQCAssetSourceSound::ImportFile(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId) {
    SetFilePath(path);
    if (!dictionary || m_conversion) return false;
    const int32_t soundId = dictionary->FindFreeIdAfter(characterId);
    if (!StartConversion(soundId)) return false;
    // Until the sound is converted the library holds an empty one of its format.
    auto* sound = new VQRenderSoundDef(soundId, dictionary, m_conversion->GetConverter().GetFormat().FormatBits(), 0, 0);
    sound->SetRefCounted();
    dictionary->SetDefinition(soundId, sound);
    VQCAssetSource::ImportFile(path, nullptr, soundId);
    sound->SetAssetKey(m_sourceId);
    sound->SetLinkageName(m_name);
    dictionary->SetExportName(m_name, soundId);
    Adopt(dictionary);
    return true;
}

bool VQCAssetSourceSound::ReImport(VQRenderDictionary* dictionary) {
    if (!dictionary || m_conversion) return false;
    VQRenderDefinition* old = dictionary->FindByName(m_name);
    if (!old || !old->IsKindOf(VQ_RUNTIME_CLASS(VQRenderSoundDef))) return false;
    // The old sound stays in the library until the new one is finished.
    if (!StartConversion(old->GetId())) return false;
    RefreshFileStatus(static_cast<VQUndoObject*>(this));
    Adopt(dictionary);
    return true;
}

void VQCAssetSourceSound::OnProgress(int percent) {
    m_progress = percent;
    if (m_progressCallback) m_progressCallback(m_progressContext, percent);
}

void VQCAssetSourceSound::OnFinished(bool succeeded) {
    // Joins the worker, which ended with the post that called here.
    std::unique_ptr<VQSoundConversion> conversion = std::move(m_conversion);
    VQRenderDictionary* dictionary = std::exchange(m_target, nullptr);
    VQRenderCodecAudioConverter& converter = conversion->GetConverter();
    VQRenderSoundDef* sound = converter.GetSound();
    const int32_t id = dictionary->LookupName(m_name);
    VQRenderDefinition* held = id >= 0 ? dictionary->GetDefinition(id) : nullptr;
    if (!succeeded || !sound) {
        VQGetConversionHandOver().ShowMessage(
            VQConversionFailureText(VQAssetPathName(GetFilePath()), conversion->GetError()), kConversionMessageIcon);
    } else if (held && held->IsKindOf(VQ_RUNTIME_CLASS(VQRenderSoundDef))) {
        // Nothing to fill when the import was undone meanwhile (the name is unbound).
        const VQString exportName = held->GetExportName();
        VQMoveConvertedDefinitions({{sound, id}}, dictionary);
        sound->SetExportNameField(exportName);
        sound->SetLinkageName(m_name);
        sound->SetAssetKey(m_sourceId);
        if (VQCAsset* asset = FindOwnAsset()) {
            asset->UpdateDescription();
            asset->GeneratePreview();
        }
    }
    conversion.reset();
    dictionary->Release();
    OnProgress(100);
}

void VQCAssetSourceSound::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        SerializeSource(ar);
        ar.WriteS32(int32_t(m_quality));
        return;
    }
    if (ar.ReadU32() != kVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    SerializeSource(ar);
    m_quality = uint32_t(ar.ReadS32());
}
