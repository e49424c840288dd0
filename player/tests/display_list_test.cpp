// The display list: its two orders, clipping layers, depth swaps, entry blocks, and walks
// that survive changes made by the instances they visit.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foundation/errors/VQCheck.h"
#include "foundation/memory/VQPrefetch.h"
#include "player/tests/PlayerTestSupport.h"
#include "script/value/VQActionHeap.h"

namespace {
// A plain instance at a stored depth (clip depth stored too; -16385 for none).
VQPlayerDisplayObject* MakeInstance(VQRenderer& player, int32_t depth, int32_t clipDepth = -16385) {
    VQRenderPlaceObject placement;
    placement.SetDepth(depth);
    placement.SetClipDepth(clipDepth);
    VQPlayerDisplayObject* instance = VQPlayerDisplayObject::Create(&player, nullptr, placement, nullptr);
    if (instance->IsClipLayerPlacement()) instance->m_displayFlags |= VQPlayerDisplayObject::kClipLayer;
    return instance;
}

std::vector<int32_t> DepthOrder(VQRenderDisplayList& list) {
    std::vector<int32_t> depths;
    for (auto* e = list.GetHead(); e; e = e->next) depths.push_back(e->instance->GetDepth());
    return depths;
}

std::vector<VQPlayerDisplayObject*> NewestFirst(VQRenderDisplayList& list) {
    std::vector<VQPlayerDisplayObject*> order;
    for (auto* e = list.GetNewest(); e; e = e->older) order.push_back(e->instance);
    return order;
}
}  // namespace

TEST(DisplayList, KeepsDepthAndInsertionOrders) {
    TracingPlayer player;
    VQRenderDisplayList list(&player);
    EXPECT_EQ(list.GetHighestDepth(), INT32_MIN);
    VQPlayerDisplayObject* a = MakeInstance(player, 5);
    VQPlayerDisplayObject* b = MakeInstance(player, 1);
    VQPlayerDisplayObject* c = MakeInstance(player, 3);
    for (auto* i : {a, b, c}) list.Insert(i);
    EXPECT_EQ(DepthOrder(list), (std::vector<int32_t>{1, 3, 5}));
    EXPECT_EQ(NewestFirst(list), (std::vector<VQPlayerDisplayObject*>{c, b, a}));
    EXPECT_EQ(list.GetHighestDepth(), 5);
    list.RemoveAll();
}

TEST(DisplayList, AnInstanceAtAnOccupiedDepthTakesTheOldOnesPlaceAndRetiresIt) {
    TracingPlayer player;
    VQRenderDisplayList list(&player);
    VQPlayerDisplayObject* first = MakeInstance(player, 2);
    VQPlayerDisplayObject* old = MakeInstance(player, 4);
    list.Insert(first);
    list.Insert(old);
    VQRenderActionObject hold(old);
    player.SetDragTarget(old);
    VQPlayerDisplayObject* newcomer = MakeInstance(player, 4);
    list.Insert(newcomer);
    // The newcomer advances where the old one did: newest of the two, not first.
    EXPECT_EQ(NewestFirst(list), (std::vector<VQPlayerDisplayObject*>{newcomer, first}));
    // Without the mend the old instance stayed the drag target and never saw its removal.
    EXPECT_TRUE(old->IsRemoved());
    EXPECT_EQ(player.GetDragTarget(), nullptr);
    EXPECT_EQ(old->GetOwnerList(), nullptr);
    list.RemoveAll();
}

TEST(DisplayList, AClippingLayerMasksTheDepthsUpToItsClipDepth) {
    TracingPlayer player;
    VQRenderDisplayList list(&player);
    std::vector<VQPlayerDisplayObject*> instances;
    for (int32_t depth : {4, 6, 8, 9, 10}) instances.push_back(MakeInstance(player, depth));
    for (auto* i : instances) list.Insert(i);
    VQPlayerDisplayObject* layer = MakeInstance(player, 5, 9);
    list.Insert(layer);
    // The clip depth is the top-most depth masked, as the SWF format has it.
    std::vector<bool> masked;
    for (auto* i : instances) masked.push_back(i->GetMask() == layer);
    EXPECT_EQ(masked, (std::vector<bool>{false, true, true, true, false}));
    VQPlayerDisplayObject* later = MakeInstance(player, 7);
    list.Insert(later);
    EXPECT_EQ(later->GetMask(), layer);
    list.Unlink(list.FindInstance(layer));
    for (auto* i : instances) EXPECT_EQ(i->GetMask(), nullptr);
    EXPECT_EQ(later->GetMask(), nullptr);
    // A clip depth that does not lie above the layer's own depth masks nothing: the
    // instance is drawn as content.
    EXPECT_FALSE(MakeInstance(player, 5, 5)->IsClipLayerPlacement());
    list.RemoveAll();
}

TEST(DisplayList, SwappingOntoAFreeDepthMakesTheInstanceNewest) {
    TracingPlayer player;
    VQRenderDisplayList list(&player);
    VQPlayerDisplayObject* a = MakeInstance(player, 1);
    VQPlayerDisplayObject* b = MakeInstance(player, 2);
    VQPlayerDisplayObject* c = MakeInstance(player, 3);
    for (auto* i : {a, b, c}) list.Insert(i);
    list.SwapDepths(a, 7);
    EXPECT_EQ(DepthOrder(list), (std::vector<int32_t>{2, 3, 7}));
    EXPECT_EQ(NewestFirst(list).front(), a);
    // Onto an occupied depth: the entries keep their places in the insertion order and
    // the two instances exchange entries.
    list.SwapDepths(b, 3);
    EXPECT_EQ(b->GetDepth(), 3);
    EXPECT_EQ(c->GetDepth(), 2);
    EXPECT_EQ(DepthOrder(list), (std::vector<int32_t>{2, 3, 7}));
    EXPECT_EQ(NewestFirst(list), (std::vector<VQPlayerDisplayObject*>{a, b, c}));
    EXPECT_TRUE(b->HasFlag(VQPlayerDisplayObject::kScriptControlled));
    list.RemoveAll();
}

TEST(DisplayList, UnlinkingTheLastEntryFreesItsBlocks) {
    TracingPlayer player;
    VQRenderDisplayList list(&player);
    // One entry, and enough for blocks that grow to their largest size; unlinked in an
    // order of their own, every round starts from no blocks again.
    for (const int count : {1, 300, 1, 300}) {
        std::vector<VQRenderActionObject> held;
        std::vector<VQPlayerDisplayObject*> order;
        for (int i = 0; i < count; ++i) {
            VQPlayerDisplayObject* instance = MakeInstance(player, (i * 7) % count);
            held.emplace_back(instance);
            order.push_back(instance);
            list.Insert(instance);
        }
        ASSERT_EQ(list.GetCount(), count);
        std::shuffle(order.begin(), order.end(), std::mt19937(uint32_t(count)));
        for (VQPlayerDisplayObject* instance : order) list.Unlink(list.FindInstance(instance));
        EXPECT_EQ(list.GetCount(), 0);
        EXPECT_EQ(list.GetHead(), nullptr);
        EXPECT_EQ(list.GetNewest(), nullptr);
    }
}

// A model of the list (depth -> insertion stamp) checked against it after random edits.
TEST(DisplayList, RandomEditsAgreeWithTheModel) {
    TracingPlayer player;
    VQRenderDisplayList list(&player);
    // The flag a button reads for its list: it follows every edit, a swap that unlinks
    // and inserts the only instance too.
    bool nonEmpty = true;
    list.SetNonEmptyFlag(&nonEmpty);
    EXPECT_FALSE(nonEmpty);
    std::mt19937 random(7);
    std::map<int32_t, std::pair<int, VQPlayerDisplayObject*>> model;
    int stamp = 0;
    std::vector<VQRenderActionObject> keep;
    for (int step = 0; step < 2000; ++step) {
        const int32_t depth = int32_t(random() % 24);
        const int action = int(random() % 3);
        if (action == 0) {
            VQPlayerDisplayObject* instance = MakeInstance(player, depth);
            keep.emplace_back(instance);
            list.Insert(instance);
            auto it = model.find(depth);
            if (it == model.end()) model[depth] = {++stamp, instance};
            else it->second.second = instance;  // keeps its place in the insertion order
        } else if (action == 1 && !model.empty()) {
            auto it = model.begin();
            std::advance(it, random() % model.size());
            list.Unlink(list.FindInstance(it->second.second));
            model.erase(it);
        } else if (!model.empty()) {
            auto it = model.begin();
            std::advance(it, random() % model.size());
            VQPlayerDisplayObject* moving = it->second.second;
            const int moved = it->second.first;
            auto target = model.find(depth);
            list.SwapDepths(moving, depth);
            if (target == it) continue;
            if (target != model.end()) {
                std::swap(it->second.second, target->second.second);
            } else {
                model.erase(it);
                model[depth] = {++stamp, moving};
            }
            (void)moved;
        }
        std::vector<int32_t> depths;
        for (auto& [d, entry] : model) depths.push_back(d);
        ASSERT_EQ(DepthOrder(list), depths) << "step " << step;
        ASSERT_EQ(nonEmpty, !model.empty()) << "step " << step;
        std::vector<std::pair<int, VQPlayerDisplayObject*>> byStamp;
        for (auto& [d, entry] : model) byStamp.push_back(entry);
        std::sort(byStamp.begin(), byStamp.end(), [](auto& x, auto& y) { return x.first > y.first; });
        std::vector<VQPlayerDisplayObject*> expected;
        for (auto& entry : byStamp) expected.push_back(entry.second);
        ASSERT_EQ(NewestFirst(list), expected) << "step " << step;
        // Lookups by depth go through the list's index: it follows every edit.
        for (int32_t d = 0; d < 24; ++d) {
            const auto it = model.find(d);
            const VQRenderDisplayList::Entry* found = list.FindDepth(d);
            ASSERT_EQ(found ? found->instance : nullptr, it == model.end() ? nullptr : it->second.second)
                << "step " << step << " depth " << d;
        }
    }
    list.Insert(MakeInstance(player, 30));
    EXPECT_TRUE(nonEmpty);
    list.RemoveAll();
    EXPECT_FALSE(nonEmpty);
    // Once let go, the flag is no longer written.
    list.SetNonEmptyFlag(nullptr);
    list.Insert(MakeInstance(player, 30));
    EXPECT_FALSE(nonEmpty);
    list.RemoveAll();
}

// Walks take a snapshot: an instance called during the walk may remove, swap or
// add other entries (scripts run inside walks), and the walk neither crashes nor visits a
// removed entry. Run under AddressSanitizer: without the snapshot the walk followed the
// next pointer of an entry already freed (or reused for another depth).
TEST(DisplayList, WalksSurviveRemovingSwappingAndAddingOthers) {
    TracingPlayer player;
    VQRenderDisplayList list(&player);
    std::vector<VQPlayerDisplayObject*> instances;
    for (int32_t depth = 1; depth <= 8; ++depth) {
        instances.push_back(MakeInstance(player, depth));
        list.Insert(instances.back());
    }
    std::vector<VQPlayerDisplayObject*> visited;
    int added = 0;
    list.ForEachByDepth([&](VQPlayerDisplayObject& instance) {
        visited.push_back(&instance);
        if (&instance == instances[0]) {
            // Removes the next two, swaps the fourth with the last, adds one.
            list.Unlink(list.FindInstance(instances[1]));
            list.Unlink(list.FindInstance(instances[2]));
            list.SwapDepths(instances[3], 8);
            VQPlayerDisplayObject* fresh = MakeInstance(player, 20);
            list.Insert(fresh);
            ++added;
        }
    });
    EXPECT_EQ(added, 1);
    // Neither removed instance is visited; every other one once.
    EXPECT_EQ(std::count(visited.begin(), visited.end(), instances[1]), 0);
    EXPECT_EQ(std::count(visited.begin(), visited.end(), instances[2]), 0);
    for (size_t i = 3; i < instances.size(); ++i) EXPECT_EQ(std::count(visited.begin(), visited.end(), instances[i]), 1);
    list.ForEachNewestFirst([&](VQPlayerDisplayObject&) { list.RemoveAll(); });
    EXPECT_EQ(list.GetCount(), 0);
}

// What the list lets go of while a walk runs stays counted until the walk ends, even when
// the heap destroys what nothing counts in the middle of the walk (a safe point reached by
// a script the walk runs), and in a walk over the same list inside it. Under
// AddressSanitizer a removed instance that was freed shows as a use after free when the
// walk comes to it.
TEST(DisplayList, InstancesRemovedDuringAWalkOutliveASafePointInIt) {
    TracingPlayer player;
    VQRenderDisplayList list(&player);
    std::vector<VQPlayerDisplayObject*> instances;
    for (int32_t depth = 1; depth <= 24; ++depth) {
        instances.push_back(MakeInstance(player, depth));
        list.Insert(instances.back());
    }
    std::vector<VQPlayerDisplayObject*> visited, inner;
    list.ForEachNewestFirst([&](VQPlayerDisplayObject& instance) {
        visited.push_back(&instance);
        if (&instance != instances[23]) return;
        // The next two of the walk by removal, one by a newcomer at its depth, and in a
        // walk inside this one the rest of the newest half.
        list.Unlink(list.FindInstance(instances[22]));
        list.Unlink(list.FindInstance(instances[21]));
        list.Insert(MakeInstance(player, instances[20]->GetDepth()));
        list.ForEachNewestFirst([&](VQPlayerDisplayObject& other) {
            inner.push_back(&other);
            if (other.GetDepth() > 12 && &other != &instance) list.Unlink(list.FindInstance(&other));
        });
        VQGetActionHeap().ProcessZeroList();
        VQGetActionHeap().Collect();
    });
    // The walk went on past the removed ones to the depths the inner walk left.
    EXPECT_EQ(visited.size(), 13u);
    EXPECT_EQ(visited.back(), instances[0]);
    EXPECT_EQ(inner.size(), 22u);
    EXPECT_EQ(list.GetCount(), 13);
    list.RemoveAll();
}

// A list destroyed by an instance that the walk over it visits ends the walk.
TEST(DisplayList, AWalkEndsWhenItsListIsDestroyed) {
    TracingPlayer player;
    auto list = std::make_unique<VQRenderDisplayList>(&player);
    for (int32_t depth = 1; depth <= 20; ++depth) list->Insert(MakeInstance(player, depth));
    int visits = 0;
    VQRenderDisplayList* walked = list.get();
    walked->ForEachByDepth([&](VQPlayerDisplayObject&) {
        ++visits;
        if (visits == 3) {
            list.reset();
            VQGetActionHeap().ProcessZeroList();
        }
    });
    EXPECT_EQ(visits, 3);
}

namespace {
// Where an instance's fields lie, from its start (bytes).
struct FieldOffsets : VQPlayerDisplayObject {
    template <typename T>
    static size_t Of(const VQPlayerDisplayObject* instance, T VQPlayerDisplayObject::*field) {
        return size_t(reinterpret_cast<const char*>(&(instance->*field)) - reinterpret_cast<const char*>(instance));
    }
    static std::vector<size_t> WalkFields(const VQPlayerDisplayObject* instance) {
        return {Of(instance, &FieldOffsets::m_ownerList), Of(instance, &FieldOffsets::m_hasChildren),
                Of(instance, &FieldOffsets::m_hasEventPlacement), Of(instance, &FieldOffsets::m_definition)};
    }
    // What a move reads before it writes (the last byte of each too).
    static std::vector<size_t> MoveFields(const VQPlayerDisplayObject* instance) {
        return {Of(instance, &FieldOffsets::m_player), Of(instance, &FieldOffsets::m_mask),
                Of(instance, &FieldOffsets::m_x), Of(instance, &FieldOffsets::m_yRotation) + 7,
                Of(instance, &FieldOffsets::m_matrix), Of(instance, &FieldOffsets::m_globalRect),
                Of(instance, &FieldOffsets::m_invalidBounds) + sizeof(VQRect) - 1};
    }
};
}  // namespace

// An instance starts at a cache line whatever the heap gives, what a frame's walk reads of
// it besides the base classes' fields lies on its second line, and what a move reads on
// the two after it; the heap still finds its header and frees the block it took.
TEST(DisplayList, InstancesStartAtACacheLineWithTheWalksAndMovesFieldsOnTheNextThree) {
    TracingPlayer player;
    VQRenderDisplayList list(&player);
    std::vector<std::string> padding;  // blocks of other sizes in between
    for (int32_t depth = 1; depth <= 16; ++depth) {
        padding.emplace_back(size_t(depth * 24), 'x');
        VQPlayerDisplayObject* instance = MakeInstance(player, depth);
        list.Insert(instance);
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(instance) % 64, 0u);
        for (size_t offset : FieldOffsets::WalkFields(instance)) EXPECT_EQ(offset / 64, 1u) << offset;
        for (size_t offset : FieldOffsets::MoveFields(instance)) {
            EXPECT_GE(offset / 64, 2u) << offset;
            EXPECT_LE(offset / 64, 3u) << offset;
        }
    }
    const size_t objects = VQGetActionHeap().GetObjectCount();
    list.RemoveAll();
    VQGetActionHeap().ProcessZeroList();
    EXPECT_EQ(VQGetActionHeap().GetObjectCount(), objects - 16);
}

// The walk relies on the copy of the placement's matrix an instance keeps: a matrix
// written into the placement alone (not through SetPlacementMatrix) would leave every
// move and bounds update on the old one. The debug checks catch that where it is read.
TEST(DisplayListDeathTest, AMatrixWrittenPastItsCopyStopsTheDebugBuild) {
#if VQ_DCHECK_IS_ON
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    TracingPlayer player;
    VQRenderDisplayList list(&player);
    VQPlayerDisplayObject* instance = MakeInstance(player, 1);
    list.Insert(instance);
    instance->UpdateGlobalMatrix();
    instance->Placement().SetMatrix(VQRenderMatrix(65536, 0, 0, 65536, 200, 0));
    EXPECT_DEATH(instance->UpdateGlobalMatrix(), "check failed: MatrixCopyIsCurrent");
    instance->Placement().SetMatrix(instance->GetMatrix());
    list.RemoveAll();
#else
    GTEST_SKIP() << "the debug checks are off in this build";
#endif
}

// The test programs run a second time with VQ_PREFETCH=0 (CTest's ".noprefetch" runs):
// a switch that no longer followed the environment would run the look-ahead both times.
TEST(DisplayList, TheLookAheadFollowsTheEnvironmentSwitch) {
    const char* value = std::getenv("VQ_PREFETCH");
    const bool switchedOff = value && std::string(value) == "0";
    EXPECT_EQ(VQPrefetch::IsOn(), VQ_PREFETCH && !switchedOff);
}
