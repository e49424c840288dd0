#pragma once
// VQRenderActionTextFormat: the script TextFormat object (type 27), eighteen character
// and paragraph format properties that scripts read and write, used by text fields for
// their default format, for runs of formatted text and for selections. Beside the
// script-visible values it keeps what the text field reads directly: an alignment code,
// the colour as a word, the tab stops in twips, the font definition the font property
// names, and a leading ratio that keeps leading in proportion to size.
//
// Formats that live inside a text field (its runs) may share their tab stops, the
// tabStops array and the stops in twips, instead of holding a copy each: shared tab stops
// are read-only, and a format that changes its own takes a copy first. Formats that
// scripts hold never share.

#include <cstdint>
#include <memory>
#include <vector>

#include "script/value/VQRenderActionObject.h"

class VQRenderActionArray;
class VQRenderFontDef;

class VQRenderActionTextFormat : public VQRenderActionObject {
public:
    // The properties, in their stored order (the leading ratio is stored before leading).
    enum Property {
        kAlign,
        kBlockIndent,
        kBold,
        kBullet,
        kColor,
        kFont,
        kIndent,
        kItalic,
        kKerning,
        kLeading,
        kLeftMargin,
        kLetterSpacing,
        kRightMargin,
        kSize,
        kTabStops,
        kTarget,
        kUnderline,
        kUrl,
        kPropertyCount
    };
    static const char16_t* const kPropertyNames[kPropertyCount];

    VQRenderActionTextFormat();
    VQRenderActionTextFormat(const VQRenderActionTextFormat& other);
    VQRenderActionTextFormat& operator=(const VQRenderActionTextFormat& other);
    ~VQRenderActionTextFormat() override;

    // A new counted TextFormat owned by the player (no "__proto__").
    static VQRenderActionTextFormat* Create(VQActionPlayer* owner);
    // The TextFormat a value refers to, or null.
    static VQRenderActionTextFormat* From(const VQRenderActionObject* value);

    // The heap's clear (cycles, teardown): the tab stops and the font definition go (the
    // font property becomes the empty string), and so do the properties and members,
    // since a property may refer back to the format. CopyFrom keeps members.
    void Clear() override;
    void VisitReferences(VQActionReferenceVisitor& visitor) override;
    bool ToBoolean() const override { return true; }
    double ToNumber() const override { return kNaN; }
    void ToString(VQString& out) const override { out = u"[object Object]"; }
    const char16_t* TypeOf() const override { return u"object"; }
    // u32 version 1, the value part, alignment code, tab stops, colour, then the
    // properties' stored forms. The font definition is not stored.
    void Serialize(VQArchive& archive) override;

    // The properties as stored (undefined until set; tabStops refers to an array).
    const VQRenderActionObject& GetProperty(Property p) const { return m_properties[p]; }
    void SetProperty(Property p, const VQRenderActionObject& value);
    // The tabStops array, to read (it may be shared).
    VQRenderActionArray* GetTabStopsArray() const;
    // The tabStops array to change in place: one of this format's own (a copy of the
    // shared one when it shares).
    VQRenderActionArray* GetOwnTabStopsArray() { return OwnTabStopsArray(true); }
    const VQRenderActionObject& GetLeadingRatio() const { return m_leadingRatio; }
    int32_t GetAlignmentCode() const { return m_alignmentCode; }
    uint32_t GetColorWord() const { return m_color; }
    const std::vector<int32_t>& GetTabStops() const;
    VQRenderFontDef* GetFontDef() const { return m_fontDef; }

    // shareTabStops: the tab stops are shared with the other format (both stay inside
    // text fields), not copied.
    void CopyFrom(const VQRenderActionTextFormat& other, bool shareTabStops = false);
    // Takes every property the other gives (neither undefined nor null).
    void MergeFrom(const VQRenderActionTextFormat& other, bool shareTabStops = false);
    // Takes the other format's tab stops as they are, shared.
    void ShareTabStopsOf(const VQRenderActionTextFormat& other);
    // Every property that differs from the other's becomes null.
    void IntersectWith(const VQRenderActionTextFormat& other);
    // Locks and keeps the font definition; the font property becomes its name (the empty
    // string for null).
    void SetFontDef(VQRenderFontDef* font);
    void ClearFontDef(bool clearName);
    // Leading in twips; not 0 keeps the ratio leading / size.
    void SetLeading(int32_t leading);
    void SetLeadingRatio(double ratio);
    // leading = ratio * size when a ratio is kept.
    void ApplyLeadingRatio();
    // Tab stops in twips from the tabStops array (pixels).
    void BuildTabStops();

    // Script side.
    static void InitPrototype(VQRenderActionObject* prototype);
    // new TextFormat: a new object whose "__proto__" is TextFormat.prototype; the
    // constructor's arguments set nothing.
    static void NativeTextFormat(VQRenderActionContext& context, int argumentCount);
    // The constructor callback and getTextExtent: drop their arguments, give undefined.
    static void NativeGetTextExtent(VQRenderActionContext& context, int argumentCount);

private:
    // What Clear drops in the sense above: the tab stops and the font definition.
    void ClearDerived();
    void CopyTabStopsFrom(const VQRenderActionArray* source);
    // This format's own tabStops array; keepElements: a copy of the shared one's
    // elements, else empty.
    VQRenderActionArray* OwnTabStopsArray(bool keepElements);

    int32_t m_alignmentCode = 0;
    std::shared_ptr<const std::vector<int32_t>> m_tabStops;  // null for none
    mutable bool m_tabStopsShared = false;  // the array and the stops are another format's too
    uint32_t m_color = 0x000000FF;
    VQRenderActionObject m_properties[kPropertyCount];
    VQRenderFontDef* m_fontDef = nullptr;  // locked while attached
    VQRenderActionObject m_leadingRatio;
};

bool TextFormatsEqual(const VQRenderActionTextFormat& a, const VQRenderActionTextFormat& b);
// Whether the tabStops arrays of two formats hold equal values.
bool TabStopsEqual(const VQRenderActionTextFormat& a, const VQRenderActionTextFormat& b);
