#include "presentation/studio/VQCPresentationPointAction.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "foundation/undo/VQNamedUndoObject.h"
#include "presentation/data/VQActionData.h"
#include "presentation/studio/VQPresentationAsset.h"

VQ_IMPLEMENT_CLASS(VQCPresentationPointAction, VQPresentationPointAction, VQCPresentationPointAction::kClassId,
                   VQSchemaDefault)

VQCPresentationPointAction::VQCPresentationPointAction() = default;

VQCPresentationPointAction::VQCPresentationPointAction(VQPresentationAsset* asset, int32_t actorId, int32_t actionId,
                                                       const VQString& actionName, const VQString& targetPath,
                                                       uint32_t flags)
    : VQPresentationPointAction(actorId, actionId, actionName, nullptr, nullptr), m_variableFlags(flags) {
    SetTargetPath(targetPath);
    TakeAsset(asset);
    if (m_asset) SetSymbolName(m_asset->GetUniqueAssetName());
    // The duration counts the data the asset binds, as it does when a stored action is
    // read again: taken before the binding, a sound's fade or a transform's time was
    // missing from a new action and came back after a save and a load.
    BindActionData();
    UpdateDuration();
    BuildVariables();
}

VQCPresentationPointAction::VQCPresentationPointAction(const VQCPresentationPointAction& other)
    : VQPresentationPointAction(other), VQChangeListener(), m_variableFlags(other.m_variableFlags) {
    TakeAsset(other.m_asset);
    ListenToData();
}

VQCPresentationPointAction::~VQCPresentationPointAction() {
    for (VQUndoObject* data : GetActionDataList()) data->RemoveListener(this);
    DropAsset();
}

VQPresentationPointAction* VQCPresentationPointAction::Clone() const {
    auto* copy = new VQCPresentationPointAction(*this);
    copy->SetRefCounted();
    return copy;
}

// ---- the asset ----

void VQCPresentationPointAction::TakeAsset(VQPresentationAsset* asset) {
    m_asset = asset;
    if (!m_asset) return;
    m_asset->GetAssetObject().AddRef();
    m_asset->GetAssetObject().AddListener(this);
    // The element is held too: the asset may drop it (an actor that lost an action)
    // while this action still listens to it.
    m_element = m_asset->FindActionElement(GetActionName());
    if (!m_element) return;
    m_element->GetAssetObject().AddRef();
    m_element->GetAssetObject().AddListener(this);
}

void VQCPresentationPointAction::DropAsset() {
    if (m_element) {
        m_element->GetAssetObject().RemoveListener(this);
        m_element->GetAssetObject().Release();
    }
    m_element = nullptr;
    if (!m_asset) return;
    VQPresentationAsset* asset = m_asset;
    m_asset = nullptr;
    asset->GetAssetObject().RemoveListener(this);
    asset->GetAssetObject().Release();
}

VQString VQCPresentationPointAction::GetAssetName() const {
    return m_asset ? m_asset->GetUniqueAssetName() : VQString();
}

void VQCPresentationPointAction::UpdateDuration() {
    int32_t duration = 0;
    if (m_element && m_element->IsAssetKind(VQPresentationAsset::kKindSequenceAction))
        duration = m_element->GetDuration();
    for (VQUndoObject* element : GetActionDataList()) {
        const int32_t dataDuration = static_cast<VQActionData*>(element)->GetDuration();
        if (dataDuration > 0 && dataDuration > duration) duration = dataDuration;
    }
    SetDuration(duration);
}

void VQCPresentationPointAction::ListenToData() {
    for (VQUndoObject* data : GetActionDataList()) data->AddListener(this);
}

void VQCPresentationPointAction::BindActionData() {
    if (m_asset) m_asset->BindActionData(GetActionDataList(), GetActionName());
    ListenToData();
}

void VQCPresentationPointAction::BuildVariables() {
    if (m_asset) m_asset->BuildPropertyVariables(m_element, GetVariables(), m_variableFlags);
}

void VQCPresentationPointAction::RebindAsset(VQPresentationAsset* library) {
    DropAsset();
    VQPresentationAsset* found = library ? library->FindAssetByName(GetSymbolName()) : nullptr;
    if (found && (found->IsAssetKind(VQPresentationAsset::kKindDesignElement) ||
                  found->IsAssetKind(VQPresentationAsset::kKindSound)))
        TakeAsset(found);
    UpdateDuration();
}

bool VQCPresentationPointAction::HasTimeline() const {
    if (!m_asset) return false;
    return m_asset->GetTimelineCount() > 0 || (m_element && m_element->GetTimelineCount() > 0);
}

bool VQCPresentationPointAction::StartSequenceAction(VQPresentationAsset* sequence) {
    if (!m_asset || GetActionDataList().IsEmpty()) return false;
    bool loop = false;
    if (GetKind() == kKindThemeDefined) {
        // A theme action plays as often as its sequence says: never at 0, once at 1, in a
        // loop above.
        if (!sequence) return false;
        const uint8_t count = sequence->GetSequenceLoopCount();
        if (count == 0) return false;
        loop = count > 1;
    } else {
        loop = GetKind() == kKindAddContent;
    }
    m_asset->StartSequence(GetActionDataList(), sequence, loop);
    return true;
}

bool VQCPresentationPointAction::AddActionData(VQActionData* data) {
    if (!VQPresentationPointAction::AddActionData(data)) return false;
    data->AddListener(this);
    // A data that lasts longer (a sound's fade, a transform) counts now, not only after
    // the action is read again.
    if (data->GetDuration() > GetDuration()) UpdateDuration();
    return true;
}

// ---- stored form ----

void VQCPresentationPointAction::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kStudioVersion);
        VQPresentationPointAction::Serialize(ar);
        return;
    }
    if (ar.ReadU32() != kStudioVersion) VQThrowArchiveException(VQArchiveException::badSchema);
    for (VQUndoObject* data : GetActionDataList()) data->RemoveListener(this);
    VQPresentationPointAction::Serialize(ar);
    ListenToData();
    VQPresentationAsset* theme = VQResolveArchiveTheme(ar);
    RebindAsset(theme ? theme->GetThemeLibrary() : nullptr);
}

// ---- changes ----

void VQCPresentationPointAction::ApplyUndo(VQUndoData* entry) {
    if (entry && entry->GetPropertyId() == kIgnoredUndoProperty) return;
    VQPresentationPointAction::ApplyUndo(entry);
}

void VQCPresentationPointAction::OnChange(VQChangeObject* sender, int code, void* parameter) {
    (void)parameter;
    if (!sender) return;
    if (m_asset && sender == &m_asset->GetAssetObject()) {
        if (code == kChangeAssetSoundDuration || code == kChangeAssetTransformDuration) {
            // A sound asset's new length or a transform's new time: the action follows.
            SetDuration(m_asset->GetDuration());
        }
        return;
    }
    const bool variables = code == kChangeDataVariables;
    const bool duration = code == kChangeAssetSoundDuration || code == kChangeAssetTransformDuration;
    if (!variables && !duration) return;
    for (VQUndoObject* data : GetActionDataList()) {
        if (data != sender) continue;
        // A data's new fade or transform time counts at once, as it would after a load.
        if (duration) UpdateDuration();
        else BuildVariables();
        return;
    }
}
