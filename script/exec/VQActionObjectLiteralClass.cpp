#include "script/exec/VQActionObjectLiteralClass.h"

#include <typeinfo>

#include "script/builtins/VQRenderActionGlobal.h"
#include "script/builtins/VQRenderActionObjectClass.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
// Only the plain object reads its own members as they are stored (subclasses may
// answer names themselves).
bool IsPlainObject(const VQRenderActionObject* object) { return typeid(*object) == typeid(VQRenderActionObject); }
// The global object adds conversions, not member rules.
bool IsPlainGlobal(const VQRenderActionObject* global) {
    return IsPlainObject(global) || typeid(*global) == typeid(VQRenderActionGlobal);
}

// The counted object a member value refers to directly, or null (for any other value,
// an accessor among them).
VQRenderActionObject* ObjectIn(const VQRenderActionVariable* record) {
    VQRenderActionObject* target = record ? record->m_value.GetTarget() : nullptr;
    return target && target->IsCounted() && !target->IsReference() ? target : nullptr;
}
}  // namespace

bool VQActionObjectLiteralClass::IsCurrent(VQRenderActionObject* global) const {
    // While the epoch stays, no record of the watched lists was removed: the three
    // records are alive, so reading them again shows any value written since.
    if (m_epoch != m_removalEpoch || global != m_global) return false;
    if (ObjectIn(m_classRecord) != m_class || ObjectIn(m_prototypeRecord) != m_prototype) return false;
    const VQRenderActionObject& allocator = m_allocatorRecord->m_value;
    return !allocator.IsAccessor() && allocator.Dereference()->GetNative() == &VQRenderActionObjectClass::NativeObject &&
           !m_prototype->MayHaveAccessorMember() && !m_prototype->FindOwnProtoMember();
}

bool VQActionObjectLiteralClass::Find(VQRenderActionObject* global) {
    m_epoch = UINT64_MAX;
    if (!global || !IsPlainGlobal(global)) return false;
    m_global = global;
    m_classRecord = global->FindOwnMember(VQActionName::Object());
    m_class = ObjectIn(m_classRecord);
    if (!m_class || !IsPlainObject(m_class)) return false;
    m_prototypeRecord = m_class->FindOwnMember(VQActionName::Prototype());
    m_prototype = ObjectIn(m_prototypeRecord);
    if (!m_prototype || !IsPlainObject(m_prototype)) return false;
    m_allocatorRecord = m_prototype->FindOwnMember(VQActionName::Allocator());
    if (!m_allocatorRecord) return false;
    global->WatchMembers();
    m_class->WatchMembers();
    m_prototype->WatchMembers();
    m_epoch = m_removalEpoch;
    return IsCurrent(global);
}

VQRenderActionObject* VQActionObjectLiteralClass::MakeObject(VQRenderActionContext& context) {
    VQRenderActionObject* global = context.GetGlobal();
    if (!IsCurrent(global) && !Find(global)) return nullptr;
    VQRenderActionObject* made = VQRenderActionObject::NewObject(context.GetPlayer());
    // What Object's allocator and the general path leave: "__proto__", then "constructor".
    constexpr uint32_t flags = kMemberHidden | kMemberOverrideReadOnly;
    // The records' values are the references to the prototype and the class themselves.
    // Where they are plain references to objects, a member write stores a counted
    // reference to each: made here and moved into the new records.
    if (!m_prototypeRecord->m_value.HasMemberList() && !m_classRecord->m_value.HasMemberList() &&
        m_prototype->GetType() > kActionDouble && m_class->GetType() > kActionDouble) {
        made->AppendReferenceMember(VQActionName::Proto(), m_prototype, flags);
        made->AppendReferenceMember(VQActionName::Constructor(), m_class, flags);
        return made;
    }
    made->AddMember(VQActionName::Proto(), m_prototypeRecord->m_value, flags);
    made->AddMember(VQActionName::Constructor(), m_classRecord->m_value, flags);
    return made;
}
