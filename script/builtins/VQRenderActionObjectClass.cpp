#include "script/builtins/VQRenderActionObjectClass.h"

#include "script/exec/VQActionCalls.h"
#include "script/exec/VQActionTargets.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQActionPlayer.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQRenderActionObject.h"
#include "script/value/VQRenderActionVariable.h"

namespace VQRenderActionObjectClass {

void InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    constexpr uint32_t flags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
    prototype->SetMember(u"addProperty", VQRenderActionObject(&NativeAddProperty), flags);
    prototype->SetMember(u"registerClass", VQRenderActionObject(&NativeRegisterClass), flags);
    prototype->SetMember(u"toString", VQRenderActionObject(&NativeToString), flags);
    prototype->SetMember(u"unwatch", VQRenderActionObject(&NativeUnwatch), flags);
    prototype->SetMember(u"valueOf", VQRenderActionObject(&NativeValueOf), flags);
    prototype->SetMember(u"watch", VQRenderActionObject(&NativeWatch), flags);
}

void NativeAddProperty(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject name, getter, setter;
    bool enough = arguments.Next(name);
    enough = arguments.Next(getter) && enough;
    enough = arguments.Next(setter) && enough;
    VQRenderActionObject* self = context.GetThis();
    if (!enough || !self || argumentCount < 3) {
        context.SetResult(VQRenderActionObject(false));
        return;
    }
    const VQRenderActionObject* getterTarget = getter.Dereference();
    const VQRenderActionObject* setterTarget = setter.Dereference();
    VQRenderActionObject getterValue(*getterTarget);
    VQRenderActionObject setterValue(*setterTarget);
    bool setterIsNull = setterTarget->IsNull() || setterTarget->IsUndefined();
    bool bothScript = getterTarget->GetType() == kActionFunction && setterTarget->GetType() == kActionFunction;
    if (!setterIsNull && !bothScript) {
        context.SetResult(VQRenderActionObject(false));
        return;
    }
    if (setterIsNull) setterValue.SetUndefined();
    VQRenderActionObject nameValue(*name.Dereference());
    VQRenderActionObject accessor;
    accessor.SetScriptAccessor(getterValue, setterValue);
    if (VQRenderActionVariable* member = self->FindOwnMember(nameValue)) {
        member->m_value.CopyFrom(accessor, false);
        self->NoteMemberValue(accessor);
    } else {
        self->AddMember(nameValue, accessor, 0);
    }
    context.SetResult(VQRenderActionObject(true));
}

void NativeRegisterClass(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    if (!context.GetThis()) return;
    if (argumentCount != 2) {
        context.SetResult(VQRenderActionObject(false));
        return;
    }
    VQRenderActionObject name, cls;
    arguments.Next(name);
    arguments.Next(cls);
    VQRenderActionObject* classValue = cls.Dereference();
    const VQRenderActionObject* given = classValue->IsFunction() ? classValue : nullptr;
    VQRenderActionObject* target = ResolveCurrentTarget(context);
    if (context.GetPlayer() && target)
        context.GetPlayer()->RegisterSymbolClass(target, name.Dereference()->ToText(), given);
    context.SetResult(VQRenderActionObject(true));
}

void NativeToString(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject radixArgument;
    bool hasRadix = arguments.Next(radixArgument);
    VQRenderActionObject* self = context.GetThis();
    VQString text;
    if (self && !self->IsUndefined() && !self->IsNull()) {
        if (self->IsNumber()) {
            int radix = 10;
            if (hasRadix) {
                double r = radixArgument.ToNumber();
                radix = VQRenderActionObject::IsNaNValue(r) ? 10 : int(r);
            }
            self->FormatString(text, radix);
        } else {
            self->FormatString(text, 10);
        }
    }
    context.SetResult(VQRenderActionObject(text));
}

void NativeUnwatch(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject name;
    arguments.Next(name);
    VQRenderActionObject* self = context.GetThis();
    VQRenderActionObject* table = self ? self->GetWatcherTable() : nullptr;
    if (!table) {
        context.SetResult(VQRenderActionObject(false));
        return;
    }
    table->RemoveMember(*name.Dereference());
    if (!table->GetFirstMember()) self->SetWatcherTable(nullptr);
    context.SetResult(VQRenderActionObject(true));
}

void NativeValueOf(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    arguments.DropRest();
    VQRenderActionObject result;
    if (VQRenderActionObject* self = context.GetThis()) self->ValueOf(result);
    context.SetResult(std::move(result));
}

void NativeWatch(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject name, callback, userData;
    bool hasName = arguments.Next(name);
    bool hasCallback = arguments.Next(callback);
    bool hasUserData = arguments.Next(userData);
    VQRenderActionObject* self = context.GetThis();
    VQRenderActionObject* function = callback.Dereference();
    if (!self || !hasName || !hasCallback) {
        context.SetResult(VQRenderActionObject(false));
        return;
    }
    VQRenderActionObject stored;
    stored.CopyFrom(*function, false);
    VQRenderActionObject* table = self->GetWatcherTable();
    if (!table) {
        table = VQRenderActionObject::NewObject(self->GetEffectiveOwner());
        self->SetWatcherTable(table);
    }
    if (VQRenderActionVariable* entry = table->FindOwnMember(name)) {
        entry->m_value.CopyFrom(stored, false);
    } else {
        table->AddMember(name, stored, kMemberHidden);
    }
    if (hasUserData && function->IsCounted())
        function->AddMember(VQActionName::WatchData(), VQRenderActionObject(*userData.Dereference()), kMemberHidden);
    context.SetResult(VQRenderActionObject(true));
}

void InstallNativeProperties(VQRenderActionObject* prototype, std::span<const NativeProperty> properties) {
    for (const NativeProperty& p : properties) {
        VQRenderActionObject accessor;
        accessor.SetNativeAccessor(p.getter, p.setter);
        prototype->SetMember(p.name, accessor, p.flags | kMemberOverrideReadOnly);
    }
}

void SetClassPrototype(VQRenderActionContext& context, VQRenderActionObject* object, const VQRenderActionObject& className) {
    VQRenderActionObject classObject, prototype;
    if (context.GetGlobal() && context.GetGlobal()->GetMember(className, classObject) &&
        classObject.Dereference()->GetMember(VQActionName::Prototype(), prototype))
        object->VQRenderActionObject::SetMember(VQActionName::Proto(), prototype, kMemberHidden);
}

void NativeObject(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    VQRenderActionObject* object = VQRenderActionObject::NewObject(context.GetPlayer());
    SetClassPrototype(context, object, VQActionName::Object());
    context.SetResult(VQRenderActionObject(object));
}

void NativeObjectFunction(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
}

}  // namespace VQRenderActionObjectClass
