#include "swf/timeline/VQRenderPlaceObject.h"

#include "foundation/archive/VQArchive.h"
#include "swf/core/VQRenderIds.h"
#include "swf/core/VQRenderServices.h"
#include "swf/core/VQRenderTagText.h"

VQ_IMPLEMENT_CLASS(VQRenderPlaceObject, VQRenderControlTag, VQRenderPlaceObject::kTagCode, VQSchemaDefault)
VQ_IMPLEMENT_CLASS_ALIAS(VQRenderPlaceObject, 26)
VQ_IMPLEMENT_CLASS_ALIAS(VQRenderPlaceObject, 70)

VQRenderPlaceObject::VQRenderPlaceObject() : VQRenderControlTag(26) { m_keyActionsRef = &m_keyActions; }

VQRenderPlaceObject::VQRenderPlaceObject(int32_t characterId, int32_t depth, const VQRenderMatrix& matrix)
    : VQRenderControlTag(26),
      m_placeFlags(flagHasCharacter | flagHasMatrix),
      m_characterId(characterId),
      m_depth(depth),
      m_matrix(matrix) {
    m_keyActionsRef = &m_keyActions;
}

VQRenderPlaceObject::VQRenderPlaceObject(const VQRenderPlaceObject& other) : VQRenderControlTag(26) {
    m_keyActionsRef = &m_keyActions;
    Assign(other);
}

VQRenderPlaceObject& VQRenderPlaceObject::operator=(const VQRenderPlaceObject& other) {
    Assign(other);
    return *this;
}

VQRenderPlaceObject::~VQRenderPlaceObject() = default;

void VQRenderPlaceObject::Assign(const VQRenderPlaceObject& other) {
    if (this == &other) return;
    m_placeFlags = other.m_placeFlags;
    m_blendMode = other.m_blendMode;
    m_characterId = other.m_characterId;
    m_className = other.m_className;
    m_depth = other.m_depth;
    m_matrix = other.m_matrix;
    m_colorTransform = other.m_colorTransform;
    m_ratio = other.m_ratio;
    m_clipDepth = other.m_clipDepth;
    m_instanceName = other.m_instanceName;
    m_cacheAsBitmap = other.m_cacheAsBitmap;
    m_visible = other.m_visible;
    m_backgroundColor = other.m_backgroundColor;
    m_tagCode = other.m_tagCode;
    m_filters = other.m_filters;
    m_clipActionsRef = other.m_clipActionsRef;
    // The key actions are shared with the placement that owns them; a placement whose own
    // map is empty (a short-lived one made while placing) is not pointed at, so the copy
    // never outlives what it refers to.
    const bool ownEmpty = other.m_keyActionsRef == &other.m_keyActions && other.m_keyActions.empty();
    m_keyActionsRef = ownEmpty ? &m_keyActions : other.m_keyActionsRef;
    UpdateUnnamedFlag();
}

void VQRenderPlaceObject::UpdateUnnamedFlag() {
    if (m_instanceName.IsEmpty())
        m_placeFlags |= flagUnnamed;
    else
        m_placeFlags &= ~uint32_t(flagUnnamed);
}

void VQRenderPlaceObject::SetInstanceName(const VQString& name) {
    m_instanceName = name;
    UpdateUnnamedFlag();
}

VQRenderPlaceObject::ClipActionSlots& VQRenderPlaceObject::OwnSlots() {
    if (!m_clipActions) m_clipActions = std::make_unique<ClipActionSlots>();
    m_clipActionsRef = m_clipActions.get();
    return *m_clipActions;
}

const VQRenderDoAction* VQRenderPlaceObject::GetClipAction(int event) const {
    if (!m_clipActionsRef || event < 0 || event >= kClipEventCount) return nullptr;
    const VQRenderDoAction& slot = (*m_clipActionsRef)[size_t(event)];
    return slot.IsEmpty() ? nullptr : &slot;
}

VQRenderDoAction& VQRenderPlaceObject::ClipActionSlot(int event) {
    return OwnSlots()[size_t(event < 0 || event >= kClipEventCount ? 0 : event)];
}

void VQRenderPlaceObject::AddKeyAction(uint8_t keyCode, const VQRenderDoAction& actions) {
    m_keyActionsRef = &m_keyActions;
    std::unique_ptr<VQRenderDoAction>& slot = m_keyActions[keyCode];
    if (!slot) slot = std::make_unique<VQRenderDoAction>();
    slot->ChainActions(actions);
}

bool VQRenderPlaceObject::HasAnyClipActions() const {
    for (int i = 0; i < kClipEventCount; ++i)
        if (GetClipAction(i)) return true;
    return m_keyActionsRef && !m_keyActionsRef->empty();
}

// ---- serialisation ----

void VQRenderPlaceObject::Serialize(VQArchive& archive) {
    if (archive.IsLoading()) {
        int32_t code = archive.GetTagId();
        m_tagCode = (code == 4 || code == 26 || code == 70) ? code : 26;
        if (m_tagCode == 4)
            ReadBodyV1(archive);
        else
            ReadBodyV2(archive, m_tagCode == 70);
        return;
    }
    if (m_tagCode == 4)
        WriteBodyV1(archive);
    else
        WriteBodyV2(archive, m_tagCode == 70);
}

void VQRenderPlaceObject::ReadBodyV1(VQArchive& archive) {
    m_characterId = archive.ReadU16();
    m_depth = archive.ReadU16();
    ReadSWFMatrix(archive, m_matrix);
    m_placeFlags = flagUnnamed | flagHasMatrix | flagHasCharacter;
    // The optional colour transform of a PlaceObject is the CXFORM form without alpha.
    if (archive.GetTagBytesLeft() > 0) {
        ReadSWFColorTransformNoAlpha(archive, m_colorTransform);
        m_colorTransform.UpdateIdentityFlag();
        m_placeFlags |= flagHasColorTransform;
    }
}

void VQRenderPlaceObject::WriteBodyV1(VQArchive& archive) const {
    archive.WriteU16(uint16_t(m_characterId));
    archive.WriteU16(uint16_t(m_depth));
    WriteSWFMatrix(archive, m_matrix);
    if (m_placeFlags & flagHasColorTransform) WriteSWFColorTransformNoAlpha(archive, m_colorTransform);
}

void VQRenderPlaceObject::ReadBodyV2(VQArchive& archive, bool version3) {
    m_placeFlags = version3 ? archive.ReadU16() : archive.ReadU8();
    m_placeFlags &= ~uint32_t(flagUnnamed);  // the reserved top bit of the file means nothing here
    m_depth = archive.ReadU16();
    if (version3 && ((m_placeFlags & flagHasClassName) ||
                     ((m_placeFlags & flagHasImage) && (m_placeFlags & flagHasCharacter))))
        m_className = VQReadTagText(archive);
    if (m_placeFlags & flagHasCharacter) m_characterId = archive.ReadU16();
    if (m_placeFlags & flagHasMatrix) ReadSWFMatrix(archive, m_matrix);
    if (m_placeFlags & flagHasColorTransform) {
        ReadSWFColorTransform(archive, m_colorTransform);
        m_colorTransform.UpdateIdentityFlag();
    }
    if (m_placeFlags & flagHasRatio) m_ratio = archive.ReadU16();
    if (m_placeFlags & flagHasName) {
        m_instanceName = VQReadTagText(archive);
        UpdateUnnamedFlag();
    }
    if (m_placeFlags & flagHasClipDepth) m_clipDepth = archive.ReadU16();
    if (version3) {
        if ((m_placeFlags & flagHasFilters) && !VQReadFilterList(archive, m_filters)) return;
        if ((m_placeFlags & flagHasBlendMode) && archive.GetTagBytesLeft() > 0) SetBlendMode(archive.ReadU8());
        // The public format's optional bytes after the blend mode, kept for writing back.
        if ((m_placeFlags & flagHasCacheAsBitmap) && archive.GetTagBytesLeft() > 0) m_cacheAsBitmap = archive.ReadU8();
        if ((m_placeFlags & flagHasVisible) && archive.GetTagBytesLeft() > 0) m_visible = archive.ReadU8();
        if ((m_placeFlags & flagHasBackground) && archive.GetTagBytesLeft() >= 4) m_backgroundColor = archive.ReadU32();
    }
    if (m_placeFlags & flagHasClipActions) ReadClipActions(archive, version3 || archive.GetSWFVersion() >= 6);
}

void VQRenderPlaceObject::WriteBodyV2(VQArchive& archive, bool version3) const {
    if (version3)
        archive.WriteU16(uint16_t(m_placeFlags & ~uint32_t(flagUnnamed)));  // bit 15 is reserved in the file
    else
        archive.WriteU8(uint8_t(m_placeFlags));
    archive.WriteU16(uint16_t(m_depth));
    if (version3 && ((m_placeFlags & flagHasClassName) ||
                     ((m_placeFlags & flagHasImage) && (m_placeFlags & flagHasCharacter))))
        VQWriteTagText(archive, m_className);
    if (m_placeFlags & flagHasCharacter) archive.WriteU16(uint16_t(m_characterId));
    if (m_placeFlags & flagHasMatrix) WriteSWFMatrix(archive, m_matrix);
    if (m_placeFlags & flagHasColorTransform) WriteSWFColorTransform(archive, m_colorTransform);
    if (m_placeFlags & flagHasRatio) archive.WriteU16(uint16_t(m_ratio));
    if (m_placeFlags & flagHasName) VQWriteTagText(archive, m_instanceName);
    if (m_placeFlags & flagHasClipDepth) archive.WriteU16(uint16_t(m_clipDepth));
    if (version3) {
        if (m_placeFlags & flagHasFilters) VQWriteFilterList(archive, m_filters);
        if (m_placeFlags & flagHasBlendMode) archive.WriteU8(m_blendMode);
        if (m_placeFlags & flagHasCacheAsBitmap) archive.WriteU8(m_cacheAsBitmap);
        if (m_placeFlags & flagHasVisible) archive.WriteU8(m_visible);
        if (m_placeFlags & flagHasBackground) archive.WriteU32(m_backgroundColor);
    }
    if (m_placeFlags & flagHasClipActions) WriteClipActions(archive, version3 || archive.GetSWFVersion() >= 6);
}

void VQRenderPlaceObject::ReadClipActions(VQArchive& archive, bool wideEvents) {
    auto readEvents = [&]() -> uint32_t { return wideEvents ? archive.ReadU32() : archive.ReadU16(); };
    archive.ReadU16();  // reserved
    // The all-events word masks the records: an event it leaves out never fires, whatever
    // a record claims (the standard player reads it so). It is recomputed when written.
    const uint32_t allEvents = readEvents();
    for (;;) {
        if (archive.GetTagBytesLeft() < (wideEvents ? 4u : 2u)) return;
        uint32_t events = readEvents();
        if (events == 0) return;
        if (archive.GetTagBytesLeft() < 4) return;
        uint32_t size = archive.ReadU32();
        if (VQCheckedTagLength(archive, size) < 0) return;  // the record runs past its tag
        uint8_t keyCode = 0;
        if ((events & (1u << kKeyPressEvent)) && size > 0) {
            keyCode = archive.ReadU8();
            --size;
        }
        std::vector<uint8_t> bytes = archive.ReadBytes(size);
        events &= allEvents;
        VQRenderDoAction block;
        block.SetActionBytes(bytes.data(), int32_t(bytes.size()));
        block.SetSWFVersion(uint8_t(archive.GetSWFVersion()));
        // A record may serve several events: each of them gets the actions, after the
        // records read before for that event, as a block of its own.
        for (int event = 0; event < kClipEventCount; ++event) {
            if (!(events & (1u << event))) continue;
            if (event == kKeyPressEvent)
                AddKeyAction(keyCode, block);
            else
                ClipActionSlot(event).ChainActions(block);
        }
    }
}

void VQRenderPlaceObject::WriteClipActions(VQArchive& archive, bool wideEvents) const {
    auto writeEvents = [&](uint32_t events) {
        if (wideEvents)
            archive.WriteU32(events);
        else
            archive.WriteU16(uint16_t(events));
    };
    int slots = wideEvents ? kClipEventCount : 16;
    uint32_t all = 0;
    for (int event = 0; event < slots; ++event)
        if (event != kKeyPressEvent && GetClipAction(event)) all |= 1u << event;
    // A key press is kept even without actions: its record still names the key.
    bool keys = wideEvents && m_keyActionsRef;
    if (keys)
        for (const auto& [code, block] : *m_keyActionsRef)
            if (block) all |= 1u << kKeyPressEvent;
    archive.WriteU16(0);
    writeEvents(all);
    for (int event = 0; event < slots; ++event) {
        const VQRenderDoAction* first = event != kKeyPressEvent ? GetClipAction(event) : nullptr;
        for (const VQRenderDoAction* block = first; block; block = block->GetNextBlock()) {
            if (block->IsEmpty()) continue;
            writeEvents(1u << event);
            archive.WriteU32(uint32_t(block->GetLength()));
            archive.Write(block->GetActionBytes(), uint32_t(block->GetLength()));
        }
    }
    if (keys) {
        for (const auto& [code, first] : *m_keyActionsRef) {
            for (const VQRenderDoAction* block = first.get(); block; block = block->GetNextBlock()) {
                if (block != first.get() && block->IsEmpty()) continue;
                archive.WriteU32(1u << kKeyPressEvent);
                archive.WriteU32(uint32_t(block->GetLength()) + 1);
                archive.WriteU8(code);
                archive.Write(block->GetActionBytes(), uint32_t(block->GetLength()));
            }
        }
    }
    writeEvents(0);
}

bool VQRenderPlaceObject::HasShortTagHeader() const {
    if (!m_instanceName.IsEmpty() || !m_filters.empty() || HasAnyClipActions()) return false;
    // The short header holds bodies below 63 bytes: every field but the class name has a
    // bounded size well under that.
    return m_className.IsEmpty();
}

VQRenderControlTag* VQRenderPlaceObject::Clone() const {
    auto* copy = new VQRenderPlaceObject(*this);
    // Own copies of the actions, and references pointing at them.
    copy->m_clipActionsRef = nullptr;
    copy->m_keyActionsRef = &copy->m_keyActions;
    if (m_clipActionsRef)
        for (int event = 0; event < kClipEventCount; ++event)
            if (const VQRenderDoAction* block = GetClipAction(event)) copy->ClipActionSlot(event) = *block;
    if (m_keyActionsRef)
        for (const auto& [code, block] : *m_keyActionsRef)
            if (block) copy->m_keyActions[code] = std::make_unique<VQRenderDoAction>(*block);
    copy->SetRefCounted();
    return copy;
}

bool VQRenderPlaceObject::Execute(VQRenderDisplayServices* displayObject, int, int) {
    if (displayObject) displayObject->CreateChild(*this, false, false);
    return true;
}

void VQRenderPlaceObject::ApplyIdRemap(const VQMapDWordToDWord& idMap) { m_characterId = VQRemapId(idMap, m_characterId); }

void VQRenderPlaceObject::ReplaceClassPrefix(const char*, const VQString& widePrefix) {
    if (m_instanceName.Find(u"__VQ") >= 0) m_instanceName.Replace(u"__VQ", widePrefix.c_str());
}

void VQRenderPlaceObject::CollectDependencies(VQRenderDictionary*, VQLitePtrList& ids) {
    if (m_placeFlags & flagHasCharacter) VQAddIdToList(ids, m_characterId);
}

VQRenderPlaceObject* VQRenderPlaceObject::ReadSWFPlaceObject(VQArchive& archive) {
    VQObject* object = archive.ReadObject(&VQRenderPlaceObject::classRecord);
    auto* placement = static_cast<VQRenderPlaceObject*>(object);
    if (placement) placement->SetRefCounted();
    return placement;
}
