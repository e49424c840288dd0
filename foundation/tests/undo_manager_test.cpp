/*
 * Drives the undo manager through the global calls that begin, end, undo and redo transactions,
 * mostly on a Gadget whose setters record the value they are about to overwrite. Only the
 * outermost end completes a step. An undo runs the step's entries through the setters again, and
 * what these record in turn becomes the redo step. The nesting level, the suppression count, both
 * stacks and the change serial are shared by these calls, so tests pair their begins and ends and
 * clear the history between cases. Further tests cover object lifetimes, messages deferred until a
 * replay is over, and named objects.
 */
#include <gtest/gtest.h>

#include <functional>

#include "foundation/tests/undo_gadget.h"
#include "foundation/tests/undo_test_support.h"
#include "foundation/text/VQStringTable.h"
#include "foundation/undo/VQUndoStack.h"

namespace {

// Gives access to the nesting level and the suppression count, which the global calls do not
// report.
VQUndoManager& Manager() { return VQUndoManager::Get(); }

// Lists the steps from the newest to the oldest, one name for each transaction however many
// entries it has.
std::vector<std::u16string> TransactionNames(const VQUndoStack& stack) {
    std::vector<std::u16string> names;
    // A null position starts the walk at the top. Each call moves it on, and a null name ends the
    // loop.
    VQPosition pos = nullptr;
    while (const char16_t* name = stack.GetNextTransactionName(pos)) names.emplace_back(name);
    return names;
}

// Releases the test's own reference at the end of a test.
struct Held {
    // Takes over the reference that NewGadget returns with and adds none. A Held must not be
    // copied, since each copy would release that same reference.
    explicit Held(Gadget* gadget) : g(gadget) {}
    // Releases instead of deleting, because undo entries may still hold the gadget after the test
    // body ends.
    ~Held() { g->Release(); }
    Gadget* operator->() const { return g; }
    Gadget* g;
};

using VQUndoManagerTest = UndoTest;

// The undo first puts a step on the redo stack, so that the empty transaction has something to
// drop.
TEST_F(VQUndoManagerTest, EmptyTransactionLeavesNoStepButEmptiesTheRedoStack) {
    Held g(NewGadget());
    VQBeginUndoTransaction(u"Edit");
    g->SetWidth(5);
    VQEndUndoTransaction();
    ASSERT_TRUE(VQUndoLastTransaction());
    ASSERT_EQ(history.GetRedoStack().GetCount(), 1);
    // Taken after the undo, so it is the count that a transaction without entries must leave as it
    // is.
    int undoCount = history.GetUndoStack().GetCount();

    ASSERT_TRUE(VQBeginUndoTransaction(u"Nothing"));
    VQEndUndoTransaction();
    EXPECT_EQ(history.GetUndoStack().GetCount(), undoCount);
    EXPECT_TRUE(history.GetRedoStack().IsEmpty());
}

TEST_F(VQUndoManagerTest, EveryPropertyChangedInATransactionIsRestored) {
    // Regression: merging once per object kept only the first property's entry, so
    // undo left the height changed.
    Held g(NewGadget());
    VQBeginUndoTransaction(u"Resize");
    g->SetWidth(10);
    g->SetHeight(20);
    g->SetWidth(11);   // same property again: merged away
    g->SetHeight(21);
    VQEndUndoTransaction();
    // GetCount counts entries, not transactions. Width and height have one each, both holding the
    // original 0.
    EXPECT_EQ(history.GetUndoStack().GetCount(), 2);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(g->width, 0);
    EXPECT_EQ(g->height, 0);
    ASSERT_TRUE(VQRedoLastTransaction());
    // Redo gives the last values, not the first ones set, because the undo saved 11 and 21 as it
    // overwrote them.
    EXPECT_EQ(g->width, 11);
    EXPECT_EQ(g->height, 21);
}

TEST_F(VQUndoManagerTest, MergeOffRecordsEveryChange) {
    Held g(NewGadget());
    VQBeginUndoTransaction(u"Drag");
    {
        VQUndoMergeDisabler noMerge;
        g->SetWidth(1);
        g->SetWidth(2);
        g->SetWidth(3);
    }
    g->SetWidth(4);  // merged again: width already recorded
    VQEndUndoTransaction();
    // The three unmerged changes hold the old values 0, 1 and 2, and the change to 4 adds none.
    // Undo sets 2, 1 and 0 in turn, so only the newest-first order ends at the original.
    EXPECT_EQ(history.GetUndoStack().GetCount(), 3);
    VQUndoLastTransaction();
    EXPECT_EQ(g->width, 0);
}

TEST_F(VQUndoManagerTest, NestedTransactionsFormOneStepWithTheOuterDescription) {
    Held g(NewGadget());
    VQBeginUndoTransaction(u"Outer");
    g->SetWidth(1);
    VQBeginUndoTransaction(u"Inner");
    g->SetHeight(2);
    VQEndUndoTransaction();
    // The inner end takes the level from 2 to 1 and leaves the step open, so the change after it
    // still joins.
    EXPECT_EQ(Manager().GetNestingLevel(), 1u);
    g->SetVisible(true);
    VQEndUndoTransaction();
    EXPECT_EQ(Manager().GetNestingLevel(), 0u);
    EXPECT_EQ(TransactionNames(history.GetUndoStack()), std::vector<std::u16string>{u"Outer"});
    VQUndoLastTransaction();
    EXPECT_EQ(g->width, 0);
    EXPECT_EQ(g->height, 0);
    EXPECT_FALSE(g->visible);
}

// A listener passed to the begin call is disabled until the end and then gets one message in place
// of those it missed.
TEST_F(VQUndoManagerTest, PausedListenerHearsOnlyTheEnd) {
    Held g(NewGadget());
    RecordingListener view, other;
    g->AddListener(&view);
    g->AddListener(&other);
    // The view also listens to the history itself, so this test would show messages from there as
    // well.
    history.AddListener(&view);  // the document's list too
    VQBeginUndoTransaction(u"Edit", &view);
    g->SetWidth(3);
    // The count starts at 1, and a listener at 0 hears nothing.
    EXPECT_EQ(view.GetEnableCount(), 0);
    VQEndUndoTransaction();
    EXPECT_EQ(view.Codes(), std::vector<int>{93});
    // The closing message stands for the whole transaction, so it names no object as its sender.
    EXPECT_EQ(view.seen[0].sender, nullptr);
    EXPECT_EQ(other.Codes(), std::vector<int>{Gadget::kWidth});
    EXPECT_EQ(view.GetEnableCount(), 1);
    history.RemoveListener(&view);
    g->RemoveListener(&view);
    g->RemoveListener(&other);
}

TEST_F(VQUndoManagerTest, EndingWhileRecordingIsSuppressedStillCloses) {
    // Regression: the end was ignored under suppression, leaving the transaction open
    // and the listener deaf for good.
    Held g(NewGadget());
    RecordingListener view;
    history.AddListener(&view);
    VQBeginUndoTransaction(u"Edit", &view);
    g->SetWidth(3);
    // There is no matching resume here. The suppression is still on when the transaction ends,
    // which is the case under test.
    VQSuspendUndoRecording();
    VQEndUndoTransaction();
    EXPECT_EQ(Manager().GetNestingLevel(), 0u);
    EXPECT_FALSE(Manager().IsRecording());
    EXPECT_EQ(view.GetEnableCount(), 1);
    EXPECT_EQ(view.Codes(), std::vector<int>{93});
    EXPECT_EQ(Manager().GetSuppressionCount(), 0u);  // the outermost end resets it
    // The width was recorded before the suspension, so ending under suppression must keep the step
    // and not discard it.
    EXPECT_EQ(TransactionNames(history.GetUndoStack()), std::vector<std::u16string>{u"Edit"});
    history.RemoveListener(&view);
}

// Covers a pair that lies wholly inside a suspension, then a pair that begins under one and ends
// after it.
TEST_F(VQUndoManagerTest, SuppressedBeginAndEndPairUp) {
    Held g(NewGadget());
    VQBeginUndoTransaction(u"Outer");
    g->SetWidth(1);
    {
        VQUndoRecordingSuspender quiet;
        VQBeginUndoTransaction(u"Quiet");  // counts, records nothing
        // The height really changes but has no entry, which is why it is still 9 after the undo.
        g->SetHeight(9);
        VQEndUndoTransaction();  // closes only its own level
    }
    // Leaving the block ends the suspension, and the outer transaction goes on recording.
    EXPECT_TRUE(Manager().IsRecording());
    g->SetVisible(true);
    VQEndUndoTransaction();
    EXPECT_EQ(history.GetUndoStack().GetCount(), 2);  // width and visible
    VQUndoLastTransaction();
    EXPECT_EQ(g->width, 0);
    EXPECT_EQ(g->height, 9);
    EXPECT_FALSE(g->visible);

    // Begun under suppression: the pair opens nothing, and the end does not close a
    // transaction it did not open.
    VQSuspendUndoRecording();
    VQBeginUndoTransaction(u"Hollow");
    VQResumeUndoRecording();
    // Recording has been resumed, but the begin above opened nothing that could take this change.
    g->SetWidth(7);
    VQEndUndoTransaction();
    EXPECT_EQ(Manager().GetNestingLevel(), 0u);
    // The first step was undone above, so the stack was empty already and must have stayed so.
    EXPECT_TRUE(history.GetUndoStack().IsEmpty());
}

// Undo and redo go through the gadget's setter, so listeners get the normal property message first
// and then the messages of the replay.
TEST_F(VQUndoManagerTest, UndoAndRedoMoveTheStepAndTellTheObjects) {
    Held g(NewGadget());
    RecordingListener listener;
    g->AddListener(&listener);
    VQBeginUndoTransaction(u"Widen");
    g->SetWidth(5);
    VQEndUndoTransaction();
    // Read after the transaction has ended, so that the undo and the redo account for one count
    // each below.
    uint32_t serial = history.GetChangeSerial();
    listener.seen.clear();

    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(g->width, 0);
    // The setter's own message comes first, then 90 for an undo and 92 to close. A redo sends 91
    // in place of 90.
    EXPECT_EQ(listener.Codes(), (std::vector<int>{Gadget::kWidth, 90, 92}));
    EXPECT_TRUE(history.GetUndoStack().IsEmpty());
    EXPECT_EQ(TransactionNames(history.GetRedoStack()), std::vector<std::u16string>{u"Widen"});
    EXPECT_EQ(history.GetChangeSerial(), serial + 1);
    listener.seen.clear();

    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(g->width, 5);
    EXPECT_EQ(listener.Codes(), (std::vector<int>{Gadget::kWidth, 91, 92}));
    EXPECT_TRUE(history.GetRedoStack().IsEmpty());
    EXPECT_EQ(TransactionNames(history.GetUndoStack()), std::vector<std::u16string>{u"Widen"});
    EXPECT_EQ(history.GetChangeSerial(), serial + 2);
    g->RemoveListener(&listener);
}

TEST_F(VQUndoManagerTest, UndoOrRedoOfAnEmptyStackChangesNothing) {
    // Regression: an undo with nothing to undo left an empty marker on the redo stack
    // and advanced the change serial.
    uint32_t serial = history.GetChangeSerial();
    EXPECT_FALSE(VQUndoLastTransaction());
    EXPECT_FALSE(VQRedoLastTransaction());
    EXPECT_TRUE(history.GetRedoStack().IsEmpty());
    EXPECT_TRUE(history.GetUndoStack().IsEmpty());
    EXPECT_EQ(history.GetChangeSerial(), serial);
}

TEST_F(VQUndoManagerTest, UndoOfAStepWhoseSettersRecordNothingLeavesRedoAlone) {
    Held g(NewGadget());
    VQBeginUndoTransaction(u"A");
    g->SetWidth(1);
    VQEndUndoTransaction();
    VQUndoLastTransaction();
    // The undo of A left a step on the redo stack. Recording B drops it, so whatever is found
    // there at the end could only come from B's undo.
    VQBeginUndoTransaction(u"B");
    g->SetWidth(2);
    VQEndUndoTransaction();
    // B's undo records its overwritten value while suppressed: nothing reaches redo.
    VQSuspendUndoRecording();
    // Suppression stops the recording, not the replay, so the call still reports that a step was
    // undone.
    EXPECT_TRUE(VQUndoLastTransaction());
    VQResumeUndoRecording();
    EXPECT_TRUE(history.GetRedoStack().IsEmpty());
}

// Runs without the fixture, so no undo stack is attached to the manager and each call has to cope
// with that.
TEST(VQUndoManagerNoDocument, EverythingReportsFalse) {
    ASSERT_EQ(Manager().GetUndoStack(), nullptr);
    Held g(NewGadget());
    EXPECT_FALSE(VQBeginUndoTransaction(u"x"));
    EXPECT_FALSE(g->RecordIntChange(1, 1));
    // Follows a begin that was refused, so callers may pair the two without looking at the result
    // of the first.
    VQEndUndoTransaction();
    EXPECT_FALSE(VQUndoLastTransaction());
    EXPECT_FALSE(VQRedoLastTransaction());
    EXPECT_FALSE(VQClearRedoStack());
}

TEST_F(VQUndoManagerTest, RecordersRefuseOutsideTransactionsAndForUnrecordableObjects) {
    Held g(NewGadget());
    // The gadget is recordable, but no transaction is open.
    EXPECT_FALSE(g->RecordIntChange(1, 1));
    Gadget plain;  // never made recordable
    VQBeginUndoTransaction(u"x");
    EXPECT_FALSE(plain.RecordIntChange(1, 1));
    // The refused call must not leave a reference behind, since no entry exists that would ever
    // release it.
    EXPECT_EQ(plain.GetRefCount(), 0u);
    {
        VQUndoRecordingSuspender quiet;
        EXPECT_FALSE(g->RecordIntChange(1, 1));
    }
    EXPECT_TRUE(g->RecordIntChange(1, 1));
    VQEndUndoTransaction();
    // Of the four attempts only the last one met all the conditions and left an entry.
    EXPECT_EQ(history.GetUndoStack().GetCount(), 1);
}

// The counter passed to a gadget goes down when it is destroyed, which tells a deletion from a
// count that merely reached zero.
TEST(VQUndoObject, ReleaseDeletesOnlyRecordableObjects) {
    int live = 0;
    {
        Gadget plain(&live);
        plain.AddRef();
        EXPECT_EQ(plain.Release(), 0u);
        EXPECT_EQ(plain.Release(), 0u);  // never below 0, never deleted
        EXPECT_EQ(live, 1);
    }
    // NewGadget returns a recordable object with a count of 1, so the AddRef below gives 2.
    Gadget* counted = NewGadget(&live);
    EXPECT_EQ(counted->AddRef(), 2u);
    EXPECT_EQ(counted->Release(), 1u);
    EXPECT_EQ(live, 1);
    counted->Release();
    EXPECT_EQ(live, 0);
}

// Every kind round-trips through undo and redo, and the redo stack holds the value the
// undo overwrote.
struct KindCase {
    const char* name;
    // The kind expected for both the undo entry and the redo entry.
    int32_t kind;
    std::function<void(Gadget&)> change;
    // Checked after the undo; isChanged is checked after the edit and again after the redo.
    std::function<bool(const Gadget&)> isOriginal;
    std::function<bool(const Gadget&)> isChanged;
};

TEST_F(VQUndoManagerTest, EveryValueKindRoundTrips) {
    // Only the address matters. Being static, it can be named in the lambdas of the table without
    // a capture.
    static int anchor;
    std::vector<int32_t> tenStops{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // 32 bytes is the longest run kept inside an entry. In that case the undo entry holds the old
    // empty run and the redo entry the 32 bytes, so both ends of the inline range are used.
    std::vector<uint8_t> bytes32(32, 0xAB), bytes33(33, 0xCD);
    const KindCase cases[] = {
        {"int", VQUndoKindInt, [](Gadget& g) { g.SetWidth(-7); }, [](const Gadget& g) { return g.width == 0; },
         [](const Gadget& g) { return g.width == -7; }},
        {"bool", VQUndoKindBool, [](Gadget& g) { g.SetVisible(true); }, [](const Gadget& g) { return !g.visible; },
         [](const Gadget& g) { return g.visible; }},
        // Regression: the byte was kept as a flag, so a redo gave back 1 for 3.
        {"byte", VQUndoKindBool, [](Gadget& g) { g.SetAlign(3); }, [](const Gadget& g) { return g.align == 0; },
         [](const Gadget& g) { return g.align == 3; }},
        {"double", VQUndoKindDouble, [](Gadget& g) { g.SetScale(0.125); },
         [](const Gadget& g) { return g.scale == 1.0; }, [](const Gadget& g) { return g.scale == 0.125; }},
        {"pointer", VQUndoKindPointer, [](Gadget& g) { g.SetHandle(&anchor); },
         [](const Gadget& g) { return g.handle == nullptr; }, [](const Gadget& g) { return g.handle == &anchor; }},
        {"point", VQUndoKindPoint, [](Gadget& g) { g.SetOrigin(3, -4); },
         [](const Gadget& g) { return g.origin[0] == 0 && g.origin[1] == 0; },
         [](const Gadget& g) { return g.origin[0] == 3 && g.origin[1] == -4; }},
        {"rect", VQUndoKindRect, [](Gadget& g) { g.SetBounds({1, 2, 3, 4}); },
         [](const Gadget& g) { return g.bounds[3] == 0; },
         [](const Gadget& g) { return g.bounds[0] == 1 && g.bounds[1] == 2 && g.bounds[2] == 3 && g.bounds[3] == 4; }},
        {"size", VQUndoKindSize, [](Gadget& g) { g.SetExtent(640, 480); },
         [](const Gadget& g) { return g.extent[0] == 0 && g.extent[1] == 0; },
         [](const Gadget& g) { return g.extent[0] == 640 && g.extent[1] == 480; }},
        {"string", VQUndoKindString, [](Gadget& g) { g.SetLabel(u"caption"); },
         [](const Gadget& g) { return g.label.IsEmpty(); }, [](const Gadget& g) { return g.label == u"caption"; }},
        {"int array", VQUndoKindIntArray, [&](Gadget& g) { g.SetStops(tenStops); },
         [](const Gadget& g) { return g.stops.empty(); }, [&](const Gadget& g) { return g.stops == tenStops; }},
        {"bytes inline", VQUndoKindInlineBytes, [&](Gadget& g) { g.SetBlob(bytes32); },
         [](const Gadget& g) { return g.blob.empty(); }, [&](const Gadget& g) { return g.blob == bytes32; }},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.name);
        Held g(NewGadget());
        VQBeginUndoTransaction(u"Change");
        c.change(*g.g);
        VQEndUndoTransaction();
        // Makes sure that the edit took effect, since otherwise the check after the undo would
        // pass without proving anything.
        ASSERT_TRUE(c.isChanged(*g.g));
        // One setter call makes one entry, so the top of the stack is the entry of this change.
        EXPECT_EQ(history.GetUndoStack().GetTop()->GetKind(), c.kind);
        ASSERT_TRUE(VQUndoLastTransaction());
        EXPECT_TRUE(c.isOriginal(*g.g));
        // The redo side holds the value the undo overwrote, of the same kind.
        EXPECT_EQ(history.GetRedoStack().GetTop()->GetKind(), c.kind);
        ASSERT_TRUE(VQRedoLastTransaction());
        EXPECT_TRUE(c.isChanged(*g.g));
        // Releases the references that the entries hold on this gadget and gives the next case
        // empty stacks.
        history.Clear();
    }
}

TEST_F(VQUndoManagerTest, IntArraysAreKeptWholeAndByteRunsSpillToTheHeapPast32) {
    // Regression: arrays were cut to their first 8 values, so undo restored a
    // truncated array.
    Held g(NewGadget());
    std::vector<int32_t> ten{1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    // Written straight to the field, so this starting value is not recorded.
    g->stops = ten;
    VQBeginUndoTransaction(u"Stops");
    g->SetStops({42});
    VQEndUndoTransaction();
    VQUndoData* entry = history.GetUndoStack().GetTop();
    EXPECT_EQ(entry->GetKind(), VQUndoKindIntArray);
    // The entry holds the ten old values, not the single new one.
    EXPECT_EQ(entry->GetCount(), 10u);
    VQUndoLastTransaction();
    EXPECT_EQ(g->stops, ten);

    // The sizes surround the limit: 32 is the last one kept inline and 33 the first on the heap.
    // Zero must still make an entry, or undo could not bring back an empty run.
    for (uint32_t n : {0u, 1u, 32u, 33u, 1000u}) {
        SCOPED_TRACE(n);
        history.Clear();
        // The fill value is cut to a byte, so 1000 becomes 232. The comparison after the undo cuts
        // it in the same way.
        g->blob.assign(n, uint8_t(n));
        VQBeginUndoTransaction(u"Blob");
        g->SetBlob({9, 9, 9});
        VQEndUndoTransaction();
        // Fetched anew in each pass, because clearing the history has freed the entry looked at
        // before.
        entry = history.GetUndoStack().GetTop();
        EXPECT_EQ(entry->GetKind(), n <= 32 ? VQUndoKindInlineBytes : VQUndoKindHeapBytes);
        EXPECT_EQ(entry->GetCount(), n);
        VQUndoLastTransaction();
        EXPECT_EQ(g->blob, std::vector<uint8_t>(n, uint8_t(n)));
    }
}

TEST_F(VQUndoManagerTest, AnObjectNamedByAnEntryLivesAsLongAsTheEntry) {
    // Regression: object entries held no reference, so undo could restore a partner
    // that had been freed meanwhile.
    int live = 0;
    Held g(NewGadget());
    Gadget* partner = NewGadget(&live);
    // The gadget takes a reference of its own, which is why the test can release its reference
    // next.
    g->SetPartner(partner);  // outside a transaction: not recorded
    partner->Release();      // only g holds it now
    VQBeginUndoTransaction(u"Unlink");
    g->SetPartner(nullptr);
    VQEndUndoTransaction();
    EXPECT_EQ(live, 1);  // the undo entry keeps it
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(g->GetPartner(), partner);
    // Only the gadget holds it after the undo. The undo entry is gone, and the redo entry stores
    // the overwritten null.
    EXPECT_EQ(partner->GetRefCount(), 1u);
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(g->GetPartner(), nullptr);
    EXPECT_EQ(live, 1);  // now held by the undo stack alone
    history.Clear();
    EXPECT_EQ(live, 0);
}

// The first step stores the old null and the second the old sprite, so the sprite's life depends
// on the second entry once the test lets go.
TEST_F(VQUndoManagerTest, SpriteEntriesHoldAReference) {
    int live = 0;
    Held g(NewGadget());
    Gadget* sprite = NewGadget(&live);
    VQBeginUndoTransaction(u"Sprite");
    g->SetSprite(sprite);
    VQEndUndoTransaction();
    VQBeginUndoTransaction(u"Sprite");
    g->SetSprite(nullptr);
    VQEndUndoTransaction();
    // The gadget no longer points to the sprite, so only the second step's entry keeps it from
    // being deleted.
    sprite->Release();
    EXPECT_EQ(live, 1);
    VQUndoLastTransaction();
    EXPECT_EQ(g->GetSprite(), sprite);
    // The gadget drops the sprite again, but the redo entry made now stores it, so it lives until
    // the history is cleared.
    VQUndoLastTransaction();
    EXPECT_EQ(g->GetSprite(), nullptr);
    history.Clear();
    EXPECT_EQ(live, 0);
}

TEST_F(VQUndoManagerTest, EntriesKeepTheirObjectAlive) {
    int live = 0;
    Gadget* g = NewGadget(&live);
    VQBeginUndoTransaction(u"Edit");
    g->SetWidth(1);
    VQEndUndoTransaction();
    // One reference is the test's and one belongs to the entry, which must be able to call the
    // gadget when it is replayed.
    EXPECT_EQ(g->GetRefCount(), 2u);
    g->Release();
    EXPECT_EQ(live, 1);
    VQUndoLastTransaction();  // the redo entry holds it now
    EXPECT_EQ(live, 1);
    history.Clear();
    EXPECT_EQ(live, 0);
}

TEST_F(VQUndoManagerTest, TransactionNamesAndDescriptionsFromTheStringTable) {
    // Both tables are static and are handed over by address, so they stay valid for as long as the
    // module is registered.
    static const VQStringTableEntry strings[] = {{12101, u"Import"}};
    static const VQResourceModule module = {"undo test", strings, 1};
    VQAddResourceModule(&module);
    Held g(NewGadget());
    for (const char16_t* name : {u"First", u"Second"}) {
        VQBeginUndoTransaction(name);
        g->SetWidth(g->width + 1);
        VQEndUndoTransaction();
    }
    // Takes the description from the registered table by its number instead of from a literal.
    VQBeginUndoTransactionRes(12101);
    g->SetWidth(g->width + 1);
    VQEndUndoTransaction();
    // Number 0 gives the transaction an empty description, which leaves room for the text of the
    // entry recorded next.
    VQBeginUndoTransactionRes(0);
    g->RecordBoolChangeRes(false, Gadget::kVisible, 12101);
    VQEndUndoTransaction();
    // The transaction's own (empty) description stays; a later entry's description
    // fills only an empty one.
    EXPECT_EQ(TransactionNames(history.GetUndoStack()),
              (std::vector<std::u16string>{u"Import", u"Import", u"Second", u"First"}));
    // Unregister again, so that later tests do not find these strings.
    VQRemoveResourceModule(&module);
}

// The limit counts transactions. Each one here makes two entries, so a limit on entries would show
// a different result.
TEST_F(VQUndoManagerTest, AMaximumDropsTheOldestStep) {
    Held g(NewGadget());
    history.GetUndoStack().SetMaxTransactions(2);
    for (int i = 1; i <= 3; ++i) {
        VQBeginUndoTransaction(i == 1 ? u"one" : i == 2 ? u"two" : u"three");
        g->SetWidth(i);
        g->SetHeight(i);
        VQEndUndoTransaction();
    }
    EXPECT_EQ(TransactionNames(history.GetUndoStack()), (std::vector<std::u16string>{u"three", u"two"}));
    EXPECT_EQ(history.GetUndoStack().GetTransactionCount(), 2u);
    EXPECT_TRUE(VQUndoLastTransaction());
    EXPECT_TRUE(VQUndoLastTransaction());
    EXPECT_FALSE(VQUndoLastTransaction());
    // Undoing the third step gives 2 and undoing the second gives 1. The step that would lead back
    // to 0 was dropped.
    EXPECT_EQ(g->width, 1);
    EXPECT_EQ(history.GetUndoStack().GetTransactionCount(), 0u);

    // A maximum of 0 keeps nothing, and the refused transaction still gives its
    // listener back at its end.
    history.GetUndoStack().SetMaxTransactions(0);
    RecordingListener view;
    VQBeginUndoTransaction(u"none", &view);
    g->SetWidth(100);
    // The listener is paused although the transaction cannot be kept, so the end must still enable
    // it again.
    EXPECT_EQ(view.GetEnableCount(), 0);
    VQEndUndoTransaction();
    EXPECT_EQ(view.GetEnableCount(), 1);
    EXPECT_TRUE(history.GetUndoStack().IsEmpty());
    // The two steps undone above are gone as well, although this transaction kept nothing.
    EXPECT_TRUE(history.GetRedoStack().IsEmpty());
}

// The watcher queues messages while the gadget is being replayed, and the follower must get them
// only afterwards, without duplicates and in the requested order.
TEST_F(VQUndoManagerTest, DeferredChangesAreDeliveredOnceAfterTheReplayInOrder) {
    Held g(NewGadget());
    RecordingListener follower;
    // Nothing is being replayed, so the call refuses and the caller would have to send the message
    // itself.
    EXPECT_FALSE(VQQueueDeferredChange(&follower, nullptr, 8000, nullptr));

    RecordingListener watcher;
    bool replayFlagSeen = false;
    watcher.reaction = [&](VQChangeObject*, int code, void*) {
        // Let the replay's own messages, such as 90 and 92, pass without queuing anything.
        if (code != Gadget::kWidth && code != Gadget::kHeight) return;
        // This branch runs during the edits in the transaction, which send the same codes as the
        // replay does.
        if (!IsUndoOrRedoInProgress()) {
            EXPECT_FALSE(VQQueueDeferredChange(&follower, nullptr, 8000, nullptr));
            return;
        }
        EXPECT_TRUE(VQQueueDeferredChange(&follower, nullptr, 8000, nullptr));
        EXPECT_TRUE(VQQueueDeferredChange(&follower, nullptr, 8000, nullptr));  // again: once
        // Queued ahead of 8001 but delivered behind it, because 8001 asks for the place after
        // 8000. The last two arguments name the code to precede and the code to follow, with -1
        // for none.
        VQQueueDeferredChange(&follower, nullptr, 8002, nullptr);
        VQQueueDeferredChange(&follower, nullptr, 8001, nullptr, -1, 8000);  // after 8000
        VQQueueDeferredChange(&follower, nullptr, 7999, nullptr, 8000, -1);  // before 8000
        EXPECT_TRUE(follower.seen.empty());  // nothing yet
    };
    // Notes whether the replay still counts as running at the time of delivery.
    follower.reaction = [&](VQChangeObject*, int, void*) { replayFlagSeen = IsUndoOrRedoInProgress(); };
    g->AddListener(&watcher);
    VQBeginUndoTransaction(u"Edit");
    g->SetWidth(1);
    g->SetHeight(1);
    VQEndUndoTransaction();
    ASSERT_TRUE(VQUndoLastTransaction());
    // The undo sets height and width, so the watcher queues everything twice, yet each code
    // arrives once.
    EXPECT_EQ(follower.Codes(), (std::vector<int>{7999, 8000, 8001, 8002}));
    EXPECT_TRUE(replayFlagSeen);
    EXPECT_FALSE(IsUndoOrRedoInProgress());
    g->RemoveListener(&watcher);
}

TEST_F(VQUndoManagerTest, ReplayRefusesReentryAndClearingTheStackItFills) {
    Held g(NewGadget());
    RecordingListener meddler;
    // Both start as true, so finding them false later proves that the reaction ran and that both
    // calls were refused.
    bool undoAgain = true, clear = true;
    meddler.reaction = [&](VQChangeObject*, int code, void*) {
        if (code != Gadget::kWidth) return;
        undoAgain = VQUndoLastTransaction();
        clear = VQClearRedoStack();
    };
    // Two steps are needed: with only one, the nested undo would fail merely for lack of a step.
    for (int i = 1; i <= 2; ++i) {
        VQBeginUndoTransaction(u"Edit");
        g->SetWidth(i);
        VQEndUndoTransaction();
    }
    // Joins after the edits, so the reaction runs during the replay only.
    g->AddListener(&meddler);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_FALSE(undoAgain);
    EXPECT_FALSE(clear);
    // Only the second step was undone, from 2 to 1. A nested undo would have led to 0.
    EXPECT_EQ(g->width, 1);
    // The entry being saved for redo survived the attempt to clear that stack.
    EXPECT_EQ(history.GetRedoStack().GetCount(), 1);
    g->RemoveListener(&meddler);
}

}  // namespace

namespace {

using VQNamedUndoObjectTest = UndoTest;

TEST_F(VQNamedUndoObjectTest, RenamesAreRecordedOncePerTransactionAndNotified) {
    NamedPool pool;
    VQNamedUndoObject* object = pool.Make(u"old");
    RecordingListener listener;
    std::vector<std::u16string> texts;
    listener.reaction = [&](VQChangeObject*, int code, void* parameter) {
        // For code 100 the parameter points to the new name as text. It is copied at once, as the
        // name changes again later.
        if (code == 100) texts.emplace_back(static_cast<const char16_t*>(parameter));
    };
    object->AddListener(&listener);
    VQBeginUndoTransaction(u"Rename");
    object->SetName(u"new");
    object->SetName(u"new");  // unchanged: nothing at all
    object->SetName(u"newer");
    VQEndUndoTransaction();
    EXPECT_EQ(texts, (std::vector<std::u16string>{u"new", u"newer"}));
    // The second rename adds no entry, so the one kept still holds the name from before the
    // transaction.
    EXPECT_EQ(history.GetUndoStack().GetCount(), 1);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(object->GetName(), u"old");
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(object->GetName(), u"newer");
    // A null name is taken as an empty one.
    object->SetName(nullptr);  // outside a transaction: renamed, not recorded
    EXPECT_EQ(object->GetName(), u"");
    EXPECT_EQ(history.GetUndoStack().GetCount(), 1);
    object->RemoveListener(&listener);
}

TEST(VQNamedUndoObject, StoredFormAndCopies) {
    VQNamedUndoObject object;
    // The name has a letter outside ASCII, so a store that kept only plain characters would fail
    // the comparison.
    object.SetName(u"Sc\u00e8ne");
    object.SetValue(0xA1B2C3D4);
    std::vector<uint8_t> body = BodyBytes(object);
    ASSERT_GE(body.size(), 8u);
    EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.begin() + 4), (std::vector<uint8_t>{1, 0, 0, 0}));
    // The value is stored last with its low byte first, so 0xA1B2C3D4 ends the body as D4, C3, B2,
    // A1.
    EXPECT_EQ(std::vector<uint8_t>(body.end() - 4, body.end()), (std::vector<uint8_t>{0xD4, 0xC3, 0xB2, 0xA1}));
    std::unique_ptr<VQObject> read(RoundTrip(&object));
    auto* copy = VQDynamicCast<VQNamedUndoObject>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassID(), 2004);
    EXPECT_EQ(copy->GetName(), u"Sc\u00e8ne");
    EXPECT_EQ(copy->GetValue(), 0xA1B2C3D4u);

    // Changes only the low byte of the version and leaves the rest of the body valid, so the
    // version alone can cause the refusal.
    body[0] = 2;
    try {
        LoadBody(*copy, body);
        FAIL() << "version 2 was accepted";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::badSchema);
    }

    // Copies take name and value, not counts, flags or listeners.
    object.AddRef();
    // Together with the reference taken above and the listener below, this gives the original the
    // state that a copy must not inherit.
    object.SetMarked(true);
    RecordingListener listener;
    object.AddListener(&listener);
    VQNamedUndoObject duplicate(object);
    EXPECT_EQ(duplicate.GetName(), u"Sc\u00e8ne");
    EXPECT_EQ(duplicate.GetValue(), 0xA1B2C3D4u);
    EXPECT_EQ(duplicate.GetRefCount(), 0u);
    EXPECT_EQ(duplicate.GetUndoFlags(), 0u);
    EXPECT_EQ(duplicate.GetListenerCount(), 0);
    VQNamedUndoObject assigned;
    assigned.CopyFrom(object);
    VQNamedUndoObject& same = assigned;
    assigned = same;  // assignment to itself changes nothing
    EXPECT_EQ(assigned.GetName(), u"Sc\u00e8ne");
    object.RemoveListener(&listener);
    object.Release();  // not recordable: never deleted
}

// Queues one item of each of the three kinds during a replay and checks that the kind, not the
// time of queuing, decides the order.
TEST_F(VQUndoManagerTest, DeferredQueuesRunNotifiesThenCallsThenChanges) {
    struct Stepper : Gadget {
        // Records the sum of its two arguments, so the deferred call made with 1 and 1 shows up as
        // 2.
        void OnUndoStep(intptr_t first, intptr_t second) override { steps->push_back(int(first + second)); }
        std::vector<int>* steps;
    };
    std::vector<int> order;
    auto* g = new Stepper;
    // Must be set before any deferred call can run, because OnUndoStep writes through it.
    g->steps = &order;
    g->SetRefCounted();
    g->AddRef();
    RecordingListener follower, watcher;
    follower.reaction = [&](VQChangeObject*, int code, void*) { order.push_back(code); };
    watcher.reaction = [&](VQChangeObject* sender, int code, void*) {
        if (code == Gadget::kWidth && IsUndoOrRedoInProgress()) {
            // Queued in the reverse of the expected order: the change 3 first, then the call that
            // gives 2, then the notification 1.
            VQQueueDeferredChange(&follower, nullptr, 3, nullptr);
            EXPECT_TRUE(VQUndoManager::Get().QueueDeferredCall(g, 1, 1));
            EXPECT_TRUE(VQUndoManager::Get().QueueDeferredNotify(static_cast<VQChangeObject*>(sender), 1, nullptr));
        }
        // The deferred notification reaches the gadget's own listeners, so the watcher hears code
        // 1 here.
        if (code == 1) order.push_back(1);
    };
    g->AddListener(&watcher);
    // Like deferred changes, deferred calls are refused when no replay is running.
    EXPECT_FALSE(VQUndoManager::Get().QueueDeferredCall(g, 1, 1));
    VQBeginUndoTransaction(u"Edit");
    g->SetWidth(9);
    VQEndUndoTransaction();
    VQUndoLastTransaction();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    g->RemoveListener(&watcher);
    // Drops the entries' references first, so the Release below gives back the last one and
    // deletes the gadget.
    history.Clear();
    g->Release();
}

}  // namespace
