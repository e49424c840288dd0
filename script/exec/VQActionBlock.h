#pragma once
// VQActionBlock: a block of action bytes as the interpreter runs it, with its constant
// pool. Script functions defined from a block keep the block alive (they run from its
// bytes), so the bytes outlive every function and every pool entry that points into
// them. The bytes never change once made.

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "foundation/text/VQString.h"
#include "script/exec/VQActionCode.h"

class VQActionBlock : public std::enable_shared_from_this<VQActionBlock> {
public:
    using Bytes = std::vector<uint8_t>;
    // A copy of the bytes.
    VQActionBlock(const uint8_t* bytes, int length);
    explicit VQActionBlock(std::vector<uint8_t> bytes);
    // Shares bytes that never change (a DoAction tag's).
    explicit VQActionBlock(std::shared_ptr<const Bytes> bytes);
    VQActionBlock(const VQActionBlock&) = delete;
    VQActionBlock& operator=(const VQActionBlock&) = delete;

    const uint8_t* GetBytes() const { return m_bytes->data(); }
    int GetLength() const { return int(m_bytes->size()); }
    const std::shared_ptr<const Bytes>& GetSharedBytes() const { return m_bytes; }
    bool SameBytes(const uint8_t* bytes, int length) const;

    // Flags kept with the block for the code that builds blocks.
    int32_t m_flags = 0;

    // Texts of the block (pushed texts, the pool, names of functions, parameters and
    // labels) are Windows-1252 in movies of version 5 and older, else UTF-8. Set before
    // the block first runs.
    void SetAnsiTexts(bool ansi) { m_ansiTexts = ansi; }
    bool HasAnsiTexts() const { return m_ansiTexts; }
    VQString DecodeText(std::string_view bytes) const {
        return m_ansiTexts ? VQString::FromAnsi(bytes) : VQString::FromUtf8(bytes);
    }

    // The constant pool: loaded by the first ConstantPool record run with this block as
    // the pool holder; later records leave it in place, so that once loaded it never
    // changes, and the decoded records take their pool texts as constants.
    bool IsPoolLoaded() const { return m_poolLoaded; }
    // Reads the pool from a ConstantPool payload (u16 count, then NUL-terminated texts in
    // the block's encoding), once: a block whose pool is loaded keeps it. Entries that
    // would run past the payload are left out. The decoded runs that push pool entries
    // looked up at each push are set aside: the next run of the same bytes is decoded
    // again, with the entries as constants.
    void LoadPool(const uint8_t* payload, int length);
    int GetPoolCount() const { return int(m_pool.size()); }
    // The entry, or null for an index not below the count.
    const VQString* GetPoolEntry(int index) const {
        return index >= 0 && index < int(m_pool.size()) ? &m_pool[size_t(index)] : nullptr;
    }

    // Equal texts of the block share one buffer (pool entries and the texts of Push
    // records), so that member names made from them match by pointer.
    const VQString& InternText(VQString text);

    // The decoded form of the run of length bytes at start (the block, or a function
    // body), made on first use and kept with the block.
    VQActionCode& GetCode(int start, int length);

private:
    std::shared_ptr<const Bytes> m_bytes;
    std::vector<VQString> m_pool;
    bool m_poolLoaded = false;
    bool m_ansiTexts = false;
    std::unordered_map<std::u16string_view, VQString> m_interned;
    std::map<std::pair<int, int>, std::unique_ptr<VQActionCode>> m_code;
    // Decoded runs set aside when the pool was loaded, kept for the loops and calls
    // that may still be stepping through them.
    std::vector<std::unique_ptr<VQActionCode>> m_setAside;
};

using VQActionBlockRef = std::shared_ptr<VQActionBlock>;
