// The stored form of script values (version 1): type, payload and the visible members.
//
// Reading trusts nothing: a stored value can only become a primitive, a string, a plain
// object or a reference to an object that the reader creates itself. Payloads that were
// pointers in memory (functions, accessors, display objects) are written as zeros and
// read as undefined.

#include <bit>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "script/value/VQActionHeap.h"
#include "script/value/VQRenderActionObject.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
// Nested references deeper than this are refused (reading) or cut (writing).
constexpr int kMaxStoredDepth = 64;

std::unordered_map<int, VQRenderActionObject::StoredFactory>& StoredClasses() {
    static std::unordered_map<int, VQRenderActionObject::StoredFactory> classes;
    return classes;
}

// The objects being written, so that a reference back to one of them ends the chain.
thread_local std::unordered_set<const VQRenderActionObject*> g_writing;
thread_local int g_depth = 0;

bool IsStoredPrimitive(int type) {
    return type == kActionUndefined || type == kActionNull || type == kActionBoolean || VQIsNumericType(type);
}

void WriteUndefinedForm(VQArchive& archive) {
    archive.WriteU32(1);
    archive.WriteS32(kActionUndefined);
    archive.WriteU32(0);
    archive.WriteU32(0);
    archive.WriteS32(0);
}

struct DepthGuard {
    DepthGuard() { ++g_depth; }
    ~DepthGuard() { --g_depth; }
};

[[noreturn]] void BadFormat(const char16_t* what) {
    VQThrowArchiveException(VQArchiveException::badFormat, VQString(u"script value: ") + what);
}

thread_local int g_strictStoredValues = 0;

void RefusePointerTypeWhenStrict() {
    if (g_strictStoredValues > 0) BadFormat(u"a stored type that held a pointer");
}
}  // namespace

VQActionStrictStoredValues::VQActionStrictStoredValues() { ++g_strictStoredValues; }
VQActionStrictStoredValues::~VQActionStrictStoredValues() { --g_strictStoredValues; }
bool VQActionStrictStoredValues::IsActive() { return g_strictStoredValues > 0; }

void VQRenderActionObject::RegisterStoredClass(int type, StoredFactory factory) { StoredClasses()[type] = factory; }

void VQRenderActionObject::Serialize(VQArchive& archive) {
    if (archive.IsStoring()) {
        archive.WriteU32(1);
        SerializeBase(archive);
        return;
    }
    uint32_t version = archive.ReadU32();
    if (version != 1) VQThrowArchiveException(VQArchiveException::badSchema, VQString(u"script value: unknown version"));
    SerializeBase(archive);
}

void VQRenderActionObject::SerializeBase(VQArchive& archive) {
    if (g_depth > kMaxStoredDepth && archive.IsLoading()) BadFormat(u"nested too deeply");
    DepthGuard depth;
    if (archive.IsStoring()) {
        g_writing.insert(this);
        struct Done {
            const VQRenderActionObject* self;
            ~Done() { g_writing.erase(self); }
        } done{this};
        archive.WriteS32(m_type);
        switch (m_type) {
        case kActionString:
            archive.WriteString(m_payload.str);
            break;
        case kActionReference: {
            VQRenderActionObject* target = Dereference();
            if (target->IsReference() || g_writing.count(target) || g_depth > kMaxStoredDepth) {
                archive.WriteS32(kActionUndefined);
                WriteUndefinedForm(archive);
            } else {
                archive.WriteS32(target->m_type);
                target->Serialize(archive);
            }
            break;
        }
        default: {
            // Pointers never go into a file: their payloads are stored as zeros.
            bool pointer = m_type == kActionNativeFunction || m_type == kActionScriptAccessor ||
                           m_type == kActionNativeAccessor;
            uint64_t bits = pointer ? 0 : uint64_t(m_payload.i64);
            if (m_type == kActionBoolean || m_type == kActionInt8) bits = m_payload.u8;
            if (m_type == kActionInt16) bits = uint16_t(m_payload.i16);
            if (m_type == kActionInt32) bits = uint32_t(m_payload.i32);
            archive.WriteU32(uint32_t(bits));
            archive.WriteU32(uint32_t(bits >> 32));
            break;
        }
        }
        int32_t count = 0;
        for (VQRenderActionVariable* m = GetFirstMember(); m; m = m->m_next)
            if (!(m->m_flags & (kMemberHidden | kMemberReadOnly))) ++count;
        archive.WriteS32(count);
        for (VQRenderActionVariable* m = GetFirstMember(); m; m = m->m_next) {
            if (m->m_flags & (kMemberHidden | kMemberReadOnly)) continue;
            m->m_name.Serialize(archive);
            m->m_value.Serialize(archive);
        }
        return;
    }

    // Loading. A subclass (an Array) keeps its own type; a plain value takes the stored one.
    int32_t type = archive.ReadS32();
    const bool keepType = !(IsStoredPrimitive(m_type) || m_type == kActionString || m_type == kActionObject ||
                            m_type == kActionReference);
    VQRenderActionObject loaded;
    switch (type) {
    case kActionString:
        loaded.SetString(archive.ReadString());
        break;
    case kActionReference: {
        int32_t targetType = archive.ReadS32();
        VQActionPlayer* owner = GetEffectiveOwner();
        VQRenderActionObject* target = nullptr;
        auto& classes = StoredClasses();
        auto factory = classes.find(targetType);
        if (factory != classes.end()) {
            target = factory->second();
        } else if (targetType == kActionObject || IsStoredPrimitive(targetType) || targetType == kActionString) {
            target = new VQRenderActionObject;
        } else if (targetType == kActionDate || targetType == kActionColor || targetType == kActionTextFormat) {
            BadFormat(u"a stored object of a class this build cannot read");
        } else {
            RefusePointerTypeWhenStrict();
            // Consume the nested form and keep nothing of it.
            VQRenderActionObject discard;
            discard.Serialize(archive);
            break;
        }
        VQRenderActionObject held(VQGetActionHeap().AdoptHeld(target, owner));
        target->Release();  // held keeps the one count
        target->Serialize(archive);
        loaded = std::move(held);
        break;
    }
    default: {
        uint32_t low = archive.ReadU32();
        uint32_t high = archive.ReadU32();
        uint64_t bits = uint64_t(high) << 32 | low;
        switch (type) {
        case kActionNull: loaded.SetNull(); break;
        case kActionBoolean: loaded.SetBoolean((bits & 0xFF) != 0); break;
        case kActionInt8: loaded.SetByte(uint8_t(bits)); break;
        case kActionInt16: loaded.SetInt16(int16_t(uint16_t(bits))); break;
        case kActionInt32: loaded.SetInteger(int32_t(uint32_t(bits))); break;
        case kActionInt64: loaded.SetInt64(int64_t(bits)); break;
        case kActionDouble: loaded.SetDouble(std::bit_cast<double>(bits)); break;
        case kActionObject: loaded.SetPlainObject(); break;
        default:
            // Anything else (a pointer in the original) becomes undefined, or is refused.
            if (type != kActionUndefined && !(keepType && type == m_type)) RefusePointerTypeWhenStrict();
            break;
        }
        if (keepType && type == m_type) TakeStoredPayload(bits);
        break;
    }
    }
    if (!keepType) {
        RemoveAllMembers();
        CopyContents(loaded, false);
    }
    int32_t count = archive.ReadS32();
    if (count < 0) BadFormat(u"negative member count");
    for (int32_t i = 0; i < count; ++i) {
        VQRenderActionObject name, value;
        name.Serialize(archive);
        value.Serialize(archive);
        AddMember(name, value, 0);
    }
}

void VQRenderActionObject::SetOwnerRenderer(VQActionPlayer* owner) {
    // Walks the value, what it refers to and its members; each object once.
    std::unordered_set<VQRenderActionObject*> seen;
    std::vector<VQRenderActionObject*> work{this};
    while (!work.empty()) {
        VQRenderActionObject* value = work.back();
        work.pop_back();
        if (!seen.insert(value).second) continue;
        if (value->IsCounted()) value->m_owner = owner;
        if (value->m_type == kActionReference && value->m_payload.ref) work.push_back(value->m_payload.ref);
        for (VQRenderActionVariable* m = value->GetFirstMember(); m; m = m->m_next) work.push_back(&m->m_value);
    }
}
