/*
 * Holds one actor's entry on a scene's stage and draws its storage from a shared pool. The class's
 * operator new and delete send requests of exactly its size to a mutex-guarded free list and
 * others to the general allocator, so both must make the same choice for the same object. The
 * action list holds plain pointers: copying an element shares them, and RemoveAction takes out a
 * node but leaves the action alone.
 */
#include "presentation/state/VQPresentationElementState.h"

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "presentation/action/VQPresentationPointAction.h"

namespace {

// Free element storage, refilled a block at a time. The blocks stay for the life of the
// process (reachable from here): a chain computed again reuses them.
class ElementStatePool {
public:
    // Made once, on first use, and never deleted, so an element dropped during static destruction
    // still finds its pool.
    static ElementStatePool& Get() {
        static ElementStatePool* pool = new ElementStatePool;
        return *pool;
    }
    void* Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_free) Refill();
        Slot* slot = m_free;
        m_free = slot->next;
        return slot;
    }
    // Runs after the element's destructor, so the start of the storage is free to hold the link.
    // The slot goes to the head and is the next one taken.
    void Give(void* storage) {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto* slot = static_cast<Slot*>(storage);
        slot->next = m_free;
        m_free = slot;
    }

private:
    struct Slot {
        Slot* next;
    };
    static constexpr size_t kSlotSize = sizeof(VQPresentationElementState);
    static constexpr size_t kSlotsPerBlock = 512;
    // The link has to fit in a slot, and every multiple of the slot size has to be aligned, since
    // plain operator new aligns just the block's start.
    static_assert(kSlotSize >= sizeof(Slot) && kSlotSize % alignof(VQPresentationElementState) == 0 &&
                  alignof(VQPresentationElementState) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__);

    // Called with the mutex held and the free list empty. Linking from slot 511 down to 0 leaves
    // the lowest address at the head, so a new block is handed out in ascending order.
    void Refill() {
        auto* block = static_cast<unsigned char*>(::operator new(kSlotSize * kSlotsPerBlock));
        m_blocks.push_back(block);
        for (size_t i = kSlotsPerBlock; i-- > 0;) {
            auto* slot = reinterpret_cast<Slot*>(block + i * kSlotSize);
            slot->next = m_free;
            m_free = slot;
        }
    }

    std::mutex m_mutex;
    Slot* m_free = nullptr;
    std::vector<unsigned char*> m_blocks;
};

}  // namespace

// The address sanitizer sees every element as an allocation of its own: a pooled one
// would hide a use after it was dropped.
#if defined(__SANITIZE_ADDRESS__)
#define VQ_ELEMENT_STATE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VQ_ELEMENT_STATE_POOL 0
#endif
#endif
#ifndef VQ_ELEMENT_STATE_POOL
#define VQ_ELEMENT_STATE_POOL 1
#endif

void* VQPresentationElementState::operator new(size_t size) {
    // A class derived from this one is larger: it takes the general allocator.
    if (!VQ_ELEMENT_STATE_POOL || size != sizeof(VQPresentationElementState)) return ::operator new(size);
    return ElementStatePool::Get().Take();
}

void VQPresentationElementState::operator delete(void* storage, size_t size) {
    if (!storage) return;
    if (!VQ_ELEMENT_STATE_POOL || size != sizeof(VQPresentationElementState)) {
        ::operator delete(storage);
        return;
    }
    ElementStatePool::Get().Give(storage);
}

VQPresentationElementState::VQPresentationElementState(const VQPresentationElementState& other)
    : VQPresentationElementState(other, kWithActions) {}

VQPresentationElementState::VQPresentationElementState(const VQPresentationElementState& other, ActionsCopy actions)
    : VQObject(other),
      mOwnerWord(other.mOwnerWord),
      mActorID(other.mActorID),
      mDepth(other.mDepth),
      mAssetName(other.mAssetName),
      mSymbolName(other.mSymbolName),
      mEnteredAt(other.mEnteredAt) {
    // No reference is taken on an action, so the copy's list is good only as long as the actions
    // live.
    if (actions == kWithActions)
        for (VQPresentationPointAction* action : other.mActions) mActions.AddTail(action);
    std::memcpy(mElementWords, other.mElementWords, sizeof(mElementWords));
}

void VQPresentationElementState::RemoveAction(VQPresentationPointAction* action) {
    if (VQPosition position = mActions.Find(action)) mActions.RemoveAt(position);
}

VQPresentationPointAction* VQPresentationElementState::GetFirstAction(VQPosition& position) const {
    position = mActions.GetHeadPosition();
    return GetNextAction(position);
}

VQPresentationPointAction* VQPresentationElementState::GetNextAction(VQPosition& position) const {
    return position ? mActions.GetNext(position) : nullptr;
}

// A removal counts wherever it stands in the list, even before a later action. An element carried
// over without actions is present.
bool VQPresentationElementState::IsPresentAt(int32_t actorId) const {
    if (mActorID != actorId) return false;
    for (VQPresentationPointAction* action : mActions) {
        const int32_t kind = action->GetKind();
        if (kind == VQPresentationPointAction::kKindRemoveActor || kind == VQPresentationPointAction::kKindRemoveSound)
            return false;
    }
    return true;
}
