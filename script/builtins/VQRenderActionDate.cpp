#include "script/builtins/VQRenderActionDate.h"

#include "foundation/archive/VQArchive.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQActionPlayer.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQActionNames.h"

namespace {
// Reading a stored reference to a Date makes one of these.
const bool g_registered = [] {
    VQRenderActionObject::RegisterStoredClass(kActionDate, [] { return static_cast<VQRenderActionObject*>(new VQRenderActionDate); });
    return true;
}();

constexpr double kNaN = VQRenderActionObject::kNaN;

// A number argument truncated to 32 bits by the engine's rule (NaN and values out of
// range read as -2147483648).
int32_t ToInt32(const VQRenderActionObject& value) { return VQRenderActionObject(value.ToNumber()).GetInteger(); }

double UnixTimeOf(const VQDateTime& time) {
    return time.IsValid() ? double(time.ToUnixMilliseconds()) : kNaN;
}

// The Date this of a method, or null after dropping the arguments.
VQRenderActionDate* ThisDate(VQRenderActionContext& context, VQActionArguments& arguments) {
    VQRenderActionDate* date = VQRenderActionDate::From(context.GetThis());
    if (!date) arguments.DropRest();
    return date;
}

enum class Field { kDate, kDay, kFullYear, kHours, kMilliseconds, kMinutes, kMonth, kSeconds, kYear };

int32_t FieldOf(const VQDateParts& parts, Field field) {
    switch (field) {
    case Field::kDate: return parts.day;
    case Field::kDay: return parts.weekDay;
    case Field::kFullYear: return parts.year;
    case Field::kHours: return parts.hours;
    case Field::kMilliseconds: return parts.milliseconds;
    case Field::kMinutes: return parts.minutes;
    case Field::kMonth: return parts.month - 1;
    case Field::kSeconds: return parts.seconds;
    case Field::kYear: return parts.year - 1900;
    }
    return 0;
}

// A 0-based month moves the year when it lies outside 0 to 11.
void SetMonth(VQDateParts& parts, int32_t month0) {
    int64_t years = month0 >= 0 ? month0 / 12 : -((int64_t(11) - month0) / 12);
    parts.year = int32_t(parts.year + years);
    parts.month = int32_t(month0 - years * 12 + 1);
}

void SetField(VQDateParts& parts, Field field, int32_t value) {
    switch (field) {
    case Field::kDate: parts.day = value; break;
    case Field::kFullYear: parts.year = value; break;
    case Field::kHours: parts.hours = value; break;
    case Field::kMilliseconds: parts.milliseconds = value; break;
    case Field::kMinutes: parts.minutes = value; break;
    case Field::kMonth: SetMonth(parts, value); break;
    case Field::kSeconds: parts.seconds = value; break;
    case Field::kDay:
    case Field::kYear: break;
    }
}

template <Field F, bool UTC>
void Get(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    VQRenderActionDate* date = ThisDate(context, arguments);
    if (!date) return;
    arguments.DropRest();
    VQDateParts parts;
    VQDateTime time = date->GetDateTime();
    bool valid = UTC ? time.BreakDownUTC(parts) : time.BreakDown(parts);
    if (valid) context.SetResult(VQRenderActionObject(FieldOf(parts, F)));
    else context.SetResult(VQRenderActionObject(kNaN));
}

void GetTime(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    VQRenderActionDate* date = ThisDate(context, arguments);
    if (!date) return;
    arguments.DropRest();
    context.SetResult(VQRenderActionObject(date->GetUnixTime()));
}

void GetTimezoneOffset(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    VQRenderActionDate* date = ThisDate(context, arguments);
    if (!date) return;
    arguments.DropRest();
    VQDateTime time = date->GetDateTime();
    context.SetResult(VQRenderActionObject(time.IsValid() ? double(time.TimezoneOffsetMinutes()) : kNaN));
}

// Rebuilds the time from changed parts.
VQDateTime Rebuilt(const VQDateParts& parts, bool utc) {
    VQDateTime time;
    if (utc) time.FromUTCParts(parts);
    else time.FromLocalParts(parts);
    return time;
}

// Replaces one field of the broken-down time; no argument changes nothing.
template <Field F, bool UTC>
void Set(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    VQRenderActionDate* date = ThisDate(context, arguments);
    if (!date) return;
    VQRenderActionObject value;
    if (!arguments.Next(value)) return;
    arguments.DropRest();
    VQDateParts parts;
    VQDateTime time = date->GetDateTime();
    if (UTC ? time.BreakDownUTC(parts) : time.BreakDown(parts)) {
        SetField(parts, F, ToInt32(value));
        time = Rebuilt(parts, UTC);
        date->SetDateTime(time);
    }
    context.SetResult(VQRenderActionObject(UnixTimeOf(time)));
}

void SetTime(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    VQRenderActionDate* date = ThisDate(context, arguments);
    if (!date) return;
    VQRenderActionObject value;
    if (!arguments.Next(value)) return;
    arguments.DropRest();
    VQDateTime time;
    time.FromUnixMillisecondsNumber(value.ToNumber());
    date->SetDateTime(time);
    context.SetResult(VQRenderActionObject(UnixTimeOf(time)));
}

// setFullYear(year, month, day) and setYear, which reads years 0 to 99 as 1900 to 1999:
// the year, then a month of 0 or more, then a given day, each step rebuilt from local
// parts.
template <bool TwoDigitYears>
void SetYear(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    VQRenderActionDate* date = ThisDate(context, arguments);
    if (!date) return;
    int32_t values[3] = {-1, -1, -1};
    bool given[3] = {false, false, false};
    for (int i = 0; i < 3; ++i) {
        VQRenderActionObject value;
        if (!arguments.Next(value)) break;
        values[i] = ToInt32(value);
        given[i] = true;
    }
    arguments.DropRest();
    if (!given[0]) return;
    int32_t year = values[0];
    if (TwoDigitYears && year >= 0 && year <= 99) year += 1900;
    VQDateTime time = date->GetDateTime();
    auto step = [&](Field field, int32_t value) {
        VQDateParts parts;
        if (!time.BreakDown(parts)) return;
        SetField(parts, field, value);
        time.FromLocalParts(parts);
    };
    step(Field::kFullYear, year);
    if (values[1] >= 0) step(Field::kMonth, values[1]);
    if (given[2]) step(Field::kDate, values[2]);
    date->SetDateTime(time);
    context.SetResult(VQRenderActionObject(UnixTimeOf(time)));
}

void ToStringMethod(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    VQRenderActionDate* date = ThisDate(context, arguments);
    if (!date) return;
    arguments.DropRest();
    VQString text;
    date->ToString(text);
    context.SetResult(VQRenderActionObject(text));
}

// UTC(year, month0, day, hours, minutes, seconds, milliseconds); never looks at this.
void UTCMethod(VQRenderActionContext& context, int count) {
    VQActionArguments arguments(context, count);
    int32_t values[7] = {0, 0, 1, 0, 0, 0, 0};
    for (int32_t& v : values) {
        VQRenderActionObject value;
        if (!arguments.Next(value)) break;
        v = ToInt32(value);
    }
    arguments.DropRest();
    VQDateTime time;
    time.FromUTCComponents(values[0], values[1], values[2], values[3], values[4], values[5], values[6]);
    context.SetResult(VQRenderActionObject(UnixTimeOf(time)));
}
}  // namespace

VQRenderActionDate::VQRenderActionDate() : VQRenderActionObject(kActionDate, 0) {
    m_payload.i64 = VQDateTime().GetValue();
}

VQRenderActionDate::VQRenderActionDate(const VQRenderActionDate& other) : VQRenderActionObject(kActionDate, 0) {
    m_payload.i64 = other.m_payload.i64;
    CopyMembersFrom(other);
}

double VQRenderActionDate::GetUnixTime() const { return UnixTimeOf(GetDateTime()); }

VQRenderActionDate* VQRenderActionDate::From(const VQRenderActionObject* value) {
    if (!value) return nullptr;
    const VQRenderActionObject* target = value->Dereference();
    if (target->GetType() != kActionDate) return nullptr;
    return dynamic_cast<VQRenderActionDate*>(const_cast<VQRenderActionObject*>(target));
}

void VQRenderActionDate::Serialize(VQArchive& archive) {
    if (archive.IsStoring()) {
        archive.WriteU32(1);
        SerializeBase(archive);
        return;
    }
    if (archive.ReadU32() != 1)
        VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"script date: unknown version"));
    SerializeBase(archive);
    SetTypeCode(kActionDate);
    // A stored time outside the valid range reads as the invalid time.
    m_payload.i64 = VQDateTime::FromValue(m_payload.i64).GetValue();
}

void VQRenderActionDate::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    VQRenderActionObjectClass::InitPrototype(prototype);
    constexpr uint32_t flags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
    struct Method {
        const char16_t* name;
        VQActionNative native;
    };
    static const Method methods[] = {
        {u"getDate", &Get<Field::kDate, false>},
        {u"getDay", &Get<Field::kDay, false>},
        {u"getFullYear", &Get<Field::kFullYear, false>},
        {u"getHours", &Get<Field::kHours, false>},
        {u"getMilliseconds", &Get<Field::kMilliseconds, false>},
        {u"getMinutes", &Get<Field::kMinutes, false>},
        {u"getMonth", &Get<Field::kMonth, false>},
        {u"getSeconds", &Get<Field::kSeconds, false>},
        {u"getTime", &GetTime},
        {u"getTimezoneOffset", &GetTimezoneOffset},
        {u"getUTCDate", &Get<Field::kDate, true>},
        {u"getUTCDay", &Get<Field::kDay, true>},
        {u"getUTCFullYear", &Get<Field::kFullYear, true>},
        {u"getUTCHours", &Get<Field::kHours, true>},
        {u"getUTCMilliseconds", &Get<Field::kMilliseconds, true>},
        {u"getUTCMinutes", &Get<Field::kMinutes, true>},
        {u"getUTCMonth", &Get<Field::kMonth, true>},
        {u"getUTCSeconds", &Get<Field::kSeconds, true>},
        {u"getYear", &Get<Field::kYear, false>},
        {u"setDate", &Set<Field::kDate, false>},
        {u"setFullYear", &SetYear<false>},
        {u"setHours", &Set<Field::kHours, false>},
        {u"setMilliseconds", &Set<Field::kMilliseconds, false>},
        {u"setMinutes", &Set<Field::kMinutes, false>},
        {u"setMonth", &Set<Field::kMonth, false>},
        {u"setSeconds", &Set<Field::kSeconds, false>},
        {u"setTime", &SetTime},
        {u"setUTCDate", &Set<Field::kDate, true>},
        {u"setUTCFullYear", &Set<Field::kFullYear, true>},
        {u"setUTCHours", &Set<Field::kHours, true>},
        {u"setUTCMilliseconds", &Set<Field::kMilliseconds, true>},
        {u"setUTCMinutes", &Set<Field::kMinutes, true>},
        {u"setUTCMonth", &Set<Field::kMonth, true>},
        {u"setUTCSeconds", &Set<Field::kSeconds, true>},
        {u"setYear", &SetYear<true>},
    };
    for (const Method& m : methods) prototype->SetMember(m.name, VQRenderActionObject(m.native), flags);
    prototype->SetMember(u"toString", VQRenderActionObject(&ToStringMethod), 0x1003u);
    prototype->SetMember(u"UTC", VQRenderActionObject(&UTCMethod), flags);
}

void VQRenderActionDate::NativeDate(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    auto* date = VQGetActionHeap().Adopt(new VQRenderActionDate, context.GetThisOwner());
    VQRenderActionObjectClass::SetClassPrototype(context, date, VQRenderActionObject(u"Date"));
    context.SetResult(VQRenderActionObject(date));
}

void VQRenderActionDate::NativeDateFunction(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionDate* date = ThisDate(context, arguments);
    if (!date) return;
    VQDateTime time;
    if (argumentCount <= 0) {
        time.Now();
    } else if (argumentCount == 1) {
        VQRenderActionObject value;
        arguments.Next(value);
        time.FromUnixMillisecondsNumber(value.ToNumber());
    } else {
        int32_t values[7] = {0, 0, 1, 0, 0, 0, 0};
        for (int32_t& v : values) {
            VQRenderActionObject value;
            if (!arguments.Next(value)) break;
            v = ToInt32(value);
        }
        time.FromComponents(values[0], values[1], values[2], values[3], values[4], values[5], values[6]);
    }
    arguments.DropRest();
    date->SetDateTime(time);
}
