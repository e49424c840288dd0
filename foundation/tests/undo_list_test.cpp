/*
 * Checks the undoable object, string and name-sorted lists by editing them inside transactions,
 * replaying the edits with undo and redo, and comparing contents, listener messages and reference
 * counts. Tests that replay edits first make the list recordable with SetRefCounted and AddRef,
 * and close the transaction before they undo it. The history comes from the UndoTest fixture; its
 * entries hold references on lists and elements, so it is cleared before final counts are checked
 * or a list on the stack goes away. Elements come from a NamedPool, whose live counter shows when
 * an object is really deleted. The store tests go through archive bytes instead of the history.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "foundation/object/VQNamedObject.h"
#include "foundation/tests/undo_test_support.h"
#include "foundation/undo/containers/VQNamedUndoObjectList.h"
#include "foundation/undo/containers/VQStringUndoList.h"
#include "foundation/undo/containers/VQUndoObjectUndoList.h"

namespace {

// Copies the bare pointers, null elements included, and takes no references, so the result is good
// for comparing only while the elements live.
std::vector<VQUndoObject*> Elements(const VQUndoObjectUndoList& list) {
    std::vector<VQUndoObject*> elements;
    for (VQUndoObject* element : list) elements.push_back(element);
    return elements;
}

// Copies the characters out, so the result does not depend on the list staying unchanged.
std::vector<std::u16string> Texts(const VQStringUndoList& list) {
    std::vector<std::u16string> texts;
    for (const VQString& text : list) texts.emplace_back(text.c_str());
    return texts;
}

// The cast is unchecked and the element is dereferenced, so the list may hold only non-null
// VQNamedUndoObject elements.
std::vector<std::u16string> Names(const VQUndoObjectUndoList& list) {
    std::vector<std::u16string> names;
    for (VQUndoObject* element : list) names.emplace_back(static_cast<VQNamedUndoObject*>(element)->GetName().c_str());
    return names;
}

using VQUndoObjectUndoListTest = UndoTest;

// Follows one step of three edits through contents, messages and counts. The listener sees the
// edits in order, and the undo replays their inverses from the newest to the oldest.
TEST_F(VQUndoObjectUndoListTest, ThreeEditsInOneTransactionUndoAndRedoTogether) {
    NamedPool pool;
    auto* a = pool.Make(u"a");
    auto* b = pool.Make(u"b");
    VQUndoObjectUndoList list;
    // The list is a local variable, yet the last Release of a recordable object deletes it. The
    // extra reference taken here is never given back, so entries that come and go cannot bring the
    // count to zero.
    list.SetRefCounted();
    list.AddRef();
    RecordingListener listener;
    list.AddListener(&listener);

    VQBeginUndoTransaction(u"Edit");
    VQPosition nodeA = list.AddTail(a);
    // At this point a is the tail, so inserting after it is reported as 701, the code of an
    // addition at the tail, and not as 702.
    list.InsertAfter(nodeA, b);
    list.RemoveHead();
    VQEndUndoTransaction();
    EXPECT_EQ(Elements(list), std::vector<VQUndoObject*>{b});
    EXPECT_EQ(listener.seen, (std::vector<SeenChange>{{&list, 701, a}, {&list, 701, b}, {&list, 705, a}}));

    // Forget the messages of the edits, so that the next comparison covers the undo alone.
    listener.seen.clear();
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_TRUE(list.IsEmpty());
    // Newest first: re-add a at the head, drop the tail (b), drop the tail (a).
    EXPECT_EQ(listener.Codes(), (std::vector<int>{700, 90, 92, 706, 90, 92, 706, 90, 92}));
    // Redo adds a, adds b and removes the head again, which leaves b alone in the list.
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(Elements(list), std::vector<VQUndoObject*>{b});
    EXPECT_EQ(a->GetRefCount(), 1u + 1u);  // the pool, and the undo entry of its removal
    list.RemoveListener(&listener);
    // Dropping the entries releases the reference that a's removal held, so a goes from 2 to 1.
    // The list's own reference on b is untouched.
    history.Clear();
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(b->GetRefCount(), 2u);  // the pool and the list
}

// One edit on the list [a, b, c]: what it sends, and that undo restores [a, b, c] and
// redo repeats the edit.
struct ListEditCase {
    // Shown by SCOPED_TRACE, so a failure in the shared loop names its case.
    const char* name;
    // Runs inside an open transaction on a fresh list [a, b, c]; d is not in the list beforehand.
    std::function<void(VQUndoObjectUndoList&, VQUndoObject* const*)> edit;  // objects a, b, c, d
    std::vector<int> after;                                                   // indexes into a, b, c, d
    // Indexes are used because the objects are made anew for each case and have no addresses yet
    // when the table is built.
    std::vector<std::pair<int, int>> sent;                                    // code, index of parameter (-1 null)
    std::vector<int> undoSends;  // codes the undo sends to the list, without 90 and 92
};

// Runs each case on its own list through edit, undo, redo and a second undo, checking the contents
// after every stage.
TEST_F(VQUndoObjectUndoListTest, EveryEditIsUndoneAndRedone) {
    // Looks the position up when the edit runs. A position belongs to one list, and the lists do
    // not exist yet when the table is built.
    auto node = [](VQUndoObjectUndoList& l, int i) { return l.FindIndex(i); };
    // An insertion is reported by where it lands: 700 at the head, 701 at the tail, 702 or 703 in
    // the middle. Undo likewise picks its code from the place it restores. RemoveAt of the middle
    // sends 704 and leaves [a, c]; its undo puts b back before c with 703. RemoveAll takes c, b
    // and a from the tail with 706 each, so undo adds a, b and c at the tail with 701 each.
    const ListEditCase cases[] = {
        {"AddHead", [](auto& l, auto o) { l.AddHead(o[3]); }, {3, 0, 1, 2}, {{700, 3}}, {705}},
        {"AddTail", [](auto& l, auto o) { l.AddTail(o[3]); }, {0, 1, 2, 3}, {{701, 3}}, {706}},
        {"InsertBefore middle", [&](auto& l, auto o) { l.InsertBefore(node(l, 1), o[3]); }, {0, 3, 1, 2},
         {{703, 3}}, {704}},
        {"InsertBefore head", [&](auto& l, auto o) { l.InsertBefore(node(l, 0), o[3]); }, {3, 0, 1, 2},
         {{700, 3}}, {705}},
        {"InsertBefore null", [](auto& l, auto o) { l.InsertBefore(nullptr, o[3]); }, {3, 0, 1, 2}, {{700, 3}},
         {705}},
        {"InsertAfter middle", [&](auto& l, auto o) { l.InsertAfter(node(l, 1), o[3]); }, {0, 1, 3, 2},
         {{702, 3}}, {704}},
        {"InsertAfter tail", [&](auto& l, auto o) { l.InsertAfter(node(l, 2), o[3]); }, {0, 1, 2, 3},
         {{701, 3}}, {706}},
        {"InsertAfter null", [](auto& l, auto o) { l.InsertAfter(nullptr, o[3]); }, {0, 1, 2, 3}, {{701, 3}},
         {706}},
        {"RemoveAt first", [&](auto& l, auto) { l.RemoveAt(node(l, 0)); }, {1, 2}, {{704, 0}}, {700}},
        {"RemoveAt middle", [&](auto& l, auto) { l.RemoveAt(node(l, 1)); }, {0, 2}, {{704, 1}}, {703}},
        {"RemoveAt last", [&](auto& l, auto) { l.RemoveAt(node(l, 2)); }, {0, 1}, {{704, 2}}, {701}},
        {"RemoveHead", [](auto& l, auto) { l.RemoveHead(); }, {1, 2}, {{705, 0}}, {700}},
        {"RemoveTail", [](auto& l, auto) { l.RemoveTail(); }, {0, 1}, {{706, 2}}, {701}},
        {"SetAt", [&](auto& l, auto o) { l.SetAt(node(l, 1), o[3]); }, {0, 3, 2}, {{707, 3}}, {707}},
        {"SetAt same element", [&](auto& l, auto o) { l.SetAt(node(l, 1), o[1]); }, {0, 1, 2}, {{707, 1}},
         {707}},
        {"SetAt null", [&](auto& l, auto) { l.SetAt(node(l, 1), nullptr); }, {0, -1, 2}, {{707, -1}}, {707}},
        {"RemoveAll", [](auto& l, auto) { l.RemoveAll(); }, {}, {{706, 2}, {706, 1}, {706, 0}},
         {701, 701, 701}},
    };
    for (const ListEditCase& c : cases) {
        SCOPED_TRACE(c.name);
        int live = 0;
        VQUndoObject* objects[4];
        {
            NamedPool pool;
            const char16_t* names[] = {u"a", u"b", u"c", u"d"};
            for (int i = 0; i < 4; ++i) objects[i] = pool.Make(names[i]);
            // Made on the heap because the Release at the end of the case drops the last reference
            // and the list then deletes itself.
            auto* list = new VQUndoObjectUndoList;
            list->SetRefCounted();
            list->AddRef();
            // Filled before the listener joins and before the transaction begins, so these
            // additions are neither seen nor recorded.
            for (int i = 0; i < 3; ++i) list->AddTail(objects[i]);
            RecordingListener listener;
            list->AddListener(&listener);
            // Turns indexes into this case's pointers, with -1 for a null element, and compares
            // identity and order.
            auto expect = [&](const std::vector<int>& indexes) {
                std::vector<VQUndoObject*> want;
                for (int i : indexes) want.push_back(i < 0 ? nullptr : objects[i]);
                EXPECT_EQ(Elements(*list), want);
            };

            VQBeginUndoTransaction(u"Edit");
            c.edit(*list, objects);
            VQEndUndoTransaction();
            expect(c.after);
            std::vector<SeenChange> sent;
            // The expected messages can be built only now, when the list and the objects have
            // addresses.
            for (auto [code, index] : c.sent) sent.push_back({list, code, index < 0 ? nullptr : objects[index]});
            EXPECT_EQ(listener.seen, sent);

            listener.seen.clear();
            ASSERT_TRUE(VQUndoLastTransaction());
            expect({0, 1, 2});
            std::vector<int> undoCodes;
            // Each replayed entry is followed by 90 and 92, as the first test spells out. Leaving
            // them out keeps one code per inverse edit.
            for (int code : listener.Codes())
                if (code != 90 && code != 92) undoCodes.push_back(code);
            EXPECT_EQ(undoCodes, c.undoSends);
            ASSERT_TRUE(VQRedoLastTransaction());
            expect(c.after);
            // A second undo shows that the redo put back a complete step and not just the
            // contents.
            ASSERT_TRUE(VQUndoLastTransaction());
            expect({0, 1, 2});

            list->RemoveListener(&listener);
            history.Clear();
            // After the last undo the list is [a, b, c] again, so those three count the pool and
            // the list, 2 in all. The object d is held by the pool alone, even in the cases that
            // had inserted it.
            for (int i = 0; i < 4; ++i) EXPECT_EQ(objects[i]->GetRefCount(), i < 3 ? 2u : 1u) << i;
            list->Release();
            live = pool.live;
            // The list released its references but deleted no element, because the pool still
            // holds one on each of the four.
            EXPECT_EQ(live, 4);
        }
    }
}

// Changes the list outside any transaction after a step was recorded, so that the recorded inverse
// no longer fits the contents.
TEST_F(VQUndoObjectUndoListTest, UndoOfARemovalPastTheEndOrOfAMissingNodeIsHarmless) {
    NamedPool pool;
    VQUndoObjectUndoList list;
    list.SetRefCounted();
    list.AddRef();
    list.AddTail(pool.Make(u"a"));
    VQBeginUndoTransaction(u"Edit");
    // A null position makes InsertAfter append, which gives [a, b] and an entry whose inverse
    // removes b from the tail.
    list.InsertAfter(nullptr, pool.Make(u"b"));  // 701
    VQEndUndoTransaction();
    // The list shrinks behind the undo's back: the inverse finds no node and does nothing.
    list.RemoveTail();
    // The first call took b and this one takes a. Neither is recorded, so the addition of b is
    // still the newest step.
    list.RemoveTail();
    // The result tells that a step was replayed, not that it changed anything, so it is true even
    // here.
    EXPECT_TRUE(VQUndoLastTransaction());
    EXPECT_TRUE(list.IsEmpty());
    // Entries still name the list, which goes out of scope before the fixture does, so they have
    // to go first.
    history.Clear();
}

// Compares who owns a removed element with and without an open transaction. MakeLoose gives
// objects on which the pool holds no reference, so their deletion shows in pool.live.
TEST_F(VQUndoObjectUndoListTest, RemovalOutsideATransactionReleasesAtOnce) {
    NamedPool pool;
    auto* list = new VQUndoObjectUndoList;
    list->SetRefCounted();
    list->AddRef();
    RecordingListener listener;
    list->AddListener(&listener);

    // Inside a transaction the removal's entry keeps the element.
    VQNamedUndoObject* kept = pool.MakeLoose(u"kept");
    // From here on the list holds the only reference.
    list->AddTail(kept);
    VQBeginUndoTransaction(u"Remove");
    list->RemoveTail();
    VQEndUndoTransaction();
    EXPECT_EQ(pool.live, 1);
    // The list has let go, so this one reference is the entry's. Clearing the history then deletes
    // the element.
    EXPECT_EQ(kept->GetRefCount(), 1u);
    history.Clear();
    EXPECT_EQ(pool.live, 0);

    // Outside one nothing keeps it: it is deleted after the listeners heard of it.
    VQNamedUndoObject* lone = pool.MakeLoose(u"lone");
    list->AddTail(lone);
    // Drop the message of the addition, so that only the removal is compared below.
    listener.seen.clear();
    list->RemoveTail();
    EXPECT_EQ(pool.live, 0);
    // The object is already deleted here, so lone serves only as an address to compare and must
    // not be dereferenced.
    EXPECT_EQ(listener.seen, (std::vector<SeenChange>{{list, 706, lone}}));
    EXPECT_TRUE(history.GetUndoStack().IsEmpty());
    list->RemoveListener(&listener);
    list->Release();
}

// A list that is destroyed empties itself from the tail and tells its listeners, but adds nothing
// to the history even while a transaction is open.
TEST_F(VQUndoObjectUndoListTest, DestructionRecordsNothingAndReleasesTheElements) {
    NamedPool pool;
    auto* a = pool.Make(u"a");
    auto* b = pool.Make(u"b");
    auto* list = new VQUndoObjectUndoList;
    list->SetRefCounted();
    list->AddRef();
    list->AddTail(a);
    list->AddTail(b);
    RecordingListener listener;
    list->AddListener(&listener);
    // Without an open transaction nothing would be recorded anyway, and the empty undo stack below
    // would prove nothing.
    VQBeginUndoTransaction(u"Drop");
    list->Release();  // the last reference: the list deletes itself
    VQEndUndoTransaction();
    EXPECT_TRUE(history.GetUndoStack().IsEmpty());
    // Asserted rather than expected, because the next two lines index into the messages. The tail
    // b leaves first, then a.
    ASSERT_EQ(listener.Codes(), (std::vector<int>{706, 706}));
    EXPECT_EQ(listener.seen[0].parameter, b);
    EXPECT_EQ(listener.seen[1].parameter, a);
    EXPECT_EQ(a->GetRefCount(), 1u);
    EXPECT_EQ(b->GetRefCount(), 1u);
}

// Uses no fixture, so there is no history whose entries could keep the element alive and hide an
// early release.
TEST(VQUndoObjectUndoList, SettingTheElementThatIsThereKeepsIt) {
    // Regression: the old element was released before the new one was counted, so
    // storing the element already there freed it when the list held the only reference.
    NamedPool pool;
    VQUndoObjectUndoList list;
    VQNamedUndoObject* only = pool.MakeLoose(u"only");
    // The list now holds the sole reference, the case in which the order of counting and releasing
    // matters.
    list.AddTail(only);
    list.SetAt(list.GetHeadPosition(), only);
    EXPECT_EQ(pool.live, 1);
    EXPECT_EQ(only->GetRefCount(), 1u);
    list.RemoveAll();
    EXPECT_EQ(pool.live, 0);
}

// Also pins down how the list treats a null element and positions outside its range.
TEST_F(VQUndoObjectUndoListTest, ListenersJoinAndLeaveEveryElement) {
    NamedPool pool;
    VQUndoObjectUndoList list;
    list.AddTail(pool.Make(u"a"));
    // The null stands between two real elements, so the calls for all elements must step over it
    // and still reach the second one.
    list.AddTail(nullptr);
    list.AddTail(pool.Make(u"b"));
    RecordingListener listener;
    list.AddListenerToAll(&listener);
    for (VQUndoObject* element : list)
        if (element) {
            EXPECT_TRUE(element->HasListener(&listener));
        }
    list.RemoveListenerFromAll(&listener);
    for (VQUndoObject* element : list)
        if (element) {
            EXPECT_FALSE(element->HasListener(&listener));
        }
    // Null is searched for like any other element and is found at index 1.
    EXPECT_EQ(list.IndexOf(nullptr), 1);
    EXPECT_EQ(list.GetIndex(list.GetTailPosition()), 2);
    // There are three elements, so 3 is the first index past the end. Both this and a negative
    // index give null instead of failing.
    EXPECT_EQ(list.GetAtIndex(3), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    list.RemoveAll();
}

// Nulls are not stored, so a reloaded list can be shorter than the one written and later indexes
// shift down.
TEST(VQUndoObjectUndoListStore, RoundTripSkipsNullsAndMakesElementsRecordable) {
    NamedPool pool;
    VQUndoObjectUndoList list;
    list.AddTail(pool.Make(u"first"));
    list.AddTail(nullptr);
    list.AddTail(pool.Make(u"second"));
    std::unique_ptr<VQObject> read(RoundTrip(&list));
    auto* copy = VQDynamicCast<VQUndoObjectUndoList>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassID(), 2014);
    // Three elements went in and the null was left out, so the stored count must be 2 as well, or
    // loading would read too far.
    ASSERT_EQ(copy->GetCount(), 2);
    EXPECT_EQ(Names(*copy), (std::vector<std::u16string>{u"first", u"second"}));
    for (VQUndoObject* element : *copy) {
        // Loaded elements are ready for undo recording, and the copy holds the only reference on
        // each.
        EXPECT_TRUE(element->IsRefCounted());
        EXPECT_EQ(element->GetRefCount(), 1u);
    }

    // A named list is stored as a plain object list.
    VQNamedUndoObjectList named;
    named.AddSorted(pool.Make(u"x"));
    EXPECT_EQ(named.GetClassID(), 2014);
    EXPECT_EQ(BodyBytes(named), BodyBytes(named));
    std::unique_ptr<VQObject> namedCopy(RoundTrip(&named));
    // The sorted class does not survive storing: the reader gets the base class, which has no
    // AddSorted or Resort of its own to keep the order.
    EXPECT_EQ(namedCopy->GetRuntimeClass(), VQ_RUNTIME_CLASS(VQUndoObjectUndoList));
    named.RemoveAll();
    list.RemoveAll();
}

// Each of the three inputs breaks one rule of the stored form and must end in its own exception
// cause.
TEST(VQUndoObjectUndoListStore, RefusesAnotherVersionAndForeignElements) {
    VQUndoObjectUndoList list;
    // Version 2 as a u32, low byte first, then a u16 count of 0. With no elements to read, only
    // the version can cause the refusal.
    std::vector<uint8_t> version2{2, 0, 0, 0, 0, 0};
    try {
        LoadBody(list, version2);
        // Reached only if LoadBody returns, which would mean that the bad input was taken.
        FAIL() << "version 2 was accepted";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::badSchema);
    }

    // A stored VQNamedObject (not undoable) where an element belongs.
    VQNamedObject foreign;
    VQMemoryFile file;
    {
        VQArchive ar(&file, VQArchive::store);
        // Writes the list's body by hand: version 1, a count of 1 and the object. All but the
        // class of the element is valid.
        ar.WriteU32(1);
        ar.WriteCount(1);
        ar.WriteObject(&foreign);
        ar.Close();
    }
    // Taken after the archive is closed, so the bytes are complete.
    std::vector<uint8_t> bytes(file.GetData(), file.GetData() + file.GetLength());
    try {
        LoadBody(list, bytes);
        FAIL() << "a foreign element was accepted";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::badClass);
    }
    // Neither refused load left an element behind.
    EXPECT_TRUE(list.IsEmpty());

    // A count that runs past the data ends with the end-of-data error.
    std::vector<uint8_t> truncated{1, 0, 0, 0, 50, 0};
    try {
        // The bytes give version 1 and a count of 50 with no element after it, so reading the
        // first element already fails.
        LoadBody(list, truncated);
        FAIL() << "a truncated list was accepted";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::endOfFile);
    }
}

// ---- string list ----

using VQStringUndoListTest = UndoTest;

// Runs the string list through the same cycle of edit, undo and redo. Listeners learn which kind
// of edit took place but get no text with it.
TEST_F(VQStringUndoListTest, EditsUndoAndRedoWithNullParameters) {
    struct Case {
        const char* name;
        std::function<void(VQStringUndoList&)> edit;
        std::vector<std::u16string> after;
        std::vector<int> sent;
    };
    // Each code is 600 below the object list's code for the same edit, for example 103 against 703
    // for an insertion before a middle node.
    const Case cases[] = {
        {"AddHead", [](auto& l) { l.AddHead(u"z"); }, {u"z", u"a", u"b", u"c"}, {100}},
        {"AddTail", [](auto& l) { l.AddTail(u"z"); }, {u"a", u"b", u"c", u"z"}, {101}},
        {"InsertBefore middle", [](auto& l) { l.InsertBefore(l.FindIndex(2), u"z"); }, {u"a", u"b", u"z", u"c"},
         {103}},
        {"InsertBefore head", [](auto& l) { l.InsertBefore(l.FindIndex(0), u"z"); }, {u"z", u"a", u"b", u"c"},
         {100}},
        {"RemoveAt last", [](auto& l) { l.RemoveAt(l.FindIndex(2)); }, {u"a", u"b"}, {104}},
        {"RemoveAt middle", [](auto& l) { l.RemoveAt(l.FindIndex(1)); }, {u"a", u"c"}, {104}},
        {"RemoveHead", [](auto& l) { EXPECT_EQ(l.RemoveHead(), u"a"); }, {u"b", u"c"}, {105}},
        {"RemoveTail", [](auto& l) { EXPECT_EQ(l.RemoveTail(), u"c"); }, {u"a", u"b"}, {106}},
        {"RemoveAll", [](auto& l) { l.RemoveAll(); }, {}, {106, 106, 106}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VQStringUndoList list;
        list.SetRefCounted();
        list.AddRef();
        for (const char16_t* text : {u"a", u"b", u"c"}) list.AddTail(text);
        RecordingListener listener;
        list.AddListener(&listener);
        VQBeginUndoTransaction(u"Edit");
        c.edit(list);
        VQEndUndoTransaction();
        EXPECT_EQ(Texts(list), c.after);
        EXPECT_EQ(listener.Codes(), c.sent);
        for (const SeenChange& change : listener.seen) EXPECT_EQ(change.parameter, nullptr);
        ASSERT_TRUE(VQUndoLastTransaction());
        EXPECT_EQ(Texts(list), (std::vector<std::u16string>{u"a", u"b", u"c"}));
        ASSERT_TRUE(VQRedoLastTransaction());
        EXPECT_EQ(Texts(list), c.after);
        list.RemoveListener(&listener);
        // The list ends with this pass of the loop, so the entries that name it must be gone
        // before then.
        history.Clear();
    }
}

// The empty text in the middle must come back as an element of its own, not be skipped as a null
// object is.
TEST(VQStringUndoListStore, ThreeTextsRoundTrip) {
    VQStringUndoList list;
    for (const char16_t* text : {u"one", u"", u"three"}) list.AddTail(text);
    std::vector<uint8_t> body = BodyBytes(list);
    // u32 version, u16 count, then archive strings (0xFF 0xFFFE marks wide text).
    ASSERT_GE(body.size(), 6u);
    // Version 1 in four bytes and the count 3 in two, both low byte first.
    EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.begin() + 6), (std::vector<uint8_t>{1, 0, 0, 0, 3, 0}));
    std::unique_ptr<VQObject> read(RoundTrip(&list));
    auto* copy = VQDynamicCast<VQStringUndoList>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(Texts(*copy), (std::vector<std::u16string>{u"one", u"", u"three"}));
}

// ---- named list ----

using VQNamedUndoObjectListTest = UndoTest;

// Shows that a sorted insertion reports where the element landed, and that a refused one leaves no
// trace.
TEST_F(VQNamedUndoObjectListTest, AddSortedKeepsNameOrderAndRefusesEqualNames) {
    NamedPool pool;
    VQNamedUndoObjectList list;
    list.SetRefCounted();
    list.AddRef();
    RecordingListener listener;
    list.AddListener(&listener);
    for (const char16_t* name : {u"m", u"c", u"x", u"a", u"B"}) EXPECT_NE(list.AddSorted(pool.Make(name)), nullptr);
    // Capital B is 0x42 and small a is 0x61, so B comes first.
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"B", u"a", u"c", u"m", u"x"}));  // ordinal order
    // In the empty list m counts as a tail addition. Then c goes to the head, x to the tail, and a
    // and B each to the head.
    EXPECT_EQ(listener.Codes(), (std::vector<int>{701, 700, 701, 700, 700}));

    listener.seen.clear();
    // An equal name gives a null position, and neither the count nor the listeners notice the
    // attempt.
    EXPECT_EQ(list.AddSorted(pool.Make(u"c")), nullptr);
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_TRUE(listener.seen.empty());

    EXPECT_EQ(list.GetNamedAt(list.FindByName(u"m"))->GetName(), u"m");
    EXPECT_EQ(list.FindByName(u"M"), nullptr);  // exact
    EXPECT_EQ(list.FindByName(u"q"), nullptr);
    list.RemoveListener(&listener);
    list.RemoveAll();
}

// The rename and the move are separate entries in one transaction, so a single undo has to reverse
// both.
TEST_F(VQNamedUndoObjectListTest, ResortAfterARenameIsOneUndoableStep) {
    NamedPool pool;
    VQNamedUndoObjectList list;
    list.SetRefCounted();
    list.AddRef();
    for (const char16_t* name : {u"a", u"b", u"c"}) list.AddSorted(pool.Make(name));
    auto* a = static_cast<VQNamedUndoObject*>(list.GetHead());

    VQBeginUndoTransaction(u"Rename");
    // Rename first: Resort places the element by the name it has at the time of the call.
    a->SetName(u"d");
    list.Resort(a);
    VQEndUndoTransaction();
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"b", u"c", u"d"}));
    // The move is undone before the name, as the newest entry is replayed first.
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"b", u"c", u"d"}));
    history.Clear();
    list.RemoveAll();
}

// Regression: an element only the list held was freed as it left the list and then put
// back freed (a folder renamed with no undo step recording, say).
TEST_F(VQNamedUndoObjectListTest, ResortHoldsAnElementOnlyTheListOwns) {
    NamedPool pool;
    VQNamedUndoObjectList list;
    list.SetRefCounted();
    list.AddRef();
    for (const char16_t* name : {u"a", u"b"}) list.AddSorted(pool.Make(name));
    VQNamedUndoObject* loose = pool.MakeLoose(u"c");
    list.AddSorted(loose);
    {
        // While recording is suspended no entry takes a reference on the element, so nothing but
        // Resort itself can hold it between leaving the list and returning.
        VQUndoRecordingSuspender quiet;
        loose->SetName(u"0");
        list.Resort(loose);
    }
    EXPECT_EQ(pool.live, 3);
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"0", u"a", u"b"}));
    // Back to the list's single reference, so whatever Resort held meanwhile has been released.
    EXPECT_EQ(loose->GetRefCount(), 1u);
    // That was the last reference on the loose element, so it is deleted and only the pool's two
    // remain.
    list.RemoveAll();
    EXPECT_EQ(pool.live, 2);
}

TEST_F(VQNamedUndoObjectListTest, ResortToANamePresentKeepsTheElement) {
    // Regression: the element was taken out and, its name being present, never put
    // back, so the list lost it (and released it).
    NamedPool pool;
    VQNamedUndoObjectList list;
    list.SetRefCounted();
    list.AddRef();
    for (const char16_t* name : {u"a", u"b", u"c"}) list.AddSorted(pool.Make(name));
    auto* a = static_cast<VQNamedUndoObject*>(list.GetHead());
    VQBeginUndoTransaction(u"Rename");
    a->SetName(u"b");
    // Unlike AddSorted, Resort has to accept a name that is already present; it puts the element
    // behind its equal.
    list.Resort(a);
    VQEndUndoTransaction();
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.IndexOf(a), 1);  // after the other "b"
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"b", u"b", u"c"}));
    EXPECT_EQ(a->GetRefCount(), 4u);  // pool, list, the rename's entry, the removal's entry
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(Names(list), (std::vector<std::u16string>{u"a", u"b", u"c"}));
    // The very same object is back at the head, not merely one with the same name.
    EXPECT_EQ(list.GetHead(), a);
    history.Clear();
    list.RemoveAll();
}

}  // namespace
