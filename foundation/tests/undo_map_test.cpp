/*
 * Runs the same checks on four hash maps that record their edits for undo: 32-bit or text keys,
 * each with 32-bit or object values. The typed tests take keys, values, misses and notification
 * codes from MapTraits, so one test body serves all four maps. The fixture hands each test a map
 * holding entries 0 to 2, a listener whose setup events are already dropped, and a fourth value to
 * insert. Edits go between the begin and the end of a transaction and are then undone and redone.
 * The plain tests at the end pin details such as stored byte order and key spelling.
 */
#include <gtest/gtest.h>

#include <memory>

#include "foundation/tests/undo_test_support.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "foundation/undo/containers/VQUndoMapDWORDToUndoObject.h"
#include "foundation/undo/containers/VQUndoMapStringToDWORD.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"

namespace {

// The i-th key of bucket 1 of the 17 (32-bit keys: (key >> 4) mod 17), none of them
// a KeyOf key.
uint32_t CollidingNumber(int i) { return 0x10u + uint32_t(i + 1) * 17u * 0x10u; }

// The i-th text "c<n>" whose hash falls into bucket 5 of the 17.
VQString CollidingText(int i) {
    VQStringKeyTraits traits;
    // found++ is reached only for a text that hits bucket 5, so it counts hits and not candidates:
    // for i = 2 two hits go by and the third is returned. The loop has no bound of its own; it
    // ends when enough texts have collided.
    for (int n = 0, found = 0;; ++n) {
        VQString key = VQString::Formatted(u"c%d", n);
        if (traits.Hash(key) % 17 == 5 && found++ == i) return key;
    }
}

// What differs between the four maps, for the typed tests.
template <typename Map>
struct MapTraits;

template <>
struct MapTraits<VQUndoMapDWORDToDWORD> {
    using Key = uint32_t;
    using Value = uint32_t;
    // The code of an addition. The tests expect kAdd + 1 for a replaced value and kAdd + 2 for a
    // removal, so this map sends 300, 301 and 302.
    static constexpr int kAdd = 300;
    static constexpr int kClassId = 2018;
    static Key KeyOf(int i) { return uint32_t(i) * 0x10u; }
    static Key CollidingKeyOf(int i) { return CollidingNumber(i); }
    static Value ValueOf(NamedPool&, int i) { return uint32_t(i) + 1000u; }
    static Value Miss() { return 0; }
    // The value as the listener receives it. A number travels in the pointer itself, so the value
    // 1003 arrives as address 1003 and must only be compared, not followed.
    static void* Param(Value v) { return reinterpret_cast<void*>(uintptr_t(v)); }
};
template <>
struct MapTraits<VQUndoMapDWORDToUndoObject> {
    using Key = uint32_t;
    using Value = VQUndoObject*;
    static constexpr int kAdd = 300;
    static constexpr int kClassId = 2011;
    static Key KeyOf(int i) { return uint32_t(i) * 0x10u; }
    static Key CollidingKeyOf(int i) { return CollidingNumber(i); }
    // Makes a new object on each call, so the fixture calls it once per index and keeps the
    // pointer in values for later comparisons.
    static Value ValueOf(NamedPool& pool, int i) { return pool.Make(VQString::Formatted(u"v%d", i).c_str()); }
    static Value Miss() { return nullptr; }
    static void* Param(Value v) { return v; }
};
template <>
struct MapTraits<VQUndoMapStringToDWORD> {
    using Key = VQString;
    using Value = uint32_t;
    static constexpr int kAdd = 400;
    static constexpr int kClassId = 2012;
    static Key KeyOf(int i) { return VQString::Formatted(u"key%d", i); }
    static Key CollidingKeyOf(int i) { return CollidingText(i); }
    static Value ValueOf(NamedPool&, int i) { return uint32_t(i) + 1000u; }
    // A missing key reads as all bits set here, while the map from 32-bit keys to 32-bit values
    // gives 0.
    static Value Miss() { return 0xFFFFFFFFu; }
    static void* Param(Value v) { return reinterpret_cast<void*>(uintptr_t(v)); }
};
template <>
struct MapTraits<VQUndoMapStringToUndoObject> {
    using Key = VQString;
    using Value = VQUndoObject*;
    static constexpr int kAdd = 500;
    static constexpr int kClassId = 2013;
    static Key KeyOf(int i) { return VQString::Formatted(u"key%d", i); }
    static Key CollidingKeyOf(int i) { return CollidingText(i); }
    static Value ValueOf(NamedPool& pool, int i) { return pool.Make(VQString::Formatted(u"v%d", i).c_str()); }
    static Value Miss() { return nullptr; }
    static void* Param(Value v) { return v; }
};

template <typename Map>
class UndoMapTest : public UndoTest {
protected:
    using T = MapTraits<Map>;
    // Fills the map outside any transaction and keeps values[3] out of it for the tests to insert.
    // Clearing seen last drops the three additions, so a test can compare the whole list of events
    // exactly.
    void SetUp() override {
        UndoTest::SetUp();
        map = new Map;
        map->SetRefCounted();
        map->AddRef();
        map->AddListener(&listener);
        for (int i = 0; i < 3; ++i) {
            values.push_back(T::ValueOf(pool, i));
            map->SetAt(T::KeyOf(i), values[i]);
        }
        values.push_back(T::ValueOf(pool, 3));
        listener.seen.clear();
    }
    // The listener is detached while both it and the map exist. The test's own reference goes
    // last, so the map is still there during the base teardown, and the pool, a member, outlives
    // that release.
    void TearDown() override {
        map->RemoveListener(&listener);
        UndoTest::TearDown();
        map->Release();
    }
    // Ignores the result of Lookup, which sets value on a miss too, so a key that is not there
    // gives T::Miss() instead of an uninitialized value.
    typename T::Value Get(int i) {
        typename T::Value value;
        map->Lookup(T::KeyOf(i), value);
        return value;
    }

    NamedPool pool;
    Map* map = nullptr;
    RecordingListener listener;
    std::vector<typename T::Value> values;
};

using MapTypes = ::testing::Types<VQUndoMapDWORDToDWORD, VQUndoMapDWORDToUndoObject, VQUndoMapStringToDWORD,
                                  VQUndoMapStringToUndoObject>;
TYPED_TEST_SUITE(UndoMapTest, MapTypes);

TYPED_TEST(UndoMapTest, ReplacingAValueSendsTheReplaceCodeAndUndoRestoresIt) {
    using T = MapTraits<TypeParam>;
    VQBeginUndoTransaction(u"Set");
    this->map->SetAt(T::KeyOf(1), this->values[3]);
    VQEndUndoTransaction();
    // The whole list is compared, so a replacement must send one event only, not a removal
    // followed by an addition, and it must carry the new value.
    EXPECT_EQ(this->listener.seen, (std::vector<SeenChange>{{this->map, T::kAdd + 1, T::Param(this->values[3])}}));
    EXPECT_EQ(this->Get(1), this->values[3]);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(this->Get(1), this->values[1]);
    // The redo side holds the value the undo replaced.
    VQUndoData* redo = this->history.GetRedoStack().GetTop();
    ASSERT_NE(redo, nullptr);
    EXPECT_EQ(redo->GetPropertyId(), T::kAdd + 1);
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(this->Get(1), this->values[3]);
}

TYPED_TEST(UndoMapTest, AddAndRemoveAreUndone) {
    using T = MapTraits<TypeParam>;
    VQBeginUndoTransaction(u"Edit");
    this->map->SetAt(T::KeyOf(3), this->values[3]);
    EXPECT_TRUE(this->map->RemoveKey(T::KeyOf(0)));
    // Removing a key that is not there returns false and sends nothing: the list below holds one
    // addition and one removal, in the order of the calls.
    EXPECT_FALSE(this->map->RemoveKey(T::KeyOf(7)));
    VQEndUndoTransaction();
    EXPECT_EQ(this->listener.seen, (std::vector<SeenChange>{{this->map, T::kAdd, T::Param(this->values[3])},
                                                            {this->map, T::kAdd + 2, T::Param(this->values[0])}}));
    typename T::Value value;
    EXPECT_FALSE(this->map->Lookup(T::KeyOf(0), value));
    EXPECT_EQ(value, T::Miss());
    // Three entries, one added and one removed, make 3 again, before and after the undo. The count
    // alone would not show the edit, so the lookups have to.
    EXPECT_EQ(this->map->GetCount(), 3);

    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(this->map->GetCount(), 3);
    EXPECT_EQ(this->Get(0), this->values[0]);
    EXPECT_FALSE(this->map->Lookup(T::KeyOf(3), value));
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(this->Get(3), this->values[3]);
    EXPECT_FALSE(this->map->Lookup(T::KeyOf(0), value));
}

TYPED_TEST(UndoMapTest, EmptyingTheMapNotifiesEveryRemovalAndIsUndoable) {
    // Regression: RemoveAll recorded its removals but told no listener.
    using T = MapTraits<TypeParam>;
    std::vector<typename T::Value> order;
    typename T::Key key;
    typename T::Value value;
    // The order is read before the map is emptied, since RemoveAll is expected to send its
    // removals in the order of iteration, one for each entry.
    for (VQPosition pos = this->map->GetStartPosition(); pos;) {
        this->map->GetNextAssoc(pos, key, value);
        order.push_back(value);
    }
    VQBeginUndoTransaction(u"Clear");
    this->map->RemoveAll();
    VQEndUndoTransaction();
    EXPECT_TRUE(this->map->IsEmpty());
    std::vector<SeenChange> expected;
    for (auto v : order) expected.push_back({this->map, T::kAdd + 2, T::Param(v)});
    EXPECT_EQ(this->listener.seen, expected);
    ASSERT_TRUE(VQUndoLastTransaction());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(this->Get(i), this->values[i]);
}

TYPED_TEST(UndoMapTest, StoredAndLoadedMapsHoldTheSameAssociations) {
    using T = MapTraits<TypeParam>;
    // The caller owns the loaded map through read; copy is only a typed view of it and is null if
    // the class came back wrong.
    std::unique_ptr<VQObject> read(RoundTrip(this->map));
    auto* copy = VQDynamicCast<TypeParam>(read.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetClassID(), T::kClassId);
    ASSERT_EQ(copy->GetCount(), 3);
    // Same order of iteration, same keys; object values come back as new objects.
    VQPosition a = this->map->GetStartPosition(), b = copy->GetStartPosition();
    while (a && b) {
        typename T::Key ka, kb;
        typename T::Value va, vb;
        this->map->GetNextAssoc(a, ka, va);
        copy->GetNextAssoc(b, kb, vb);
        EXPECT_EQ(ka, kb);
        if constexpr (std::is_same_v<typename T::Value, VQUndoObject*>) {
            EXPECT_EQ(static_cast<VQNamedUndoObject*>(va)->GetName(), static_cast<VQNamedUndoObject*>(vb)->GetName());
            // The loaded object must be reference counted and held by the loaded map alone, so
            // that the map frees it.
            EXPECT_TRUE(vb->IsRefCounted());
            EXPECT_EQ(vb->GetRefCount(), 1u);
        } else {
            EXPECT_EQ(va, vb);
        }
    }
    // The loop stops when either walk ends. Equal positions here mean both are null, so neither
    // map has entries left over.
    EXPECT_EQ(a, b);

    // Version 2 in four bytes, low byte first, then a count of 0 in two bytes. Nothing but the
    // version can make this body unacceptable.
    std::vector<uint8_t> version2{2, 0, 0, 0, 0, 0};
    try {
        LoadBody(*copy, version2);
        FAIL() << "version 2 was accepted";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::badSchema);
    }
}

// Four keys of one chain, two of them removed in one step. Without the mend undo put
// them back at the head of the chain, and a load entered the chain in reverse: either
// way the map stored other bytes than before.
TYPED_TEST(UndoMapTest, UndoAndALoadKeepTheOrderOfAChain) {
    using T = MapTraits<TypeParam>;
    // New keys enter at the head, so these four stand as 3, 2, 1, 0 in their chain.
    for (int i = 0; i < 4; ++i) this->map->SetAt(T::CollidingKeyOf(i), this->values[size_t(i)]);
    const std::vector<uint8_t> stored = BodyBytes(*this->map);
    VQBeginUndoTransaction(u"Remove");
    // Key 1 leaves from between 2 and 0, then key 0 from behind 2. Undo runs backwards: 0 returns
    // behind 2, then 1 between them, which gives 3, 2, 1, 0 again.
    this->map->RemoveKey(T::CollidingKeyOf(1));
    this->map->RemoveKey(T::CollidingKeyOf(0));
    VQEndUndoTransaction();
    const std::vector<uint8_t> removed = BodyBytes(*this->map);
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(BodyBytes(*this->map), stored);
    ASSERT_TRUE(VQRedoLastTransaction());
    EXPECT_EQ(BodyBytes(*this->map), removed);
    // A second undo, after the redo, brings the full chain back so that the load is tested with
    // all four colliding keys.
    ASSERT_TRUE(VQUndoLastTransaction());
    std::unique_ptr<VQObject> read(RoundTrip(this->map));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(BodyBytes(*read), stored);
}

TYPED_TEST(UndoMapTest, DestructionRecordsNothing) {
    using T = MapTraits<TypeParam>;
    auto* other = new TypeParam;
    other->SetRefCounted();
    other->AddRef();
    other->SetAt(T::KeyOf(5), this->values[0]);
    VQBeginUndoTransaction(u"Drop");
    // This drops the only reference, so the map is destroyed inside the open transaction. Giving
    // up its entry there must not count as an edit, and a transaction without records leaves the
    // undo stack empty.
    other->Release();
    VQEndUndoTransaction();
    EXPECT_TRUE(this->history.GetUndoStack().IsEmpty());
    if constexpr (std::is_same_v<typename T::Value, VQUndoObject*>) {
        EXPECT_EQ(this->values[0]->GetRefCount(), 2u);  // the pool and this test's map
    }
}

// ---- what only some maps do ----

TEST(VQUndoMapLayout, BucketsDecideTheStoredOrder) {
    // 32-bit keys: bucket (key >> 4) mod 17, new keys at the head of their chain.
    VQUndoMapDWORDToDWORD map;
    // Each value is its key plus 1, stored low byte first: 0x120 and 0x121 become 0x20, 1, 0, 0,
    // 0x21, 1, 0, 0.
    for (uint32_t key : {0x10u, 0x00u, 0x120u, 0x20u}) map.SetAt(key, key + 1);
    // 0x00 in bucket 0; 0x10 and 0x120 in bucket 1 (0x120 added later, first); 0x20 in 2.
    std::vector<uint8_t> want{1, 0, 0, 0, 4, 0,                   // version, count
                              0x00, 0, 0, 0, 0x01, 0, 0, 0,       //
                              0x20, 1, 0, 0, 0x21, 1, 0, 0,       //
                              0x10, 0, 0, 0, 0x11, 0, 0, 0,       //
                              0x20, 0, 0, 0, 0x21, 0, 0, 0};
    EXPECT_EQ(BodyBytes(map), want);

    // Text keys: h = h * 33 + c, bucket h mod 17 ("a" = 97 -> 12, "b" -> 13, "" -> 0).
    VQUndoMapStringToDWORD names;
    // Added against the order of the buckets, so the values come out as 0, 1, 2 only if the walk
    // goes by bucket and not by insertion.
    names.SetAt(u"b", 2);
    names.SetAt(u"a", 1);
    names.SetAt(u"", 0);
    VQString key;
    uint32_t value;
    std::vector<uint32_t> order;
    for (VQPosition pos = names.GetStartPosition(); pos;) {
        names.GetNextAssoc(pos, key, value);
        order.push_back(value);
    }
    EXPECT_EQ(order, (std::vector<uint32_t>{0, 1, 2}));
}

TEST(VQUndoMapLayout, CaseInsensitiveKeysKeepTheirFirstSpelling) {
    VQUndoMapStringToDWORD names;
    names.SetCaseSensitive(false);
    names.SetAt(u"Button", 7);
    // Matches the entry made as Button, so the value changes to 8 while the key object in the map
    // stays as it was and the count stays 1.
    names.SetAt(u"BUTTON", 8);
    uint32_t value = 0;
    EXPECT_TRUE(names.Lookup(u"button", value));
    EXPECT_EQ(value, 8u);
    EXPECT_EQ(names.GetCount(), 1);
    VQString key;
    VQPosition pos = names.GetStartPosition();
    names.GetNextAssoc(pos, key, value);
    EXPECT_EQ(key, u"Button");

    // Without the call to SetCaseSensitive the spelling has to match. The miss also overwrites
    // value, which held 8 from the walk above.
    VQUndoMapStringToDWORD exact;
    exact.SetAt(u"Button", 7);
    EXPECT_FALSE(exact.Lookup(u"button", value));
    EXPECT_EQ(value, 0xFFFFFFFFu);
}

using VQUndoMapCaseTest = UndoTest;

TEST_F(VQUndoMapCaseTest, UndoingARemovalRestoresTheStoredSpelling) {
    auto* names = new VQUndoMapStringToDWORD;
    names->SetRefCounted();
    names->AddRef();
    names->SetCaseSensitive(false);
    names->SetAt(u"Button", 7);
    VQBeginUndoTransaction(u"Remove");
    // The record of this removal has to take the key from the map and not from the argument, or
    // undo would bring back BUTTON.
    names->RemoveKey(u"BUTTON");
    VQEndUndoTransaction();
    VQUndoLastTransaction();
    VQString key;
    uint32_t value;
    VQPosition pos = names->GetStartPosition();
    names->GetNextAssoc(pos, key, value);
    EXPECT_EQ(key, u"Button");
    EXPECT_EQ(value, 7u);
    // The history lets go of its entries before the test gives up its own reference to the map.
    history.Clear();
    names->Release();
}

TEST(VQUndoMapDWORDToUndoObject, StoreMarkedWritesOnlyMarkedValues) {
    NamedPool pool;
    VQUndoMapDWORDToUndoObject map;
    VQNamedUndoObject* values[3] = {pool.Make(u"zero"), pool.Make(u"one"), pool.Make(u"two")};
    for (uint32_t i = 0; i < 3; ++i) map.SetAt(i * 0x10u, values[i]);
    map.SetAt(0x30, nullptr);  // null counts as unmarked
    values[0]->SetMarked(true);
    values[2]->SetMarked(true);

    VQMemoryFile file;
    {
        VQArchive ar(&file, VQArchive::store);
        map.StoreMarked(ar);
        ar.Close();
    }
    file.Seek(0, VQFile::begin);
    VQArchive in(&file, VQArchive::load);
    // The version comes first, then the count, then a key and an object for each entry. The count
    // must cover the marked values only, 2 of the 4 entries, or a reader would run past the end.
    EXPECT_EQ(in.ReadU32(), 1u);
    ASSERT_EQ(in.ReadCount(), 2u);
    for (const char16_t* name : {u"zero", u"two"}) {
        uint32_t key = in.ReadU32();
        std::unique_ptr<VQObject> object(in.ReadObject());
        auto* named = VQDynamicCast<VQNamedUndoObject>(object.get());
        ASSERT_NE(named, nullptr);
        EXPECT_EQ(named->GetName(), name);
        // The second letter tells the two names apart: zero was stored under 0x00 and two under
        // 0x20.
        EXPECT_EQ(key, name[1] == u'e' ? 0x00u : 0x20u);
    }

    // A loading archive is left alone.
    std::vector<uint8_t> bytes{9, 9, 9, 9};
    VQMemoryFile input(bytes.data(), uint32_t(bytes.size()), false);
    VQArchive load(&input, VQArchive::load);
    // Had the call read anything, the next four bytes would no longer be the nines, or there would
    // be none left.
    map.StoreMarked(load);
    EXPECT_EQ(load.ReadU32(), 0x09090909u);
    map.RemoveAll();
}

TEST(VQUndoMapDWORDToUndoObject, ReplacingAValueWithItselfKeepsItAlive) {
    int live = 0;
    {
        NamedPool pool;
        VQUndoMapDWORDToUndoObject map;
        VQNamedUndoObject* only = pool.MakeLoose(u"only");
        // The pool keeps no reference to a loose object, so the map's reference is the only one
        // and the count of 1 below is the map's.
        map.SetAt(1, only);
        map.SetAt(1, only);  // released before it was counted again, it would be freed here
        EXPECT_EQ(only->GetRefCount(), 1u);
        EXPECT_EQ(only->GetName(), u"only");
        map.RemoveAll();
        // Read here because the pool is gone after the block. RemoveAll dropped the last
        // reference, so no object may be alive.
        live = pool.live;
    }
    EXPECT_EQ(live, 0);
}

}  // namespace
