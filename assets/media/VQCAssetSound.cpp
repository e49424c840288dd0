/*
 * Gives a library sound its visible form and its sequence actions. The preview and the stage
 * instance both place the theme's sound actor and write the sound's name into a text field inside
 * it. UpdateFromDefinition describes the sound and fills the actions folder, and AddActionData
 * supplies the sound values for an action by its name. The folder pointer is set by the
 * constructor and looked up again after loading.
 */
#include "assets/media/VQCAssetSound.h"

#include <utility>

#include "assets/core/VQAssetRenderers.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/media/VQAssetMediaSupport.h"
#include "assets/media/VQAssetMediaText.h"
#include "assets/media/VQCAssetSequenceAction.h"
#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "player/display/VQPlayerMovieClip.h"
#include "presentation/data/VQActionDataList.h"
#include "presentation/data/VQActionSoundData.h"
#include "presentation/renderer/VQPresentationRenderer.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/sound/VQRenderSoundDef.h"

VQ_IMPLEMENT_CLASS(VQCAssetSound, VQCAsset, VQCAssetSound::kClassId, VQSchemaVersionable | VQCAssetSound::kVersion)

namespace {
constexpr int kAlphaProperty = 6;

// Writes the sound's name into the actor's "VQActor"."VQSoundName" text field.
void WriteSoundName(VQPlayerDisplayObject* instance, const VQString& name) {
    // Each lookup may fail, for instance when the theme's actor has no such text field. The
    // instance then stays placed, just without the name.
    if (!instance || !instance->IsMovieClip()) return;
    VQRenderActionObject actor, field;
    if (!instance->GetMember(VQRenderActionObject(u"VQActor"), actor) || !actor.GetTarget()) return;
    if (!actor.GetTarget()->GetMember(VQRenderActionObject(u"VQSoundName"), field) || !field.GetTarget()) return;
    field.GetTarget()->SetMember(VQRenderActionObject(u"text"), VQRenderActionObject(name));
}
}  // namespace

int32_t VQSoundFormatRate(uint8_t format) {
    static constexpr int32_t kRates[4] = {5512, 11025, 22050, 44100};
    // Bits 2 and 3 select the rate: format 14 gives (14 >> 2) & 3 = 3, which is 44100. The mask
    // keeps the index inside the table for any byte.
    return kRates[(format >> 2) & 3];
}

VQCAssetSound::VQCAssetSound() {
    m_type = VQAssetType::kSound;
    m_kindText = VQAssetString(VQAssetMediaText::kSound);
    // Made without undo: the folder is part of the new sound.
    VQUndoRecordingSuspender quiet;
    m_actionsFolder = AddFolder(VQAssetType::kSequenceActionsFolder, VQAssetMediaText::kSequenceActions);
}

void VQCAssetSound::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        SerializeAsset(ar);
        return;
    }
    if (ar.ReadU32() != kVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    SerializeAsset(ar);
    // The pointer from the constructor is replaced by the folder found by name in the loaded tree.
    // If none is found it is null, and AddSoundAction then does nothing.
    m_actionsFolder = FindByName(VQAssetString(VQAssetMediaText::kSequenceActions));
}

void VQCAssetSound::SetName(const char16_t* name) {
    VQCAsset::SetName(name);
    // The preview shows the name, so it is rebuilt once the base class has taken the new one.
    GeneratePreview();
}

void VQCAssetSound::AddSoundAction(const VQString& actionName, int32_t duration) {
    // Because an existing name is skipped, UpdateFromDefinition can run repeatedly without
    // doubling the actions, and an action already there keeps its duration.
    if (!m_actionsFolder || m_actionsFolder->FindChildByName(actionName)) return;
    auto* action = new VQCAssetSequenceAction;
    action->SetRefCounted();
    // This reference keeps the action alive while it is set up and added; the Release at the end
    // drops it, leaving the folder to hold the action.
    action->AddRef();
    action->SetName(actionName.c_str());
    action->SetSourceId(m_sourceId);
    action->SetDuration(duration);
    m_actionsFolder->AddChild(action, true);
    action->Release();
}

void VQCAssetSound::UpdateFromDefinition() {
    UpdateDescription();
    // Adding a sound takes no time on the sequence, while the four other actions start out with
    // 2000 milliseconds.
    AddSoundAction(u"VQAddSound", 0);
    for (const char16_t* name : {u"VQRemoveSound", u"VQSoundVolume", u"VQSoundPan", u"VQSoundTransform"})
        AddSoundAction(name, 2000);
}

void VQCAssetSound::AddActionData(VQActionDataList* list, const VQString& actionName) {
    // A list carries one entry for the sound actor, so a second call leaves the existing entry and
    // its values alone.
    if (!list || list->FindByName(u"VQSoundActor")) return;
    VQRenderDefinition* definition = FindThemeDefinition();
    auto* data = new VQActionSoundData;
    data->SetRefCounted();
    data->AddRef();
    data->SetContentName(u"VQSoundActor");
    // Without a definition the entry is still added, only with no sound name set.
    if (definition) data->SetSoundName(definition->GetLinkageName());
    // Values the presentation keeps as they are: no pan change for the volume action,
    // no volume change for the pan action, and no loop change for either.
    if (actionName == VQString(u"VQSoundVolume")) {
        data->SetBalance(-101);
        data->SetLoops(-1);
    } else if (actionName == VQString(u"VQSoundPan")) {
        data->SetVolume(-1);
        data->SetLoops(-1);
    }
    list->AddTail(data);
    data->Release();
}

VQPlayerDisplayObject* VQCAssetSound::CreateSoundActorInstance(VQCAssetSound* sound, VQPresentationRenderer* renderer) {
    // The actor comes from the theme the sound belongs to. A null sound, a sound without a theme
    // dictionary or a theme without the actor all end in null.
    VQRenderDictionary* dictionary = sound ? sound->GetThemeDictionary() : nullptr;
    VQRenderDefinition* actor = dictionary ? dictionary->FindByName(u"VQSoundActor") : nullptr;
    if (!renderer || !actor) return nullptr;
    VQPlayerDisplayObject* instance = renderer->PlaceDefinition(actor, true, nullptr);
    WriteSoundName(instance, sound->GetName());
    return instance;
}

bool VQCAssetSound::CreateWrapperSymbol(VQString& symbolName, int32_t, int32_t, VQObject* owner) {
    symbolName.Empty();
    VQRenderDefinition* definition = FindThemeDefinition();
    if (!definition || !GetThemeDictionary()) return false;
    // A sound builds no wrapper: the name alone is the answer.
    const auto* ownerAsset = VQDynamicCast<VQCAsset>(owner);
    // An owner that is not an asset contributes an empty name. On failure above, the caller gets
    // back an emptied name, not its old text.
    symbolName = VQMakeWrapperName(definition->GetLinkageName(), ownerAsset ? ownerAsset->GetName() : VQString());
    return true;
}

VQPlayerMovieClip* VQCAssetSound::CreateStageInstance(VQPresentationRenderer* renderer, const VQPoint* position,
                                                      VQPlayerMovieClip*) {
    if (!renderer) return nullptr;
    VQPlayerDisplayObject* placed = renderer->PlaceSymbol(u"VQSoundActor", position, 20, 20);
    if (!placed || !placed->IsMovieClip()) return nullptr;
    // In SWF property numbering 6 is alpha in percent, so the actor is half transparent on the
    // stage. The preview instance does not get this setting.
    placed->SetProperty(kAlphaProperty, VQRenderActionObject(50.0));
    renderer->Tick(0, true);
    WriteSoundName(placed, m_name);
    return static_cast<VQPlayerMovieClip*>(placed);
}

void VQCAssetSound::UpdateDescription() {
    const auto* sound = VQDynamicCast<VQRenderSoundDef>(FindThemeDefinition());
    if (!sound) return;
    const int32_t rate = VQSoundFormatRate(sound->GetFormat());
    // Whole seconds, the rest cut off: 132300 samples at 44100 give 3. The rate cannot be 0, since
    // the table holds only positive values.
    const int64_t seconds = int64_t(sound->GetSampleCount()) / rate;
    VQString text;
    // The rate is shown in whole kilohertz, so 44100 becomes 44 and 5512 becomes 5. Bit 0 of the
    // format gives two channels when set, one when clear.
    text.Format(VQAssetString(VQAssetMediaText::kSoundDetails).c_str(), VQFormatMediaDuration(seconds).c_str(),
                rate / 1000, (sound->GetFormat() & 1) ? 2 : 1);
    SetDescription(text);
}

void VQCAssetSound::GeneratePreview() {
    VQAssetRenderer* renderer = VQThumbnailRendererOf(this);
    if (!renderer) return;
    VQCAsset::GeneratePreview();
    renderer->UpdateNow();
    renderer->ResetStage();
    // When no actor can be placed the stage stays empty, and the capture below is still tried.
    if (CreateSoundActorInstance(this, renderer)) renderer->Tick(0, true);
    VQMemoryDIB picture;
    const bool captured = VQCaptureRendererView(*renderer, picture);
    // The stage is cleared whether or not the capture worked, so this sound's actor is not left in
    // the renderer.
    renderer->ResetStage();
    renderer->UpdateNow();
    if (captured) SetPreviewPicture(std::move(picture));
}
