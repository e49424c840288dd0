#pragma once
// Chained hash maps. New keys go to the head of their bucket's chain; iteration runs
// bucket 0 to size - 1, each chain from its head. That order decides the byte order
// of stored maps, so the bucket rule of each map is part of the stored format.
//
// The bucket count stays as small as the format has it, so a large map's chains are
// long. Beyond kIndexThreshold entries a map therefore also keeps an index of its nodes
// by a full hash of the key (VQHashIndex), and the chains are doubly linked: finding,
// adding and removing a key then cost the same at any size, and the chains still
// decide the order.

#include <cstdint>
#include <new>

#include "foundation/collections/VQHashIndex.h"
#include "foundation/collections/VQPlex.h"
#include "foundation/errors/VQException.h"
#include "foundation/object/VQObject.h"
#include "foundation/text/VQCharType.h"
#include "foundation/text/VQString.h"

// The start position of an iteration (used only when the map is not empty).
inline VQPosition VQBeforeStartPosition() { return reinterpret_cast<VQPosition>(intptr_t(-1)); }

// Hash and equality of the number-like keys: bucket (key >> 4) mod size. The index
// hashes the whole key.
template <typename Key>
struct VQShiftHashTraits {
    static uint32_t Hash(Key key) { return uint32_t(uintptr_t(key) >> 4); }
    static uint64_t IndexHash(Key key, uint32_t /*hash*/) { return uint64_t(uintptr_t(key)); }
    static bool Equal(Key a, Key b) { return a == b; }
};

template <typename Key, typename Value, typename Traits = VQShiftHashTraits<Key>>
class VQHashMapCore {
public:
    // Maps of more entries than this keep the index.
    static constexpr int kIndexThreshold = 32;

    explicit VQHashMapCore(int blockSize = 10, Traits traits = Traits()) : m_pool(blockSize), m_traits(traits) {}
    VQHashMapCore(const VQHashMapCore&) = delete;
    VQHashMapCore& operator=(const VQHashMapCore&) = delete;
    ~VQHashMapCore() { RemoveAll(); }

    int GetCount() const { return m_count; }
    int GetSize() const { return m_count; }
    bool IsEmpty() const { return m_count == 0; }
    uint32_t GetHashTableSize() const { return m_tableSize; }

    // Replaces the table by one of the given size (allocated now when asked). Entries
    // already present move into the new table, so none is lost.
    void InitHashTable(uint32_t size, bool allocateNow = true) {
        if (size == 0) size = 1;
        Node** table = nullptr;
        if (allocateNow || m_count > 0) {
            table = new (std::nothrow) Node*[size]();
            if (!table) VQThrowMemoryException();
        }
        if (m_table) {
            for (uint32_t b = 0; b < m_tableSize; ++b)
                for (Node* node = m_table[b]; node;) {
                    Node* next = node->next;
                    node->bucket = m_traits.Hash(node->key) % size;
                    LinkAtHead(table, node);
                    node = next;
                }
        }
        delete[] m_table;
        m_table = table;
        m_tableSize = size;
    }

    // Pointer to the value of key, or null.
    Value* Find(const Key& key) const {
        Hashes hashes;
        Node* node = FindNode(key, hashes);
        return node ? &node->value : nullptr;
    }
    // The value of key, inserted (value-initialised) at the head of its chain when absent.
    Value& operator[](const Key& key) { return InsertInChain(key, 0); }
    // The value of key; when absent, it is inserted (value-initialised) as the
    // chainIndex-th node of its chain (0 the head; the tail when the chain is shorter),
    // so that undo can put a removed key back where it was.
    Value& InsertInChain(const Key& key, int chainIndex) {
        Hashes hashes;
        if (Node* node = FindNode(key, hashes)) return node->value;
        if (!m_table) InitHashTable(m_tableSize, true);
        // Room in the index first: nothing can fail once the node is linked.
        if (m_index.IsBuilt()) m_index.Reserve(size_t(m_count) + 1);
        else if (m_count + 1 > kIndexThreshold) BuildIndex(size_t(m_count) + 1);
        void* storage = m_pool.Take();
        Node* node = new (storage) Node{nullptr, nullptr, hashes.bucket, key, Value()};
        LinkAt(m_table, node, chainIndex);
        ++m_count;
        if (m_index.IsBuilt()) m_index.Insert(hashes.index, node);
        return node->value;
    }
    // The place of key in its chain (0 at the head), -1 when absent.
    int ChainIndexOf(const Key& key) const {
        Hashes hashes;
        const Node* node = FindNode(key, hashes);
        if (!node) return -1;
        int index = 0;
        for (const Node* before = node->previous; before; before = before->previous) ++index;
        return index;
    }
    // Reverses the order of every chain. Entering keys one after the other puts each at
    // the head of its chain, which reverses the order they came in: a map filled from
    // its own iteration order (a load) turns back into the map that was stored.
    void ReverseChains() {
        if (!m_table) return;
        for (uint32_t b = 0; b < m_tableSize; ++b) {
            Node* reversed = nullptr;
            for (Node* node = m_table[b]; node;) {
                Node* next = node->next;
                node->next = reversed;
                node->previous = next;
                reversed = node;
                node = next;
            }
            m_table[b] = reversed;
        }
    }
    bool RemoveKey(const Key& key) {
        Hashes hashes;
        Node* node = FindNode(key, hashes);
        if (!node) return false;
        if (m_index.IsBuilt()) m_index.Erase(hashes.index, node);
        if (node->previous) node->previous->next = node->next;
        else m_table[node->bucket] = node->next;
        if (node->next) node->next->previous = node->previous;
        node->~Node();
        m_pool.Give(node);
        if (--m_count == 0) RemoveAll();
        return true;
    }
    void RemoveAll() {
        if (m_table) {
            for (uint32_t b = 0; b < m_tableSize; ++b)
                for (Node* node = m_table[b]; node;) {
                    Node* next = node->next;
                    node->~Node();
                    node = next;
                }
        }
        delete[] m_table;
        m_table = nullptr;
        m_count = 0;
        m_index.Clear();
        m_pool.FreeAll();
    }

    VQPosition GetStartPosition() const { return m_count == 0 ? nullptr : VQBeforeStartPosition(); }
    // Gives the entry at pos and moves pos on; null after the last entry.
    void GetNextAssoc(VQPosition& pos, Key& key, Value& value) const {
        Node* node = reinterpret_cast<Node*>(pos);
        if (pos == VQBeforeStartPosition()) {
            node = FirstFrom(0);
            if (!node) {
                pos = nullptr;
                return;
            }
        }
        key = node->key;
        value = node->value;
        Node* next = node->next ? node->next : FirstFrom(node->bucket + 1);
        pos = reinterpret_cast<VQPosition>(next);
    }

    // Visits every entry in iteration order.
    template <typename Visit>
    void ForEach(Visit&& visit) const {
        if (!m_table) return;
        for (uint32_t b = 0; b < m_tableSize; ++b)
            for (Node* node = m_table[b]; node; node = node->next) visit(node->key, node->value);
    }

    // True when the index holds exactly the nodes of the chains, each under its key's
    // hash (for tests).
    bool IndexAgreesWithChains() const {
        if (!m_index.IsBuilt()) return m_count <= kIndexThreshold;
        if (m_index.GetCount() != size_t(m_count)) return false;
        bool agree = true;
        size_t chained = 0;
        ForEachNode([&](const Node& node) {
            ++chained;
            const Key& key = node.key;
            const Node* found = m_index.Find(HashesOf(key).index,
                                             [&](const Node& other) { return m_traits.Equal(other.key, key); });
            if (found != &node) agree = false;
        });
        m_index.ForEach([&](uint64_t hash, const Node& node) {
            if (hash != HashesOf(node.key).index) agree = false;
        });
        return agree && chained == size_t(m_count);
    }

protected:
    Traits& MapTraits() { return m_traits; }

private:
    struct Node {
        Node* next;
        Node* previous;  // null at the head of its chain
        uint32_t bucket;
        Key key;
        Value value;
    };

    static void LinkAtHead(Node** table, Node* node) { LinkAt(table, node, 0); }
    // Links the node after the first chainIndex nodes of its chain (fewer when shorter).
    static void LinkAt(Node** table, Node* node, int chainIndex) {
        Node* before = nullptr;
        Node* after = table[node->bucket];
        for (int i = 0; i < chainIndex && after; ++i) {
            before = after;
            after = after->next;
        }
        node->previous = before;
        node->next = after;
        if (before) before->next = node;
        else table[node->bucket] = node;
        if (after) after->previous = node;
    }

    template <typename Visit>
    void ForEachNode(Visit&& visit) const {
        if (!m_table) return;
        for (uint32_t b = 0; b < m_tableSize; ++b)
            for (const Node* node = m_table[b]; node; node = node->next) visit(*node);
    }

    void BuildIndex(size_t count) {
        m_index.Reserve(count);
        ForEachNode([&](const Node& node) { m_index.Insert(HashesOf(node.key).index, const_cast<Node*>(&node)); });
    }

    // A key's bucket and its hash in the index, from one pass over the key.
    struct Hashes {
        uint32_t bucket = 0;
        uint64_t index = 0;
    };
    Hashes HashesOf(const Key& key) const {
        uint32_t hash = m_traits.Hash(key);
        return Hashes{hash % m_tableSize, m_traits.IndexHash(key, hash)};
    }

    Node* FindNode(const Key& key, Hashes& hashes) const {
        hashes = HashesOf(key);
        if (!m_table) return nullptr;
        if (m_index.IsBuilt())
            return m_index.Find(hashes.index, [&](const Node& node) { return m_traits.Equal(node.key, key); });
        for (Node* node = m_table[hashes.bucket]; node; node = node->next)
            if (m_traits.Equal(node->key, key)) return node;
        return nullptr;
    }
    Node* FirstFrom(uint32_t bucket) const {
        if (!m_table) return nullptr;
        for (uint32_t b = bucket; b < m_tableSize; ++b)
            if (m_table[b]) return m_table[b];
        return nullptr;
    }

    Node** m_table = nullptr;
    uint32_t m_tableSize = 17;
    int m_count = 0;
    VQNodePool<Node> m_pool;
    Traits m_traits;
    VQHashIndex<Node> m_index;
};

class VQMapDWordToDWord : public VQObject, public VQHashMapCore<uint32_t, uint32_t> {
    VQ_DECLARE_CLASS(VQMapDWordToDWord)
public:
    explicit VQMapDWordToDWord(int blockSize = 10) : VQHashMapCore(blockSize) {}
    // A miss sets value to 0.
    bool Lookup(uint32_t key, uint32_t& value) const;
};

class VQMapDWordToPtr : public VQObject, public VQHashMapCore<uint32_t, void*> {
    VQ_DECLARE_CLASS(VQMapDWordToPtr)
public:
    explicit VQMapDWordToPtr(int blockSize = 10) : VQHashMapCore(blockSize) {}
    // A miss sets value to null.
    bool Lookup(uint32_t key, void*& value) const;
};

class VQMapPtrToPtr : public VQObject, public VQHashMapCore<void*, void*> {
    VQ_DECLARE_CLASS(VQMapPtrToPtr)
public:
    explicit VQMapPtrToPtr(int blockSize = 10) : VQHashMapCore(blockSize) {}
    // A miss leaves value as it was.
    bool Lookup(void* key, void*& value) const;
};

class VQMapPtrToDWord : public VQObject, public VQHashMapCore<void*, uint32_t> {
    VQ_DECLARE_CLASS(VQMapPtrToDWord)
public:
    explicit VQMapPtrToDWord(int blockSize = 10) : VQHashMapCore(blockSize) {}
    // A miss sets value to -1 (0xFFFFFFFF).
    bool Lookup(void* key, uint32_t& value) const;
};

class VQMapWordToPtr : public VQObject, public VQHashMapCore<uint16_t, void*> {
    VQ_DECLARE_CLASS(VQMapWordToPtr)
public:
    explicit VQMapWordToPtr(int blockSize = 10) : VQHashMapCore(blockSize) {}
    // A miss leaves value as it was.
    bool Lookup(uint16_t key, void*& value) const;
};

class VQMapPtrToString : public VQObject, public VQHashMapCore<void*, VQString> {
    VQ_DECLARE_CLASS(VQMapPtrToString)
public:
    explicit VQMapPtrToString(int blockSize = 10) : VQHashMapCore(blockSize) {}
    // A miss leaves value as it was.
    bool Lookup(void* key, VQString& value) const;
};

// Case-sensitive by default; otherwise keys are hashed lower-cased (ASCII) and compare
// without regard to ASCII case.
struct VQStringKeyTraits {
    bool caseSensitive = true;
    uint32_t Hash(const VQString& key) const;
    // The index takes the hash of the buckets (already the full 32 bits).
    static uint64_t IndexHash(const VQString& /*key*/, uint32_t hash) { return hash; }
    bool Equal(const VQString& a, const VQString& b) const {
        return caseSensitive ? a == b : VQStrCmpNoCase(a.c_str(), b.c_str()) == 0;
    }
};

class VQMapStringToDWord : public VQObject, public VQHashMapCore<VQString, uint32_t, VQStringKeyTraits> {
    VQ_DECLARE_CLASS(VQMapStringToDWord)
public:
    explicit VQMapStringToDWord(int blockSize = 10) : VQHashMapCore(blockSize) {}
    // Changes the key comparison; set it while the map is empty.
    void SetCaseSensitive(bool caseSensitive) { MapTraits().caseSensitive = caseSensitive; }
    bool IsCaseSensitive() { return MapTraits().caseSensitive; }
    // A miss sets value to -1 (0xFFFFFFFF).
    bool Lookup(const VQString& key, uint32_t& value) const;
    // u32 version 1, count, then each entry in iteration order as string and u32.
    void Serialize(VQArchive& archive) override;
};
