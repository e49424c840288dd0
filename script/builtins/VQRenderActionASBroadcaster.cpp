/*
 * Lets a script object keep a list of listeners and call a named method on each of them. The
 * initialize native stores a listener array and three more natives on the object it is given;
 * these later run with that object as this and look the array up by name on every call. No state
 * is kept on the native side, so an object without the array answers false to adding and removing
 * and ignores a broadcast. Each native takes its arguments off the stack before it touches the
 * list.
 */
#include "script/builtins/VQRenderActionASBroadcaster.h"

#include <vector>

#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionFunction.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQActionPlayer.h"

namespace {
const VQRenderActionObject& ListenersName() {
    static const VQRenderActionObject name(u"_listeners");
    return name;
}

// The listener list of the broadcasting object this, or null.
VQRenderActionArray* ListenersOf(VQRenderActionContext& context) {
    VQRenderActionObject* self = context.GetThis();
    VQRenderActionObject listeners;
    if (!self || !self->GetMember(ListenersName(), listeners)) return nullptr;
    return VQRenderActionArray::From(&listeners);
}

// Whether an element of the list stands for the listener: the same object, or an equal
// primitive.
bool IsListener(const VQRenderActionObject* element, const VQRenderActionObject* listener) {
    if (!element) return false;
    const VQRenderActionObject* value = element->Dereference();
    // Once either side is a counted object only identity decides, so two distinct objects with
    // equal contents are different listeners.
    if (listener->IsCounted() || value->IsCounted()) return value == listener;
    return ActionValuesEqual(*value, *listener);
}

// Gives the index of the first match, or -1. The listener must not be null, since IsListener
// dereferences it; callers test that first.
int FindListener(const VQRenderActionArray& list, const VQRenderActionObject* listener) {
    for (int i = 0; i < list.GetCount(); ++i)
        if (IsListener(list.GetAt(i), listener)) return i;
    return -1;
}
}  // namespace

void VQRenderActionASBroadcaster::InitPrototype(VQRenderActionObject* prototype) {
    if (!prototype) return;
    VQRenderActionObjectClass::InitPrototype(prototype);
    prototype->SetMember(u"initialize", VQRenderActionObject(&NativeInitialize),
                         kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly);
}

void VQRenderActionASBroadcaster::NativeInitialize(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject holder;
    VQRenderActionObject* object = context.GetThis() ? arguments.NextValue(holder) : nullptr;
    // Done before the early return, so that surplus arguments leave the stack on that path too.
    arguments.DropRest();
    // Members of a value copied off the stack would be lost with it.
    if (!object || !object->IsCounted()) return;
    // Each object gets an array of its own, so broadcasters do not share listeners. Unlike the
    // three methods below, it is also marked hidden.
    object->SetMember(ListenersName(), VQRenderActionObject(VQRenderActionArray::Create(context.GetThisOwner())),
                      kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly);
    constexpr uint32_t flags = kMemberReadOnly | kMemberOverrideReadOnly;
    object->SetMember(u"addListener", VQRenderActionObject(&NativeAddListener), flags);
    object->SetMember(u"removeListener", VQRenderActionObject(&NativeRemoveListener), flags);
    object->SetMember(u"broadcastMessage", VQRenderActionObject(&NativeBroadcastMessage), flags);
}

void VQRenderActionASBroadcaster::NativeAddListener(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject holder;
    const VQRenderActionObject* listener = arguments.NextValue(holder);
    arguments.DropRest();
    VQRenderActionArray* list = ListenersOf(context);
    if (!list || !listener) {
        context.SetResult(VQRenderActionObject(false));
        return;
    }
    // A listener already in the list is not added again, so a broadcast calls it once; the answer
    // is true in both cases.
    if (FindListener(*list, listener) < 0) {
        VQRenderActionObject element;
        // An object is stored by reference, because a copy would fail the identity test in
        // IsListener and could never be found or removed. A primitive is compared by value, so a
        // copy will do.
        if (listener->IsCounted()) element.SetReference(const_cast<VQRenderActionObject*>(listener));
        else element.CopyFrom(*listener, false);
        list->AppendValue(element);
    }
    context.SetResult(VQRenderActionObject(true));
}

void VQRenderActionASBroadcaster::NativeRemoveListener(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject holder;
    const VQRenderActionObject* listener = arguments.NextValue(holder);
    arguments.DropRest();
    VQRenderActionArray* list = ListenersOf(context);
    // A missing list or argument counts as not found, which makes the answer false and leaves the
    // list alone.
    int index = list && listener ? FindListener(*list, listener) : -1;
    if (index >= 0) list->Splice(index, 1, 0, nullptr);
    context.SetResult(VQRenderActionObject(index >= 0));
}

void VQRenderActionASBroadcaster::NativeBroadcastMessage(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionObject name;
    bool hasName = context.GetThis() && arguments.Next(name);
    std::vector<VQRenderActionObject> values;
    // The values are copied out here because the stack is cleared below, and every listener needs
    // the same arguments pushed afresh.
    while (hasName && arguments.Remaining() > 0) {
        VQRenderActionObject value;
        if (!arguments.Next(value)) break;
        values.emplace_back();
        values.back().CopyFrom(*value.Dereference(), false);
    }
    arguments.DropRest();
    VQRenderActionArray* list = hasName ? ListenersOf(context) : nullptr;
    if (!list) return;
    // The listeners listed when the broadcast starts, each called once; listeners added
    // or removed by a call take part from the next broadcast.
    std::vector<VQRenderActionObject> listeners;
    listeners.reserve(size_t(list->GetCount()));
    for (int i = 0; i < list->GetCount(); ++i) listeners.push_back(list->GetValueAt(i));
    VQActionValueList& stack = context.GetStack();
    // Runs from the end of the list, so the listener added last is called first.
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it) {
        VQRenderActionObject* listener = it->Dereference();
        VQRenderActionObject method;
        // A listener that has no such member, or one that is not a script function, is passed over
        // without ending the broadcast.
        if (!listener->GetMember(name, method)) continue;
        VQRenderActionFunction* function = VQAsScriptFunction(&method);
        if (!function) continue;
        // Pushed in reverse, so that the first argument ends on top: for values a and b, b goes
        // first and then a.
        for (auto value = values.rbegin(); value != values.rend(); ++value) stack.PushValue(*value);
        // A primitive listener has no object to serve as this, so the function gets null instead.
        CallScriptFunction(context, function, listener->IsCounted() ? listener : nullptr, int(values.size()));
        // Removes the result of the call, which a broadcast does not use; otherwise one value per
        // listener would pile up on the stack.
        stack.Drop(1);
    }
}
