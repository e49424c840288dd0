// Random edit sequences on every undoable container (the named list with its sorted
// insertions and re-sorts after renames included) and on named objects, inside random
// nested transactions with merging switched off now and then and random undos and
// redos, checked step by step against a plain reference model: the contents, the
// notifications each listener hears, the transaction names on both stacks, and at the
// end that undoing everything restores the start, redoing everything the end, and that
// every reference count comes back.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <random>
#include <set>

#include "foundation/tests/undo_test_support.h"
#include "foundation/undo/VQUndoStack.h"
#include "foundation/undo/containers/VQNamedUndoObjectList.h"
#include "foundation/undo/containers/VQStringUndoList.h"
#include "foundation/undo/containers/VQUndoMapDWORDToDWORD.h"
#include "foundation/undo/containers/VQUndoMapDWORDToUndoObject.h"
#include "foundation/undo/containers/VQUndoMapStringToDWORD.h"
#include "foundation/undo/containers/VQUndoMapStringToUndoObject.h"
#include "foundation/undo/containers/VQUndoObjectUndoList.h"

namespace {

// One notification, comparable: the parameter as a number, and the text of a rename.
struct Event {
    VQChangeObject* sender;
    int code;
    uintptr_t parameter;
    std::u16string text;
    // Compares all four fields. For a rename the parameter is 0 on both sides and the text
    // decides; for other events the text is empty.
    bool operator==(const Event&) const = default;
};

// Lets a failed comparison print readable events. The text is left out, so two renames that differ
// only in the name print alike.
std::ostream& operator<<(std::ostream& out, const Event& e) {
    return out << "{" << e.sender << ", " << e.code << ", " << e.parameter << "}";
}

class EventListener : public VQChangeListener {
public:
    void OnChange(VQChangeObject* sender, int code, void* parameter) override {
        // A rename's parameter is the new name's text: compared by its characters.
        if (code == VQNamedUndoObject::kPropertyName && parameter) {
            // Builds a string from the characters, so the event stays valid after the name changes
            // again. The test for null above matters because the string list sends code 100 for an
            // addition at the head with a null parameter, and that must take the general path.
            events.push_back({sender, code, 0, static_cast<const char16_t*>(parameter)});
            return;
        }
        events.push_back({sender, code, reinterpret_cast<uintptr_t>(parameter), {}});
    }
    std::vector<Event> events;
};

// ---- the reference model ----

struct Model;

// A recorded entry: whose entry it is (it receives 90/91 and 92) and the edit that
// undoes it, applied to the model.
struct Record {
    VQChangeObject* target;
    // Runs an ordinary edit of the model, which calls Record_ itself. Undoing therefore produces
    // the records for the redo as it goes, and redoing those for the next undo.
    std::function<void()> inverse;
};

// Records stand in the order of the edits, and replay walks them from the back, so each inverse
// finds the model as its edit left it.
struct Transaction {
    std::u16string description;
    std::vector<Record> records;
};

// The unsigned arithmetic wraps as it does for 32-bit hashes. For "rr" h is 114 * 33 + 114 = 3876,
// which is 228 * 17, so it falls into bucket 0 next to the empty text.
uint32_t StringBucket(const std::u16string& key) {
    uint32_t h = 0;
    for (char16_t c : key) h = h * 33 + c;
    return h % 17;
}

// One instance is shared by the models of all containers and of the names. Events and records of
// different objects thus land in common lists, and their order across objects is checked as well.
struct Model {
    // Where the notifications of the step go, and the records of the open transaction
    // (or of the replay); null records: nothing is recorded.
    std::vector<Event> objectEvents;  // every listener of the sender hears these
    std::vector<Event> docEvents;     // the document's listener hears these
    // Set while the document's listener was passed to the begin of the transaction; that listener
    // then hears none of its edits, while the listeners on the objects hear all of them.
    bool docPaused = false;
    std::vector<Record>* records = nullptr;
    bool merging = true;
    int mergeOff = 0;
    // The objects with a recorded rename in this transaction. Later renames of them merge into
    // that record while merging is on.
    std::set<VQNamedUndoObject*> renamedInTransaction;

    void Emit(VQChangeObject* sender, int code, uintptr_t parameter, std::u16string text = {}) {
        Event e{sender, code, parameter, std::move(text)};
        objectEvents.push_back(e);
        if (!docPaused) docEvents.push_back(e);
    }
    // Drops the inverse when nothing is being recorded, as for the starting contents. The inverses
    // capture the this pointer of their container model, so those models must stay at one address
    // for as long as a stack holds records.
    void Record_(VQChangeObject* target, std::function<void()> inverse) {
        if (records) records->push_back({target, std::move(inverse)});
    }
};

uintptr_t P(const void* p) { return reinterpret_cast<uintptr_t>(p); }

// The object list as a vector.
struct ObjectListModel {
    // Mirrors the list's edits on a vector, together with the code each edit sends, 700 to 707.
    // Null elements are allowed and are treated like any other.
    Model& m;
    VQUndoObjectUndoList* real;
    std::vector<VQUndoObject*> items;

    int Count() const { return int(items.size()); }
    void AddHead(VQUndoObject* o) {
        // The inverse need not name the element: by the time it runs, all later edits are undone
        // and the element is at the head again.
        m.Record_(real, [this] { RemoveHead(); });
        items.insert(items.begin(), o);
        m.Emit(real, 700, P(o));
    }
    void AddTail(VQUndoObject* o) {
        m.Record_(real, [this] { RemoveTail(); });
        items.push_back(o);
        m.Emit(real, 701, P(o));
    }
    // index -1: a null node.
    void InsertBefore(int i, VQUndoObject* o) {
        // A null node (-1) and the first element both mean the head, so the event is 700 and the
        // inverse RemoveHead; 703 is sent only for a place further in.
        if (i <= 0) return AddHead(o);
        m.Record_(real, [this, i] { RemoveAt(i); });
        items.insert(items.begin() + i, o);
        m.Emit(real, 703, P(o));
    }
    void InsertAfter(int i, VQUndoObject* o) {
        // A null node or the last element means the tail, with code 701. In a list of three, i = 1
        // puts the new element at index 2, which is the i + 1 the inverse removes.
        if (i < 0 || i == Count() - 1) return AddTail(o);
        m.Record_(real, [this, i] {
            if (i + 1 < Count()) RemoveAt(i + 1);
        });
        items.insert(items.begin() + i + 1, o);
        m.Emit(real, 702, P(o));
    }
    // An index out of range changes and sends nothing. Removal by position sends 704 even at
    // either end, unlike RemoveHead and RemoveTail.
    void RemoveAt(int i) {
        if (i < 0 || i >= Count()) return;
        VQUndoObject* o = items[size_t(i)];
        // The count is looked at when the inverse runs. With index 2 of three elements removed,
        // two are left, 2 >= 2 holds, and the element returns through AddTail with code 701; a
        // middle one returns with 703.
        m.Record_(real, [this, i, o] {
            if (i == 0) AddHead(o);
            else if (i >= Count()) AddTail(o);
            else InsertBefore(i, o);
        });
        items.erase(items.begin() + i);
        m.Emit(real, 704, P(o));
    }
    void RemoveHead() {
        if (items.empty()) return;
        VQUndoObject* o = items.front();
        m.Record_(real, [this, o] { AddHead(o); });
        items.erase(items.begin());
        m.Emit(real, 705, P(o));
    }
    void RemoveTail() {
        if (items.empty()) return;
        VQUndoObject* o = items.back();
        m.Record_(real, [this, o] { AddTail(o); });
        items.pop_back();
        m.Emit(real, 706, P(o));
    }
    // Setting the element that is already there still records and sends 707; there is no shortcut
    // for equal values.
    void SetAt(int i, VQUndoObject* o) {
        if (i < 0 || i >= Count()) return;
        VQUndoObject* old = items[size_t(i)];
        m.Record_(real, [this, i, old] { SetAt(i, old); });
        items[size_t(i)] = o;
        m.Emit(real, 707, P(o));
    }
    // Empties the list from the tail, so each element gets its own record and its own 706. An
    // empty list sends nothing.
    void RemoveAll() {
        while (!items.empty()) RemoveTail();
    }
    // Compares the pointers in order of iteration. The events of the step are compared separately
    // in checkAll.
    void Check() const {
        std::vector<VQUndoObject*> seen;
        for (VQUndoObject* o : *real) seen.push_back(o);
        EXPECT_EQ(seen, items);
    }
};

// The same scheme as the object list with codes from 100 on. The parameter is 0 in every event,
// since the list does not send its texts, and the inverses copy the text because the removed item
// is gone when they run.
struct StringListModel {
    Model& m;
    VQStringUndoList* real;
    std::vector<std::u16string> items;

    int Count() const { return int(items.size()); }
    void AddHead(const std::u16string& t) {
        m.Record_(real, [this] { RemoveHead(); });
        items.insert(items.begin(), t);
        m.Emit(real, 100, 0);
    }
    void AddTail(const std::u16string& t) {
        m.Record_(real, [this] { RemoveTail(); });
        items.push_back(t);
        m.Emit(real, 101, 0);
    }
    void InsertBefore(int i, const std::u16string& t) {
        if (i <= 0) return AddHead(t);
        m.Record_(real, [this, i] { RemoveAt(i); });
        items.insert(items.begin() + i, t);
        m.Emit(real, 103, 0);
    }
    void RemoveAt(int i) {
        if (i < 0 || i >= Count()) return;
        std::u16string t = items[size_t(i)];
        m.Record_(real, [this, i, t] {
            if (i == 0) AddHead(t);
            else if (i >= Count()) AddTail(t);
            else InsertBefore(i, t);
        });
        items.erase(items.begin() + i);
        m.Emit(real, 104, 0);
    }
    void RemoveHead() {
        if (items.empty()) return;
        std::u16string t = items.front();
        m.Record_(real, [this, t] { AddHead(t); });
        items.erase(items.begin());
        m.Emit(real, 105, 0);
    }
    void RemoveTail() {
        if (items.empty()) return;
        std::u16string t = items.back();
        m.Record_(real, [this, t] { AddTail(t); });
        items.pop_back();
        m.Emit(real, 106, 0);
    }
    void RemoveAll() {
        while (!items.empty()) RemoveTail();
    }
    void Check() const {
        std::vector<std::u16string> seen;
        for (const VQString& t : *real) seen.emplace_back(t.c_str());
        EXPECT_EQ(seen, items);
    }
};

// A hash map as 17 chains, new keys at the head of their chain, a removed key back at
// its place when the removal is undone.
template <typename Map, typename Key, typename Value>
struct MapModel {
    // addCode is sent for an addition, addCode + 1 for a replaced value and addCode + 2 for a
    // removal.
    Model& m;
    Map* real;
    int addCode;
    // Index 0 of a chain is its head. Iteration goes through buckets 0 to 16 and each chain from
    // its head, which is what Ordered returns.
    std::array<std::vector<std::pair<Key, Value>>, 17> chains;

    static uint32_t Bucket(const Key& key) {
        if constexpr (std::is_same_v<Key, std::u16string>) return StringBucket(key);
        else return (key >> 4) % 17;
    }
    static uintptr_t Param(Value v) {
        if constexpr (std::is_pointer_v<Value>) return P(v);
        else return uintptr_t(v);
    }
    std::pair<Key, Value>* Find(const Key& key) {
        for (auto& kv : chains[Bucket(key)])
            if (kv.first == key) return &kv;
        return nullptr;
    }
    void SetAt(const Key& key, Value v) {
        // A key that exists keeps its place in the chain and only its value changes. The old value
        // is captured before it is overwritten.
        if (auto* kv = Find(key)) {
            Value old = kv->second;
            m.Record_(real, [this, key, old] { SetAt(key, old); });
            kv->second = v;
            m.Emit(real, addCode + 1, Param(v));
            return;
        }
        m.Record_(real, [this, key] { RemoveKey(key); });
        auto& chain = chains[Bucket(key)];
        chain.insert(chain.begin(), {key, v});
        m.Emit(real, addCode, Param(v));
    }
    void RemoveKey(const Key& key) {
        auto& chain = chains[Bucket(key)];
        auto it = std::find_if(chain.begin(), chain.end(), [&](auto& kv) { return kv.first == key; });
        // A missing key makes no record and no event, like the real map, whose RemoveKey returns
        // false.
        if (it == chain.end()) return;
        Value v = it->second;
        // The place is taken before the erase. In a chain D, C, B, A the removal of C records
        // index 1, and InsertAt puts it back between D and B.
        const size_t index = size_t(it - chain.begin());
        m.Record_(real, [this, key, v, index] { InsertAt(key, v, index); });
        chain.erase(it);
        m.Emit(real, addCode + 2, Param(v));
    }
    // Undoing a removal puts the key back at its place in its chain.
    void InsertAt(const Key& key, Value v, size_t index) {
        // If the key is there after all, this becomes a replacement, so a chain can't hold a key
        // twice.
        if (Find(key)) return SetAt(key, v);
        m.Record_(real, [this, key] { RemoveKey(key); });
        auto& chain = chains[Bucket(key)];
        // An index beyond the end is cut to the chain's length: index 3 in a chain of two goes to
        // the end. The event is that of a plain addition, whatever the place.
        chain.insert(chain.begin() + long(std::min(index, chain.size())), {key, v});
        m.Emit(real, addCode, Param(v));
    }
    std::vector<std::pair<Key, Value>> Ordered() const {
        std::vector<std::pair<Key, Value>> all;
        for (auto& chain : chains) all.insert(all.end(), chain.begin(), chain.end());
        return all;
    }
    void RemoveAll() {
        // Ordered returns a copy, so the erasing done by RemoveKey disturbs neither the loop nor
        // the key passed to it by reference.
        for (auto& kv : Ordered()) RemoveKey(kv.first);
    }
    // Compares keys and values in order, so an entry with the right value at the wrong place in
    // its chain fails here. The maps with text keys need a VQString to read into, which is
    // converted for the comparison.
    void Check() const {
        std::vector<std::pair<Key, Value>> seen;
        for (VQPosition pos = real->GetStartPosition(); pos;) {
            std::conditional_t<std::is_same_v<Key, std::u16string>, VQString, Key> key;
            Value value;
            real->GetNextAssoc(pos, key, value);
            if constexpr (std::is_same_v<Key, std::u16string>) seen.emplace_back(std::u16string(key.c_str()), value);
            else seen.emplace_back(key, value);
        }
        EXPECT_EQ(seen, Ordered());
    }
    // The entries sorted by key, with the chain order left out. Snapshots use this, and the chain
    // order is covered by Check.
    std::map<Key, Value> Contents() const {
        std::map<Key, Value> all;
        for (auto& kv : Ordered()) all.insert(kv);
        return all;
    }
};

// Tracks the five pooled objects only. Loose objects are not entered here and the test does not
// rename them.
struct NamesModel {
    Model& m;
    std::map<VQNamedUndoObject*, std::u16string> names;

    void SetName(VQNamedUndoObject* o, const std::u16string& name) {
        // Giving an object the name it already has makes no record and no event.
        if (names[o] == name) return;
        // Within a transaction only the first rename needs a record: alpha to beta to gamma leaves
        // one inverse that sets alpha. With merging off, or during a replay, each rename gets its
        // own record. The event below is sent in either case.
        if (!m.merging || m.mergeOff > 0 || !m.renamedInTransaction.count(o)) {
            std::u16string old = names[o];
            m.Record_(o, [this, o, old] { SetName(o, old); });
            // Merged or not, a recorded rename counts for the merging that follows.
            if (m.records) m.renamedInTransaction.insert(o);
        }
        names[o] = name;
        m.Emit(o, 100, 0, name);
    }
    void Check() const {
        for (auto& [o, name] : names) EXPECT_EQ(std::u16string(o->GetName().c_str()), name);
    }
};

// The named list: an object list whose insertions follow the names. Elements that
// are not in the names model (new objects) keep the name they were made with.
struct NamedListModel {
    ObjectListModel list;
    NamesModel& names;

    // Uses find and not the index operator, which would enter a loose object in the names with an
    // empty name.
    std::u16string NameOf(VQUndoObject* o) const {
        auto* named = static_cast<VQNamedUndoObject*>(o);
        auto it = names.names.find(named);
        return it != names.names.end() ? it->second : std::u16string(named->GetName().c_str());
    }
    // The index of the first element whose name is greater (Count() when none);
    // equal tells whether an element of that name comes before it.
    int InsertIndex(const std::u16string& name, bool& equal) const {
        equal = false;
        for (int i = 0; i < list.Count(); ++i) {
            std::u16string other = NameOf(list.items[size_t(i)]);
            if (other == name) equal = true;
            // Stops at the first greater name, even when the list is out of order after a rename
            // without a re-sort. In gamma, alpha an insertion of alpha stops at index 0 with equal
            // still false, so a second alpha gets in, and the real list must do the same.
            if (other > name) return i;
        }
        return list.Count();
    }
    // The place decides the event: at the end 701, at index 0 700 by way of InsertBefore,
    // otherwise 703.
    void Insert(int i, VQUndoObject* o) {
        if (i >= list.Count()) list.AddTail(o);
        else list.InsertBefore(i, o);
    }
    bool AddSorted(VQUndoObject* o) {
        bool equal;
        int i = InsertIndex(NameOf(o), equal);
        // A name found before the insertion place refuses the element: nothing changes, is
        // recorded or is sent.
        if (equal) return false;
        Insert(i, o);
        return true;
    }
    void Resort(VQUndoObject* o) {
        auto it = std::find(list.items.begin(), list.items.end(), o);
        if (it == list.items.end()) return;
        // The object leaves the list before its new place is sought, so it is not compared with
        // itself and the index fits the shorter list. Even if it ends up where it was, a removal
        // and an insertion are recorded and sent. An equal name does not stop it here, unlike in
        // AddSorted.
        list.RemoveAt(int(it - list.items.begin()));
        bool equal;
        Insert(InsertIndex(NameOf(o), equal), o);
    }
};

// ---- the test ----

class UndoModelTest : public UndoTest {};

// A null position starts at the top of the stack, and a null name ends the walk. ModelNames reads
// its vector from the back for the same order.
std::vector<std::u16string> StackNames(const VQUndoStack& stack) {
    std::vector<std::u16string> names;
    VQPosition pos = nullptr;
    while (const char16_t* name = stack.GetNextTransactionName(pos)) names.emplace_back(name);
    return names;
}

std::vector<std::u16string> ModelNames(const std::vector<Transaction>& stack) {
    std::vector<std::u16string> names;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) names.push_back(it->description);
    return names;
}

// Makes one random run: fills the containers, applies each edit to the real object and to its
// model with the same arguments, and compares after each step. Then it undoes everything, redoes
// everything and undoes it again. The history belongs to the caller and must come in with empty
// stacks, as both model stacks start empty.
void RunSequence(VQUndoHistory& history, uint32_t seed, int steps) {
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    // Draws with a plain remainder of the generator's output, which the C++ standard fixes, so the
    // numbers for a seed do not depend on the library.
    auto chance = [&](int percent) { return int(rng() % 100) < percent; };
    auto pick = [&](int n) { return n <= 0 ? 0 : int(rng() % uint32_t(n)); };

    NamedPool pool;
    std::vector<VQNamedUndoObject*> named;
    const char16_t* nameChoices[] = {u"alpha", u"beta", u"gamma", u"delta", u""};
    for (int i = 0; i < 5; ++i) named.push_back(pool.Make(nameChoices[i]));

    // The reference added here is the test's own. It keeps the container alive whatever the
    // records do, and it is released at the end.
    auto makeRecordable = [](auto* object) {
        object->SetRefCounted();
        object->AddRef();
        return object;
    };
    auto* objList = makeRecordable(new VQUndoObjectUndoList);
    auto* namedList = makeRecordable(new VQNamedUndoObjectList);
    auto* strList = makeRecordable(new VQStringUndoList);
    auto* strObjMap = makeRecordable(new VQUndoMapStringToUndoObject);
    auto* dwObjMap = makeRecordable(new VQUndoMapDWORDToUndoObject);
    auto* strDwMap = makeRecordable(new VQUndoMapStringToDWORD);
    auto* dwDwMap = makeRecordable(new VQUndoMapDWORDToDWORD);
    // The objects whose events and reference counts are checked. Loose objects come and go and are
    // covered by pool.live instead.
    std::vector<VQUndoObject*> watched{objList, namedList, strList, strObjMap, dwObjMap, strDwMap, dwDwMap};
    watched.insert(watched.end(), named.begin(), named.end());

    EventListener view, doc;
    for (VQUndoObject* object : watched) object->AddListener(&view);
    // The document's listener hears the objects through the history, not from each of them, which
    // is why it can be paused for a transaction.
    history.AddListener(&doc);

    Model m;
    // The models are built in place and declared before the stacks, so the inverses kept there
    // point to live models until the function returns.
    ObjectListModel objModel{m, objList, {}};
    StringListModel strModel{m, strList, {}};
    MapModel<VQUndoMapStringToUndoObject, std::u16string, VQUndoObject*> strObjModel{m, strObjMap, 500, {}};
    MapModel<VQUndoMapDWORDToUndoObject, uint32_t, VQUndoObject*> dwObjModel{m, dwObjMap, 300, {}};
    MapModel<VQUndoMapStringToDWORD, std::u16string, uint32_t> strDwModel{m, strDwMap, 400, {}};
    MapModel<VQUndoMapDWORDToDWORD, uint32_t, uint32_t> dwDwModel{m, dwDwMap, 300, {}};
    NamesModel namesModel{m, {}};
    for (VQNamedUndoObject* o : named) namesModel.names[o] = o->GetName().c_str();
    NamedListModel namedModel{{m, namedList, {}}, namesModel};

    // The keys share buckets: "rr", "zz" and the empty text are in 0, "Key" and the accented word
    // in 10. "Key" and "key" are different keys, as these maps compare case.
    const char16_t* textKeys[] = {u"a", u"b", u"rr", u"Key", u"key", u"", u"\u00e9t\u00e9", u"zz"};
    // Bucket 0 gets 0x00 and 0x110, bucket 1 gets 0x10, 0x120 and 0x1000 (256 mod 17 = 1), so
    // chains grow long enough for their order to matter.
    const uint32_t numberKeys[] = {0x00, 0x10, 0x110, 0x120, 0x7F0, 0xFFFFFFF0, 0x35, 0x1000};

    // An element for a container: a named object, a new object only the container
    // holds, or (rarely) null.
    auto element = [&]() -> VQUndoObject* {
        int r = pick(10);
        if (r < 6) return named[size_t(pick(int(named.size())))];
        // A loose object has no reference yet. The caller must delete it if no container took it.
        if (r < 9) return pool.MakeLoose(u"loose");
        return nullptr;
    };

    // Starting contents, not recorded.
    for (int i = 0; i < 3; ++i) {
        objList->AddTail(named[size_t(i)]);
        objModel.AddTail(named[size_t(i)]);
        strList->AddTail(nameChoices[i]);
        strModel.AddTail(nameChoices[i]);
        // beta, gamma and delta go in one after the other and end as beta, delta, gamma: the third
        // is inserted before the second.
        EXPECT_NE(namedList->AddSorted(named[size_t(i + 1)]), nullptr);
        EXPECT_TRUE(namedModel.AddSorted(named[size_t(i + 1)]));
    }
    for (int i = 0; i < 4; ++i) {
        strObjMap->SetAt(textKeys[i], named[size_t(i)]);
        strObjModel.SetAt(textKeys[i], named[size_t(i)]);
        dwObjMap->SetAt(numberKeys[i], named[size_t(i)]);
        dwObjModel.SetAt(numberKeys[i], named[size_t(i)]);
        strDwMap->SetAt(textKeys[i], uint32_t(i));
        strDwModel.SetAt(textKeys[i], uint32_t(i));
        dwDwMap->SetAt(numberKeys[i], uint32_t(i) * 7);
        dwDwModel.SetAt(numberKeys[i], uint32_t(i) * 7);
    }

    // Compares contents and events, then empties the event lists on both sides, so the next check
    // covers only what happened since this one.
    auto checkAll = [&](const char* where) {
        SCOPED_TRACE(where);
        objModel.Check();
        namedModel.list.Check();
        strModel.Check();
        strObjModel.Check();
        dwObjModel.Check();
        strDwModel.Check();
        dwDwModel.Check();
        namesModel.Check();
        EXPECT_EQ(view.events, m.objectEvents);
        EXPECT_EQ(doc.events, m.docEvents);
        view.events.clear();
        doc.events.clear();
        m.objectEvents.clear();
        m.docEvents.clear();
    };
    checkAll("start");

    struct Snapshot {
        std::vector<VQUndoObject*> objects;
        std::vector<VQUndoObject*> namedObjects;
        std::vector<std::u16string> strings;
        std::map<std::u16string, VQUndoObject*> strObj;
        std::map<uint32_t, VQUndoObject*> dwObj;
        std::map<std::u16string, uint32_t> strDw;
        std::map<uint32_t, uint32_t> dwDw;
        std::map<VQNamedUndoObject*, std::u16string> names;
        bool operator==(const Snapshot&) const = default;
    };
    auto snapshot = [&] {
        // Copies the state of the models. It speaks for the real containers only because checkAll
        // has compared both right before each use.
        return Snapshot{objModel.items,        namedModel.list.items, strModel.items,
                        strObjModel.Contents(), dwObjModel.Contents(),  strDwModel.Contents(),
                        dwDwModel.Contents(),   namesModel.names};
    };
    // Also compares the real containers with the model.
    Snapshot start = snapshot();
    std::vector<uint32_t> startCounts;
    // Counted with the starting contents in place, so the references held by the containers are
    // included. They must be the same when everything is undone.
    for (VQUndoObject* object : watched) startCounts.push_back(object->GetRefCount());

    std::vector<Transaction> undoStack, redoStack;
    Transaction open;
    int level = 0;
    int serial = 0;

    // Only the outermost call starts a transaction: it takes the name, may pause the document's
    // listener and resets the merging. Nested calls just raise the level.
    auto begin = [&] {
        if (level == 0) {
            bool pause = chance(30);
            open = Transaction{u"T" + std::u16string(VQString::Formatted(u"%d", ++serial).c_str()), {}};
            ASSERT_TRUE(VQBeginUndoTransaction(open.description.c_str(), pause ? &doc : nullptr));
            // Starting a transaction discards what could be redone, even if it ends without a
            // single record.
            redoStack.clear();
            m.records = &open.records;
            m.merging = true;
            m.mergeOff = 0;
            m.renamedInTransaction.clear();
            m.docPaused = pause;
        } else {
            ASSERT_TRUE(VQBeginUndoTransaction(u"nested, ignored"));
        }
        ++level;
    };
    auto end = [&] {
        // A caller may leave recording suppressed: the outermost end closes all the same
        // and sets the counters back to 0.
        bool leaveSuppressed = level == 1 && chance(15);
        if (leaveSuppressed) VQSuspendUndoRecording();
        VQEndUndoTransaction();
        if (--level > 0) return;
        EXPECT_EQ(VQUndoManager::Get().GetSuppressionCount(), 0u);
        EXPECT_EQ(VQUndoManager::Get().GetMergeOffCount(), 0u);
        if (leaveSuppressed) VQResumeUndoRecording();  // never below 0
        m.mergeOff = 0;
        m.records = nullptr;
        m.docPaused = false;
        // A transaction without records does not reach the undo stack, but its end is still
        // announced below.
        if (!open.records.empty()) undoStack.push_back(std::move(open));
        // Added directly and not through Emit, as only the document's listener hears 93, which has
        // no sender. The pause is over by then, so a paused listener gets it too.
        m.docEvents.push_back({nullptr, 93, 0, {}});
    };
    auto replay = [&](bool redoing) {
        std::vector<Transaction>& from = redoing ? redoStack : undoStack;
        std::vector<Transaction>& to = redoing ? undoStack : redoStack;
        bool done = redoing ? VQRedoLastTransaction() : VQUndoLastTransaction();
        ASSERT_EQ(done, !from.empty());
        if (from.empty()) return;
        Transaction t = std::move(from.back());
        from.pop_back();
        Transaction other{t.description, {}};
        // The inverses record into the transaction for the other stack, which keeps the name.
        // Merging is off, so each rename among them gets its own record.
        m.records = &other.records;
        m.merging = false;
        // Last edit first. After each inverse the record's target sends 90 for undo or 91 for redo
        // and then 92, even if the inverse itself changed nothing.
        for (auto it = t.records.rbegin(); it != t.records.rend(); ++it) {
            it->inverse();
            m.Emit(it->target, redoing ? 91 : 90, 0);
            m.Emit(it->target, 92, 0);
        }
        m.records = nullptr;
        m.merging = true;
        // This can be empty: a rename from alpha to beta and back merges into one record that sets
        // alpha, and its undo finds that name already there. The transaction then vanishes from
        // both stacks.
        if (!other.records.empty()) to.push_back(std::move(other));
    };

    // Picks one of eight targets and an operation by percentage. The real call comes first and the
    // model's second, so for a position the node is looked up before either side has changed.
    auto edit = [&] {
        int which = pick(8);
        int op = pick(100);
        switch (which) {
            case 0: {
                VQUndoObject* o = element();
                int n = objModel.Count();
                if (op < 12) {
                    objList->AddHead(o), objModel.AddHead(o);
                } else if (op < 24) {
                    objList->AddTail(o), objModel.AddTail(o);
                } else if (op < 38) {
                    // Gives -1 to n - 1, where -1 stands for a null node. With an empty list it is
                    // always -1.
                    int i = pick(n + 1) - 1;
                    objList->InsertBefore(i < 0 ? nullptr : objList->FindIndex(i), o), objModel.InsertBefore(i, o);
                } else if (op < 52) {
                    int i = pick(n + 1) - 1;
                    objList->InsertAfter(i < 0 ? nullptr : objList->FindIndex(i), o), objModel.InsertAfter(i, o);
                } else if (op < 68 && n > 0) {
                    int i = pick(n);
                    objList->RemoveAt(objList->FindIndex(i)), objModel.RemoveAt(i);
                } else if (op < 76) {
                    objList->RemoveHead(), objModel.RemoveHead();
                } else if (op < 84) {
                    objList->RemoveTail(), objModel.RemoveTail();
                } else if (op < 97 && n > 0) {
                    int i = pick(n);
                    objList->SetAt(objList->FindIndex(i), o), objModel.SetAt(i, o);
                } else if (op >= 97) {
                    // The test for 97 keeps the operations from 84 to 96 from emptying the list:
                    // on an empty list they fail the condition above and do nothing.
                    objList->RemoveAll(), objModel.RemoveAll();
                }
                // An unused new object is nobody's: let it go.
                if (o && o->GetRefCount() == 0) delete o;
                break;
            }
            case 1: {
                // There are only five texts, one of them empty, so the list often holds equal
                // texts and must work by position, not by value.
                std::u16string t = nameChoices[pick(5)];
                int n = strModel.Count();
                if (op < 20) {
                    strList->AddHead(t.c_str()), strModel.AddHead(t);
                } else if (op < 40) {
                    strList->AddTail(t.c_str()), strModel.AddTail(t);
                } else if (op < 60) {
                    int i = pick(n + 1) - 1;
                    strList->InsertBefore(i < 0 ? nullptr : strList->FindIndex(i), t.c_str()),
                        strModel.InsertBefore(i, t);
                } else if (op < 78 && n > 0) {
                    int i = pick(n);
                    strList->RemoveAt(strList->FindIndex(i)), strModel.RemoveAt(i);
                } else if (op < 87) {
                    strList->RemoveHead(), strModel.RemoveHead();
                } else if (op < 96) {
                    strList->RemoveTail(), strModel.RemoveTail();
                } else {
                    strList->RemoveAll(), strModel.RemoveAll();
                }
                break;
            }
            case 2:
            case 3: {
                std::u16string key = textKeys[pick(8)];
                uint32_t number = numberKeys[pick(8)];
                // Drawn for removals too, where it goes unused. A loose object then still has a
                // count of 0 and is deleted below.
                VQUndoObject* o = element();
                if (op < 60) {
                    if (which == 2) strObjMap->SetAt(key.c_str(), o), strObjModel.SetAt(key, o);
                    else dwObjMap->SetAt(number, o), dwObjModel.SetAt(number, o);
                } else if (op < 95) {
                    if (which == 2) strObjMap->RemoveKey(key.c_str()), strObjModel.RemoveKey(key);
                    else dwObjMap->RemoveKey(number), dwObjModel.RemoveKey(number);
                } else {
                    if (which == 2) strObjMap->RemoveAll(), strObjModel.RemoveAll();
                    else dwObjMap->RemoveAll(), dwObjModel.RemoveAll();
                }
                // This can only be a loose object, since the pool holds a reference to each named
                // one. The model has finished with the pointer by now.
                if (o && o->GetRefCount() == 0) delete o;
                break;
            }
            case 4:
            case 5: {
                std::u16string key = textKeys[pick(8)];
                uint32_t number = numberKeys[pick(8)];
                // One of 0, 0x40000001, 0x80000002 and 0xC0000003, so values use the high and the
                // low bits, and equal values are often set again.
                uint32_t value = uint32_t(pick(4)) * 0x40000001u;
                if (op < 60) {
                    if (which == 4) strDwMap->SetAt(key.c_str(), value), strDwModel.SetAt(key, value);
                    else dwDwMap->SetAt(number, value), dwDwModel.SetAt(number, value);
                } else if (op < 95) {
                    if (which == 4) strDwMap->RemoveKey(key.c_str()), strDwModel.RemoveKey(key);
                    else dwDwMap->RemoveKey(number), dwDwModel.RemoveKey(number);
                } else {
                    if (which == 4) strDwMap->RemoveAll(), strDwModel.RemoveAll();
                    else dwDwMap->RemoveAll(), dwDwModel.RemoveAll();
                }
                break;
            }
            case 6: {
                int n = namedModel.list.Count();
                if (op < 35) {
                    // An element for the named list: a named object or a new one.
                    VQNamedUndoObject* o = chance(60) ? named[size_t(pick(int(named.size())))]
                                                      : pool.MakeLoose(nameChoices[pick(5)]);
                    bool added = namedList->AddSorted(o) != nullptr;
                    // The model reads the object's name here, so a refused loose object may be
                    // deleted only afterwards.
                    EXPECT_EQ(added, namedModel.AddSorted(o));
                    if (o->GetRefCount() == 0) delete o;
                } else if (op < 75 && n > 0) {
                    // A rename of an element followed by its re-sort, as a view does it.
                    VQUndoObject* element = namedModel.list.items[size_t(pick(n))];
                    auto* o = static_cast<VQNamedUndoObject*>(element);
                    // Loose elements keep their name, because the names model does not know them,
                    // but they are re-sorted all the same.
                    if (namesModel.names.count(o)) {
                        std::u16string name = nameChoices[pick(5)];
                        o->SetName(name.c_str());
                        namesModel.SetName(o, name);
                    }
                    namedList->Resort(o);
                    namedModel.Resort(o);
                } else if (op < 80) {
                    // Re-sorting an object that is not in the list does nothing.
                    VQNamedUndoObject* o = named[size_t(pick(int(named.size())))];
                    // The pick may also hit an object that is in the list; it is then taken out
                    // and inserted as in the branch above, and both sides must agree on that too.
                    namedList->Resort(o);
                    namedModel.Resort(o);
                } else if (op < 95 && n > 0) {
                    int i = pick(n);
                    namedList->RemoveAt(namedList->FindIndex(i)), namedModel.list.RemoveAt(i);
                } else if (op >= 95) {
                    namedList->RemoveAll(), namedModel.list.RemoveAll();
                }
                break;
            }
            default: {
                if (op < 10) {
                    // Merging switched off (or on again) for the rest of the transaction.
                    if (chance(50) || m.mergeOff == 0) {
                        VQDisableUndoMerging();
                        ++m.mergeOff;
                    } else {
                        VQEnableUndoMerging();
                        --m.mergeOff;
                    }
                    break;
                }
                VQNamedUndoObject* o = named[size_t(pick(int(named.size())))];
                std::u16string name = nameChoices[pick(5)];
                // No re-sort follows, so the named list may be out of order from here on, and
                // later insertions have to cope with that.
                o->SetName(name.c_str());
                namesModel.SetName(o, name);
                break;
            }
        }
    };

    for (int step = 0; step < steps; ++step) {
        SCOPED_TRACE(::testing::Message() << "step " << step);
        // One number picks the action. Undo and redo happen only outside a transaction, at most
        // three levels are nested, and an edit outside a transaction opens one first, so each edit
        // of the loop is recorded.
        int r = pick(100);
        if (level == 0 && r < 6) {
            replay(false);
        } else if (level == 0 && r < 10) {
            replay(true);
        } else if (r < 18 && level < 3) {
            begin();
        } else if (r < 30 && level > 0) {
            end();
        } else {
            if (level == 0) begin();
            edit();
        }
        checkAll("step");
        // The stacks are compared only between transactions, since the model adds an open one when
        // it ends.
        if (level == 0) {
            EXPECT_EQ(StackNames(history.GetUndoStack()), ModelNames(undoStack));
            EXPECT_EQ(StackNames(history.GetRedoStack()), ModelNames(redoStack));
        }
        // After the first difference the two sides no longer match, and later steps would only
        // repeat it. The traces name the seed and the step.
        if (::testing::Test::HasFailure()) break;
    }
    while (level > 0) end();
    checkAll("closed");
    // Taken after the open transactions are closed, so it is the state that redoing everything
    // must reach.
    Snapshot final = snapshot();

    while (!undoStack.empty()) replay(false);
    // Both stacks agree that nothing is left: the call returns false, and checkAll then confirms
    // that it sent nothing.
    EXPECT_FALSE(VQUndoLastTransaction());
    checkAll("undone");
    EXPECT_TRUE(snapshot() == start) << "undoing everything did not restore the start";
    while (!redoStack.empty()) replay(true);
    EXPECT_FALSE(VQRedoLastTransaction());
    checkAll("redone");
    EXPECT_TRUE(snapshot() == final) << "redoing everything did not restore the end";
    while (!undoStack.empty()) replay(false);
    checkAll("undone again");
    // With the undo stack empty as well, no record is left in the history. The starting contents
    // hold only named objects, so the counts must be those of the start and the five named objects
    // the only ones alive.
    EXPECT_TRUE(VQClearRedoStack());
    for (size_t i = 0; i < watched.size(); ++i) EXPECT_EQ(watched[i]->GetRefCount(), startCounts[i]) << i;
    EXPECT_EQ(pool.live, int(named.size()));  // every loose object is gone

    // Both listeners are locals of this function, and the history lives on into the next seed, so
    // they are detached before they go out of scope.
    for (VQUndoObject* object : watched) object->RemoveListener(&view);
    history.RemoveListener(&doc);
    for (VQUndoObject* container : {static_cast<VQUndoObject*>(objList), static_cast<VQUndoObject*>(namedList),
                                    static_cast<VQUndoObject*>(strList),
                                    static_cast<VQUndoObject*>(strObjMap), static_cast<VQUndoObject*>(dwObjMap),
                                    static_cast<VQUndoObject*>(strDwMap), static_cast<VQUndoObject*>(dwDwMap)})
        container->Release();
    // With the containers released, the pool's own reference is the only one left on each named
    // object.
    for (VQNamedUndoObject* o : named) EXPECT_EQ(o->GetRefCount(), 1u);
}

TEST_F(UndoModelTest, RandomEditsAgreeWithTheModel) {
    for (uint32_t seed = 1; seed <= 100; ++seed) {
        RunSequence(history, seed, 500);
        // Each seed starts with an empty history, since its model begins with empty stacks.
        history.Clear();
        if (HasFailure()) break;
    }
}

}  // namespace
