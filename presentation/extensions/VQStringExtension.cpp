// The String extension: "VQSlice" (a slice of the text as a number) and "VQFormatAsDate"
// (a Date from a text laid out as MM/DD/YYYY hh:mm:ss:mmm).

#include <cmath>

#include "presentation/extensions/VQRenderActionExtendedObjects.h"
#include "presentation/extensions/VQScriptExtensions_p.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/value/VQActionHeap.h"

namespace {
using namespace VQScriptExtensionArgs;

// The text of a this of type 2 (a string or a String object), or null.
const VQString* StringThis(VQRenderActionContext& context) {
    VQRenderActionObject* self = context.GetThis();
    if (self) self = self->Dereference();
    return self && self->GetType() == kActionString ? &self->GetString() : nullptr;
}

void VQSlice(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    const VQString* text = StringThis(context);
    if (!text) return;
    int32_t start = NextInteger(arguments);
    int32_t end = NextInteger(arguments);
    arguments.DropRest();
    VQRenderActionObject piece(VQRenderActionString::SliceText(*text, start, end));
    context.SetResult(VQRenderActionObject(piece.ToNumber()));
}

// The layout MM/DD/YYYY hh:mm:ss:mmm: where each field starts and how long it is.
struct DateField {
    int start, length;
};
constexpr DateField kMonthField{0, 2}, kDayField{3, 2}, kYearField{6, 4}, kHourField{11, 2}, kMinuteField{14, 2},
    kSecondField{17, 2}, kMillisecondField{20, 3};
constexpr int kDateLayoutLength = 23;

// A field of the layout as a number; false when it is not a finite number.
bool ReadDateField(const VQString& text, DateField field, int32_t& out) {
    double value = VQRenderActionObject(text.Mid(field.start, field.length)).ToNumber();
    if (!IsFiniteNumber(value)) return false;
    out = TruncateToInt32(value);
    return true;
}

// An afternoon time: the layout followed by "PM" (any case, spaces around it allowed)
// with an hour of 1 to 11.
bool IsAfternoon(const VQString& text, int32_t hour) {
    VQString rest = text.Mid(kDateLayoutLength);
    rest.TrimLeft();
    rest.TrimRight();
    return hour >= 1 && hour < 12 && rest.CompareNoCase(u"PM") == 0;
}

void VQFormatAsDate(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    const VQString* self = StringThis(context);
    if (!self || self->GetLength() < kDateLayoutLength) return;
    const VQString text = *self;
    int32_t month, day, year, hour, minute, second, millisecond;
    if (!ReadDateField(text, kMonthField, month) || !ReadDateField(text, kDayField, day) ||
        !ReadDateField(text, kYearField, year) || !ReadDateField(text, kHourField, hour) ||
        !ReadDateField(text, kMinuteField, minute) || !ReadDateField(text, kSecondField, second) ||
        !ReadDateField(text, kMillisecondField, millisecond))
        return;
    if (IsAfternoon(text, hour)) hour += 12;
    auto* date = VQGetActionHeap().Adopt(new VQRenderActionDateEx, context.GetThisOwner());
    VQRenderActionObject held(date);
    VQRenderActionObjectClass::SetClassPrototype(context, date, VQRenderActionObject(u"Date"));
    VQDateTime time;
    time.FromComponents(year, month - 1, day, hour, minute, second, millisecond);
    date->SetDateTime(time);
    context.SetResult(held);
}
}  // namespace

namespace VQScriptExtensionInstall {
void StringNatives(VQRenderActionObject* prototype) {
    if (!prototype) return;
    prototype->SetMember(u"VQSlice", VQRenderActionObject(&VQSlice), kNativeFlags);
    prototype->SetMember(u"VQFormatAsDate", VQRenderActionObject(&VQFormatAsDate), kNativeFlags);
}
}  // namespace VQScriptExtensionInstall
