#pragma once
// VQRenderDisplayList: the depth-ordered list of the instances of one timeline (a clip's
// or button's children, and the player's levels). Every instance is kept in two orders
// at once: by depth (drawing, lookup) and by insertion (frame steps and event broadcasts,
// newest first). The list holds one count on each instance; entries come from blocks of
// its own.
//
// Clipping layers are resolved here: inserting a layer masks the instances in its depth
// range, inserting an instance under a layer masks it, unlinking a layer unmasks them.
//
// Depth lookups and inserts go through an index by depth, so that placing n children
// costs O(n log n), whatever the order of their depths.
//
// Walks survive any change that the called instances make to the list (scripts run
// inside a walk: constructors, init actions, construct events): a walk takes a snapshot
// of the instances first and visits each only while it is still in this list. The
// snapshot itself holds no counts (taking and dropping one on every instance would read
// each instance twice more a walk): while a walk runs, the list counts every instance
// it lets go of for the walk, until the walk ends, so that none in a snapshot is
// destroyed under it.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class VQActionReferenceVisitor;
class VQPlayerDisplayObject;
class VQRenderer;

class VQRenderDisplayList {
public:
    struct Entry {
        Entry* next = nullptr;      // deeper
        Entry* previous = nullptr;  // shallower
        Entry* older = nullptr;     // inserted earlier
        Entry* newer = nullptr;     // inserted later
        VQPlayerDisplayObject* instance = nullptr;  // counted by the list
    };

    // player: told of every change (its list-changed flag); may be null in tests.
    explicit VQRenderDisplayList(VQRenderer* player, int blockSize = 4);
    ~VQRenderDisplayList();
    VQRenderDisplayList(const VQRenderDisplayList&) = delete;
    VQRenderDisplayList& operator=(const VQRenderDisplayList&) = delete;

    // A flag outside the list kept equal to !IsEmpty() (null for none): its owner reads
    // that without reading the list.
    void SetNonEmptyFlag(bool* flag);

    int GetCount() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    Entry* GetHead() const { return m_head; }
    Entry* GetNewest() const { return m_newest; }
    // The greatest depth, INT_MIN when empty.
    int32_t GetHighestDepth() const;

    // Inserts by the instance's depth (see the .cpp for an occupied depth); returns the entry.
    Entry* Insert(VQPlayerDisplayObject* instance);
    // Unlinks the entry and returns its instance (the list's count on it is dropped: the
    // caller holds its own when it still needs it).
    VQPlayerDisplayObject* Unlink(Entry* entry);
    Entry* FindDepth(int32_t depth, Entry* start = nullptr) const;
    Entry* FindInstance(const VQPlayerDisplayObject* instance, Entry* start = nullptr) const;
    // Moves the instance to the depth, exchanging it with an instance there.
    void SwapDepths(VQPlayerDisplayObject* instance, int32_t depth);

    // Walks. Depth order is shallowest first; insertion order is newest first.
    void ForEachByDepth(const std::function<void(VQPlayerDisplayObject&)>& visit);
    void ForEachNewestFirst(const std::function<void(VQPlayerDisplayObject&)>& visit);
    // The content-bounds markers of every instance but those being loaded into, in depth
    // order (hit: as hit targets); whether any instance answered true.
    bool CheckContentBoundsAll(bool hit);
    // Remove (keepQueued, fireUnload) on every instance, in depth order.
    void RemoveAllWith(bool keepQueued, bool fireUnload);
    // Detaches and releases every instance and empties the list.
    void RemoveAll();
    // Masks the instances above the layer's depth up to its clip depth (inclusive, as the
    // SWF format's clip depth means) with the layer; unmasks them.
    void ApplyClipLayer(VQPlayerDisplayObject* layer, int32_t fromDepth, int32_t toDepth);
    void ClearMaskFromAll(VQPlayerDisplayObject* layer);
    // Full bounds update of every instance a layer masks.
    void UpdateRange(VQPlayerDisplayObject* instance, int32_t fromDepth, int32_t toDepth);

    // The list's counts, for the script heap's cycle collector.
    void VisitReferences(VQActionReferenceVisitor& visitor) const;

private:
    Entry* NewEntry();
    void FreeEntry(Entry* entry);
    void LinkNewest(Entry* entry);
    void UnlinkInsertion(Entry* entry);
    void MarkChanged();
    void SetCount(int count);
    void ResolveClipping(VQPlayerDisplayObject* instance);
    // The instances in an order; what the list lets go of meanwhile is counted until the
    // snapshot ends.
    class Snapshot;
    // Counts the instance for every walk under way (the list is letting go of it).
    void KeepForWalks(VQPlayerDisplayObject* instance);
    // Visits the instances of the snapshot still in the list, in its order.
    static void Visit(const Snapshot& snapshot, const std::function<void(VQPlayerDisplayObject&)>& visit);
    static void Prefetch(const VQPlayerDisplayObject* instance);
    static void PrefetchStepLine(const VQPlayerDisplayObject* instance);

    VQRenderer* m_player;
    Entry* m_head = nullptr;
    Entry* m_tail = nullptr;
    Entry* m_newest = nullptr;
    Entry* m_oldest = nullptr;
    Entry* m_free = nullptr;
    std::map<int32_t, Entry*> m_byDepth;  // every entry by its instance's depth
    bool m_hadLayer = false;  // a clipping layer was ever applied here (else no instance needs masking)
    static constexpr int kMaxBlockSize = 64;
    int m_count = 0;
    int m_blockSize;  // the entries of the first block
    bool* m_nonEmptyFlag = nullptr;
    std::vector<std::unique_ptr<Entry[]>> m_blocks;
    Snapshot* m_walks = nullptr;  // the innermost walk under way, or null
};
