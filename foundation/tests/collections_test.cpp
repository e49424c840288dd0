#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "foundation/archive/VQArchive.h"
#include "foundation/collections/VQArray.h"
#include "foundation/collections/VQLitePtrList.h"
#include "foundation/collections/VQList.h"
#include "foundation/collections/VQMap.h"
#include "foundation/collections/VQNamedObjectList.h"
#include "foundation/io/VQMemoryFile.h"

TEST(VQList, NodesComeFromBlocks) {
    VQPtrList list(10);
    int values[11];
    for (int i = 0; i < 10; ++i) list.AddTail(&values[i]);
    EXPECT_EQ(list.BlockCount(), 1);
    list.AddTail(&values[10]);
    EXPECT_EQ(list.BlockCount(), 2);
    while (!list.IsEmpty()) list.RemoveAt(list.GetHeadPosition());
    EXPECT_EQ(list.BlockCount(), 0);
}

TEST(VQList, InsertFindAndOrder) {
    VQStringList list;
    VQPosition b = list.AddTail(VQString(u"b"));
    list.AddHead(VQString(u"a"));
    list.InsertAfter(b, VQString(u"d"));
    list.InsertBefore(list.Find(VQString(u"d")), VQString(u"c"));
    list.InsertBefore(nullptr, VQString(u"0"));
    list.InsertAfter(nullptr, VQString(u"e"));
    std::vector<std::u16string> seen;
    for (const VQString& s : list) seen.emplace_back(s.View());
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"0", u"a", u"b", u"c", u"d", u"e"}));
    EXPECT_EQ(list.GetAt(list.FindIndex(3)), u"c");
    EXPECT_EQ(list.FindIndex(6), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    // Find continues after the node given.
    list.AddTail(VQString(u"a"));
    VQPosition first = list.Find(VQString(u"a"));
    VQPosition second = list.Find(VQString(u"a"), first);
    EXPECT_NE(second, nullptr);
    EXPECT_EQ(second, list.GetTailPosition());
    EXPECT_EQ(list.RemoveTail(), u"a");
    EXPECT_EQ(list.RemoveHead(), u"0");
    EXPECT_EQ(list.GetCount(), 5);
}

TEST(VQArray, GrowthSteps) {
    VQObArray array;
    array.SetSize(100);
    EXPECT_EQ(array.GetCapacity(), 100);
    array.SetSize(101);
    EXPECT_EQ(array.GetCapacity(), 112);  // 100 / 8 = 12

    VQDWORDArray small;
    small.SetSize(8);
    EXPECT_EQ(small.GetCapacity(), 8);
    small.SetSize(9);
    EXPECT_EQ(small.GetCapacity(), 12);  // at least 4

    VQPtrArray pointers;  // grow step 32
    pointers.Add(nullptr);
    pointers.Add(nullptr);
    EXPECT_EQ(pointers.GetCapacity(), 33);

    VQDWORDArray step;
    step.SetSize(10, 100);
    step.SetSize(11);
    EXPECT_EQ(step.GetCapacity(), 110);
    step.SetSize(0);
    EXPECT_EQ(step.GetCapacity(), 0);
}

TEST(VQArray, ShrinkKeepsSlotsAndRegrowResetsThem) {
    VQDWORDArray a;
    for (uint32_t i = 0; i < 6; ++i) a.Add(i + 1);
    EXPECT_EQ(a.GetCapacity(), 9);  // 1, then 1 + 4, then 5 + 4
    a.SetSize(2);
    EXPECT_EQ(a.GetCapacity(), 9);
    a.SetSize(4);
    EXPECT_EQ(a[2], 0u);
    EXPECT_EQ(a[3], 0u);
    a.RemoveAt(0, 1);
    EXPECT_EQ(a.GetSize(), 3);
    EXPECT_EQ(a[0], 2u);
    a.InsertAt(1, 9, 2);
    EXPECT_EQ(a.GetSize(), 5);
    EXPECT_EQ(a[1], 9u);
    EXPECT_EQ(a[2], 9u);
    EXPECT_EQ(a[3], 0u);

    VQStringArray strings;
    strings.SetAtGrow(3, VQString(u"x"));
    EXPECT_EQ(strings.GetSize(), 4);
    EXPECT_TRUE(strings[0].IsEmpty());
    strings.SetAtGrow(5, strings[3]);  // the value lives in the array being grown
    EXPECT_EQ(strings[5], u"x");
}

TEST(VQMap, MissConventions) {
    VQMapPtrToDWord ptrToDword;
    uint32_t dword = 7;
    EXPECT_FALSE(ptrToDword.Lookup(&dword, dword));
    EXPECT_EQ(dword, 0xFFFFFFFFu);

    VQMapPtrToPtr ptrToPtr;
    void* p = &dword;
    EXPECT_FALSE(ptrToPtr.Lookup(&dword, p));
    EXPECT_EQ(p, &dword);

    VQMapDWordToDWord dwordToDword;
    dword = 5;
    EXPECT_FALSE(dwordToDword.Lookup(3, dword));
    EXPECT_EQ(dword, 0u);
    EXPECT_EQ(dwordToDword[3], 0u);
    EXPECT_TRUE(dwordToDword.Lookup(3, dword));

    VQMapStringToDWord strings;
    dword = 1;
    EXPECT_FALSE(strings.Lookup(VQString(u"x"), dword));
    EXPECT_EQ(dword, 0xFFFFFFFFu);
}

TEST(VQMap, IterationFollowsBucketsAndChains) {
    VQMapDWordToDWord map;
    // Buckets of (key >> 4) mod 17: 0x10 -> 1, 0x110 -> 0, 0x00 -> 0, 0x20 -> 2.
    map[0x10] = 1;
    map[0x00] = 2;
    map[0x110] = 3;  // heads bucket 0's chain before 0x00
    map[0x20] = 4;
    std::vector<uint32_t> keys;
    VQPosition pos = map.GetStartPosition();
    while (pos) {
        uint32_t key = 0, value = 0;
        map.GetNextAssoc(pos, key, value);
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<uint32_t>{0x110, 0x00, 0x10, 0x20}));
    EXPECT_TRUE(map.RemoveKey(0x00));
    EXPECT_FALSE(map.RemoveKey(0x00));
    EXPECT_EQ(map.GetCount(), 3);

    VQMapDWordToDWord empty;
    EXPECT_EQ(empty.GetStartPosition(), nullptr);
}

TEST(VQMap, StringKeysAndCaseFolding) {
    VQMapStringToDWord map;
    map.SetCaseSensitive(false);
    map[VQString(u"Name")] = 1;
    uint32_t value = 0;
    EXPECT_TRUE(map.Lookup(VQString(u"NAME"), value));
    EXPECT_EQ(value, 1u);
    map[VQString(u"nAmE")] = 2;
    EXPECT_EQ(map.GetCount(), 1);

    VQMapStringToDWord exact;
    exact[VQString(u"Name")] = 1;
    EXPECT_FALSE(exact.Lookup(VQString(u"name"), value));
    // The bucket of a string key is its hash modulo the table size; entries present
    // move into a new table ("Name" hashes to 2912417, bucket 4 of 7).
    exact.InitHashTable(7);
    exact[VQString(u"ab")] = 9;  // 3299 mod 7 = 2
    exact[VQString(u"b")] = 8;   // 98 mod 7 = 0
    std::vector<std::u16string> order;
    exact.ForEach([&](const VQString& key, uint32_t) { order.emplace_back(key.View()); });
    EXPECT_EQ(order, (std::vector<std::u16string>{u"b", u"ab", u"Name"}));
}

TEST(VQMap, StringMapRoundTripsThroughTheArchive) {
    VQMapStringToDWord map;
    map[VQString(u"one")] = 1;
    map[VQString(u"two")] = 2;
    map[VQString(u"zwölf")] = 12;
    VQMemoryFile file(256);
    {
        VQArchive ar(&file, VQArchive::store);
        map.Serialize(ar);
    }
    file.Seek(0, 0);
    VQMapStringToDWord loaded;
    {
        VQArchive ar(&file, VQArchive::load);
        loaded.Serialize(ar);
    }
    EXPECT_EQ(loaded.GetCount(), 3);
    uint32_t value = 0;
    EXPECT_TRUE(loaded.Lookup(VQString(u"zwölf"), value));
    EXPECT_EQ(value, 12u);

    // Any version but 1 is refused.
    uint8_t bad[] = {2, 0, 0, 0, 0, 0};
    VQMemoryFile badFile(bad, sizeof bad, false);
    VQArchive ar(&badFile, VQArchive::load);
    VQMapStringToDWord refused;
    try {
        refused.Serialize(ar);
        FAIL() << "version 2 accepted";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::badSchema);
    }
}

TEST(VQNamedObjectList, SortedInsertAndLookup) {
    VQNamedObjectList list;
    VQNamedObject b, a, c, dup;
    b.SetDisplayName(u"beta");
    a.SetDisplayName(u"alpha");
    c.SetDisplayName(u"gamma");
    c.SetName(u"third");
    dup.SetDisplayName(u"beta");
    EXPECT_NE(list.InsertSorted(&b), nullptr);
    EXPECT_NE(list.InsertSorted(&c), nullptr);
    EXPECT_NE(list.InsertSorted(&a), nullptr);
    EXPECT_EQ(list.InsertSorted(&dup), nullptr);
    EXPECT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetNamedAt(list.GetHeadPosition()), &a);
    EXPECT_EQ(list.GetNamedAt(list.GetTailPosition()), &c);
    EXPECT_EQ(list.GetNamedAt(list.FindByName(u"third")), &c);
    EXPECT_EQ(list.FindByName(u"Third"), nullptr);
    // Stored as a plain object list.
    EXPECT_EQ(list.GetClassID(), 2006);
    list.RemoveAll();
}

TEST(VQLitePtrList, RemovalDuringBroadcastIsDeferred) {
    VQLitePtrList list;
    int a = 1, b = 2, c = 3, d = 4;
    list.AddTail(&a);
    list.AddTail(&b);
    list.AddTail(&c);
    std::vector<int> calls;
    list.Broadcast([&](void* p) {
        int v = *static_cast<int*>(p);
        calls.push_back(v);
        if (v == 1) {
            EXPECT_TRUE(list.Remove(&a));  // removes itself: stays until the walk ends
            EXPECT_TRUE(list.Remove(&b));  // a later one: skipped in this walk
            EXPECT_TRUE(list.CancelRemove(&b));  // ...unless taken back
            EXPECT_TRUE(list.Remove(&c));
            list.AddTail(&d);  // added behind the current node: reached by this walk
            // A nested broadcast sees the pending removals too.
            int nested = 0;
            list.Broadcast([&](void*) { ++nested; });
            EXPECT_EQ(nested, 2);  // b and d
            EXPECT_EQ(list.GetCount(), 4);
        }
    });
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_FALSE(list.CancelRemove(&b));
    EXPECT_FALSE(list.Remove(&a));
    EXPECT_TRUE(list.Remove(&b));
    EXPECT_EQ(list.GetHeadOrNull(), &d);
}

TEST(VQContainers, SerialisedFormsRoundTrip) {
    VQMemoryFile file(1024);
    VQStringArray strings;
    strings.Add(VQString(u"x"));
    strings.Add(VQString());
    VQStringList list;
    list.AddTail(VQString(u"first"));
    VQDWORDArray words;
    words.Add(0x01020304);
    VQObList objects;
    auto* named = new VQNamedObject;
    named->SetName(u"n");
    objects.AddTail(named);
    objects.AddTail(nullptr);
    {
        VQArchive ar(&file, VQArchive::store, /*bigEndian=*/true);
        strings.Serialize(ar);
        list.Serialize(ar);
        words.Serialize(ar);
        ar.WriteObject(&objects);
    }
    // Integer words stay little-endian in a big-endian archive.
    const uint8_t* data = file.GetData();
    bool found = false;
    for (int64_t i = 0; i + 4 <= file.GetLength(); ++i)
        if (data[i] == 4 && data[i + 1] == 3 && data[i + 2] == 2 && data[i + 3] == 1) found = true;
    EXPECT_TRUE(found);
    file.Seek(0, 0);
    VQArchive ar(&file, VQArchive::load, true);
    VQStringArray strings2;
    strings2.Serialize(ar);
    VQStringList list2;
    list2.Serialize(ar);
    VQDWORDArray words2;
    words2.Serialize(ar);
    VQObList* objects2 = ar.ReadObjectOf<VQObList>();
    ASSERT_NE(objects2, nullptr);
    EXPECT_EQ(strings2.GetSize(), 2);
    EXPECT_EQ(strings2[0], u"x");
    EXPECT_EQ(list2.GetHead(), u"first");
    EXPECT_EQ(words2[0], 0x01020304u);
    ASSERT_EQ(objects2->GetCount(), 2);
    auto* named2 = VQDynamicCast<VQNamedObject>(objects2->GetHead());
    ASSERT_NE(named2, nullptr);
    EXPECT_EQ(named2->GetName(), u"n");
    EXPECT_EQ(objects2->GetTail(), nullptr);
    objects2->DeleteAllObjects();
    delete objects2;
    objects.DeleteAllObjects();
}

TEST(VQContainers, HugeStoredCountsFailWithoutHugeAllocations) {
    // count 0xFFFF then u32 0x7FFFFFFF, followed by a single string.
    uint8_t bytes[] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFE, 0xFF, 0x01, 'a', 0};
    VQMemoryFile file(bytes, sizeof bytes, false);
    VQArchive ar(&file, VQArchive::load);
    VQStringArray strings;
    try {
        strings.Serialize(ar);
        FAIL() << "a count past the data was accepted";
    } catch (const VQArchiveException& e) {
        EXPECT_EQ(e.m_cause, VQArchiveException::endOfFile);
    }
    EXPECT_LE(strings.GetCapacity(), 4096);
}

// ---- String-keyed maps: the hash and bucket order decide the stored byte order ----

namespace {

std::vector<std::u16string> KeysInOrder(const VQMapStringToDWord& map) {
    std::vector<std::u16string> keys;
    VQPosition pos = map.GetStartPosition();
    while (pos) {
        VQString key;
        uint32_t value = 0;
        map.GetNextAssoc(pos, key, value);
        keys.emplace_back(key.View());
    }
    return keys;
}

}  // namespace

TEST(VQMap, StringHashWrapsAt32Bits) {
    EXPECT_EQ(VQHashKey(u"abcdefghijklmnop"), 977873800u);
    EXPECT_EQ(VQHashKey(u"\uffff\uffff\uffff\uffff\uffff\uffff\uffff"),
              [] {
                  uint32_t h = 0;
                  for (int i = 0; i < 7; ++i) h = h * 33u + 0xFFFFu;
                  return h;
              }());
}

TEST(VQMap, StringMapOrderAndStoredBytes) {
    // Default table of 17 buckets: "ab" 3299 -> 1, "q" 113 -> 11, "a" 97 and "r" 114
    // -> 12 (the later insertion heads the chain), "b" 98 -> 13.
    VQMapStringToDWord map;
    EXPECT_EQ(map.GetHashTableSize(), 17u);
    const char16_t* inserted[] = {u"a", u"b", u"q", u"r", u"ab"};
    for (uint32_t i = 0; i < 5; ++i) map[VQString(inserted[i])] = i + 1;
    EXPECT_EQ(KeysInOrder(map), (std::vector<std::u16string>{u"ab", u"q", u"r", u"a", u"b"}));

    VQMemoryFile stored(256);
    {
        VQArchive ar(&stored, VQArchive::store);
        map.Serialize(ar);
    }
    // The same bytes written by hand: u32 version 1, count, then key and u32 value in
    // iteration order.
    VQMemoryFile expected(256);
    {
        VQArchive ar(&expected, VQArchive::store);
        ar.WriteU32(1);
        ar.WriteCount(5);
        const std::pair<const char16_t*, uint32_t> entries[] = {{u"ab", 5}, {u"q", 3}, {u"r", 4}, {u"a", 1}, {u"b", 2}};
        for (auto [key, value] : entries) {
            ar << VQString(key);
            ar.WriteU32(value);
        }
    }
    ASSERT_EQ(stored.GetLength(), expected.GetLength());
    EXPECT_EQ(std::memcmp(stored.GetData(), expected.GetData(), size_t(stored.GetLength())), 0);

    // Reloading enters the pairs in stored order with operator[], each at the head of
    // its chain: keys that share a bucket come back in reverse order ("a" now heads
    // bucket 12), and a second round trip restores the first order.
    stored.Seek(0, 0);
    VQMapStringToDWord loaded;
    {
        VQArchive ar(&stored, VQArchive::load);
        loaded.Serialize(ar);
    }
    EXPECT_EQ(KeysInOrder(loaded), (std::vector<std::u16string>{u"ab", u"q", u"a", u"r", u"b"}));
    VQMemoryFile again(256);
    {
        VQArchive ar(&again, VQArchive::store);
        loaded.Serialize(ar);
    }
    again.Seek(0, 0);
    VQMapStringToDWord twice;
    {
        VQArchive ar(&again, VQArchive::load);
        twice.Serialize(ar);
    }
    EXPECT_EQ(KeysInOrder(twice), KeysInOrder(map));
    uint32_t value = 0;
    EXPECT_TRUE(twice.Lookup(VQString(u"r"), value));
    EXPECT_EQ(value, 4u);
}

TEST(VQMap, CaseInsensitiveStringKeysFoldAsciiOnly) {
    VQMapStringToDWord map;
    map.SetCaseSensitive(false);
    map[VQString(u"b")] = 1;
    map[VQString(u"Q")] = 2;
    map[VQString(u"AB")] = 3;
    // Hashed lower-cased: "AB" lands in the bucket of "ab" (1), "Q" in that of "q" (11).
    EXPECT_EQ(KeysInOrder(map), (std::vector<std::u16string>{u"AB", u"Q", u"b"}));
    uint32_t value = 0;
    EXPECT_TRUE(map.Lookup(VQString(u"aB"), value));
    EXPECT_EQ(value, 3u);
    // Only ASCII letters fold.
    map[VQString(u"\u00c4")] = 4;
    map[VQString(u"\u00e4")] = 5;
    EXPECT_EQ(map.GetCount(), 5);
    EXPECT_FALSE(map.Lookup(VQString(u"\u0130"), value));
    map[VQString(u"i")] = 6;
    EXPECT_FALSE(map.Lookup(VQString(u"\u0130"), value));
    EXPECT_TRUE(map.Lookup(VQString(u"I"), value));
}

TEST(VQMap, NumberKeyedBucketsAndMisses) {
    // Every 32-bit-key map buckets by (key >> 4) mod size; the 16-bit one too.
    VQMapWordToPtr words;
    int a = 0, b = 0, c = 0;
    words[0x0110] = &a;  // 17 -> bucket 0
    words[0x0020] = &b;  // 2
    words[0x0000] = &c;  // 0, heads bucket 0
    std::vector<uint16_t> order;
    VQPosition pos = words.GetStartPosition();
    while (pos) {
        uint16_t key = 0;
        void* value = nullptr;
        words.GetNextAssoc(pos, key, value);
        order.push_back(key);
    }
    EXPECT_EQ(order, (std::vector<uint16_t>{0x0000, 0x0110, 0x0020}));
    void* untouched = &a;
    EXPECT_FALSE(words.Lookup(0x7777, untouched));
    EXPECT_EQ(untouched, &a);

    VQMapDWordToPtr pointers;
    void* value = &a;
    EXPECT_FALSE(pointers.Lookup(1, value));
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(pointers[1], nullptr);

    VQMapPtrToString strings;
    VQString text(u"kept");
    EXPECT_FALSE(strings.Lookup(&a, text));
    EXPECT_EQ(text, u"kept");
    EXPECT_TRUE(strings[&a].IsEmpty());

    // A bigger table changes the buckets.
    VQMapDWordToDWord resized;
    resized.InitHashTable(3, false);
    EXPECT_EQ(resized.GetHashTableSize(), 3u);
    resized[0x00] = 1;  // bucket 0
    resized[0x10] = 2;  // 1
    resized[0x30] = 3;  // 3 mod 3 = 0
    std::vector<uint32_t> keys;
    resized.ForEach([&](uint32_t key, uint32_t) { keys.push_back(key); });
    EXPECT_EQ(keys, (std::vector<uint32_t>{0x30, 0x00, 0x10}));
    // Emptying through RemoveKey frees the table.
    for (uint32_t key : keys) EXPECT_TRUE(resized.RemoveKey(key));
    EXPECT_EQ(resized.GetStartPosition(), nullptr);
    resized[0x40] = 9;
    EXPECT_EQ(resized.GetCount(), 1);
}

// ---- Block sizes and growth ----

TEST(VQList, DefaultBlockSizesOfTheCreatedLists) {
    // Created by id, VQObList takes blocks of 32 nodes and VQStringList of 10.
    VQObject* objects = VQ_RUNTIME_CLASS(VQObList)->CreateObject();
    VQObject* strings = VQ_RUNTIME_CLASS(VQStringList)->CreateObject();
    auto* list = static_cast<VQObList*>(objects);
    auto* texts = static_cast<VQStringList*>(strings);
    for (int i = 0; i < 32; ++i) list->AddTail(nullptr);
    EXPECT_EQ(list->BlockCount(), 1);
    list->AddTail(nullptr);
    EXPECT_EQ(list->BlockCount(), 2);
    for (int i = 0; i < 10; ++i) texts->AddTail(VQString(u"x"));
    EXPECT_EQ(texts->BlockCount(), 1);
    texts->AddTail(VQString(u"y"));
    EXPECT_EQ(texts->BlockCount(), 2);
    // RemoveAll frees the blocks; so does emptying through RemoveAt.
    texts->RemoveAll();
    EXPECT_EQ(texts->BlockCount(), 0);
    while (!list->IsEmpty()) list->RemoveAt(list->GetTailPosition());
    EXPECT_EQ(list->BlockCount(), 0);
    delete objects;
    delete strings;
}

TEST(VQLitePtrList, RemoveHeadKeepsTheBlocks) {
    VQLitePtrList list(4);
    int a = 0, b = 0;
    list.AddTail(&a);
    list.AddTail(&b);
    EXPECT_EQ(list.RemoveHead(), &a);
    EXPECT_EQ(list.RemoveHead(), &b);
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(list.BlockCount(), 1);  // kept for reuse
    EXPECT_EQ(list.RemoveHeadOrNull(), nullptr);
    list.AddTail(&a);
    EXPECT_EQ(list.BlockCount(), 1);
    // Remove (outside a broadcast) frees them when it empties the list.
    EXPECT_TRUE(list.Remove(&a));
    EXPECT_EQ(list.BlockCount(), 0);
}

TEST(VQArray, GrowthStepsOfEveryArray) {
    // Automatic growth: size / 8 limited to 4..1024, and at least to the new size.
    struct Step {
        int from, to, capacity;
    };
    const Step steps[] = {{0, 1, 1},     {1, 2, 5},         {5, 6, 9},         {6, 7, 10},
                          {31, 33, 35},  {32, 33, 36},      {100, 101, 112},   {100, 200, 200},
                          {8000, 8001, 9000}, {9000, 9001, 10024}, {20000, 20001, 21024}};
    for (const Step& s : steps) {
        VQStringArray strings;
        VQDWORDArray words;
        VQObArray objects;
        strings.SetSize(s.from);
        words.SetSize(s.from);
        objects.SetSize(s.from);
        strings.SetSize(s.to);
        words.SetSize(s.to);
        objects.SetSize(s.to);
        EXPECT_EQ(strings.GetCapacity(), s.capacity) << s.from << "->" << s.to;
        EXPECT_EQ(words.GetCapacity(), s.capacity) << s.from << "->" << s.to;
        EXPECT_EQ(objects.GetCapacity(), s.capacity) << s.from << "->" << s.to;
    }
    // VQPtrArray grows by 32 at a time; a given step replaces the automatic one.
    VQPtrArray pointers;
    for (int i = 0; i < 34; ++i) pointers.Add(nullptr);
    EXPECT_EQ(pointers.GetCapacity(), 65);  // 1, then 33, then 65
    VQStringArray stepped;
    stepped.SetSize(3, 7);
    stepped.SetSize(4);
    EXPECT_EQ(stepped.GetCapacity(), 10);
    stepped.SetSize(18);
    EXPECT_EQ(stepped.GetCapacity(), 18);
    // Every slot up to the capacity is a constructed, empty string.
    for (int i = 0; i < stepped.GetSize(); ++i) EXPECT_TRUE(stepped[i].IsEmpty());
}

namespace {

// A map of the plain kind, modelled simply: each key (by its folded form) with the
// spelling it was first entered with, its value, and when it was entered. The map must
// find what the model holds, and iterate bucket by bucket, newest entry first.
struct MapModel {
    struct Entry {
        std::u16string spelling;
        uint32_t value;
        uint64_t entered;
    };
    std::map<std::u16string, Entry> entries;  // by folded key
    uint64_t clock = 0;
};

constexpr size_t kIndexEdge = VQHashMapCore<uint32_t, uint32_t>::kIndexThreshold;

std::u16string FoldAscii(std::u16string text) {
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = char16_t(c + 32);
    return text;
}

// Random inserts, overwrites, removals and renames (a removal and an insert under a
// new name), with names that differ only in case, growing past the index threshold
// and shrinking to nothing again; checked step by step against the model.
template <typename Map, typename MakeKey, typename Fold, typename Bucket>
void RunRandomEdits(Map& map, MakeKey makeKey, Fold fold, Bucket bucket, uint32_t seed) {
    std::mt19937 random(seed);
    MapModel model;
    auto check = [&](int step) {
        ASSERT_EQ(map.GetCount(), int(model.entries.size())) << "step " << step;
        ASSERT_TRUE(map.IndexAgreesWithChains()) << "step " << step;
        std::vector<const MapModel::Entry*> want;
        for (const auto& [folded, entry] : model.entries) want.push_back(&entry);
        std::sort(want.begin(), want.end(), [&](const MapModel::Entry* a, const MapModel::Entry* b) {
            uint32_t ba = bucket(a->spelling), bb = bucket(b->spelling);
            return ba != bb ? ba < bb : a->entered > b->entered;
        });
        size_t i = 0;
        map.ForEach([&](const auto& key, uint32_t value) {
            ASSERT_LT(i, want.size());
            EXPECT_EQ(makeKey(want[i]->spelling), key) << "step " << step << " entry " << i;
            EXPECT_EQ(want[i]->value, value) << "step " << step << " entry " << i;
            ++i;
        });
        EXPECT_EQ(i, want.size()) << "step " << step;
    };
    for (int step = 0; step < 60000; ++step) {
        // Grow to about 3,000 entries, shrink to none, and grow again.
        bool growing = (step / 15000) % 2 == 0;
        int op = int(random() % 10);
        std::u16string name = fold.Random(random);
        std::u16string folded = fold(name);
        auto it = model.entries.find(folded);
        if (op < (growing ? 6 : 2)) {
            uint32_t value = random();
            map[makeKey(name)] = value;
            if (it == model.entries.end()) model.entries.emplace(folded, MapModel::Entry{name, value, model.clock++});
            else it->second.value = value;
        } else if (op < 9 || model.entries.empty()) {
            if (!model.entries.empty() && random() % 2) {
                // Remove a present key, spelled however the random name is.
                auto victim = model.entries.begin();
                std::advance(victim, random() % model.entries.size());
                name = fold.Respell(victim->second.spelling, random);
                it = victim;
            }
            EXPECT_EQ(map.RemoveKey(makeKey(name)), it != model.entries.end()) << "step " << step;
            if (it != model.entries.end()) model.entries.erase(it);
        } else {
            // Rename: the entry leaves under one name and comes back under another.
            auto victim = model.entries.begin();
            std::advance(victim, random() % model.entries.size());
            uint32_t value = victim->second.value;
            ASSERT_TRUE(map.RemoveKey(makeKey(victim->second.spelling)));
            model.entries.erase(victim);
            if (model.entries.count(folded)) continue;
            map[makeKey(name)] = value;
            model.entries.emplace(folded, MapModel::Entry{name, value, model.clock++});
        }
        // Lookups of present and absent keys, in any spelling.
        std::u16string probe = fold.Random(random);
        auto present = model.entries.find(fold(probe));
        uint32_t found = 0;
        ASSERT_EQ(map.Lookup(makeKey(probe), found), present != model.entries.end()) << "step " << step;
        if (present != model.entries.end()) {
            ASSERT_EQ(found, present->second.value) << "step " << step;
        }
        // Often, and around the size where the index is built.
        size_t size = model.entries.size();
        if (step % 997 == 0 || (size + 1 >= kIndexEdge && size <= kIndexEdge + 1)) check(step);
    }
    check(-1);
}

// Names "name<n>" with random letter case.
struct CaseFoldedNames {
    std::u16string Random(std::mt19937& random) const {
        std::string ascii = "name" + std::to_string(random() % 4000);
        std::u16string name(ascii.begin(), ascii.end());
        return Respell(name, random);
    }
    std::u16string Respell(std::u16string name, std::mt19937& random) const {
        for (char16_t& c : name)
            if (c >= u'a' && c <= u'z' && random() % 3 == 0) c = char16_t(c - 32);
            else if (c >= u'A' && c <= u'Z' && random() % 3 == 0) c = char16_t(c + 32);
        return name;
    }
    std::u16string operator()(const std::u16string& name) const { return FoldAscii(name); }
};

// Numbers (as text in the model) that share buckets and differ in their low bits.
struct NumberKeys {
    std::u16string Random(std::mt19937& random) const {
        std::string digits = std::to_string(random() % 8000);
        return std::u16string(digits.begin(), digits.end());
    }
    std::u16string Respell(const std::u16string& name, std::mt19937&) const { return name; }
    std::u16string operator()(const std::u16string& name) const { return name; }
};

uint32_t NumberOf(const std::u16string& text) {
    uint32_t n = 0;
    for (char16_t c : text) n = n * 10 + uint32_t(c - u'0');
    return n;
}

}  // namespace

TEST(VQMap, RandomEditsAgreeWithTheModel) {
    VQMapStringToDWord names;
    names.SetCaseSensitive(false);
    RunRandomEdits(
        names, [](const std::u16string& s) { return VQString(s.c_str()); }, CaseFoldedNames(),
        [](const std::u16string& s) { return VQStringKeyTraits{false}.Hash(VQString(s.c_str())) % 17; }, 1);

    VQMapDWordToDWord numbers;
    RunRandomEdits(
        numbers, [](const std::u16string& s) { return NumberOf(s); }, NumberKeys(),
        [](const std::u16string& s) { return (NumberOf(s) >> 4) % 17; }, 2);
}
