#pragma once
// VQRenderTextFieldDef: the DefineEditText character (37), the static description of an
// editable or dynamic text field: box, flags, font, height, colour, margins, variable
// name and initial text. The player makes a text-field display object from it, which
// owns the live text and its layout. The definition reads and writes the tag body (whole,
// at load), takes part in undo through its property ids, and draws a text-field display
// object through the renderer's text drawing hooks.

#include <cstdint>

#include "foundation/change/VQChangeListener.h"
#include "foundation/undo/containers/VQNamedUndoObjectList.h"
#include "swf/core/VQRenderDefinition.h"

class VQRenderTextFieldDef : public VQRenderDefinition, public VQChangeListener {
    VQ_DECLARE_CLASS(VQRenderTextFieldDef)
public:
    static constexpr int32_t kTagEditText = 37;
    static constexpr int32_t kNoFont = -4;

    // The DefineEditText flag word (its two flag bytes as one little-endian u16).
    enum EditFlags : uint32_t {
        flagHasFont = 0x0001,
        flagHasMaxLength = 0x0002,
        flagHasTextColor = 0x0004,
        flagReadOnly = 0x0008,
        flagPassword = 0x0010,
        flagMultiline = 0x0020,
        flagWordWrap = 0x0040,
        flagHasText = 0x0080,
        flagUseOutlines = 0x0100,
        flagHTML = 0x0200,
        flagWasStatic = 0x0400,
        flagBorder = 0x0800,
        flagNoSelect = 0x1000,
        flagHasLayout = 0x2000,
        flagAutoSize = 0x4000,
        flagHasFontClass = 0x8000,
    };
    // Added to the written flags of a dictionary built for publishing.
    static constexpr uint32_t kPublishedFlags = flagReadOnly | flagUseOutlines | flagNoSelect;

    // Property ids (also the change codes).
    enum PropertyId : int32_t {
        kPropAlign = 10000,
        kPropSettingA = 10001,
        kPropFlags = 10002,
        kPropFontHeight = 10003,
        kPropFontId = 10005,
        kPropIndent = 10006,
        kPropInitialText = 10007,
        kPropLeading = 10008,
        kPropLeftMargin = 10009,
        kPropSettingC = 10010,
        kPropSettingD = 10011,
        kPropRightMargin = 10012,
        kPropTextColor = 10013,
        kPropSettingB = 10014,
        kChangeAttachedList = 10015,
    };

    VQRenderTextFieldDef();
    ~VQRenderTextFieldDef() override;

    // Definition slots.
    void Serialize(VQArchive& archive) override;
    void ApplyUndo(VQUndoData* entry) override;
    bool Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                VQRasterFillStyle* maskStyle) override;
    VQRenderDefinition* Clone() const override;
    void ApplyIdRemap(const VQMapDWordToDWord& idMap) override;
    void CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord* exclusions) override;

    // VQChangeListener: a change 10015 of the attached list is told to this field's own
    // listeners.
    void OnChange(VQChangeObject* sender, int code, void* parameter) override;

    // Property setters: an equal value changes nothing; otherwise the old value is
    // recorded under the property id, the field changes and the change is notified.
    void SetAlign(int32_t align);
    void SetSettingA(VQUndoObject* setting);
    void SetEditFlags(uint32_t flags);
    // The first height set while settings C and D are 0 sets them too.
    void SetFontHeight(int32_t height);
    void SetFontId(int32_t id);
    void SetIndent(int32_t indent);
    void SetInitialText(const VQString& text);
    void SetLeading(int32_t leading);
    void SetLeftMargin(int32_t margin);
    void SetSettingC(int32_t value);
    void SetSettingD(int32_t value);
    void SetRightMargin(int32_t margin);
    void SetTextColor(uint32_t color);
    void SetSettingB(int32_t value);
    // Not a property of undo: the name of the field's variable.
    void SetVariableName(const VQString& name) { m_variableName = name; }
    void SetMaxLength(int32_t length) { m_maxLength = length; }
    // The font class of a field whose flags carry HasFontClass (kept as read).
    void SetFontClass(const VQString& name) { m_fontClass = name; }

    int32_t GetAlign() const { return m_align; }
    uint32_t GetEditFlags() const { return m_editFlags; }
    bool HasEditFlag(uint32_t flag) const { return (m_editFlags & flag) != 0; }
    int32_t GetFontId() const { return m_fontId; }
    int32_t GetFontHeight() const { return m_fontHeight; }
    int32_t GetIndent() const { return m_indent; }
    const VQString& GetInitialText() const { return m_initialText; }
    int32_t GetLeading() const { return m_leading; }
    int32_t GetLeftMargin() const { return m_leftMargin; }
    int32_t GetMaxLength() const { return m_maxLength; }
    int32_t GetRightMargin() const { return m_rightMargin; }
    uint32_t GetTextColor() const { return m_textColor; }
    const VQString& GetVariableName() const { return m_variableName; }
    const VQString& GetFontClass() const { return m_fontClass; }
    VQUndoObject* GetSettingA() const { return m_settingA; }
    int32_t GetSettingB() const { return m_settingB; }
    int32_t GetSettingC() const { return m_settingC; }
    int32_t GetSettingD() const { return m_settingD; }
    VQNamedUndoObjectList& GetAttachedList() { return m_attachedList; }

private:
    void ReadBody(VQArchive& archive);
    void WriteBody(VQArchive& archive) const;
    // Records the old value and notifies, for the integer properties.
    void SetIntProperty(int32_t& field, int32_t value, int32_t propertyId);

    int32_t m_align = 0;
    uint32_t m_editFlags = 0;
    int32_t m_fontId = kNoFont;
    int32_t m_fontHeight = 0;
    int32_t m_indent = 0;
    VQString m_initialText;
    int32_t m_leading = 0;
    int32_t m_leftMargin = 0;
    int32_t m_maxLength = 0;
    int32_t m_rightMargin = 0;
    uint32_t m_textColor = 0x000000FF;
    VQString m_variableName;
    VQString m_fontClass;
    VQNamedUndoObjectList m_attachedList;
    VQUndoObject* m_settingA = nullptr;  // not referenced
    int32_t m_settingB = 0;
    int32_t m_settingC = 0;
    int32_t m_settingD = 0;
};
