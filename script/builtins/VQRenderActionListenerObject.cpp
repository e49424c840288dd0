#include "script/builtins/VQRenderActionListenerObject.h"

#include <iterator>
#include <vector>

#include "script/builtins/VQRenderActionFunction.h"
#include "script/exec/VQActionCalls.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQActionPlayer.h"

VQRenderActionListenerObject::~VQRenderActionListenerObject() { m_listeners.Clear(); }

void VQRenderActionListenerObject::Clear() {
    m_listeners.Clear();
    RemoveAllMembers();
}

void VQRenderActionListenerObject::VisitReferences(VQActionReferenceVisitor& visitor) {
    VQRenderActionObject::VisitReferences(visitor);
    m_listeners.VisitReferences(visitor);
}

namespace {
// The entry's final target: the listener it refers to (or the entry itself for a
// listener that is a plain value).
const VQRenderActionObject* ListenerOf(const VQRenderActionObject* entry) { return entry ? entry->Dereference() : nullptr; }

int FindListener(const VQRenderActionArray& listeners, const VQRenderActionObject* listener) {
    for (int i = 0; i < listeners.GetCount(); ++i) {
        const VQRenderActionObject* entry = ListenerOf(listeners.GetAt(i));
        if (entry && entry == listener) return i;
    }
    return -1;
}
}  // namespace

bool VQRenderActionListenerObject::AddListener(VQRenderActionObject* listener) {
    if (!listener) return false;
    listener = listener->Dereference();
    if (FindListener(m_listeners, listener) >= 0) return false;
    m_listeners.SetOwner(GetOwner());
    m_listeners.AppendValue(*listener);
    return true;
}

bool VQRenderActionListenerObject::RemoveListener(VQRenderActionObject* listener) {
    if (!listener) return false;
    int index = FindListener(m_listeners, listener->Dereference());
    if (index < 0) return false;
    m_listeners.Splice(index, 1, 0, nullptr);
    return true;
}

void VQRenderActionListenerObject::ClearBuiltinListeners() { m_listeners.Clear(); }

void VQRenderActionListenerObject::BroadcastEvent(const char16_t* event,
                                                  std::initializer_list<const VQRenderActionObject*> arguments) {
    // A listener may add or remove listeners while it runs: walk a counted copy.
    std::vector<VQRenderActionObject> listeners;
    listeners.reserve(size_t(m_listeners.GetCount()));
    for (int i = 0; i < m_listeners.GetCount(); ++i)
        if (VQRenderActionObject* entry = m_listeners.GetAt(i)) listeners.emplace_back(entry);
    for (VQRenderActionObject& entry : listeners) VQCallScriptMember(entry.Dereference(), event, arguments);
}

bool VQCallScriptMember(VQRenderActionObject* object, const char16_t* name,
                        std::initializer_list<const VQRenderActionObject*> arguments) {
    if (!object) return false;
    object = object->Dereference();
    VQRenderActionObject method;
    if (!object->GetMember(VQRenderActionObject(name), method)) return false;
    VQRenderActionFunction* function = VQAsScriptFunction(&method);
    if (!function) return false;
    // The player CallFunctionWithThis runs the call on: the object's, else the function's.
    VQActionPlayer* player = object->IsCounted() ? object->GetOwner() : nullptr;
    if (!player) player = function->GetOwner();
    if (!player) return false;
    VQActionValueList& stack = player->GetContext().GetStack();
    for (auto it = std::rbegin(arguments); it != std::rend(arguments); ++it) stack.PushValue(**it);
    return CallFunctionWithThis(method, object, int(arguments.size()), nullptr);
}

VQRenderActionListenerObject* VQRenderActionListenerObject::From(VQRenderActionObject* value, VQActionValueType type) {
    if (!value) return nullptr;
    auto* object = dynamic_cast<VQRenderActionListenerObject*>(value->Dereference());
    return object && object->GetType() == type ? object : nullptr;
}

namespace {
template <VQActionValueType Type>
void NativeAddListener(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionListenerObject* self = VQRenderActionListenerObject::From(context.GetThis(), Type);
    VQRenderActionObject listener;
    if (!self || !arguments.Next(listener)) return;
    arguments.DropRest();
    self->AddListener(listener.Dereference());
}

template <VQActionValueType Type>
void NativeRemoveListener(VQRenderActionContext& context, int argumentCount) {
    VQActionArguments arguments(context, argumentCount);
    VQRenderActionListenerObject* self = VQRenderActionListenerObject::From(context.GetThis(), Type);
    if (!self) return;
    VQRenderActionObject listener;
    bool removed = arguments.Next(listener) && self->RemoveListener(listener.Dereference());
    arguments.DropRest();
    context.SetResult(VQRenderActionObject(removed));
}

template <VQActionValueType Type>
void Install(VQRenderActionObject* prototype) {
    constexpr uint32_t flags = kMemberHidden | kMemberReadOnly | kMemberOverrideReadOnly;
    prototype->SetMember(u"addListener", VQRenderActionObject(&NativeAddListener<Type>), flags);
    prototype->SetMember(u"removeListener", VQRenderActionObject(&NativeRemoveListener<Type>), flags);
}
}  // namespace

void VQRenderActionListenerObject::InstallListenerMethods(VQRenderActionObject* prototype, VQActionValueType type) {
    if (!prototype) return;
    switch (type) {
    case kActionKey: Install<kActionKey>(prototype); break;
    case kActionMouse: Install<kActionMouse>(prototype); break;
    case kActionStage: Install<kActionStage>(prototype); break;
    case kActionSelection: Install<kActionSelection>(prototype); break;
    default: break;
    }
}
