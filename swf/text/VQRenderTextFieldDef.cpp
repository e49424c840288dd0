#include "swf/text/VQRenderTextFieldDef.h"

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQMap.h"
#include "foundation/undo/VQUndoData.h"
#include "swf/core/VQRenderDictionary.h"
#include "swf/core/VQRenderTagText.h"
#include "swf/text/VQTextDrawingHooks.h"

VQ_IMPLEMENT_CLASS(VQRenderTextFieldDef, VQRenderDefinition, VQRenderTextFieldDef::kTagEditText, VQSchemaDefault)

VQRenderTextFieldDef::VQRenderTextFieldDef() {
    m_tagCode = kTagEditText;
    m_attachedList.AddListener(this);
}

VQRenderTextFieldDef::~VQRenderTextFieldDef() {
    m_attachedList.RemoveListener(this);
    m_attachedList.RemoveAll(false);
}

// Serialisation. Colours carry alpha.

void VQRenderTextFieldDef::Serialize(VQArchive& archive) {
    SerializeHeader(archive);
    const bool alpha = archive.GetAlpha();
    archive.SetAlpha(true);
    try {
        if (archive.IsLoading()) {
            archive >> m_bounds;
            ReadBody(archive);
        } else {
            archive << m_bounds;
            WriteBody(archive);
        }
    } catch (...) {
        archive.SetAlpha(alpha);
        throw;
    }
    archive.SetAlpha(alpha);
}

void VQRenderTextFieldDef::ReadBody(VQArchive& archive) {
    m_editFlags = archive.ReadU16();
    if (m_editFlags & flagHasFont) m_fontId = archive.ReadU16();
    if (m_editFlags & flagHasFontClass) m_fontClass = VQReadTagText(archive);
    if (m_editFlags & (flagHasFont | flagHasFontClass)) m_fontHeight = archive.ReadU16();
    if (m_editFlags & flagHasTextColor) m_textColor = archive.ReadRGBA();
    if (m_editFlags & flagHasMaxLength) m_maxLength = archive.ReadU16();
    if (m_editFlags & flagHasLayout) {
        m_align = archive.ReadU8();
        m_leftMargin = archive.ReadU16();
        m_rightMargin = archive.ReadU16();
        m_indent = archive.ReadU16();
        m_leading = archive.ReadS16();
    }
    m_variableName = VQReadTagText(archive);
    if (m_editFlags & flagHasText) m_initialText = VQReadTagText(archive);
}

void VQRenderTextFieldDef::WriteBody(VQArchive& archive) const {
    uint32_t flags = m_editFlags;
    if (m_dictionary && (m_dictionary->GetFlags() & VQRenderDictionary::kFlagPublishing)) flags |= kPublishedFlags;
    archive.WriteU16(uint16_t(flags));
    if (flags & flagHasFont) archive.WriteU16(uint16_t(m_fontId));
    if (flags & flagHasFontClass) VQWriteTagText(archive, m_fontClass);
    if (flags & (flagHasFont | flagHasFontClass)) archive.WriteU16(uint16_t(m_fontHeight));
    if (flags & flagHasTextColor) archive.WriteRGBA(m_textColor);
    if (flags & flagHasMaxLength) archive.WriteU16(uint16_t(m_maxLength));
    if (flags & flagHasLayout) {
        archive.WriteU8(uint8_t(m_align));
        archive.WriteU16(uint16_t(m_leftMargin));
        archive.WriteU16(uint16_t(m_rightMargin));
        archive.WriteU16(uint16_t(m_indent));
        archive.WriteS16(int16_t(m_leading));
    }
    VQWriteTagText(archive, m_variableName);
    if (flags & flagHasText) VQWriteTagText(archive, m_initialText);
}

// Properties.

void VQRenderTextFieldDef::SetIntProperty(int32_t& field, int32_t value, int32_t propertyId) {
    if (field == value) return;
    RecordIntChange(field, propertyId);
    field = value;
    NotifyChange(propertyId, nullptr);
}

void VQRenderTextFieldDef::SetAlign(int32_t align) { SetIntProperty(m_align, align, kPropAlign); }
void VQRenderTextFieldDef::SetFontId(int32_t id) { SetIntProperty(m_fontId, id, kPropFontId); }
void VQRenderTextFieldDef::SetIndent(int32_t indent) { SetIntProperty(m_indent, indent, kPropIndent); }
void VQRenderTextFieldDef::SetLeading(int32_t leading) { SetIntProperty(m_leading, leading, kPropLeading); }
void VQRenderTextFieldDef::SetLeftMargin(int32_t margin) { SetIntProperty(m_leftMargin, margin, kPropLeftMargin); }
void VQRenderTextFieldDef::SetRightMargin(int32_t margin) { SetIntProperty(m_rightMargin, margin, kPropRightMargin); }
void VQRenderTextFieldDef::SetSettingB(int32_t value) { SetIntProperty(m_settingB, value, kPropSettingB); }
void VQRenderTextFieldDef::SetSettingC(int32_t value) { SetIntProperty(m_settingC, value, kPropSettingC); }
void VQRenderTextFieldDef::SetSettingD(int32_t value) { SetIntProperty(m_settingD, value, kPropSettingD); }

void VQRenderTextFieldDef::SetEditFlags(uint32_t flags) {
    if (m_editFlags == flags) return;
    // A 32-bit word is recorded as a value, never as an object pointer.
    RecordIntChange(int32_t(m_editFlags), kPropFlags);
    m_editFlags = flags;
    NotifyChange(kPropFlags, nullptr);
}

void VQRenderTextFieldDef::SetTextColor(uint32_t color) {
    if (m_textColor == color) return;
    RecordIntChange(int32_t(m_textColor), kPropTextColor);
    m_textColor = color;
    NotifyChange(kPropTextColor, nullptr);
}

void VQRenderTextFieldDef::SetFontHeight(int32_t height) {
    if (m_fontHeight == height) return;
    RecordIntChange(m_fontHeight, kPropFontHeight);
    m_fontHeight = height;
    if (m_settingC == 0) m_settingC = height;
    if (m_settingD == 0) m_settingD = height;
    NotifyChange(kPropFontHeight, nullptr);
}

void VQRenderTextFieldDef::SetSettingA(VQUndoObject* setting) {
    if (m_settingA == setting) return;
    RecordObjectChange(m_settingA, kPropSettingA);
    m_settingA = setting;
    NotifyChange(kPropSettingA, nullptr);
}

void VQRenderTextFieldDef::SetInitialText(const VQString& text) {
    if (m_initialText == text) return;
    RecordStringChange(m_initialText.c_str(), kPropInitialText);
    m_initialText = text;
    NotifyChange(kPropInitialText, nullptr);
}

void VQRenderTextFieldDef::ApplyUndo(VQUndoData* entry) {
    if (!entry) return;
    switch (entry->GetPropertyId()) {
        case kPropAlign: SetAlign(entry->GetInt()); break;
        case kPropSettingA: SetSettingA(entry->GetObjectValue()); break;
        case kPropFlags: SetEditFlags(uint32_t(entry->GetInt())); break;
        case kPropFontHeight: SetFontHeight(entry->GetInt()); break;
        case kPropFontId: SetFontId(entry->GetInt()); break;
        case kPropIndent: SetIndent(entry->GetInt()); break;
        case kPropInitialText:
            if (entry->GetString()) SetInitialText(VQString(entry->GetString()));
            break;
        case kPropLeading: SetLeading(entry->GetInt()); break;
        case kPropLeftMargin: SetLeftMargin(entry->GetInt()); break;
        case kPropSettingC: SetSettingC(entry->GetInt()); break;
        case kPropSettingD: SetSettingD(entry->GetInt()); break;
        case kPropRightMargin: SetRightMargin(entry->GetInt()); break;
        case kPropTextColor: SetTextColor(uint32_t(entry->GetInt())); break;
        case kPropSettingB: SetSettingB(entry->GetInt()); break;
        default: break;
    }
}

void VQRenderTextFieldDef::OnChange(VQChangeObject* sender, int code, void* parameter) {
    // Only this field's own list, naming this field, is passed on.
    if (code == kChangeAttachedList && sender == &m_attachedList && parameter == this)
        NotifyChange(kChangeAttachedList, parameter);
}

// Drawing, copies, remapping and dependencies.

bool VQRenderTextFieldDef::Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                                  const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                                  VQRasterFillStyle* maskStyle) {
    VQTextDrawingHooks* hooks = VQTextDrawingHooks::Get();
    return hooks && hooks->RenderTextField(*this, displayObject, matrix, colorTransform, clip, clipChain, maskStyle);
}

VQRenderDefinition* VQRenderTextFieldDef::Clone() const {
    auto* copy = new VQRenderTextFieldDef;
    copy->CopyBase(*this);
    copy->m_align = m_align;
    copy->m_editFlags = m_editFlags;
    copy->m_fontId = m_fontId;
    copy->m_fontHeight = m_fontHeight;
    copy->m_indent = m_indent;
    copy->m_leading = m_leading;
    copy->m_leftMargin = m_leftMargin;
    copy->m_maxLength = m_maxLength;
    copy->m_rightMargin = m_rightMargin;
    copy->m_textColor = m_textColor;
    copy->m_initialText = m_initialText;
    copy->m_variableName = m_variableName;
    copy->m_fontClass = m_fontClass;
    for (VQUndoObject* object : m_attachedList) copy->m_attachedList.AddTail(object);
    copy->SetRefCounted();
    return copy;
}

void VQRenderTextFieldDef::ApplyIdRemap(const VQMapDWordToDWord& idMap) {
    if (m_flags & flagRemapPending) VQRenderDefinition::ApplyIdRemap(idMap);
    uint32_t newId;
    if (m_fontId != kNoFont && idMap.Lookup(uint32_t(m_fontId), newId)) m_fontId = int32_t(newId);
}

void VQRenderTextFieldDef::CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord* exclusions) {
    if ((m_flags & (flagWritten | flagVisited)) || !m_dictionary) return;
    VQRenderDefinition::CollectDependencies(walk, exclusions);
    if (m_fontId != kNoFont) CollectChild(m_dictionary->GetDefinition(m_fontId), walk, exclusions);
}
