#include "player/display/VQRenderDisplayList.h"

#include <algorithm>
#include <climits>

#include "foundation/memory/VQPrefetch.h"
#include "player/core/VQRenderer.h"
#include "player/display/VQPlayerDisplayObject.h"
#include "script/value/VQDynamicObject.h"

// The instances of a walk, in the order of the walk. The snapshot reads the entries only:
// an instance is counted by its list while it stays there, and one the list lets go of
// while the walk runs is counted by the snapshot (KeepForWalks) until the walk ends, so
// that none is destroyed under the walk (a script run inside it reaches a safe point of
// the heap). A list destroyed under a walk leaves it: the walk visits nothing more. Lists
// of a few instances need no heap.
class VQRenderDisplayList::Snapshot {
public:
    explicit Snapshot(VQRenderDisplayList* list) : m_list(list), m_outer(list->m_walks) { list->m_walks = this; }
    ~Snapshot() {
        if (m_list) m_list->m_walks = m_outer;
        for (VQPlayerDisplayObject* instance : m_kept) instance->DropCount();
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;

    void Add(VQPlayerDisplayObject* instance) {
        if (m_count < kInline) m_inline[m_count] = instance;
        else m_more.push_back(instance);
        ++m_count;
    }
    size_t GetCount() const { return m_count; }
    VQPlayerDisplayObject* At(size_t i) const { return i < kInline ? m_inline[i] : m_more[i - kInline]; }
    // The instance at i when it is still in the walk's list (null once the list is gone).
    VQPlayerDisplayObject* Visitable(size_t i) const {
        VQPlayerDisplayObject* instance = At(i);
        return m_list && instance->m_ownerList == m_list ? instance : nullptr;
    }
    // The list lets go of the instance: it stays counted until the walk ends.
    void Keep(VQPlayerDisplayObject* instance) {
        instance->AddCount();
        m_kept.push_back(instance);
    }
    Snapshot* GetOuter() const { return m_outer; }
    // The list is destroyed: every walk over it ends.
    void ListGone() { m_list = nullptr; }

private:
    static constexpr size_t kInline = 16;
    VQRenderDisplayList* m_list;
    Snapshot* m_outer;  // a walk over the same list that this one runs inside
    VQPlayerDisplayObject* m_inline[kInline] = {};
    std::vector<VQPlayerDisplayObject*> m_more;
    size_t m_count = 0;
    std::vector<VQPlayerDisplayObject*> m_kept;
};

VQRenderDisplayList::VQRenderDisplayList(VQRenderer* player, int blockSize)
    : m_player(player), m_blockSize(blockSize > 0 ? blockSize : 4) {}

VQRenderDisplayList::~VQRenderDisplayList() {
    RemoveAll();
    for (Snapshot* walk = m_walks; walk; walk = walk->GetOuter()) walk->ListGone();
}

void VQRenderDisplayList::KeepForWalks(VQPlayerDisplayObject* instance) {
    for (Snapshot* walk = m_walks; walk; walk = walk->GetOuter()) walk->Keep(instance);
}

void VQRenderDisplayList::MarkChanged() {
    if (m_player) m_player->m_stateFlags |= VQRenderer::kListChanged;
}

void VQRenderDisplayList::SetNonEmptyFlag(bool* flag) {
    m_nonEmptyFlag = flag;
    if (flag) *flag = m_count != 0;
}

void VQRenderDisplayList::SetCount(int count) {
    m_count = count;
    if (m_nonEmptyFlag) *m_nonEmptyFlag = count != 0;
}

VQRenderDisplayList::Entry* VQRenderDisplayList::NewEntry() {
    if (!m_free) {
        // Each block holds twice the entries of the one before, up to kMaxBlockSize: a
        // list of thousands walks entries that lie side by side, a short list stays small.
        const int64_t grown = int64_t(m_blockSize) << std::min<size_t>(m_blocks.size(), 8);
        const int size = std::max(m_blockSize, int(std::min<int64_t>(grown, kMaxBlockSize)));
        auto block = std::make_unique<Entry[]>(size_t(size));
        // Chained in address order.
        for (int i = size - 1; i >= 0; --i) {
            block[size_t(i)].next = m_free;
            m_free = &block[size_t(i)];
        }
        m_blocks.push_back(std::move(block));
    }
    Entry* entry = m_free;
    m_free = entry->next;
    *entry = Entry();
    return entry;
}

void VQRenderDisplayList::FreeEntry(Entry* entry) {
    *entry = Entry();
    entry->next = m_free;
    m_free = entry;
}

void VQRenderDisplayList::LinkNewest(Entry* entry) {
    entry->older = m_newest;
    entry->newer = nullptr;
    if (m_newest) m_newest->newer = entry;
    else m_oldest = entry;
    m_newest = entry;
}

void VQRenderDisplayList::UnlinkInsertion(Entry* entry) {
    if (entry->newer) entry->newer->older = entry->older;
    else m_newest = entry->older;
    if (entry->older) entry->older->newer = entry->newer;
    else m_oldest = entry->newer;
    entry->older = entry->newer = nullptr;
}

int32_t VQRenderDisplayList::GetHighestDepth() const { return m_tail ? m_tail->instance->GetDepth() : INT32_MIN; }

VQRenderDisplayList::Entry* VQRenderDisplayList::Insert(VQPlayerDisplayObject* instance) {
    if (!instance) return nullptr;
    MarkChanged();
    const int32_t depth = instance->GetDepth();
    // The entry at the depth, or else the first one deeper.
    const auto found = m_byDepth.lower_bound(depth);
    Entry* at = found == m_byDepth.end() ? nullptr : found->second;
    if (at && at->instance->GetDepth() == depth) {
        // The newcomer takes the entry's place in both orders. The instance it displaces
        // is retired as a removed one (its unload runs, its name and the player's
        // references to it go), not merely dropped.
        if (at->instance == instance) return at;
        instance->AddRef();
        VQPlayerDisplayObject* old = at->instance;
        at->instance = instance;
        instance->m_ownerList = this;
        instance->m_ownerEntry = at;
        old->m_ownerList = nullptr;
        old->m_ownerEntry = nullptr;
        if (old->HasFlag(VQPlayerDisplayObject::kClipLayer)) ClearMaskFromAll(old);
        KeepForWalks(old);
        old->Remove(false, true);
        old->Release();
        return at;
    }
    instance->AddRef();
    Entry* entry = NewEntry();
    entry->instance = instance;
    if (at) {
        entry->next = at;
        entry->previous = at->previous;
        if (at->previous) at->previous->next = entry;
        else m_head = entry;
        at->previous = entry;
    } else {
        entry->previous = m_tail;
        if (m_tail) m_tail->next = entry;
        else m_head = entry;
        m_tail = entry;
    }
    LinkNewest(entry);
    m_byDepth.emplace_hint(found, depth, entry);
    SetCount(m_count + 1);
    instance->m_ownerList = this;
    instance->m_ownerEntry = entry;
    ResolveClipping(instance);
    return entry;
}

void VQRenderDisplayList::ResolveClipping(VQPlayerDisplayObject* instance) {
    const int32_t depth = instance->GetDepth();
    if (instance->HasFlag(VQPlayerDisplayObject::kClipLayer)) {
        ApplyClipLayer(instance, depth, instance->GetClipDepth());
        return;
    }
    if (!m_hadLayer) return;
    for (Entry* e = m_head; e && e->instance->GetDepth() < depth; e = e->next) {
        VQPlayerDisplayObject* layer = e->instance;
        if (layer->HasFlag(VQPlayerDisplayObject::kClipLayer) && layer->GetClipDepth() >= depth) {
            instance->SetMask(layer);
            return;
        }
    }
}

VQPlayerDisplayObject* VQRenderDisplayList::Unlink(Entry* entry) {
    if (!entry) return nullptr;
    VQPlayerDisplayObject* instance = entry->instance;
    if (instance->HasFlag(VQPlayerDisplayObject::kClipLayer)) ClearMaskFromAll(instance);
    MarkChanged();
    if (entry->previous) entry->previous->next = entry->next;
    else m_head = entry->next;
    if (entry->next) entry->next->previous = entry->previous;
    else m_tail = entry->previous;
    auto indexed = m_byDepth.find(instance->GetDepth());
    if (indexed == m_byDepth.end() || indexed->second != entry)
        indexed = std::find_if(m_byDepth.begin(), m_byDepth.end(), [entry](const auto& e) { return e.second == entry; });
    if (indexed != m_byDepth.end()) m_byDepth.erase(indexed);
    UnlinkInsertion(entry);
    FreeEntry(entry);
    SetCount(m_count - 1);
    if (m_count == 0) {
        m_head = m_tail = m_newest = m_oldest = nullptr;
        m_free = nullptr;
        m_blocks.clear();
        m_byDepth.clear();
    }
    instance->m_ownerList = nullptr;
    instance->m_ownerEntry = nullptr;
    KeepForWalks(instance);
    instance->Release();
    return instance;
}

VQRenderDisplayList::Entry* VQRenderDisplayList::FindDepth(int32_t depth, Entry* start) const {
    if (!start) {
        const auto found = m_byDepth.find(depth);
        return found == m_byDepth.end() ? nullptr : found->second;
    }
    for (Entry* e = start ? start : m_head; e; e = e->next) {
        const int32_t d = e->instance->GetDepth();
        if (d == depth) return e;
        if (d > depth) return nullptr;
    }
    return nullptr;
}

VQRenderDisplayList::Entry* VQRenderDisplayList::FindInstance(const VQPlayerDisplayObject* instance,
                                                              Entry* start) const {
    if (!start && instance && instance->m_ownerList == this) return static_cast<Entry*>(instance->m_ownerEntry);
    for (Entry* e = start ? start : m_head; e; e = e->next)
        if (e->instance == instance) return e;
    return nullptr;
}

void VQRenderDisplayList::SwapDepths(VQPlayerDisplayObject* instance, int32_t depth) {
    Entry* entry = FindInstance(instance);
    if (!entry) return;
    instance->AddRef();
    if (Entry* other = FindDepth(depth)) {
        if (other != entry) {
            VQPlayerDisplayObject* partner = other->instance;
            const int32_t own = instance->GetDepth();
            // Layers are unmasked and applied again at their new depths.
            if (instance->HasFlag(VQPlayerDisplayObject::kClipLayer)) ClearMaskFromAll(instance);
            if (partner->HasFlag(VQPlayerDisplayObject::kClipLayer)) ClearMaskFromAll(partner);
            partner->SetDepth(own);
            instance->SetDepth(depth);
            entry->instance = partner;
            other->instance = instance;
            partner->m_ownerEntry = entry;
            instance->m_ownerEntry = other;
            MarkChanged();
            partner->m_displayFlags |= VQPlayerDisplayObject::kScriptControlled;
            ResolveClipping(partner);
            ResolveClipping(instance);
        }
    } else {
        Unlink(entry);
        instance->SetDepth(depth);
        Insert(instance);
    }
    instance->m_displayFlags |= VQPlayerDisplayObject::kScriptControlled;
    instance->Release();
}

namespace {
// Measured with 1,000 to 8,000 clips: 4 ahead beat 2, 8 and 16.
constexpr size_t kPrefetchAhead = 4;
constexpr size_t kStepLineAhead = 2;
}  // namespace

// A walk asks for the lines it will read of the instance kPrefetchAhead places on (its
// first line, and the one of the list and the flags) while it visits the one before, so
// that their fetches overlap the visits; kStepLineAhead places on, where that second line
// has come, it asks for the line of a derived class's step fields that it names and the
// first line of the instance's member list.
void VQRenderDisplayList::Prefetch(const VQPlayerDisplayObject* instance) {
    VQPrefetch::Read(instance);
    VQPrefetch::Read(&instance->m_ownerList);
}

void VQRenderDisplayList::PrefetchStepLine(const VQPlayerDisplayObject* instance) {
    if (const unsigned line = instance->m_stepLine)
        VQPrefetch::Read(reinterpret_cast<const char*>(instance) + size_t(line) * 64);
    // The step looks its enter-frame handler up in the instance's own members first.
    instance->PrefetchMemberList();
}

void VQRenderDisplayList::ForEachByDepth(const std::function<void(VQPlayerDisplayObject&)>& visit) {
    if (!m_head) return;
    Snapshot snapshot(this);
    for (Entry* e = m_head; e; e = e->next) snapshot.Add(e->instance);
    Visit(snapshot, visit);
}

void VQRenderDisplayList::ForEachNewestFirst(const std::function<void(VQPlayerDisplayObject&)>& visit) {
    if (!m_newest) return;
    Snapshot snapshot(this);
    for (Entry* e = m_newest; e; e = e->older) snapshot.Add(e->instance);
    Visit(snapshot, visit);
}

void VQRenderDisplayList::Visit(const Snapshot& snapshot, const std::function<void(VQPlayerDisplayObject&)>& visit) {
    const size_t count = snapshot.GetCount();
    // Without prefetches the walk reads nothing of the instances ahead either.
    const bool lookAhead = VQPrefetch::IsOn();
    if (lookAhead) {
        for (size_t i = 0; i < std::min(count, kPrefetchAhead); ++i) Prefetch(snapshot.At(i));
        for (size_t i = 0; i < std::min(count, kStepLineAhead); ++i) PrefetchStepLine(snapshot.At(i));
    }
    for (size_t i = 0; i < count; ++i) {
        // The instances ahead are still counted, by this list or by the walk.
        if (lookAhead) {
            if (i + kPrefetchAhead < count) Prefetch(snapshot.At(i + kPrefetchAhead));
            if (i + kStepLineAhead < count) PrefetchStepLine(snapshot.At(i + kStepLineAhead));
        }
        if (VQPlayerDisplayObject* instance = snapshot.Visitable(i)) visit(*instance);
    }
}

bool VQRenderDisplayList::CheckContentBoundsAll(bool hit) {
    bool answer = false;
    ForEachByDepth([&answer, hit](VQPlayerDisplayObject& instance) {
        if (!instance.HasFlag(VQPlayerDisplayObject::kLoading)) answer = instance.CheckContentBounds(hit) || answer;
    });
    return answer;
}

void VQRenderDisplayList::RemoveAllWith(bool keepQueued, bool fireUnload) {
    MarkChanged();
    ForEachByDepth([&](VQPlayerDisplayObject& instance) { instance.Remove(keepQueued, fireUnload); });
}

void VQRenderDisplayList::RemoveAll() {
    if (!m_head) return;
    // Every instance stays counted until all are detached; emptied first, so that a
    // detaching instance that reaches back finds no entries.
    struct Held {
        std::vector<VQPlayerDisplayObject*> instances;
        ~Held() {
            for (VQPlayerDisplayObject* instance : instances) instance->DropCount();
        }
    } held;
    for (Entry* e = m_head; e; e = e->next) {
        e->instance->AddCount();
        e->instance->m_ownerList = nullptr;
        e->instance->m_ownerEntry = nullptr;
        held.instances.push_back(e->instance);
    }
    m_head = m_tail = m_newest = m_oldest = nullptr;
    m_free = nullptr;
    SetCount(0);
    m_blocks.clear();
    m_byDepth.clear();
    MarkChanged();
    for (VQPlayerDisplayObject* instance : held.instances) {
        instance->Detach();
        KeepForWalks(instance);
        instance->Release();
    }
}

void VQRenderDisplayList::ApplyClipLayer(VQPlayerDisplayObject* layer, int32_t fromDepth, int32_t toDepth) {
    m_hadLayer = true;
    for (Entry* e = m_head; e; e = e->next) {
        const int32_t d = e->instance->GetDepth();
        if (d > toDepth) break;
        if (e->instance != layer && d > fromDepth) e->instance->SetMask(layer);
    }
}

void VQRenderDisplayList::ClearMaskFromAll(VQPlayerDisplayObject* layer) {
    for (Entry* e = m_head; e; e = e->next)
        if (e->instance != layer) e->instance->ClearMask(layer);
}

void VQRenderDisplayList::UpdateRange(VQPlayerDisplayObject* instance, int32_t fromDepth, int32_t toDepth) {
    Snapshot snapshot(this);
    for (Entry* e = m_head; e; e = e->next) {
        const int32_t d = e->instance->GetDepth();
        if (d > toDepth) break;
        if (e->instance != instance && d > fromDepth) snapshot.Add(e->instance);
    }
    for (size_t i = 0; i < snapshot.GetCount(); ++i) {
        VQPlayerDisplayObject* sibling = snapshot.Visitable(i);
        if (!sibling) continue;
        sibling->UpdateBounds(sibling);
        sibling->UpdateGlobalMatrix();
        sibling->ComputeDrawBounds(sibling);
        sibling->UpdateInvalidBounds();
    }
}

void VQRenderDisplayList::VisitReferences(VQActionReferenceVisitor& visitor) const {
    for (Entry* e = m_head; e; e = e->next) visitor.Visit(e->instance);
}
