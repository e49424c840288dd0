#include "script/builtins/VQRenderActionNumber.h"

#include <bit>
#include <limits>

#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQActionHeap.h"

void VQRenderActionNumber::SetNumberValue(const VQRenderActionObject& value) {
    const VQRenderActionObject* v = value.Dereference();
    if (v->IsNumber()) {
        switch (v->GetType()) {
        case kActionInt8: SetByte(v->GetByte()); break;
        case kActionInt16: SetInt16(int16_t(v->GetInteger())); break;
        case kActionInt32: SetInteger(v->GetInteger()); break;
        case kActionInt64: SetInt64(v->GetInt64()); break;
        default: SetDouble(v->GetNumber()); break;
        }
    } else {
        SetDouble(v->ToNumber());
    }
}

void VQRenderActionNumber::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    VQRenderActionObjectClass::InitPrototype(prototype);
    InstallConstants(prototype);
}

void VQRenderActionNumber::InstallConstants(VQRenderActionObject* target) {
    if (!target) return;
    constexpr uint32_t flags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
    target->SetMember(u"MAX_VALUE", VQRenderActionObject(std::numeric_limits<double>::max()), flags);
    target->SetMember(u"MIN_VALUE", VQRenderActionObject(std::bit_cast<double>(uint64_t(1))), flags);
    target->SetMember(u"NaN", VQRenderActionObject(kNaN), flags);
    target->SetMember(u"NEGATIVE_INFINITY", VQRenderActionObject(-std::numeric_limits<double>::infinity()), flags);
    target->SetMember(u"POSITIVE_INFINITY", VQRenderActionObject(std::numeric_limits<double>::infinity()), flags);
}

void VQRenderActionNumber::NativeNumber(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    auto* number = VQGetActionHeap().Adopt(new VQRenderActionNumber(0), context.GetPlayer());
    context.SetResult(VQRenderActionObject(number));
}

void VQRenderActionNumber::NativeNumberFunction(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject* self = context.GetThis();
    VQRenderActionObject value;
    if (!self || !self->IsNumber()) {
        // Called as a plain function: a conversion, 0 without an argument.
        context.SetResult(VQRenderActionObject(arguments.Next(value) ? value.ToNumber() : 0.0));
        return;
    }
    if (!arguments.Next(value)) return;
    // Only objects made by the allocator are Number objects; a boxed primitive this
    // takes the number as a double value.
    if (auto* number = dynamic_cast<VQRenderActionNumber*>(self)) number->SetNumberValue(value);
    else self->SetDouble(value.ToNumber());
}
