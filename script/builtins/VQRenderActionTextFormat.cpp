/*
 * Holds text formatting twice over: as script values in m_properties, and as derived data (colour
 * word, alignment code, font definition, leading ratio, tab stops in twips). SetProperty updates
 * part of the derived data, while CopyFrom and MergeFrom bring over or rebuild the rest. Formats
 * may share one tabStops array, which OwnTabStopsArray replaces with a private one before a
 * change. Changes to that array reach GetTabStops only after BuildTabStops has run. Serialize
 * stores both forms, and the accessors at the end expose the properties to scripts.
 */
#include "script/builtins/VQRenderActionTextFormat.h"

#include <algorithm>
#include <utility>

#include "foundation/archive/VQArchive.h"
#include "foundation/errors/VQException.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQActionValueList.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQActionNames.h"
#include "swf/text/VQRenderFontDef.h"

namespace {
// Reading a stored reference to a TextFormat makes one of these.
const bool g_registered = [] {
    VQRenderActionObject::RegisterStoredClass(kActionTextFormat,
                                              [] { return static_cast<VQRenderActionObject*>(new VQRenderActionTextFormat); });
    return true;
}();

// A stored format holds at most this many tab stops (a text field has no use for more).
constexpr uint32_t kMaxStoredTabStops = 0x10000;

// The integer part of a number; 0 for NaN, the nearest limit beyond the 32-bit range.
int32_t IntegerPart(double value) {
    // The order of tests matters: NaN fails both comparisons below and would reach the cast, and
    // in C++ casting NaN or an out-of-range double to an integer is undefined. In range the
    // fraction is dropped, so -2.7 gives -2.
    if (VQRenderActionObject::IsNaNValue(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return int32_t(value);
}

// Given: neither undefined nor null.
bool IsGiven(const VQRenderActionObject& value) {
    const VQRenderActionObject* v = value.Dereference();
    return !v->IsUndefined() && !v->IsNull();
}

// Two tab-stop arrays differ when their element values do.
bool TabStopArraysDiffer(const VQRenderActionArray* a, const VQRenderActionArray* b) {
    // A missing array counts as an empty one, so the two compare equal. Once the loop runs, both
    // counts are above zero and neither pointer is null.
    const int countA = a ? a->GetCount() : 0;
    const int countB = b ? b->GetCount() : 0;
    if (countA != countB) return true;
    for (int i = 0; i < countA; ++i)
        if (ActionValuesDiffer(a->GetValueAt(i), b->GetValueAt(i))) return true;
    return false;
}

// A new empty array held by the returned value alone (a format's own tabStops).
VQRenderActionObject NewOwnArray(VQActionPlayer* owner) {
    // AdoptHeld returns the array with a count already taken, and the value adds its own. The
    // extra count may go only after the value exists, or nothing would hold the array.
    VQRenderActionObject held(VQGetActionHeap().AdoptHeld(new VQRenderActionArray, owner));
    held.GetTarget()->Release();  // the value holds the one count
    return held;
}
}  // namespace

// Indexed by Property, so the order must follow the enum. InstallAccessors pairs each name with
// the accessor of the same index.
const char16_t* const VQRenderActionTextFormat::kPropertyNames[kPropertyCount] = {
    u"align",      u"blockIndent",   u"bold",        u"bullet", u"color",    u"font",
    u"indent",     u"italic",        u"kerning",     u"leading", u"leftMargin", u"letterSpacing",
    u"rightMargin", u"size",         u"tabStops",    u"target", u"underline", u"url",
};

VQRenderActionTextFormat::VQRenderActionTextFormat() : VQRenderActionObject(kActionTextFormat, 0) {
    // tabStops starts as an empty array of its own.
    m_properties[kTabStops] = NewOwnArray(nullptr);
}

// Runs the default constructor first, because CopyFrom fills an existing tabStops array and does
// not create one. Members a script has added to the other format are not copied.
VQRenderActionTextFormat::VQRenderActionTextFormat(const VQRenderActionTextFormat& other) : VQRenderActionTextFormat() {
    CopyFrom(other);
}

VQRenderActionTextFormat& VQRenderActionTextFormat::operator=(const VQRenderActionTextFormat& other) {
    if (this != &other) CopyFrom(other);
    return *this;
}

// Gives back the lock on the font; the font name needs no reset because the properties go away
// with the object.
VQRenderActionTextFormat::~VQRenderActionTextFormat() { ClearFontDef(false); }

VQRenderActionTextFormat* VQRenderActionTextFormat::Create(VQActionPlayer* owner) {
    auto* format = VQGetActionHeap().Adopt(new VQRenderActionTextFormat, owner);
    // The constructor made this array before the format had an owner, so the owner is passed on
    // here.
    if (VQRenderActionArray* tabStops = format->GetTabStopsArray()) tabStops->SetOwner(owner);
    return format;
}

// Answers null for a null value or an object of another class, so callers can use it as a type
// test. The value is dereferenced first, so a reference to a format works too.
VQRenderActionTextFormat* VQRenderActionTextFormat::From(const VQRenderActionObject* value) {
    if (!value) return nullptr;
    return dynamic_cast<VQRenderActionTextFormat*>(const_cast<VQRenderActionObject*>(value->Dereference()));
}

void VQRenderActionTextFormat::ClearDerived() {
    m_tabStops.reset();
    ClearFontDef(true);
}

void VQRenderActionTextFormat::Clear() {
    // The heap clears an object to break cycles and at teardown: everything it holds goes,
    // the properties too (a property may refer back to the format).
    ClearDerived();
    // This removes the tabStops array as well, so the methods that use the array test for null.
    for (VQRenderActionObject& property : m_properties) property.SetUndefined();
    m_leadingRatio.SetUndefined();
    RemoveAllMembers();
}

void VQRenderActionTextFormat::VisitReferences(VQActionReferenceVisitor& visitor) {
    VQRenderActionObject::VisitReferences(visitor);
    // Must cover each script value the format holds: one left out would be a reference the visitor
    // never learns of.
    for (VQRenderActionObject& property : m_properties) property.VisitReferences(visitor);
    m_leadingRatio.VisitReferences(visitor);
}

// --- Properties ----------------------------------------------------------------------

void VQRenderActionTextFormat::SetProperty(Property p, const VQRenderActionObject& value) {
    if (p < 0 || p >= kPropertyCount) return;
    switch (p) {
    case kColor:
        // The multiplication by 256 wraps at 32 bits, so bits above the low 24 of the number fall
        // away: 0x336699 becomes 0x336699FF and 0x12345678 becomes 0x345678FF.
        m_properties[kColor].Assign(value);
        // The colour word: the number as 0xRRGGBB, opaque.
        m_color = uint32_t(IntegerPart(value.Dereference()->ToNumber())) * 256u + 255u;
        break;
    case kLeading:
        m_properties[kLeading].Assign(value);
        // A leading set directly is absolute. Dropping the ratio stops a later change of size from
        // recomputing it.
        m_leadingRatio.SetUndefined();
        break;
    case kSize:
        m_properties[kSize].Assign(value);
        // Must follow the assignment, because the leading is worked out from the new size.
        ApplyLeadingRatio();
        break;
    case kTabStops:
        // Only an array is taken, as a copy of its elements.
        if (const VQRenderActionArray* source = VQRenderActionArray::From(&value)) CopyTabStopsFrom(source);
        break;
    default:
        m_properties[p].Assign(value);
        break;
    }
}

VQRenderActionArray* VQRenderActionTextFormat::GetTabStopsArray() const {
    return VQRenderActionArray::From(&m_properties[kTabStops]);
}

void VQRenderActionTextFormat::CopyTabStopsFrom(const VQRenderActionArray* source) {
    const VQRenderActionArray* current = GetTabStopsArray();
    // When both formats already share the array there is nothing to copy, and detaching first
    // would only waste a new array.
    if (!current || !source || current == source) return;
    OwnTabStopsArray(false)->CopyElements(*source);
}

// Called before the array is changed. If it is shared, the format gets a new one and the other
// holder keeps the old elements. Pass false for keepElements when the contents are about to be
// replaced or emptied, which saves the copy.
VQRenderActionArray* VQRenderActionTextFormat::OwnTabStopsArray(bool keepElements) {
    if (m_tabStopsShared) {
        VQRenderActionObject own = NewOwnArray(GetOwner());
        if (keepElements)
            if (const VQRenderActionArray* shared = GetTabStopsArray()) VQRenderActionArray::From(&own)->CopyElements(*shared);
        m_properties[kTabStops] = own;
        // Clears only this format's flag. The other one stays marked, so its next change also
        // moves it to a new array, at worst one copy more than needed.
        m_tabStopsShared = false;
    }
    return GetTabStopsArray();
}

void VQRenderActionTextFormat::ShareTabStopsOf(const VQRenderActionTextFormat& other) {
    const VQRenderActionArray* shared = other.GetTabStopsArray();
    if (this == &other || !shared) return;
    // Marking an empty array as shared would only force a later detach, so both formats keep their
    // own.
    if (shared->GetCount() == 0) {
        // No stops: an empty array of its own costs nothing new.
        if (GetTabStopsArray() && GetTabStopsArray()->GetCount() > 0) OwnTabStopsArray(false)->SetSize(0);
        m_tabStops.reset();
        return;
    }
    m_properties[kTabStops].Assign(other.m_properties[kTabStops]);
    m_tabStops = other.m_tabStops;
    // Both sides need the mark, even though other is const here: without it, the other format
    // would change the common array in place and alter this one too.
    m_tabStopsShared = other.m_tabStopsShared = true;
    // The other's stops may not have been built from its array yet.
    if (!m_tabStops) BuildTabStops();
}

const std::vector<int32_t>& VQRenderActionTextFormat::GetTabStops() const {
    // Gives callers a valid reference when no stops are built, which is also how an empty tabStops
    // array is represented.
    static const std::vector<int32_t> kNone;
    return m_tabStops ? *m_tabStops : kNone;
}

// --- Formats as a whole ----------------------------------------------------------------

void VQRenderActionTextFormat::CopyFrom(const VQRenderActionTextFormat& other, bool shareTabStops) {
    // Needed because ClearDerived would otherwise wipe the source before it is read.
    if (this == &other) return;
    ClearDerived();
    m_alignmentCode = other.m_alignmentCode;
    m_color = other.m_color;
    for (int p = 0; p < kPropertyCount; ++p) {
        if (p == kTabStops) continue;
        m_properties[p].Assign(other.m_properties[p]);
    }
    // Each format keeps an array of its own, unless the two share theirs.
    const VQRenderActionArray* source = other.GetTabStopsArray();
    if (shareTabStops && source) {
        ShareTabStopsOf(other);
    } else if (GetTabStopsArray() && source) {
        CopyTabStopsFrom(source);
    } else if (GetTabStopsArray()) {
        OwnTabStopsArray(false)->SetSize(0);
    }
    // Assigned as it stands, without SetLeadingRatio, because the leading and the size it belongs
    // to have already been copied.
    m_leadingRatio.Assign(other.m_leadingRatio);
    // If the other format has no font definition, this returns at once, since ClearDerived left
    // m_fontDef null, and the font name copied above survives.
    SetFontDef(other.m_fontDef);
    BuildTabStops();
}

// Lays the other format over this one: a property that is undefined or null there leaves the value
// here. This lets a format with only bold set change bold and nothing else.
void VQRenderActionTextFormat::MergeFrom(const VQRenderActionTextFormat& other, bool shareTabStops) {
    if (this == &other) return;
    auto take = [&](Property p) {
        if (IsGiven(other.m_properties[p])) m_properties[p].Assign(other.m_properties[p]);
    };
    take(kAlign);
    take(kBlockIndent);
    take(kBold);
    take(kBullet);
    take(kColor);
    if (IsGiven(other.m_properties[kFont])) {
        m_properties[kFont].Assign(other.m_properties[kFont]);
        SetFontDef(other.m_fontDef);
    }
    take(kIndent);
    take(kItalic);
    take(kKerning);
    // The ratio is preferred over the plain leading because it can follow later changes of size,
    // which a fixed number cannot.
    if (IsGiven(other.m_leadingRatio)) {
        SetLeadingRatio(other.m_leadingRatio.Dereference()->ToNumber());
    } else if (IsGiven(other.m_properties[kLeading])) {
        SetLeading(IntegerPart(other.m_properties[kLeading].Dereference()->ToNumber()));
    }
    take(kLeftMargin);
    take(kLetterSpacing);
    take(kRightMargin);
    take(kSize);
    if (const VQRenderActionArray* source = other.GetTabStopsArray()) {
        if (shareTabStops) ShareTabStopsOf(other);
        else CopyTabStopsFrom(source);
    }
    BuildTabStops();
    take(kTarget);
    take(kUnderline);
    take(kUrl);
    // The colour word moves together with the colour property; without this test, a format with no
    // colour given would still overwrite it.
    if (IsGiven(other.m_properties[kColor])) m_color = other.m_color;

    // Worked out again from the merged text instead of copied. Left, an unknown word or a value
    // that is not a string stays 0.
    m_alignmentCode = 0;
    const VQRenderActionObject* align = m_properties[kAlign].Dereference();
    if (align->IsString()) {
        const VQString& text = align->GetString();
        if (text.CompareNoCase(u"right") == 0)
            m_alignmentCode = 1;
        else if (text.CompareNoCase(u"center") == 0)
            m_alignmentCode = 2;
        else if (text.CompareNoCase(u"justify") == 0)
            m_alignmentCode = 3;
    }
}

// Keeps what the two formats have in common. A property that differs becomes null, which MergeFrom
// treats as not given; tab stops that differ become an empty array instead.
void VQRenderActionTextFormat::IntersectWith(const VQRenderActionTextFormat& other) {
    for (int p = 0; p < kPropertyCount; ++p) {
        if (p == kTabStops) {
            if (TabStopArraysDiffer(GetTabStopsArray(), other.GetTabStopsArray())) {
                if (GetTabStopsArray()) OwnTabStopsArray(false)->SetSize(0);
                m_tabStops.reset();
            }
            continue;
        }
        if (ActionValuesDiffer(m_properties[p], other.m_properties[p])) m_properties[p].SetNull();
    }
    // Definitions are compared by pointer, so two fonts with the same name still count as
    // different. The name is set to null after ClearFontDef because that call writes an empty
    // text.
    if (m_fontDef != other.m_fontDef) {
        ClearFontDef(true);
        m_properties[kFont].SetNull();
    }
}

bool TabStopsEqual(const VQRenderActionTextFormat& a, const VQRenderActionTextFormat& b) {
    return !TabStopArraysDiffer(a.GetTabStopsArray(), b.GetTabStopsArray());
}

// Compares only what scripts can see. The font definition, the colour word, the alignment code and
// the leading ratio have no say.
bool TextFormatsEqual(const VQRenderActionTextFormat& a, const VQRenderActionTextFormat& b) {
    for (int p = 0; p < VQRenderActionTextFormat::kPropertyCount; ++p) {
        const auto property = VQRenderActionTextFormat::Property(p);
        if (property == VQRenderActionTextFormat::kTabStops) {
            if (TabStopArraysDiffer(a.GetTabStopsArray(), b.GetTabStopsArray())) return false;
            continue;
        }
        if (ActionValuesDiffer(a.GetProperty(property), b.GetProperty(property))) return false;
    }
    return true;
}

// --- Font, leading and tab stops ---------------------------------------------------------

void VQRenderActionTextFormat::SetFontDef(VQRenderFontDef* font) {
    if (font == m_fontDef) return;
    // The new font is locked before the old one is unlocked, so the format holds its lock before
    // giving anything up.
    if (font) font->Lock();
    ClearFontDef(false);
    m_fontDef = font;
    m_properties[kFont].SetString(font ? font->GetFontName() : VQString());
}

void VQRenderActionTextFormat::ClearFontDef(bool clearName) {
    VQRenderFontDef* font = m_fontDef;
    // Cleared before Unlock, so the format does not point at a font it has stopped holding.
    m_fontDef = nullptr;
    if (font) font->Unlock();
    if (clearName) m_properties[kFont].SetString(VQString());
}

// Stores the leading and its ratio to the current size, so that it scales later: 6 at size 12
// gives 0.5, and setting the size to 20 through SetProperty makes the leading 10. Zero leaves no
// ratio, so it stays zero at any size.
void VQRenderActionTextFormat::SetLeading(int32_t leading) {
    if (leading == 0) {
        m_leadingRatio.SetUndefined();
        m_properties[kLeading].SetInteger(0);
        return;
    }
    m_properties[kLeading].SetInteger(leading);
    m_leadingRatio.SetDouble(double(leading) / m_properties[kSize].Dereference()->ToNumber());
}

void VQRenderActionTextFormat::SetLeadingRatio(double ratio) {
    if (m_leadingRatio.Dereference()->ToNumber() != 0) m_properties[kLeading].SetInteger(0);
    if (ratio == 0) {
        m_leadingRatio.SetUndefined();
        m_properties[kLeading].SetInteger(0);
        return;
    }
    m_leadingRatio.SetDouble(ratio);
    // The product is cut to a whole number: a ratio of 0.25 at size 15 is 3.75 and gives 3. The
    // ratio itself is kept exactly, so repeated size changes do not add up rounding errors.
    m_properties[kLeading].SetInteger(IntegerPart(ratio * m_properties[kSize].Dereference()->ToNumber()));
}

void VQRenderActionTextFormat::ApplyLeadingRatio() {
    // No ratio means the leading is zero or was set directly, and it must not change with the
    // size.
    if (!IsGiven(m_leadingRatio)) return;
    const double ratio = m_leadingRatio.Dereference()->ToNumber();
    if (ratio == 0) return;
    m_properties[kLeading].SetInteger(IntegerPart(ratio * m_properties[kSize].Dereference()->ToNumber()));
}

void VQRenderActionTextFormat::BuildTabStops() {
    // Shared stops are built: their array does not change while it is shared.
    if (m_tabStopsShared && m_tabStops) return;
    m_tabStops.reset();
    const VQRenderActionArray* array = GetTabStopsArray();
    if (!array || array->GetCount() == 0) return;
    // A new vector is made instead of refilling the old one, because another format may hold the
    // same vector through its shared pointer.
    auto stops = std::make_shared<std::vector<int32_t>>();
    stops->reserve(size_t(array->GetCount()));
    for (int i = 0; i < array->GetCount(); ++i) {
        // Pixels to twips.
        const int64_t twips = int64_t(IntegerPart(array->GetValueAt(i).Dereference()->ToNumber())) * 20;
        // 72 pixels give 1440 twips. 200000000 pixels give 4000000000, which fits the 64-bit
        // product but not the result, so it is held at 2147483647.
        stops->push_back(int32_t(std::clamp<int64_t>(twips, INT32_MIN, INT32_MAX)));
    }
    m_tabStops = std::move(stops);
}

// --- Archive -----------------------------------------------------------------------------

void VQRenderActionTextFormat::Serialize(VQArchive& archive) {
    // The properties in their order, the leading ratio before leading, tabStops as the
    // array's own stored form.
    if (archive.IsStoring()) {
        // The schema number comes first so that a reader can refuse an unknown form before it
        // takes anything else. The reads below must follow the order of these writes exactly.
        archive.WriteU32(1);
        SerializeBase(archive);
        archive.WriteU32(uint32_t(m_alignmentCode));
        const std::vector<int32_t>& stops = GetTabStops();
        archive.WriteU32(uint32_t(stops.size()));
        for (int32_t stop : stops) archive.WriteU32(uint32_t(stop));
        archive.WriteU32(m_color);
        for (int p = 0; p < kPropertyCount; ++p) {
            if (p == kLeading) m_leadingRatio.Serialize(archive);
            if (p == kTabStops) {
                if (VQRenderActionArray* array = GetTabStopsArray()) array->Serialize(archive);
                continue;
            }
            m_properties[p].Serialize(archive);
        }
        return;
    }
    const uint32_t version = archive.ReadU32();
    if (version != 1) VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"text format: unknown version"));
    // Runs only after the version is accepted, so an unknown version throws with the format still
    // unchanged.
    ClearDerived();
    SerializeBase(archive);
    // Set after the base part is read, so the object ends up as a TextFormat whatever type that
    // part leaves behind.
    SetTypeCode(kActionTextFormat);
    m_alignmentCode = int32_t(archive.ReadU32());
    const uint32_t count = archive.ReadU32();
    // Tested before the loop, so a damaged count cannot make it read and store billions of
    // entries.
    if (count > kMaxStoredTabStops)
        VQThrowArchiveException(VQArchiveException::badFormat, VQString(u"text format: too many tab stops"));
    if (count > 0) {
        auto stops = std::make_shared<std::vector<int32_t>>();
        for (uint32_t i = 0; i < count; ++i) stops->push_back(int32_t(archive.ReadU32()));
        m_tabStops = std::move(stops);
    }
    // Colour word, alignment code and built stops are taken as stored. The properties below are
    // read straight into their slots without SetProperty, so nothing is derived again.
    m_color = archive.ReadU32();
    for (int p = 0; p < kPropertyCount; ++p) {
        if (p == kLeading) m_leadingRatio.Serialize(archive);
        if (p == kTabStops) {
            // Detaches a shared array first, or reading would change the tab stops of the other
            // format. The old elements are not kept because the stored ones replace them.
            VQRenderActionArray* array = GetTabStopsArray() ? OwnTabStopsArray(false) : nullptr;
            if (!array) {
                m_properties[kTabStops] = NewOwnArray(GetOwner());
                array = GetTabStopsArray();
            }
            array->Serialize(archive);
            continue;
        }
        m_properties[p].Serialize(archive);
    }
}

// --- Script side ---------------------------------------------------------------------------

namespace {

// The property is a template argument because a native getter receives only the object and the
// result. An object that is not a TextFormat reads as undefined.
template <VQRenderActionTextFormat::Property P>
void PropertyGetter(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
    if (VQRenderActionTextFormat* format = VQRenderActionTextFormat::From(object))
        result.CopyFrom(format->GetProperty(P), false);
    else
        result.SetUndefined();
}

template <VQRenderActionTextFormat::Property P>
bool PropertySetter(VQRenderActionContext&, VQRenderActionObject* object, const VQRenderActionObject& value) {
    // Only a TextFormat itself takes the value (not an object that merely inherits).
    if (!object || object->GetType() != kActionTextFormat) return false;
    VQRenderActionTextFormat* format = VQRenderActionTextFormat::From(object);
    if (!format) return false;
    format->SetProperty(P, value);
    return true;
}

// Expands to one block for each property index in enum order, adding a hidden member with its own
// getter and setter.
template <int... P>
void InstallAccessors(VQRenderActionObject* prototype, std::integer_sequence<int, P...>) {
    (
        [&] {
            constexpr auto property = VQRenderActionTextFormat::Property(P);
            VQRenderActionObject accessor;
            accessor.SetNativeAccessor(&PropertyGetter<property>, &PropertySetter<property>);
            prototype->SetMember(VQRenderActionTextFormat::kPropertyNames[P], accessor, kMemberHidden);
        }(),
        ...);
}

}  // namespace

void VQRenderActionTextFormat::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    VQRenderActionObjectClass::InitPrototype(prototype);
    prototype->SetMember(u"getTextExtent", VQRenderActionObject(&NativeGetTextExtent),
                         kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly);
    InstallAccessors(prototype, std::make_integer_sequence<int, kPropertyCount>());
}

void VQRenderActionTextFormat::NativeTextFormat(VQRenderActionContext& context, int argumentCount) {
    // The constructor's arguments set nothing.
    DropActionArguments(context, argumentCount);
    // The new format belongs to the player. It gets its class prototype before it becomes the
    // result, so the script receives an object whose properties already resolve.
    VQRenderActionTextFormat* format = Create(context.GetPlayer());
    VQRenderActionObjectClass::SetClassPrototype(context, format, VQRenderActionObject(u"TextFormat"));
    context.SetResult(VQRenderActionObject(format));
}

void VQRenderActionTextFormat::NativeGetTextExtent(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
}
