#include "swf/action/VQRenderDoInitAction.h"

#include "foundation/archive/VQArchive.h"
#include "swf/action/VQActionScan.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/core/VQRenderIds.h"
#include "swf/core/VQRenderServices.h"
#include "swf/timeline/VQRenderSpriteDef.h"

VQ_IMPLEMENT_CLASS(VQRenderDoInitAction, VQRenderDoAction, VQRenderDoInitAction::kTagCode, VQSchemaDefault)

VQRenderDoInitAction::VQRenderDoInitAction() { m_tagCode = kTagCode; }

VQRenderDoInitAction::VQRenderDoInitAction(int32_t targetSpriteId) : m_targetId(targetSpriteId) {
    m_tagCode = kTagCode;
}

VQRenderDoInitAction::VQRenderDoInitAction(const VQRenderDoInitAction& other)
    : VQRenderDoAction(other),
      m_targetId(other.m_targetId),
      m_className(other.m_className),
      m_dependencyName(other.m_dependencyName) {}

void VQRenderDoInitAction::Serialize(VQArchive& archive) {
    if (archive.IsLoading()) {
        m_tagCode = kTagCode;
        m_targetId = archive.ReadU16();
        if (!archive.IsSWFTagMode()) {
            m_className = archive.ReadString();
            m_dependencyName = archive.ReadString();
        }
        ReplaceBytes(archive.ReadTagRemainder());
        // A movie carries no names, and a block stored without a dependency (one the
        // player never ran, or a registration) takes the one its code shows.
        if (m_dependencyName.IsEmpty()) m_dependencyName = FindDependencyInCode();
        return;
    }
    archive.WriteU16(uint16_t(m_targetId));
    if (!archive.IsSWFTagMode()) {
        archive.WriteString(m_className);
        archive.WriteString(m_dependencyName);
    }
    if (m_bytes) archive.Write(m_bytes->data(), uint32_t(m_bytes->size()));
}

VQString VQRenderDoInitAction::FindDependencyInCode() const {
    if (!m_bytes) return VQString();
    const std::string name = VQActionScan::FindClassDependency(m_bytes->data(), m_bytes->size());
    return HasAnsiTexts() ? VQString::FromAnsi(name) : VQString::FromUtf8(name);
}

VQRenderControlTag* VQRenderDoInitAction::Clone() const {
    auto* copy = new VQRenderDoInitAction(*this);
    copy->SetRefCounted();
    return copy;
}

bool VQRenderDoInitAction::Execute(VQRenderDisplayServices* displayObject, int, int) {
    if (!displayObject) return true;
    if (auto* sprite = VQDynamicCast<VQRenderSpriteDef>(displayObject->FindCharacterById(m_targetId)))
        sprite->RunInitAction(displayObject->GetMovieRoot());
    return true;
}

void VQRenderDoInitAction::ApplyIdRemap(const VQMapDWordToDWord& idMap) { m_targetId = VQRemapId(idMap, m_targetId); }

void VQRenderDoInitAction::CollectDependencies(VQRenderDictionary* dictionary, VQLitePtrList& ids) {
    VQAddIdToList(ids, m_targetId);
    VQRenderDoAction::CollectDependencies(dictionary, ids);
}

bool VQRenderDoInitAction::IsTargetMarked(VQRenderDictionary* dictionary) const {
    auto* sprite = dictionary ? VQDynamicCast<VQRenderSpriteDef>(dictionary->GetDefinition(m_targetId)) : nullptr;
    return sprite && sprite->IsMarked();
}

bool VQRenderDoInitAction::IsOwnClassPackage(VQRenderDictionary* dictionary) const {
    auto* sprite = dictionary ? VQDynamicCast<VQRenderSpriteDef>(dictionary->GetDefinition(m_targetId)) : nullptr;
    return sprite && sprite->IsOwnClassPackage();
}
