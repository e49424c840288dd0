#include "script/builtins/VQRenderActionBoolean.h"

#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQActionNames.h"

void VQRenderActionBoolean::NativeBoolean(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    auto* object = VQGetActionHeap().Adopt(new VQRenderActionBoolean(false), context.GetPlayer());
    VQRenderActionObjectClass::SetClassPrototype(context, object, VQActionName::Boolean());
    context.SetResult(VQRenderActionObject(object));
}

void VQRenderActionBoolean::NativeBooleanFunction(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject* self = context.GetThis();
    if (!self || self->GetType() != kActionBoolean) return;
    VQRenderActionObject value;
    if (!arguments.Next(value)) return;
    self->SetBoolean(value.ToBoolean());
}
