// The script methods of Array and its class functions.

#include <vector>

#include "script/builtins/VQActionLeafNatives.h"
#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQRenderActionVariable.h"

struct VQRenderActionArrayNatives {
    // The array this, or null after dropping the arguments.
    static VQRenderActionArray* This(VQRenderActionContext& context, VQActionArguments& arguments) {
        VQRenderActionArray* array = VQRenderActionArray::From(context.GetThis());
        if (!array) arguments.DropRest();
        return array;
    }

    // The remaining arguments, first to last, stopping at an empty stack.
    static std::vector<VQRenderActionObject> Rest(VQActionArguments& arguments) {
        std::vector<VQRenderActionObject> values;
        while (arguments.Remaining() > 0) {
            VQRenderActionObject value;
            if (!arguments.Next(value)) break;
            values.push_back(std::move(value));
        }
        return values;
    }

    static std::vector<const VQRenderActionObject*> Pointers(const std::vector<VQRenderActionObject>& values) {
        std::vector<const VQRenderActionObject*> pointers;
        for (const VQRenderActionObject& v : values) pointers.push_back(&v);
        return pointers;
    }

    // An integer argument when given and not undefined, else the default.
    static int IntegerOr(VQActionArguments& arguments, int fallback, bool* given = nullptr) {
        VQRenderActionObject value;
        bool present = arguments.Next(value);
        const VQRenderActionObject* v = value.Dereference();
        if (given) *given = present && !v->IsUndefined();
        if (!present || v->IsUndefined()) return fallback;
        return v->GetInteger();
    }

    static void Concat(VQRenderActionContext& context, int count) {
        VQActionArguments arguments(context, count);
        VQRenderActionArray* self = This(context, arguments);
        if (!self) return;
        std::vector<VQRenderActionObject> values = Rest(arguments);
        VQRenderActionArray* result = VQRenderActionArray::CreateForScript(context);
        result->AppendArray(*self);
        for (const VQRenderActionObject& value : values) result->Concat(value);
        context.SetResult(VQRenderActionObject(result));
    }

    static void Join(VQRenderActionContext& context, int count) {
        VQActionArguments arguments(context, count);
        VQRenderActionArray* self = This(context, arguments);
        if (!self) return;
        VQString separator(u",");
        VQRenderActionObject given;
        if (arguments.Next(given)) given.ToString(separator);
        VQString text;
        self->Join(text, separator);
        context.SetResult(VQRenderActionObject(text));
    }

    static void Pop(VQRenderActionContext& context, int count, bool last) {
        VQActionArguments arguments(context, count);
        VQRenderActionArray* self = This(context, arguments);
        if (!self) return;
        arguments.DropRest();
        if (self->GetCount() == 0) return;
        VQRenderActionObject value = self->GetValueAt(last ? self->GetCount() - 1 : 0);
        if (last) self->RemoveLast();
        else self->RemoveFirst();
        context.SetResult(std::move(value));
    }

    static void Push(VQRenderActionContext& context, int count, bool atEnd) {
        if (count == 1) {
            // One value, the common case: copied from where it lies on the stack, which
            // the call empties down to its arguments when the native returns.
            VQRenderActionArray* array = VQRenderActionArray::From(context.GetThis());
            const VQRenderActionObject* value = context.GetStack().Peek(0);
            if (array && value) {
                if (atEnd) array->Append(1, &value);
                else array->Prepend(1, &value);
                context.SetResult(VQRenderActionObject(int32_t(array->GetCount())));
                return;
            }
        }
        VQActionArguments arguments(context, count);
        VQRenderActionArray* self = This(context, arguments);
        if (!self) {
            context.SetResult(VQRenderActionObject(int32_t(0)));
            return;
        }
        std::vector<VQRenderActionObject> values = Rest(arguments);
        std::vector<const VQRenderActionObject*> pointers = Pointers(values);
        if (atEnd) self->Append(int(pointers.size()), pointers.data());
        else self->Prepend(int(pointers.size()), pointers.data());
        context.SetResult(VQRenderActionObject(int32_t(self->GetCount())));
    }

    static void PopLast(VQRenderActionContext& context, int count) { Pop(context, count, true); }
    static void PopFirst(VQRenderActionContext& context, int count) { Pop(context, count, false); }
    static void PushAtEnd(VQRenderActionContext& context, int count) { Push(context, count, true); }
    static void PushAtStart(VQRenderActionContext& context, int count) { Push(context, count, false); }

    static void Reverse(VQRenderActionContext& context, int count) {
        VQActionArguments arguments(context, count);
        VQRenderActionArray* self = This(context, arguments);
        if (!self) return;
        arguments.DropRest();
        self->Reverse();
    }

    static void Slice(VQRenderActionContext& context, int count) {
        VQActionArguments arguments(context, count);
        VQRenderActionArray* self = This(context, arguments);
        if (!self) return;
        int start = IntegerOr(arguments, 0);
        int end = IntegerOr(arguments, self->GetCount());
        arguments.DropRest();
        VQRenderActionArray* result = VQRenderActionArray::CreateForScript(context);
        self->CopyRange(*result, start, end);
        context.SetResult(VQRenderActionObject(result));
    }

    static void Sort(VQRenderActionContext& context, int count) {
        VQActionArguments arguments(context, count);
        VQRenderActionArray* self = This(context, arguments);
        if (!self) return;
        VQRenderActionObject compare;
        arguments.Next(compare);
        arguments.DropRest();
        VQRenderActionObject self_ref(self);  // keep the array while the comparison runs
        const VQRenderActionObject* function = compare.Dereference();
        self->Sort(context, function->GetType() == kActionFunction ? &compare : nullptr);
    }

    static void SortOn(VQRenderActionContext& context, int count) {
        VQActionArguments arguments(context, count);
        VQRenderActionArray* self = This(context, arguments);
        if (!self) return;
        VQRenderActionObject name;
        arguments.Next(name);
        arguments.DropRest();
        VQRenderActionObject self_ref(self);
        self->SortOn(context, name);
    }

    static void Splice(VQRenderActionContext& context, int count) {
        VQActionArguments arguments(context, count);
        VQRenderActionArray* self = This(context, arguments);
        if (!self) return;
        int start = IntegerOr(arguments, 0);
        bool deleteGiven = false;
        int deleteCount = IntegerOr(arguments, -1, &deleteGiven);
        std::vector<VQRenderActionObject> values = Rest(arguments);
        if (deleteGiven && deleteCount < 0) return;
        std::vector<const VQRenderActionObject*> pointers = Pointers(values);
        self->Splice(start, deleteCount, int(pointers.size()), pointers.data());
    }

    static void ToString(VQRenderActionContext& context, int count) {
        VQActionArguments arguments(context, count);
        arguments.DropRest();
        VQRenderActionArray* self = VQRenderActionArray::From(context.GetThis());
        VQString text;
        if (self) self->ToString(text);
        context.SetResult(VQRenderActionObject(text));
    }

    static void LengthGetter(VQRenderActionContext&, VQRenderActionObject* object, VQRenderActionObject& result) {
        if (VQRenderActionArray* array = VQRenderActionArray::From(object)) result.CopyFrom(array->GetLengthValue(), false);
        else result.SetUndefined();
    }

    static bool LengthSetter(VQRenderActionContext&, VQRenderActionObject* object, const VQRenderActionObject& value) {
        VQRenderActionArray* array = VQRenderActionArray::From(object);
        if (!array) return false;
        const VQRenderActionObject* v = value.Dereference();
        if (v->IsInteger()) {
            double n = v->GetNumber();
            array->SetSize(n < 0 ? 0 : n > 2147483647.0 ? 2147483647 : int(n));
        } else {
            // The length reads the assigned value (a copy) until the count changes.
            array->m_length.CopyFrom(*v, false);
        }
        return true;
    }
};

namespace {
// These only move values in and out of the array: no script runs under them.
const bool g_leavesDeclared =
    VQActionLeafNatives::Declare({&VQRenderActionArrayNatives::PopLast, &VQRenderActionArrayNatives::PopFirst,
                                  &VQRenderActionArrayNatives::PushAtEnd, &VQRenderActionArrayNatives::PushAtStart,
                                  &VQRenderActionArrayNatives::Reverse});
}  // namespace

void VQRenderActionArray::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    VQRenderActionObjectClass::InitPrototype(prototype);
    using N = VQRenderActionArrayNatives;
    constexpr uint32_t flags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
    auto add = [&](const char16_t* name, VQActionNative native, uint32_t f) {
        prototype->SetMember(name, VQRenderActionObject(native), f);
    };
    add(u"concat", &N::Concat, flags);
    add(u"join", &N::Join, flags);
    add(u"pop", &N::PopLast, flags);
    add(u"push", &N::PushAtEnd, flags);
    add(u"reverse", &N::Reverse, flags);
    add(u"shift", &N::PopFirst, flags);
    add(u"slice", &N::Slice, flags);
    add(u"sort", &N::Sort, flags);
    add(u"sortOn", &N::SortOn, flags);
    add(u"splice", &N::Splice, flags);
    add(u"toString", &N::ToString, 0x1003u);
    add(u"unshift", &N::PushAtStart, flags);
    VQRenderActionObject length;
    length.SetNativeAccessor(&N::LengthGetter, &N::LengthSetter);
    prototype->SetMember(u"length", length, flags);
}

void VQRenderActionArray::NativeArray(VQRenderActionContext& context, int argumentCount) {
    DropActionArguments(context, argumentCount);
    context.SetResult(VQRenderActionObject(CreateForScript(context)));
}

void VQRenderActionArray::NativeArrayFunction(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionArray* self = From(context.GetThis());
    if (!self) return;
    self->SetSize(0);
    self->SetSize(argumentCount > 0 ? argumentCount : 0);
    for (int i = 0; i < argumentCount; ++i) {
        VQRenderActionObject value;
        if (!arguments.Next(value)) break;
        self->SetAtGrow(i, value);
    }
}
