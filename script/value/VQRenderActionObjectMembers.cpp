// Members of script objects: lookup through the prototype chain and the player's
// per-type prototypes, writing, deleting, flags, accessors and watchers.

#include <cmath>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "script/exec/VQActionCalls.h"
#include "script/exec/VQActionEngine.h"
#include "script/exec/VQRenderActionContext.h"
#include "script/player/VQActionPlayer.h"
#include "script/value/VQActionNames.h"
#include "script/value/VQRenderActionObject.h"
#include "script/value/VQRenderActionVariable.h"

namespace {
// A prototype chain longer than this loops.
constexpr int kMaxPrototypeChain = 256;

bool IsUsableName(const VQRenderActionObject& name) {
    return name.GetType() == kActionString || name.IsNumber();
}

bool IsExactProtoName(const VQRenderActionObject& name) {
    return name.GetType() == kActionString && name.GetString() == u"__proto__";
}

// The target of an object's own "__proto__" member, or null.
VQRenderActionObject* ProtoTarget(const VQRenderActionObject* object) {
    VQRenderActionVariable* link = object->FindOwnProtoMember();
    if (!link) return nullptr;
    VQRenderActionObject* target = link->m_value.Dereference();
    return target->GetType() == kActionUndefined && !target->IsCounted() ? nullptr : target;
}

// A lookup that walked the whole bound of a "__proto__" chain (one that loops, or a
// hostile length) stops the running script there, as the standard player stops it;
// outside a script the walk just ends.
void PrototypeChainTooLong() {
    if (VQActionEngine::Get().GetRunningContext())
        throw VQActionFault(VQActionFault::kRecursionLimit,
                            "a __proto__ chain of more than 256 links (or one that loops) stopped the script");
}

VQRenderActionContext* ContextOf(const VQRenderActionObject* object) {
    VQActionPlayer* player = object->GetEffectiveOwner();
    return player ? &player->GetContext() : nullptr;
}

// Reads a member's value into out: an accessor yields its getter's result for object.
bool ReadMemberValue(const VQRenderActionObject& stored, VQRenderActionObject* object, VQRenderActionObject& out) {
    if (!stored.IsAccessor()) {
        out.CopyFrom(stored, false);
        return true;
    }
    VQRenderActionObject accessor(stored);  // the member may go away while the getter runs
    VQRenderActionContext* context = ContextOf(object);
    if (!context) {
        out.SetUndefined();
        return true;
    }
    VQActionInvokeGetter(*context, accessor, object, out);
    return true;
}

// Runs an accessor's setter; false when it has none.
bool WriteAccessor(const VQRenderActionObject& stored, VQRenderActionObject* object, const VQRenderActionObject& value) {
    VQRenderActionObject accessor(stored);
    VQRenderActionContext* context = ContextOf(object);
    if (!context) return false;
    return VQActionInvokeSetter(*context, accessor, object, value);
}

bool HasSetter(const VQRenderActionObject& accessor) {
    const VQActionAccessor* a = accessor.GetAccessor();
    if (!a) return false;
    if (accessor.GetType() == kActionNativeAccessor) return a->nativeSetter != nullptr;
    return a->setter.Dereference()->IsFunction();
}
}  // namespace

VQRenderActionVariable::VQRenderActionVariable(const VQRenderActionObject& name, const VQRenderActionObject& value,
                                               uint32_t flags)
    : m_flags(flags) {
    m_name.Assign(name);
    m_value.Assign(value);
}

VQActionPlayer* VQRenderActionObject::GetRunningPlayer() { return VQActionEngine::Get().GetRunningPlayer(); }

// --- The index of a long member list -----------------------------------------------
//
// A list of kIndexFrom records or more gets an index, kept as records come and go, so
// that finding a member by a text or number name costs no walk of the list. The index
// answers exactly what the walk answers (the first record in list order whose name
// matches by NameMatches), by narrowing the records to a few candidates that it then
// checks with NameMatches and orders by their numbers:
// - two texts match when they have one length and agree, ASCII letters folded, up to the
//   first NUL: a text's key hashes just that, so every text that matches it shares its key;
// - a number matches a text that is its print: number records are also keyed by their
//   print's text key;
// - two numbers match within 0.00001 (or both NaN): number records are also kept by the
//   whole part of their value (the value's bits from 1e15 up, where only equal numbers
//   match), and a number is looked for in its own band and the two beside it.
// Names of other types never match a text or a number; a lookup by such a name walks.
struct VQActionMemberIndex {
    std::unordered_multimap<uint64_t, VQRenderActionVariable*> byText;
    std::unordered_multimap<uint64_t, VQRenderActionVariable*> byNumber;
};

namespace {
constexpr uint32_t kIndexFrom = 16;

uint64_t MemberTextKey(const VQString& text) {
    const int length = text.GetLength();
    const char16_t* chars = text.c_str();
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < length && chars[i]; ++i) h = (h ^ VQToLowerAscii(chars[i])) * 1099511628211ull;
    return h ^ (uint64_t(uint32_t(length)) * 0x9E3779B97F4A7C15ull);
}

// The band of a number name; neighbours (within 0.00001) lie in the band or one beside it.
constexpr double kExactBandsFrom = 1e15;
uint64_t MemberNumberBand(double x) {
    if (VQRenderActionObject::IsNaNValue(x)) return 0x7FF8000000000001ull;
    if (std::fabs(x) < kExactBandsFrom) return uint64_t(int64_t(std::floor(x)));
    uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return bits;
}

// Calls visit for every record of that key.
template <typename Visit>
void ForEachIndexed(const std::unordered_multimap<uint64_t, VQRenderActionVariable*>& map, uint64_t key,
                    Visit&& visit) {
    auto [begin, end] = map.equal_range(key);
    for (auto it = begin; it != end; ++it) visit(it->second);
}

void IndexErase(std::unordered_multimap<uint64_t, VQRenderActionVariable*>& map, uint64_t key,
                const VQRenderActionVariable* member) {
    auto [begin, end] = map.equal_range(key);
    for (auto it = begin; it != end; ++it)
        if (it->second == member) {
            map.erase(it);
            return;
        }
}

// The text keys of the names looked up last on this thread. Scripts look up a few names
// made once (a handler's, "__proto__", a method's) over and over, at every level of a
// prototype chain; a name whose characters are those of a kept one reuses its key, so
// the hash runs once for each. A slot is chosen by the text's buffer and answers only for
// equal characters, so a buffer freed and reused for another text just misses.
struct MemberKeyMemo {
    static constexpr int kSlots = 8;
    static constexpr int kMaxLength = 32;
    struct Slot {
        int length = -1;
        uint64_t key = 0;
        char16_t copy[kMaxLength];
    };
    Slot slots[kSlots];
};
thread_local MemberKeyMemo t_memberKeys;

uint64_t MemoMemberTextKey(const VQString& text) {
    const int length = text.GetLength();
    if (length > MemberKeyMemo::kMaxLength) return MemberTextKey(text);
    const char16_t* chars = text.c_str();
    MemberKeyMemo::Slot& slot =
        t_memberKeys.slots[(reinterpret_cast<uintptr_t>(chars) >> 4) & (MemberKeyMemo::kSlots - 1)];
    const size_t bytes = size_t(length) * sizeof(char16_t);
    if (slot.length == length && std::memcmp(slot.copy, chars, bytes) == 0) return slot.key;
    slot.length = length;
    std::memcpy(slot.copy, chars, bytes);
    slot.key = MemberTextKey(text);
    return slot.key;
}

// Whether the name is a text or a number, with its text key (a number's print's).
bool MemberIndexKeys(const VQRenderActionObject& name, uint64_t& textKey) {
    if (name.IsString()) {
        textKey = MemoMemberTextKey(name.GetString());
        return true;
    }
    if (!name.IsNumber()) return false;
    VQString printed;
    name.ToString(printed);
    textKey = MemberTextKey(printed);
    return true;
}

void IndexMember(VQActionMemberIndex& index, VQRenderActionVariable* member) {
    uint64_t textKey;
    if (!MemberIndexKeys(member->m_name, textKey)) return;
    index.byText.emplace(textKey, member);
    if (member->m_name.IsNumber()) index.byNumber.emplace(MemberNumberBand(member->m_name.GetNumber()), member);
}

void UnindexMember(VQActionMemberIndex& index, const VQRenderActionVariable* member) {
    uint64_t textKey;
    if (!MemberIndexKeys(member->m_name, textKey)) return;
    IndexErase(index.byText, textKey, member);
    if (member->m_name.IsNumber()) IndexErase(index.byNumber, MemberNumberBand(member->m_name.GetNumber()), member);
}

// The first record in list order whose name (a text or a number) matches, given the
// name's text key.
VQRenderActionVariable* FindIndexedMember(const VQActionMemberIndex& index, const VQRenderActionObject& name,
                                          uint64_t textKey) {
    VQRenderActionVariable* best = nullptr;
    auto consider = [&](VQRenderActionVariable* candidate) {
        if ((!best || candidate->m_order < best->m_order) && NameMatches(candidate->m_name, name)) best = candidate;
    };
    ForEachIndexed(index.byText, textKey, consider);
    if (name.IsNumber() && !index.byNumber.empty()) {
        const double x = name.GetNumber();
        const uint64_t band = MemberNumberBand(x);
        ForEachIndexed(index.byNumber, band, consider);
        if (!VQRenderActionObject::IsNaNValue(x) && std::fabs(x) < kExactBandsFrom) {
            ForEachIndexed(index.byNumber, band - 1, consider);
            ForEachIndexed(index.byNumber, band + 1, consider);
        }
    }
    return best;
}
}  // namespace

namespace {
// A record leaves the list, or the list goes.
void NoteRemoval(const VQActionMemberList& list) {
    if (list.watched) VQActionEngine::Get().NoteMemberRemoval();
}
}  // namespace

void VQRenderActionObject::AppendRecord(VQActionMemberList& list, VQRenderActionVariable* member) {
    NoteMember(list, member);
    const VQRenderActionObject& name = member->m_name;
    list.names |= name.IsString() ? VQActionMemberList::NameBits(name.GetString()) : ~uint64_t(0);
    member->m_next = nullptr;
    member->m_previous = list.last;
    if (list.last) list.last->m_next = member;
    else list.first = member;
    list.last = member;
    ++list.count;
    member->m_order = list.nextOrder++;
    if (list.nextOrder == 0) {
        // Numbers ran out (four billion additions to one list): number the records again.
        uint32_t order = 0;
        for (VQRenderActionVariable* m = list.first; m; m = m->m_next) m->m_order = order++;
        list.nextOrder = order;
    }
    if (list.index) {
        IndexMember(*list.index, member);
    } else if (list.count >= kIndexFrom) {
        list.index = new VQActionMemberIndex;
        for (VQRenderActionVariable* m = list.first; m; m = m->m_next) IndexMember(*list.index, m);
    }
}

void VQRenderActionObject::FreeMemberList(VQActionMemberList* list) {
    delete list->index;
    delete list;
}

void VQRenderActionObject::NoteMember(VQActionMemberList& list, VQRenderActionVariable* member) {
    if (member->m_value.IsAccessor()) list.mayHaveAccessor = true;
    // A text of another length than "__proto__" never matches it.
    const VQRenderActionObject& name = member->m_name;
    if (name.IsString() && name.GetString().GetLength() != 9) return;
    if (!NameMatches(name, VQActionName::Proto())) return;
    // Records are appended: an earlier one of the name stays the first.
    if (!list.proto) list.proto = member;
}

VQActionMemberList& VQRenderActionObject::Members() {
    if (!m_members) m_members = new VQActionMemberList;
    return *m_members;
}

VQRenderActionVariable* VQRenderActionObject::LinkMember(VQRenderActionVariable* member) {
    AppendRecord(Members(), member);
    return member;
}

VQRenderActionVariable* VQRenderActionObject::AddMember(const VQRenderActionObject& name,
                                                        const VQRenderActionObject& value, uint32_t flags) {
    VQRenderActionObject* self = Dereference();
    if (self != this) return self->AddMember(name, value, flags);
    auto* member = new VQRenderActionVariable(name, value, flags);
    return LinkMember(member);
}

VQRenderActionVariable* VQRenderActionObject::AppendMember(VQRenderActionObject&& name, VQRenderActionObject&& value,
                                                           uint32_t flags) {
    auto* member = new VQRenderActionVariable(std::move(name), std::move(value), flags);
    return LinkMember(member);
}

VQRenderActionVariable* VQRenderActionObject::AppendReferenceMember(const VQRenderActionObject& name,
                                                                    VQRenderActionObject* target, uint32_t flags) {
    auto* member = new VQRenderActionVariable(name, flags);
    target->AddCount();
    member->m_value.TakeCountedReference(target);
    return LinkMember(member);
}

VQRenderActionVariable* VQRenderActionObject::AddMember(const char16_t* name, const VQRenderActionObject& value,
                                                        uint32_t flags) {
    return AddMember(VQRenderActionObject(name), value, flags);
}

VQRenderActionVariable* VQRenderActionObject::FindOwnMember(const VQRenderActionObject& name) const {
    const VQActionMemberList* list = m_members;
    if (!list) return nullptr;
    if (name.IsString()) {
        // A text no record has had fails on the list's first line.
        const VQString& text = name.GetString();
        if (!list->MayHaveName(text)) return nullptr;
        if (list->index) return FindIndexedMember(*list->index, name, MemoMemberTextKey(text));
    } else if (list->index) {
        uint64_t textKey;
        if (MemberIndexKeys(name, textKey)) return FindIndexedMember(*list->index, name, textKey);
    }
    for (VQRenderActionVariable* m = list->first; m; m = m->m_next)
        if (NameMatches(m->m_name, name)) return m;
    return nullptr;
}

VQRenderActionVariable* VQRenderActionObject::FindOwnMemberOrProto(const VQRenderActionObject& name,
                                                                   VQRenderActionVariable*& protoLink) const {
    VQRenderActionVariable* found = FindOwnMember(name);
    protoLink = found || !m_members ? nullptr : m_members->proto;
    return found;
}

VQRenderActionVariable* VQRenderActionObject::FindOwnMember(const char16_t* name) const {
    return FindOwnMember(VQRenderActionObject(name));
}

VQRenderActionVariable* VQRenderActionObject::FindMember(const VQRenderActionObject& name) {
    VQRenderActionObject* self = Dereference();
    if (self != this) return self->FindMember(name);
    if (!IsUsableName(name)) return nullptr;
    if (VQRenderActionVariable* own = FindOwnMember(name)) return own;
    if (VQRenderActionObject* proto = ProtoTarget(this)) {
        if (VQRenderActionVariable* inherited = proto->FindOwnMember(name)) return inherited;
    }
    VQActionPlayer* owner = GetEffectiveOwner();
    if (!owner) return nullptr;
    VQRenderActionObject* typeProto = owner->GetTypePrototype(m_type);
    return typeProto ? typeProto->FindOwnMember(name) : nullptr;
}

bool VQRenderActionObject::GetMember(const VQRenderActionObject& name, VQRenderActionObject& out) {
    VQRenderActionObject* self = Dereference();
    if (self != this) return self->GetMember(name, out);
    if (!IsUsableName(name)) return false;
    if (VQRenderActionVariable* own = FindOwnMember(name)) return ReadMemberValue(own->m_value, this, out);

    VQRenderActionObject* proto = ProtoTarget(this);
    for (int steps = 0; proto && steps < kMaxPrototypeChain; ++steps) {
        if (VQRenderActionVariable* inherited = proto->FindOwnMember(name))
            return ReadMemberValue(inherited->m_value, this, out);
        proto = ProtoTarget(proto);
    }
    if (proto) PrototypeChainTooLong();

    VQActionPlayer* owner = GetEffectiveOwner();
    if (!owner) return false;
    VQRenderActionObject* typeProto = owner->GetTypePrototype(m_type);
    if (!typeProto) return false;
    if (IsExactProtoName(name)) {
        out.SetReference(typeProto);
        return true;
    }
    if (VQRenderActionVariable* shared = typeProto->FindOwnMember(name))
        return ReadMemberValue(shared->m_value, this, out);
    return false;
}

bool VQRenderActionObject::GetMember(const char16_t* name, VQRenderActionObject& out) {
    return GetMember(VQRenderActionObject(name), out);
}

bool VQRenderActionObject::SetMember(const char16_t* name, const VQRenderActionObject& value, uint32_t flags) {
    return SetMember(VQRenderActionObject(name), value, flags);
}

bool VQRenderActionObject::SetMember(const VQRenderActionObject& name, const VQRenderActionObject& value,
                                     uint32_t flags) {
    VQRenderActionObject* self = Dereference();
    if (self != this) return self->SetMember(name, value, flags);
    if (!IsUsableName(name)) return false;

    if (VQRenderActionVariable* member = FindOwnMember(name)) {
        if (member->IsReadOnly() && !(flags & kMemberOverrideReadOnly)) return true;
        if (!CallWatcher(member, name, value)) return true;
        // The watcher may have removed or replaced the member.
        member = FindOwnMember(name);
        if (member) {
            if (member->m_value.IsAccessor()) {
                WriteAccessor(member->m_value, this, value);
                return true;
            }
            member->m_value.Assign(value);
            member->m_flags = flags | (member->m_flags & kMemberPermanent);
            NoteMemberValue(member->m_value);
            return true;
        }
    } else if (GetEffectiveOwner()) {
        VQRenderActionObject* proto = ProtoTarget(this);
        for (int steps = 0; proto && steps < kMaxPrototypeChain; ++steps) {
            VQRenderActionVariable* inherited = proto->MayHaveAccessorMember() ? proto->FindOwnMember(name) : nullptr;
            if (inherited && inherited->m_value.IsAccessor() && HasSetter(inherited->m_value)) {
                VQRenderActionObject accessor(inherited->m_value);
                VQRenderActionVariable stand(name, accessor, 0);
                if (!CallWatcher(&stand, name, value)) return true;
                WriteAccessor(accessor, this, value);
                return true;
            }
            proto = ProtoTarget(proto);
        }
        if (proto) PrototypeChainTooLong();
    }
    AddMember(name, value, flags);
    return true;
}

bool VQRenderActionObject::PutMember(const VQRenderActionObject& name, const VQRenderActionObject& value) {
    VQRenderActionObject* self = Dereference();
    if (self != this) return self->PutMember(name, value);
    if (!IsUsableName(name)) return false;
    if (VQRenderActionVariable* member = FindOwnMember(name)) {
        if (member->IsReadOnly()) return true;
        if (member->m_value.IsAccessor()) {
            WriteAccessor(member->m_value, this, value);
            return true;
        }
        const VQRenderActionObject* source = &value;
        VQRenderActionObject plain;
        if (value.HasMembers() && !value.IsCounted()) {
            plain.CopyFrom(value, false);
            source = &plain;
        }
        member->m_value.Assign(*source);
        NoteMemberValue(member->m_value);
        return true;
    }
    if (GetEffectiveOwner()) {
        VQRenderActionObject* proto = ProtoTarget(this);
        for (int steps = 0; proto && steps < kMaxPrototypeChain; ++steps) {
            VQRenderActionVariable* inherited = proto->MayHaveAccessorMember() ? proto->FindOwnMember(name) : nullptr;
            if (inherited && inherited->m_value.IsAccessor() && HasSetter(inherited->m_value)) {
                WriteAccessor(inherited->m_value, this, value);
                return true;
            }
            proto = ProtoTarget(proto);
        }
        if (proto) PrototypeChainTooLong();
    }
    AddMember(name, value, 0);
    return true;
}

namespace {
// Unlinks and destroys a record of members.
void UnlinkMemberRecord(VQActionMemberList& members, VQRenderActionVariable* m) {
    if (m->m_previous) m->m_previous->m_next = m->m_next;
    else members.first = m->m_next;
    if (m->m_next) m->m_next->m_previous = m->m_previous;
    else members.last = m->m_previous;
    if (--members.count == 0) members.names = 0;
    if (members.index) UnindexMember(*members.index, m);
    if (members.proto == m) {
        // The next record of the name, if any, is now the first: none came before m.
        members.proto = nullptr;
        if (members.index) {
            const VQRenderActionObject& proto = VQActionName::Proto();
            members.proto = FindIndexedMember(*members.index, proto, MemoMemberTextKey(proto.GetString()));
        } else {
            for (VQRenderActionVariable* next = m->m_next; next && !members.proto; next = next->m_next)
                if (NameMatches(next->m_name, VQActionName::Proto())) members.proto = next;
        }
    }
    NoteRemoval(members);
    delete m;
}
}  // namespace

bool VQRenderActionObject::RemoveMember(const VQRenderActionObject& name) {
    // The first record of the name, found through the index of a long list.
    VQRenderActionVariable* member = FindOwnMember(name);
    if (!member) return false;
    UnlinkMemberRecord(*m_members, member);
    return true;
}

bool VQRenderActionObject::RemoveMemberRecord(VQRenderActionVariable* record) {
    if (!record || !m_members) return false;
    UnlinkMemberRecord(*m_members, record);
    return true;
}

bool VQRenderActionObject::DeleteMember(const VQRenderActionObject& name) {
    VQRenderActionObject* self = Dereference();
    if (self != this) return self->DeleteMember(name);
    if (!IsUsableName(name)) return false;
    auto deleteFrom = [&](VQRenderActionObject* holder, VQRenderActionVariable* member) {
        if (member->m_flags & kMemberPermanent) return false;
        if (member->m_value.GetType() == kActionNativeAccessor) {
            VQRenderActionObject accessor(member->m_value);
            return WriteAccessor(accessor, this, VQRenderActionObject());
        }
        return holder->RemoveMember(name);
    };
    if (VQRenderActionVariable* own = FindOwnMember(name)) return deleteFrom(this, own);
    VQRenderActionObject* proto = ProtoTarget(this);
    for (int steps = 0; proto && steps < kMaxPrototypeChain; ++steps) {
        if (VQRenderActionVariable* inherited = proto->FindOwnMember(name)) return deleteFrom(proto, inherited);
        proto = ProtoTarget(proto);
    }
    return false;
}

bool VQRenderActionObject::SetMemberFlags(const VQRenderActionObject& name, uint32_t flags) {
    VQRenderActionObject* self = Dereference();
    if (self != this) return self->SetMemberFlags(name, flags);
    if (!IsUsableName(name)) return false;
    VQRenderActionVariable* member = FindOwnMember(name);
    VQRenderActionObject* proto = ProtoTarget(this);
    for (int steps = 0; !member && proto && steps < kMaxPrototypeChain; ++steps) {
        member = proto->FindOwnMember(name);
        proto = ProtoTarget(proto);
    }
    if (!member) return false;
    member->m_flags = (member->m_flags & 0xFFFF0000u) | (flags & 0xFFFFu);
    return true;
}

void VQRenderActionObject::MergeMembersFrom(const VQRenderActionObject& source, bool all) {
    const VQRenderActionObject* from = source.Dereference();
    if (from == this) return;
    // Copy the list first: the writes may run watchers and setters that change it.
    std::vector<std::pair<VQRenderActionObject, std::pair<VQRenderActionObject, uint32_t>>> members;
    for (VQRenderActionVariable* m = from->GetFirstMember(); m; m = m->m_next) {
        if (!all && (NameMatches(m->m_name, VQActionName::Proto()) || NameMatches(m->m_name, VQActionName::Prototype())))
            continue;
        members.push_back({m->m_name, {m->m_value, m->m_flags}});
    }
    for (auto& [name, entry] : members) SetMember(name, entry.first, entry.second);
}

void VQRenderActionObject::CopyMembersFrom(const VQRenderActionObject& source) {
    if (&source == this) return;
    auto* list = new VQActionMemberList;
    for (VQRenderActionVariable* m = source.GetFirstMember(); m; m = m->m_next) {
        AppendRecord(*list, new VQRenderActionVariable(m->m_name, m->m_value, m->m_flags));
    }
    RemoveAllMembers();
    m_members = list;
}

void VQRenderActionObject::RemoveMemberList() {
    // The list goes too, so that the value owns nothing again.
    VQActionMemberList* list = m_members;
    m_members = nullptr;
    VQRenderActionVariable* m = list->first;
    VQRenderActionObject* watchers = list->watchers;
    NoteRemoval(*list);
    FreeMemberList(list);
    while (m) {
        VQRenderActionVariable* next = m->m_next;
        delete m;
        m = next;
    }
    if (watchers) watchers->DropCount();
}

void VQRenderActionObject::SetWatcherTable(VQRenderActionObject* table) {
    if (table) table->AddRef();
    VQRenderActionObject* old = m_members ? m_members->watchers : nullptr;
    if (table || m_members) Members().watchers = table;
    if (old) old->Release();
}

VQRenderActionVariable* VQRenderActionObject::FindMemberReferencing(const VQRenderActionObject* object) {
    VQRenderActionObject* self = this;
    for (int i = 0; i < 64; ++i) {
        for (VQRenderActionVariable* m = self->GetFirstMember(); m; m = m->m_next)
            if (m->m_value.GetType() == kActionReference && m->m_value.GetTarget() == object) return m;
        if (self->GetType() != kActionReference || !self->GetTarget()) break;
        self = self->GetTarget();
    }
    return nullptr;
}

bool VQRenderActionObject::CallWatcher(VQRenderActionVariable* member, const VQRenderActionObject& name,
                                       const VQRenderActionObject& newValue) {
    VQRenderActionObject* table = GetWatcherTable();
    if (!table) return true;
    VQRenderActionVariable* entry = table->FindOwnMember(name);
    if (!entry) return true;
    int kind = entry->m_value.GetType();
    if (kind != kActionFunction && kind != kActionNativeFunction && kind != kActionReference) return true;
    VQRenderActionContext* context = ContextOf(this);
    if (!context) return true;
    VQRenderActionObject callback(entry->m_value);
    VQRenderActionObject* function = callback.Dereference();
    if (!function->IsFunction()) return true;

    VQRenderActionObject oldValue;
    oldValue.CopyFrom(member->m_value, false);
    VQRenderActionObject proposed(newValue);
    VQRenderActionObject userData;
    if (VQRenderActionVariable* data = function->FindOwnMember(VQActionName::WatchData()))
        userData.CopyFrom(data->m_value, false);

    VQActionValueList& stack = context->GetStack();
    stack.PushValue(userData);
    stack.PushValue(proposed);
    stack.PushValue(oldValue);
    stack.PushValue(name);
    VQRenderActionObject result = VQActionCallForResult(*context, *function, this, 4);
    // Numbers compare exactly here: a small change answered as it came is still a change.
    auto same = [](const VQRenderActionObject& a, const VQRenderActionObject& b) {
        if (!a.IsNumber() || !b.IsNumber()) return ActionValuesEqual(a, b);
        double x = a.GetNumber(), y = b.GetNumber();
        return x == y || (IsNaNValue(x) && IsNaNValue(y));
    };
    return !same(result, oldValue) && same(result, proposed);
}
