#pragma once
// VQRenderDoAction: a block of action bytes (the body of a DoAction tag, tag 12, and of
// DoInitAction, button conditions and clip events). This class keeps the bytes as data:
// reading and writing them, appending blocks, the constant pool of the block, and the
// scans that need no interpreter (class-prefix rewriting and the symbols a block names).
// Running the bytes is the script engine's: Execute hands the block to the installed
// VQRenderActionRunner.
//
// Action record format: u8 code; codes 0x80 and above carry a u16 payload length and the
// payload. Code 0 (End) ends a block.
//
// The bytes are immutable once set and shared: GetSharedBytes lets a holder (a script
// function defined in the block) keep them alive after the block changes or dies. The
// constant pool holds pointers into the current bytes and is dropped whenever they change.

#include <cstdint>
#include <memory>
#include <vector>

#include "swf/core/VQRenderControlTag.h"

class VQRenderActionRunner;

class VQRenderDoAction : public VQRenderControlTag {
    VQ_DECLARE_CLASS(VQRenderDoAction)
public:
    static constexpr int32_t kTagCode = 12;
    using ByteBlock = std::vector<uint8_t>;

    VQRenderDoAction();
    VQRenderDoAction(const VQRenderDoAction& other);
    VQRenderDoAction& operator=(const VQRenderDoAction& other);
    ~VQRenderDoAction() override;

    // ---- the bytes ----
    const uint8_t* GetActionBytes() const { return m_bytes ? m_bytes->data() : nullptr; }
    int32_t GetLength() const { return m_bytes ? int32_t(m_bytes->size()) : 0; }
    bool IsEmpty() const { return GetLength() == 0; }
    // The bytes, kept alive for as long as the caller holds them (null when empty).
    std::shared_ptr<const ByteBlock> GetSharedBytes() const { return m_bytes; }
    // Replaces the bytes with a copy and drops the pool.
    void SetActionBytes(const uint8_t* bytes, int32_t length);
    // Appends other's bytes after this block's, dropping this block's final End byte
    // (when its last byte is 0); ORs the flags; drops the pool. Appending a block to
    // itself or an empty block does nothing; an empty block becomes a copy of other.
    void AppendActions(const VQRenderDoAction& other);
    VQRenderDoAction& operator+=(const VQRenderDoAction& other) {
        AppendActions(other);
        return *this;
    }
    // Adds other as a block of its own that runs after this one (after every block chained
    // so far): each keeps its own constant pool, which joined bytes would not (a block
    // loads only its first pool). An empty block becomes a copy of other.
    void ChainActions(const VQRenderDoAction& other);
    // The block that runs after this one, or null.
    const VQRenderDoAction* GetNextBlock() const { return m_next.get(); }
    int32_t GetFlags() const { return m_flags; }
    void SetFlags(int32_t flags) { m_flags = flags; }
    // The SWF version of the movie the bytes were read from (0: not read from a movie).
    // Its texts are Windows-1252 up to version 5 and UTF-8 from version 6 (and when 0).
    uint8_t GetSWFVersion() const { return m_swfVersion; }
    void SetSWFVersion(uint8_t version) { m_swfVersion = version; }
    bool HasAnsiTexts() const { return m_swfVersion != 0 && m_swfVersion < 6; }

    // ---- the constant pool ----
    // Filled by the first ConstantPool record run through a context whose pool holder is
    // this block; entries point at NUL-terminated 8-bit texts inside the bytes.
    bool IsPoolLoaded() const { return m_poolLoaded; }
    int GetPoolCount() const { return int(m_pool.size()); }
    // Null for an index outside the pool.
    const char* GetPoolEntry(int index) const {
        return index >= 0 && index < int(m_pool.size()) ? m_pool[size_t(index)] : nullptr;
    }
    // Loads the pool from a ConstantPool record whose payload (u16 count, then the texts)
    // starts at the offset and runs for the length; a payload running past the block or
    // a text without NUL within it ends the pool early. Does nothing when a pool is loaded.
    void LoadPool(uint32_t payloadOffset, uint32_t payloadLength);
    void DropPool();

    // ---- control tag ----
    // Reading takes the rest of the tag as the new bytes; writing writes them as they stand.
    void Serialize(VQArchive& archive) override;
    VQRenderControlTag* Clone() const override;
    // Runs the block on the clip through the installed runner; true.
    bool Execute(VQRenderDisplayServices* displayObject, int frameIndex, int flags) override;
    // Rewrites the texts containing "__VQ" (those of every constant pool and those pushed
    // inline) with the narrow prefix, in place, only where the text keeps its length.
    void ReplaceClassPrefix(const char* narrowPrefix, const VQString& widePrefix) override;
    // The symbols the block names.
    void CollectDependencies(VQRenderDictionary* dictionary, VQLitePtrList& ids) override;
    // Adds the id of every definition named by a text of the block or of the blocks
    // chained after it (an entry of any constant pool, or a text pushed inline: compilers
    // write class names both ways), or by "__Packages." + the text, at the head of the list.
    void CollectReferencedSymbols(VQRenderDictionary* dictionary, VQLitePtrList& ids);

    static void SetActionRunner(VQRenderActionRunner* runner);
    static VQRenderActionRunner* GetActionRunner();

protected:
    // Loads the pool for a scan when the block starts with a ConstantPool record; true
    // when this call loaded it (the caller drops it again afterwards).
    bool LoadPoolForScan();
    void ReplaceBytes(ByteBlock&& bytes);

    int32_t m_flags = 0;
    uint8_t m_swfVersion = 0;
    std::shared_ptr<ByteBlock> m_bytes;
    std::vector<const char*> m_pool;
    bool m_poolLoaded = false;
    std::shared_ptr<VQRenderDoAction> m_next;  // never changed once chained: copies share it
};
