// GetMember, SetMember, Delete, Delete2, InitArray, InitObject, Enumerate, Enumerate2,
// InstanceOf, CastOp, ImplementsOp and Extends.

#include <algorithm>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

#include "script/builtins/VQRenderActionArray.h"
#include "script/builtins/VQRenderActionFunction.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQActionHandlers.h"
#include "script/exec/VQActionObjects.h"
#include "script/exec/VQActionTargets.h"
#include "script/player/VQActionPlayer.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
using namespace VQActionOps;
constexpr int kMaxPrototypeChain = 256;

void GetMember(VQRenderActionContext& context) {
    VQRenderActionObject name, object;
    if (!PopTwo(context, name, object)) return;
    VQRenderActionObject* self = object.Dereference();
    VQRenderActionObject value;
    if (!self->GetMember(*name.Dereference(), value)) value.SetUndefined();
    context.GetStack().PushMove(std::move(value));
}

void SetMember(VQRenderActionContext& context) {
    VQRenderActionObject value, name, object;
    if (!Pop(context, value) || !Pop(context, name) || !Pop(context, object)) return;
    VQRenderActionObject* self = object.Dereference();
    if (!self->IsCounted()) return;  // members of a primitive have nowhere to live
    self->SetMember(*name.Dereference(), value, 0);
}

void Delete(VQRenderActionContext& context) {
    VQRenderActionObject name, object;
    if (!PopTwo(context, name, object)) return;
    VQRenderActionObject* self = object.Dereference();
    context.GetStack().PushBoolean(self->IsCounted() && self->DeleteMember(*name.Dereference()));
}

void Delete2(VQRenderActionContext& context) {
    VQRenderActionObject name;
    if (!Pop(context, name)) {
        context.GetStack().PushBoolean(false);
        return;
    }
    VQRenderActionObject* self = context.GetThis();
    context.GetStack().PushBoolean(self && self->DeleteMember(*name.Dereference()));
}

// The class of that name on the global object (undefined when there is none).
VQRenderActionObject GlobalClass(VQRenderActionContext& context, const VQRenderActionObject& name) {
    VQRenderActionObject value;
    if (VQRenderActionObject* global = context.GetGlobal()) global->GetMember(name, value);
    return value;
}

int CountOf(const VQRenderActionObject& count) {
    double n = count.ToNumber();
    if (VQRenderActionObject::IsNaNValue(n) || n < 0) return 0;
    return n > 2147483647.0 ? 2147483647 : int(n);
}

void InitArray(VQRenderActionContext& context) {
    VQRenderActionObject count;
    if (!PopOne(context, count)) return;
    int n = CountOf(count);
    // A count no array can have makes none: undefined, and nothing is popped.
    if (n > kActionMaxArrayLength) {
        context.GetStack().PushUndefined();
        return;
    }
    // Elements beyond the stack pop undefined: they are left as holes, which read
    // undefined, without a value made for each.
    std::vector<VQRenderActionObject> values;
    const int present = std::min(n, context.GetStack().GetCount());
    values.reserve(size_t(present));
    for (int i = 0; i < present; ++i) {
        VQRenderActionObject value;
        Pop(context, value);
        values.push_back(std::move(value));
    }
    // A literal always makes an Array: the class is taken from the global object, so a
    // variable that happens to be named like it cannot change what the literal makes.
    VQRenderActionObject constructor = GlobalClass(context, VQActionName::Array());
    VQRenderActionObject* instance = CreateInstance(context, VQActionName::Array(), constructor);
    VQRenderActionArray* array = VQRenderActionArray::From(instance);
    if (!array) {
        context.GetStack().PushUndefined();
        return;
    }
    VQRenderActionObject held(array);
    array->SetSize(n);
    for (size_t i = 0; i < values.size(); ++i) array->SetAtGrow(int(i), values[i]);
    context.GetStack().PushValue(held);
}

// Whether an own member of object matches name.
bool HasOwnMemberNamed(const VQRenderActionObject* object, const VQRenderActionObject& name) {
    return object->FindOwnMember(name) != nullptr;
}

// An Object literal of n pairs, all on the stack, made through the kept class: the pairs
// go from their stack slots into the new object's records. Making the object and
// writing its members run no script (no setter, watcher or constructor), so the slots
// stay as they are until the literal drops them. A text name that no member has yet is
// what a member write adds at the end; any other pair takes the member write itself.
// False when the kept class does not apply (nothing popped then).
bool InitObjectFromStack(VQRenderActionContext& context, int n) {
    VQActionValueList& stack = context.GetStack();
    if (n > stack.GetCount() / 2) return false;  // 2 * n could overflow
    VQRenderActionObject* object = VQActionEngine::Get().m_objectLiteralClass.MakeObject(context);
    if (!object) return false;
    VQRenderActionObject held(object);
    for (int i = 0; i < n; ++i) {
        VQRenderActionObject& value = *stack.Top(2 * i);
        VQRenderActionObject& name = *stack.Top(2 * i + 1);
        if (name.IsString() && !name.HasMemberList() && !value.IsAccessor() && !HasOwnMemberNamed(object, name))
            object->AppendMember(std::move(name), std::move(value), 0);
        else
            object->SetMember(*name.Dereference(), value, 0);
    }
    stack.Drop(2 * n);
    stack.PushMove(std::move(held));  // the count held moves to the stack
    return true;
}

void InitObject(VQRenderActionContext& context) {
    VQRenderActionObject count;
    if (!PopOne(context, count)) return;
    int n = CountOf(count);
    if (InitObjectFromStack(context, n)) return;
    // Name and value pairs, the last first; a few fit without an allocation, and only
    // the values the literal has are made.
    constexpr int kInPlace = 8;
    alignas(VQRenderActionObject) unsigned char inPlace[2 * kInPlace * sizeof(VQRenderActionObject)];
    std::vector<VQRenderActionObject> more;
    VQRenderActionObject* pairs = reinterpret_cast<VQRenderActionObject*>(inPlace);
    int madeInPlace = 0;
    struct DestroyInPlace {
        VQRenderActionObject* values;
        const int& count;
        ~DestroyInPlace() { std::destroy_n(values, count); }
    } destroyInPlace{pairs, madeInPlace};
    if (n > kInPlace) {
        more.resize(2 * size_t(std::min(n, context.GetStack().GetCount())) + 2);
        pairs = more.data();
    } else {
        std::uninitialized_value_construct_n(pairs, 2 * n);
        madeInPlace = 2 * n;
    }
    // Pairs beyond the stack pop undefined names, which name nothing: the literal ends
    // at the bottom of the stack.
    int made = 0;
    for (int i = 0; i < n && !context.GetStack().IsEmpty(); ++i) {
        Pop(context, pairs[2 * made + 1]);
        Pop(context, pairs[2 * made]);
        ++made;
    }
    VQRenderActionObject* object = VQActionEngine::Get().m_objectLiteralClass.MakeObject(context);
    if (!object) {
        VQRenderActionObject constructor = GlobalClass(context, VQActionName::Object());
        object = CreateInstance(context, VQActionName::Object(), constructor, true);
    }
    if (!object) {
        context.GetStack().PushUndefined();
        return;
    }
    VQRenderActionObject held(object);
    for (int i = 0; i < made; ++i) object->SetMember(*pairs[2 * i].Dereference(), pairs[2 * i + 1], 0);
    context.GetStack().PushValue(held);
}

// Pushes null, then the enumerable names of object (its visible members, an array's
// present elements, then those of the objects found under "prototype").
void EnumerateObject(VQRenderActionContext& context, VQRenderActionObject* object) {
    VQActionValueList& stack = context.GetStack();
    stack.PushNull();
    std::vector<VQRenderActionObject> names;
    std::unordered_set<const VQRenderActionObject*> listed;
    VQRenderActionObject current;
    if (object) current.CopyFrom(*object, false);
    for (int steps = 0; steps < kMaxPrototypeChain; ++steps) {
        VQRenderActionObject* self = current.Dereference();
        if (self->IsUndefined() && !self->IsCounted()) break;
        if (!listed.insert(self).second) break;
        for (VQRenderActionVariable* m = self->GetFirstMember(); m; m = m->m_next) {
            if (m->IsHidden()) continue;
            if (m->m_name.IsNumber()) names.emplace_back(m->m_name.ToText());  // o[2] lists "2"
            else names.push_back(m->m_name);
        }
        if (VQRenderActionArray* array = VQRenderActionArray::From(self)) {
            for (int i = 0; i < array->GetCount(); ++i) {
                VQRenderActionObject* element = array->GetAt(i);
                if (element && !element->IsUndefined()) names.emplace_back(VQString::Formatted(u"%d", i));
            }
        }
        VQRenderActionObject next;
        if (!self->GetMember(VQActionName::Prototype(), next)) break;
        if (next.Dereference() == self) break;
        current = std::move(next);
    }
    for (VQRenderActionObject& name : names) stack.PushMove(std::move(name));
}

void Enumerate(VQRenderActionContext& context) {
    VQRenderActionObject name;
    if (!Pop(context, name)) {
        context.GetStack().PushNull();
        return;
    }
    VQRenderActionObject object;
    if (!ResolveTargetValue(context, name, object)) {
        context.GetStack().PushNull();
        return;
    }
    EnumerateObject(context, object.Dereference());
}

void Enumerate2(VQRenderActionContext& context) {
    VQRenderActionObject object;
    if (!PopOne(context, object)) return;
    EnumerateObject(context, object.Dereference());
}

void InstanceOf(VQRenderActionContext& context) {
    VQRenderActionObject constructor, object;
    if (!PopTwo(context, constructor, object)) return;
    context.GetStack().PushBoolean(IsInstanceOf(object.Dereference(), constructor.Dereference()));
}

void CastOp(VQRenderActionContext& context) {
    VQRenderActionObject object, constructor;
    if (!PopTwo(context, object, constructor)) return;
    if (IsInstanceOf(object.Dereference(), constructor.Dereference())) context.GetStack().PushValue(*object.Dereference());
    else context.GetStack().PushNull();
}

void ImplementsOp(VQRenderActionContext& context) {
    VQRenderActionObject constructor, count;
    if (!Pop(context, constructor) || !Pop(context, count)) return;
    VQRenderActionFunction* function = VQAsScriptFunction(&constructor);
    int n = CountOf(count);
    if (!function || n == 0) return;
    std::vector<VQRenderActionObject> interfaces;
    for (int i = 0; i < n; ++i) {
        VQRenderActionObject value;
        if (context.GetStack().IsEmpty()) break;
        Pop(context, value);
        VQRenderActionObject reference;
        reference.CopyFrom(*value.Dereference(), false);
        interfaces.push_back(std::move(reference));
    }
    function->Interfaces() = std::move(interfaces);
}

void Extends(VQRenderActionContext& context) {
    VQRenderActionObject superclass, subclass;
    if (!PopTwo(context, superclass, subclass)) return;
    VQRenderActionObject* super = superclass.Dereference();
    VQRenderActionObject* sub = subclass.Dereference();
    if (!sub->IsCounted()) return;
    VQRenderActionObject* self = context.GetThis();
    VQActionPlayer* player = self ? self->GetEffectiveOwner() : nullptr;
    if (!player) player = context.GetPlayer();
    if (player && self) player->AliasPackageClass(sub, super, context);
    VQRenderActionObject* prototype = VQRenderActionObject::NewObject(player);
    VQRenderActionObject prototypeRef(prototype);
    sub->SetMember(VQActionName::Prototype(), prototypeRef, kMemberHidden | kMemberPermanent);
    VQRenderActionObject superPrototype;
    if (super->GetMember(VQActionName::Prototype(), superPrototype) && superPrototype.Dereference()->IsCounted())
        prototype->SetMember(VQActionName::Proto(), VQRenderActionObject(superPrototype.Dereference()), kMemberHidden);
    else
        prototype->SetMember(VQActionName::Proto(), VQRenderActionObject(), kMemberHidden);
    VQRenderActionObject superRef;
    superRef.CopyFrom(*super, false);
    prototype->SetMember(VQActionName::Constructor(), superRef, kMemberHidden);
}
}  // namespace

bool IsInstanceOf(VQRenderActionObject* object, VQRenderActionObject* constructor) {
    if (!object || !constructor) return false;
    object = object->Dereference();
    constructor = constructor->Dereference();
    // A primitive is an instance of nothing (a Number or String object is).
    if (!object->IsCounted()) return false;
    VQRenderActionObject prototype;
    if (!constructor->GetMember(VQActionName::Prototype(), prototype)) return false;
    VQRenderActionObject* wanted = prototype.Dereference();
    if (!wanted->IsCounted()) return false;

    // A class implements constructor when one of its interfaces is constructor, or has
    // its prototype somewhere on the interface's own chain (an interface that extends
    // another), or implements it in turn. Bounded: interface graphs come from content.
    int budget = kMaxPrototypeChain;
    std::function<bool(VQRenderActionObject*)> implements = [&](VQRenderActionObject* classObject) {
        VQRenderActionFunction* function = VQAsScriptFunction(classObject);
        if (!function) return false;
        for (VQRenderActionObject& entry : function->Interfaces()) {
            if (--budget < 0) return false;
            VQRenderActionObject* i = entry.Dereference();
            if (i == constructor) return true;
            VQRenderActionObject interfacePrototype;
            if (!i->GetMember(VQActionName::Prototype(), interfacePrototype)) continue;
            VQRenderActionObject* layer = interfacePrototype.Dereference();
            for (int steps = 0; layer->IsCounted() && steps < kMaxPrototypeChain; ++steps) {
                if (layer == wanted) return true;
                VQRenderActionVariable* next = layer->FindOwnProtoMember();
                if (!next) break;
                layer = next->m_value.Dereference();
            }
            if (implements(i)) return true;
        }
        return false;
    };

    // The class whose prototype a link of the chain is: named by the "constructor" of the
    // object below the link (new and Extends set both) or of the link itself (a function's
    // own prototype), and only when its "prototype" is that link. An object's own
    // "constructor" says nothing of a chain that does not start at that class's prototype.
    auto classImplements = [&](VQRenderActionObject* named, VQRenderActionObject* layer) {
        VQRenderActionVariable* own = named->FindOwnMember(VQActionName::Constructor());
        if (!own) return false;
        VQRenderActionObject* classObject = own->m_value.Dereference();
        VQRenderActionObject classPrototype;
        return classObject->GetMember(VQActionName::Prototype(), classPrototype) &&
               classPrototype.Dereference() == layer && implements(classObject);
    };
    VQRenderActionObject link;
    if (!object->GetMember(VQActionName::Proto(), link)) return false;
    VQRenderActionObject* current = object;
    for (int steps = 0; steps < kMaxPrototypeChain; ++steps) {
        VQRenderActionObject* layer = link.Dereference();
        if (!layer->IsCounted() || layer == current) return false;
        if (layer == wanted) return true;
        if (classImplements(current, layer) || classImplements(layer, layer)) return true;
        VQRenderActionVariable* next = layer->FindOwnProtoMember();
        if (!next) {
            // Every chain ends in the prototype of its last object's type (Object's for a
            // plain object), where member lookups end too.
            VQActionPlayer* player = layer->GetEffectiveOwner();
            return player && player->GetTypePrototype(layer->GetType()) == wanted && wanted != layer;
        }
        current = layer;
        link.CopyFrom(next->m_value, false);
    }
    return false;
}

void VQRegisterObjectHandlers(VQActionHandler* table) {
    table[0x4E] = &GetMember;
    table[0x4F] = &SetMember;
    table[0x3A] = &Delete;
    table[0x3B] = &Delete2;
    table[0x42] = &InitArray;
    table[0x43] = &InitObject;
    table[0x46] = &Enumerate;
    table[0x55] = &Enumerate2;
    table[0x54] = &InstanceOf;
    table[0x2B] = &CastOp;
    table[0x2C] = &ImplementsOp;
    table[0x69] = &Extends;
}
