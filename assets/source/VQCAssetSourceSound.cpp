/*
 * Supplies the sound-specific steps of a conversion that runs on a worker. An import starts the
 * converter, then puts an empty sound into the dictionary; when the result arrives, the converted
 * sound takes over the same id. The library is searched by name again at that point, because it
 * can have changed while the worker ran. The archive holds the quality after the common source
 * part.
 */
#include "assets/source/VQCAssetSourceSound.h"

#include "assets/conversion/VQConversionResults.h"
#include "assets/core/VQAssetStrings.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/text/VQPath.h"
#include "media/import/VQRenderCodecAudioConverter.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/sound/VQRenderSoundDef.h"

VQ_IMPLEMENT_CLASS(VQCAssetSourceSound, VQCAssetSource, VQCAssetSourceSound::kClassId,
                   VQSchemaVersionable | VQCAssetSourceSound::kVersion)

VQCAssetSourceSound::VQCAssetSourceSound() { m_kindText = VQAssetString(VQAssetText::kSound); }

bool VQCAssetSourceSound::StartSoundConversion(int32_t soundId) {
    return StartConversion([&](VQRenderCodecAudioConverter& converter) {
        // The callback captures soundId by reference, so it has to run before this method returns.
        converter.SetSource(VQPathFromNative(GetNativePath()), false, int(m_quality));
        // The converter fills a dictionary of its own.
        converter.SetTarget(nullptr, soundId, nullptr);
    });
}

bool VQCAssetSourceSound::BeginImport(const VQString& path, VQRenderDictionary* dictionary, int32_t characterId) {
    const int32_t soundId = dictionary->FindFreeIdAfter(characterId);
    // Starting comes before any change to the dictionary, so a file that fails at once leaves no
    // empty sound behind.
    if (!StartSoundConversion(soundId)) return false;
    // Until the sound is converted the library holds an empty one of its format.
    auto* sound = new VQRenderSoundDef(soundId, dictionary, GetConverter().GetFormat().FormatBits(), 0, 0);
    sound->SetRefCounted();
    dictionary->SetDefinition(soundId, sound);
    RecordImport(path, soundId);
    sound->SetAssetKey(m_sourceId);
    sound->SetLinkageName(m_name);
    dictionary->SetExportName(m_name, soundId);
    return true;
}

bool VQCAssetSourceSound::BeginReImport(VQRenderDictionary* dictionary) {
    VQRenderDefinition* old = dictionary->FindByName(m_name);
    // The conversion aims at the id of the existing sound, which keeps references by id valid. A
    // name that is unbound or bound to another kind of definition starts no worker.
    return old && old->IsKindOf(VQ_RUNTIME_CLASS(VQRenderSoundDef)) && StartSoundConversion(old->GetId());
}

bool VQCAssetSourceSound::HasResult(VQRenderCodecAudioConverter& converter) const {
    return converter.GetSound() != nullptr;
}

bool VQCAssetSourceSound::PlaceResult(VQRenderCodecAudioConverter& converter, VQRenderDictionary* library) {
    const int32_t id = library->LookupName(m_name);
    // A name that is gone gives a negative id, and held stays null; the result is then refused
    // rather than placed under a new id.
    VQRenderDefinition* held = id >= 0 ? library->GetDefinition(id) : nullptr;
    if (!held || !held->IsKindOf(VQ_RUNTIME_CLASS(VQRenderSoundDef))) return false;
    VQRenderSoundDef* sound = converter.GetSound();
    // The export name is copied before the move, since the move gives the id to the new sound and
    // held must not be used afterwards.
    const VQString exportName = held->GetExportName();
    VQMoveConvertedDefinitions({{sound, id}}, library);
    NameResult(sound, exportName);
    return true;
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
