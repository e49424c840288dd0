/*
 * Holds the target values of a transform (opacity, rotation, scale, position, pivot, duration and
 * easing) and hands them to a theme as script members. Setters adjust their input where needed and
 * then go through ChangeDouble or ChangeText, which record, store and notify in that order.
 * Opacity and scale are kept as fractions and become percentages only in ApplyToArguments. Undo
 * and loading skip the setters' adjustments, so a stored value comes back as it was.
 */
#include "presentation/data/VQActionTransformData.h"

#include <cmath>

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQMap.h"
#include "script/value/VQRenderActionObject.h"

VQ_IMPLEMENT_CLASS(VQActionTransformData, VQActionData, VQActionTransformData::kClassId, 0x80000002u)

namespace {
// Undo descriptions (string-table ids) of the transform setters.
constexpr uint32_t kTransformOpacityText = 12330;
constexpr uint32_t kTransformRotationText = 12331;
constexpr uint32_t kTransformScaleXText = 12332;
constexpr uint32_t kTransformScaleYText = 12333;
constexpr uint32_t kTransformXText = 12334;
constexpr uint32_t kTransformYText = 12335;
constexpr uint32_t kTransformDurationText = 12336;
constexpr uint32_t kTransformPivotXText = 12341;
constexpr uint32_t kTransformPivotYText = 12342;
}  // namespace

// Clone depends on this list, so a new field that is left out would fall back to its default in
// each copy.
VQActionTransformData::VQActionTransformData(const VQActionTransformData& other)
    : VQActionData(other),
      m_opacity(other.m_opacity),
      m_ease(other.m_ease),
      m_equation(other.m_equation),
      m_pivotX(other.m_pivotX),
      m_pivotY(other.m_pivotY),
      m_rotation(other.m_rotation),
      m_scaleX(other.m_scaleX),
      m_scaleY(other.m_scaleY),
      m_duration(other.m_duration),
      m_parameterA(other.m_parameterA),
      m_parameterB(other.m_parameterB),
      m_x(other.m_x),
      m_y(other.m_y) {}

void VQActionTransformData::ChangeDouble(double& field, double value, int32_t code, uint32_t textId) {
    // The finite test is needed besides the comparison: a NaN never equals the field, so it would
    // otherwise be recorded and stored. An infinite value is dropped in the same way, without a
    // notification.
    if (field == value || !std::isfinite(value)) return;
    // Takes the old value from the field, so it must run before the assignment.
    RecordDoubleChangeRes(field, code, textId, true);
    field = value;
    NotifyChange(code, this);
}

void VQActionTransformData::SetOpacity(double opacity) {
    // Written as a negated comparison because every ordered comparison with a NaN is false; a
    // plain test for less than zero would let it through.
    if (!(opacity >= 0)) opacity = 0;  // also a NaN
    // An infinite opacity also ends up as 1 here, so it passes the finite test in ChangeDouble.
    if (opacity > 1) opacity = 1;
    ChangeDouble(m_opacity, opacity, kChangeOpacity, kTransformOpacityText);
}

void VQActionTransformData::SetRotation(double degrees) {
    // Adds one full turn to a negative angle, so -90 is stored as 270. Angles from 0 upward are
    // stored as given.
    if (degrees < 0) degrees += 360;
    ChangeDouble(m_rotation, degrees, kChangeRotation, kTransformRotationText);
}

// Scale is a factor, where 1.0 means full size. No range is applied to it or to the position and
// pivot below; ChangeDouble only refuses values that are not finite.
void VQActionTransformData::SetScaleX(double scale) { ChangeDouble(m_scaleX, scale, kChangeScaleX, kTransformScaleXText); }
void VQActionTransformData::SetScaleY(double scale) { ChangeDouble(m_scaleY, scale, kChangeScaleY, kTransformScaleYText); }
void VQActionTransformData::SetX(double x) { ChangeDouble(m_x, x, kChangeX, kTransformXText); }
void VQActionTransformData::SetY(double y) { ChangeDouble(m_y, y, kChangeY, kTransformYText); }
void VQActionTransformData::SetPivotX(double x) { ChangeDouble(m_pivotX, x, kChangePivotX, kTransformPivotXText); }
void VQActionTransformData::SetPivotY(double y) { ChangeDouble(m_pivotY, y, kChangePivotY, kTransformPivotYText); }

// The text counterpart of ChangeDouble, with the same order of steps. It records without a
// description, so ease and equation edits carry none.
void VQActionTransformData::ChangeText(VQString& field, const VQString& value, int32_t code) {
    if (field == value) return;
    RecordStringChange(field.c_str(), code, nullptr, true);
    field = value;
    NotifyChange(code, this);
}

void VQActionTransformData::SetEase(const VQString& ease) { ChangeText(m_ease, ease, kChangeEase); }
void VQActionTransformData::SetEquation(const VQString& equation) { ChangeText(m_equation, equation, kChangeEquation); }
// The two parameters pass 0 as the text id, having no description constant among those above.
void VQActionTransformData::SetParameterA(double value) { ChangeDouble(m_parameterA, value, kChangeParameterA, 0); }
void VQActionTransformData::SetParameterB(double value) { ChangeDouble(m_parameterB, value, kChangeParameterB, 0); }

void VQActionTransformData::SetDuration(uint32_t milliseconds) {
    if (m_duration == milliseconds) return;
    // Recorded as a signed integer; ApplyUndo casts it back, so durations above 2147483647 survive
    // the round trip.
    RecordIntChangeText(int32_t(m_duration), kChangeDuration, kTransformDurationText);
    m_duration = milliseconds;
    NotifyChange(kChangeDuration, this);
}

VQActionData* VQActionTransformData::Clone() const { return new VQActionTransformData(*this); }

void VQActionTransformData::ApplyToArguments(VQRenderActionObject& arguments, VQActionPlayer*,
                                             VQActionTextHandleTable*) {
    // This name comes from the base data, not from a field of this class.
    arguments.SetMember(u"VQTransformName", VQRenderActionObject(m_contentName), 0);
    // Milliseconds become seconds: 1500 is passed as 1.5.
    arguments.SetMember(u"VQTransformDuration", VQRenderActionObject(double(m_duration) / 1000.0), 0);
    // A fraction becomes a percentage: 0.25 is passed as 25. The scales below are converted alike,
    // while rotation, position and pivot go out unchanged.
    arguments.SetMember(u"VQTransformAlpha", VQRenderActionObject(m_opacity * 100.0), 0);
    arguments.SetMember(u"VQTransformEquation", VQRenderActionObject(m_equation), 0);
    arguments.SetMember(u"VQTransformEase", VQRenderActionObject(m_ease), 0);
    arguments.SetMember(u"VQTransformRotation", VQRenderActionObject(m_rotation), 0);
    arguments.SetMember(u"VQTransformScaleX", VQRenderActionObject(m_scaleX * 100.0), 0);
    arguments.SetMember(u"VQTransformScaleY", VQRenderActionObject(m_scaleY * 100.0), 0);
    arguments.SetMember(u"VQTransformVarA", VQRenderActionObject(m_parameterA), 0);
    arguments.SetMember(u"VQTransformVarB", VQRenderActionObject(m_parameterB), 0);
    arguments.SetMember(u"VQTransformX", VQRenderActionObject(m_x), 0);
    arguments.SetMember(u"VQTransformY", VQRenderActionObject(m_y), 0);
    arguments.SetMember(u"VQTransformPivotX", VQRenderActionObject(m_pivotX), 0);
    arguments.SetMember(u"VQTransformPivotY", VQRenderActionObject(m_pivotY), 0);
}

void VQActionTransformData::CollectNames(VQMapStringToDWord& pool) const {
    static const char16_t* const kNames[] = {
        u"VQTransformDuration", u"VQTransformAlpha", u"VQTransformEase",   u"VQTransformEquation", u"VQTransformRotation",
        u"VQTransformScaleX",   u"VQTransformScaleY", u"VQTransformVarA",  u"VQTransformVarB",     u"VQTransformX",
        u"VQTransformY",        u"VQTransformPivotX", u"VQTransformPivotY"};
    for (const char16_t* name : kNames) AddPoolName(pool, VQString(name));
    // Besides the member names, the pool gets the two strings that are passed as values.
    AddPoolName(pool, m_equation);
    AddPoolName(pool, m_ease);
}

void VQActionTransformData::ApplyUndo(VQUndoData* entry) {
    if (!entry) return;
    switch (entry->GetPropertyId()) {
    // Calls ChangeDouble directly so that the recorded number returns unclamped. If a file held an
    // opacity of 1.5, undoing a later edit gives 1.5 again.
    case kChangeOpacity: ChangeDouble(m_opacity, entry->GetDouble(), kChangeOpacity, kTransformOpacityText); return;
    // Also skips the setter, which would turn a recorded -90 into 270.
    case kChangeRotation: ChangeDouble(m_rotation, entry->GetDouble(), kChangeRotation, kTransformRotationText); return;
    // The setters used from here on do not adjust their values, so going through them restores
    // exactly what was recorded.
    case kChangeScaleX: SetScaleX(entry->GetDouble()); return;
    case kChangeScaleY: SetScaleY(entry->GetDouble()); return;
    case kChangeX: SetX(entry->GetDouble()); return;
    case kChangeY: SetY(entry->GetDouble()); return;
    case kChangePivotX: SetPivotX(entry->GetDouble()); return;
    case kChangePivotY: SetPivotY(entry->GetDouble()); return;
    case kChangeDuration: SetDuration(uint32_t(entry->GetInt())); return;
    // An entry without a string restores the empty text, so that no null pointer reaches the
    // string constructor.
    case kChangeEase: SetEase(VQString(entry->GetString() ? entry->GetString() : u"")); return;
    case kChangeEquation: SetEquation(VQString(entry->GetString() ? entry->GetString() : u"")); return;
    case kChangeParameterA: SetParameterA(entry->GetDouble()); return;
    case kChangeParameterB: SetParameterB(entry->GetDouble()); return;
    default: VQActionData::ApplyUndo(entry); return;
    }
}

void VQActionTransformData::Serialize(VQArchive& ar) {
    if (ar.IsStoring()) {
        ar.WriteU32(kVersion);
        VQActionData::Serialize(ar);
        // The order of these writes is the format. Changing it, or adding a field, needs a new
        // version number and a matching branch on reading.
        ar.WriteDouble(m_opacity);
        ar << m_ease;
        ar << m_equation;
        ar.WriteDouble(m_pivotX);
        ar.WriteDouble(m_pivotY);
        ar.WriteDouble(m_rotation);
        ar.WriteDouble(m_scaleX);
        ar.WriteDouble(m_scaleY);
        ar.WriteU32(m_duration);
        ar.WriteDouble(m_parameterA);
        ar.WriteDouble(m_parameterB);
        ar.WriteDouble(m_x);
        ar.WriteDouble(m_y);
        return;
    }
    const uint32_t version = ar.ReadU32();
    // Refused before any field is changed.
    if (version != 1 && version != 2)
        VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"transform data: unknown version"));
    VQActionData::Serialize(ar);
    if (version == 1) {
        // The first form kept no easing choice and no pivot: they read as the defaults.
        m_opacity = ReadFiniteDouble(ar);
        m_ease = u"InOut";
        m_equation = u"Linear";
        m_pivotX = m_pivotY = 0;
        // The order is that of the first form, which goes straight from opacity to rotation.
        // Reading it with the sequence further down would take the rotation's bytes for the ease
        // string.
        m_rotation = ReadFiniteDouble(ar);
        m_scaleX = ReadFiniteDouble(ar);
        m_scaleY = ReadFiniteDouble(ar);
        m_duration = ar.ReadU32();
        // The parameters are missing from this form too. They are reset explicitly, because the
        // object may hold earlier values.
        m_parameterA = m_parameterB = 0;
        m_x = ReadFiniteDouble(ar);
        m_y = ReadFiniteDouble(ar);
        return;
    }
    // The fields are assigned directly, without the setters: loading records no undo step, sends
    // no notification and applies no opacity limit or turn of the angle.
    m_opacity = ReadFiniteDouble(ar);
    ar >> m_ease;
    ar >> m_equation;
    m_pivotX = ReadFiniteDouble(ar);
    m_pivotY = ReadFiniteDouble(ar);
    m_rotation = ReadFiniteDouble(ar);
    m_scaleX = ReadFiniteDouble(ar);
    m_scaleY = ReadFiniteDouble(ar);
    m_duration = ar.ReadU32();
    m_parameterA = ReadFiniteDouble(ar);
    m_parameterB = ReadFiniteDouble(ar);
    m_x = ReadFiniteDouble(ar);
    m_y = ReadFiniteDouble(ar);
}
