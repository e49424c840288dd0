/*
 * Wraps a script engine value so that the ribbon can read its type, conversions, elements and
 * members, and write number members back. Reads go through the dereferenced value, and numeric
 * ones share one helper that settles what NaN looks like. Wrappers made for elements and members
 * are owned by the wrapper they were asked from, so callers hold plain pointers and free nothing.
 * A wrapper made for a TextFormat property also points back at the format's wrapper, because a
 * write to it has to be stored through the format.
 */
#include "studio/shell/ribbon/VQRibbonScriptObject.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "foundation/text/VQString.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionColor.h"
#include "script/builtins/VQRenderActionDate.h"
#include "script/builtins/VQRenderActionTextFormat.h"

namespace {

// Script names match without regard to ASCII case.
std::string FoldScriptName(const std::string& name) {
    // Used as the key of the member map, so "Size" and "size" share one wrapper. Bytes of
    // multi-byte UTF-8 characters lie outside 'A' to 'Z' and pass unchanged.
    std::string folded = name;
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return folded;
}

// The TextFormat property of that name; -1 for none.
int TextFormatPropertyNamed(const std::string& name) {
    // The index found is later cast to VQRenderActionTextFormat::Property, so the order of
    // kPropertyNames has to match that type's values.
    const VQString wanted = VQString::FromUtf8(name);
    for (int p = 0; p < VQRenderActionTextFormat::kPropertyCount; ++p)
        if (wanted.CompareNoCase(VQRenderActionTextFormat::kPropertyNames[p]) == 0) return p;
    return -1;
}

double ReadScriptNumber(const VQRenderActionObject& value) {
    // The engine has a NaN of its own beside the IEEE one. Mapping it here lets callers rely on
    // the usual rules, such as every ordered comparison with NaN being false.
    const double number = value.Dereference()->ToNumber();
    return VQRenderActionObject::IsNaNValue(number) ? std::numeric_limits<double>::quiet_NaN() : number;
}

}  // namespace

VQRibbonScriptObject::VQRibbonScriptObject(const VQRenderActionObject& value) { m_value.Assign(value); }

// The wrapper passed as format also owns this one through its member map or its retired list, so
// the raw back pointer stays valid for as long as this object can be used.
VQRibbonScriptObject::VQRibbonScriptObject(const VQRenderActionObject& value, VQRibbonScriptObject* format,
                                           int property)
    : m_format(format), m_property(property) {
    m_value.CopyFrom(value, true);
}

VQRibbonScriptObject::~VQRibbonScriptObject() = default;

VQRibbonScriptType VQRibbonScriptObject::GetType() const {
    switch (Target()->GetType()) {
    case kActionUndefined: return VQRibbonScriptType::Undefined;
    case kActionNull: return VQRibbonScriptType::Null;
    case kActionString: return VQRibbonScriptType::String;
    case kActionBoolean: return VQRibbonScriptType::Boolean;
    case kActionInt8:
    case kActionInt16:
    case kActionInt32:
    case kActionInt64: return VQRibbonScriptType::Integer;
    case kActionDouble: return VQRibbonScriptType::Number;
    case kActionArray: return VQRibbonScriptType::Array;
    case kActionDate: return VQRibbonScriptType::Date;
    case kActionColor: return VQRibbonScriptType::Color;
    case kActionTextFormat: return VQRibbonScriptType::TextFormat;
    default: return VQRibbonScriptType::Other;
    }
}

std::string VQRibbonScriptObject::GetText() const { return Target()->ToText().ToUtf8(); }

double VQRibbonScriptObject::GetNumber() const { return ReadScriptNumber(m_value); }

bool VQRibbonScriptObject::GetBoolean() const { return Target()->ToBoolean(); }

size_t VQRibbonScriptObject::GetLength() const {
    const auto* array = dynamic_cast<const VQRenderActionArray*>(Target());
    if (!array || Target()->GetType() != kActionArray) return 0;
    // The stored length, as the script's "length" reads it, without a script call.
    const double count = ReadScriptNumber(array->GetLengthValue());
    // Written as a negation so that NaN, which fails every comparison, gives 0 along with zero and
    // negative lengths.
    if (!(count > 0)) return 0;
    // The cap is tested as a double before the conversion, since casting a double that does not
    // fit size_t is undefined. A length of 5000 gives 4096, and 2.7 gives 2.
    return count >= double(kMaxLength) ? kMaxLength : size_t(count);
}

VQRibbonScriptValue* VQRibbonScriptObject::GetElement(size_t index) {
    // The bound also keeps the index below kMaxLength, so the cast to int32_t further down cannot
    // overflow and the map of wrappers stays limited in size.
    if (index >= GetLength()) return nullptr;
    auto kept = m_elements.find(index);
    if (kept != m_elements.end()) return kept->second.get();
    VQRenderActionObject element;
    if (!Target()->GetMember(VQRenderActionObject(int32_t(index)), element)) return nullptr;
    auto wrapped = std::make_unique<VQRibbonScriptObject>(element);
    // Map entries do not move when others are added, so pointers handed out earlier remain valid.
    return m_elements.emplace(index, std::move(wrapped)).first->second.get();
}

VQRibbonScriptValue* VQRibbonScriptObject::GetMember(const std::string& name) {
    const std::string key = FoldScriptName(name);
    auto kept = m_members.find(key);
    if (kept != m_members.end()) return kept->second.get();
    VQRenderActionObject* target = Target();
    std::unique_ptr<VQRibbonScriptObject> wrapped;
    if (VQRenderActionTextFormat* format = VQRenderActionTextFormat::From(target)) {
        // A format's properties are read as stored: no accessor of the theme runs.
        const int property = TextFormatPropertyNamed(name);
        if (property >= 0) {
            // An unset property is there too, so that the id of its control is kept on it.
            const VQRenderActionObject& stored = format->GetProperty(VQRenderActionTextFormat::Property(property));
            wrapped.reset(new VQRibbonScriptObject(stored, this, property));
        }
    }
    // A TextFormat gets here too when the name is none of its properties, and is then asked like
    // an ordinary object.
    if (!wrapped) {
        VQRenderActionObject member;
        if (!target->GetMember(VQRenderActionObject(VQString::FromUtf8(name)), member)) return nullptr;
        // Nothing is stored in the map for a missing member, so one that is set later is found by
        // the next call.
        if (member.Dereference()->IsUndefined()) return nullptr;
        wrapped = std::make_unique<VQRibbonScriptObject>(member);
    }
    return m_members.emplace(key, std::move(wrapped)).first->second.get();
}

void VQRibbonScriptObject::SetNumberMember(const std::string& name, double value) {
    const VQRenderActionObject memberName(VQString::FromUtf8(name));
    const VQRenderActionObject number(value);
    // A wrapper read before the write may still be held: it is kept, and the next read
    // makes a new one.
    auto kept = m_members.find(FoldScriptName(name));
    if (kept != m_members.end()) {
        // Moving the wrapper to the retired list keeps its address alive until this object is
        // destroyed. Erasing it outright would leave a caller's pointer dangling.
        m_retired.push_back(std::move(kept->second));
        m_members.erase(kept);
    }
    if (m_format) {
        // The property's stored value carries the member: the format keeps it with the value.
        VQRenderActionTextFormat* format = VQRenderActionTextFormat::From(m_format->Target());
        if (!format) return;
        const auto property = VQRenderActionTextFormat::Property(m_property);
        VQRenderActionObject stored;
        // The write is a round trip: copy the stored value, set the member on the copy, hand the
        // copy back to the format. Then m_value is refreshed from the format, so that later reads
        // through this wrapper see the new member.
        stored.CopyFrom(format->GetProperty(property), true);
        stored.SetMember(memberName, number);
        format->SetProperty(property, stored);
        m_value.CopyFrom(format->GetProperty(property), true);
        return;
    }
    // Only an object keeps what is written: a primitive here is a copy.
    if (m_value.IsReference() || m_value.IsCounted()) Target()->SetMember(memberName, number);
}

double VQRibbonScriptObject::GetDateMilliseconds() const {
    const VQRenderActionDate* date = VQRenderActionDate::From(Target());
    if (!date) return std::numeric_limits<double>::quiet_NaN();
    // Putting the time in a script value lets the shared helper turn an engine NaN into an IEEE
    // one.
    return ReadScriptNumber(VQRenderActionObject(date->GetUnixTime()));
}

uint32_t VQRibbonScriptObject::GetColorValue() const {
    VQRenderActionColor* color = VQRenderActionColor::From(Target());
    if (!color) return 0;
    if (color->GetTarget()) {
        const std::array<uint8_t, 4> rgb = color->GetTargetRGB();  // 0, blue, green, red
        // The bytes 0, 0x56, 0x34, 0x12 give 0x123456.
        return uint32_t(rgb[3]) << 16 | uint32_t(rgb[2]) << 8 | uint32_t(rgb[1]);
    }
    VQRenderActionObject initial;
    if (!color->GetMember(u"VQInitialColor", initial)) return 0;
    const double stored = ReadScriptNumber(initial);
    // The range is checked before the cast because converting a NaN, negative or too large double
    // to uint32_t is undefined. A stored 0x12345600 then shifts down to 0x123456.
    if (!std::isfinite(stored) || stored < 0 || stored > double(UINT32_MAX)) return 0;
    return (uint32_t(stored) >> 8) & 0xFFFFFFu;
}
