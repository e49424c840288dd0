#pragma once
// VQRenderDefinition: the base of every character definition (shapes, bitmaps, fonts,
// texts, sprites, buttons, sounds, videos, embedded movies). A definition lives in a
// dictionary under its character id and is written and read through the archive as one
// tagged record whose record id is its own SWF tag code.
//
// Two serialisation modes share one body layout (see SerializeHeader):
//  - SWF mode (the archive's SWF tag mode): the body starts with the u16 character id;
//  - document mode: it starts with u32 id, u32 asset key and the linkage name.
//
// Lifetime: the undo reference count (AddRef/Release: the dictionary's map, undo entries,
// copies) and the use count (Lock/Unlock: display objects showing the character). A
// reference-counted definition deletes itself when both reach zero. Every Lock also
// references the owner dictionary, so a dictionary outlives the characters on screen.

#include <cstdint>
#include <vector>

#include "foundation/geometry/VQRect.h"
#include "foundation/text/VQString.h"
#include "foundation/undo/VQUndoObject.h"
#include "swf/transform/VQRenderColorTransform.h"
#include "swf/transform/VQRenderMatrix.h"

class VQArchive;
class VQLitePtrList;
class VQMapDWordToDWord;
class VQMapStringToDWord;
class VQRasterFillStyle;
class VQRenderDictionary;
class VQRenderDisplayServices;
class VQRenderSpriteDef;

class VQRenderDefinition : public VQUndoObject {
    VQ_DECLARE_CLASS(VQRenderDefinition)
public:
    enum Flags : uint16_t {
        flagSingleUseLock = 0x0001,      // Lock counts only the first use (a font's glyph shapes)
        flagWritten = 0x0002,            // emitted in the current save, or removed
        flagVisited = 0x0004,            // collected in the current dependency walk
        flagRemapPending = 0x0200,       // ApplyIdRemap moves it to its remapped id
        flagNamed = 0x0400,              // bound to a name in its dictionary
        flagExportedEarly = 0x0800,      // exported before the first frame
        flagBorrowedData = 0x8000,       // a sound's sample data is not owned
    };
    // Derived definitions carry this bit over the key of the asset they come from.
    static constexpr int32_t kDerivedAssetBit = 0x10000000;

    VQRenderDefinition();
    VQRenderDefinition(int32_t id, VQRenderDictionary* dictionary);
    ~VQRenderDefinition() override;

    // The record id: the tag code as an unsigned 16-bit value (65535 while unset).
    int32_t GetClassID() const override;

    // The undo reference count moves only for reference-counted definitions; Release
    // deletes the definition when neither references nor locks remain.
    uint32_t AddRef() override;
    uint32_t Release() override;
    void ApplyUndo(VQUndoData* entry) override;

    // Makes the definition ready for use; subclasses decode their raw body on first use
    // and lock what they reference, then call this.
    virtual int Lock();
    virtual int Unlock();
    virtual VQRect GetBounds(VQRect& out);
    virtual VQRect GetEdgeBounds(VQRect& out);
    // One fill-style record for the owner (shapes and morphs make one per style).
    virtual VQRasterFillStyle* CreateRasterFillStyles(VQRenderDisplayServices* owner);
    virtual VQRasterFillStyle* TerminateRasterFillStyles(VQRasterFillStyle* record);
    // Clears the marked bit and the written and visited flags.
    virtual void ResetMarks();
    // Draws for a display object with a matrix and colour transform, or with the clip
    // flag adds its fill styles to the clip chain; maskStyle is given for hit tests.
    virtual bool Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                        const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                        VQRasterFillStyle* maskStyle);
    // Replaces the raw tag body with a copy (none for null bytes or size 0).
    virtual void SetTagBody(const uint8_t* bytes, uint32_t size);
    // A one-frame symbol sprite showing this definition under the sprite id, stored in the
    // dictionary: the symbol name becomes its linkage and instance name, the content
    // (bounds, pixels) is fitted into a target rectangle (twips) when one is set. A
    // bitmap given downscale may first make a smaller copy of itself, bound to the
    // linkage name when one is given.
    virtual VQRenderSpriteDef* CreateWrapperSprite(VQRenderDictionary* dictionary, int32_t spriteId,
                                                   const VQString& name, const VQString& linkageName,
                                                   const VQRect& bounds, const VQRect& targetRect, bool downscale);
    // Re-encodes the raw tag body from the model (classes that decode their body).
    virtual bool EncodeTagBody();
    // A new deep copy with the same id and no references held (reference count 0).
    virtual VQRenderDefinition* Clone() const = 0;
    // Moves to the remapped id when pending; subclasses translate the ids they hold.
    virtual void ApplyIdRemap(const VQMapDWordToDWord& idMap);
    virtual void DetachAsset(int32_t assetKey);
    // Every "__VQ" in the linkage and export names becomes the wide prefix.
    virtual void ReplaceClassPrefix(const char* narrowPrefix, const VQString& widePrefix);
    // Adds the definition at the head of the walk list once per walk (not when written).
    virtual void CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord* exclusions);
    // What a definition's CollectDependencies calls for each definition it references. A
    // chain of references (sprites placing sprites) may be as long as the dictionary: past
    // a depth the rest of the chain is collected after the walk unwinds instead of on the
    // stack, which keeps the order (a later collect lands nearer the head).
    static void CollectChild(VQRenderDefinition* child, VQLitePtrList& walk, const VQMapStringToDWord* exclusions);

    // Copies tag code, id, bounds, names, asset key, flags, remapped id and the raw body.
    void CopyBase(const VQRenderDefinition& other);
    VQRenderDefinition* FindCharacter(int32_t id) const;
    void SetDictionary(VQRenderDictionary* dictionary);
    // Forgets the owner without touching its maps (the dictionary is being destroyed).
    void ForgetDictionary() { m_dictionary = nullptr; }
    VQRenderDictionary* GetDictionary() const { return m_dictionary; }
    void SetAssetKey(int32_t key) { m_assetKey = key; }
    int32_t GetAssetKey() const { return m_assetKey; }
    void SetRemappedId(int32_t id) { m_remappedId = id; }
    int32_t GetRemappedId() const { return m_remappedId; }
    // True for a definition derived from the asset (bit 0x10000000 over its key).
    bool HasAssetKey(int32_t key) const;
    // Writes a little-endian u16 into the raw body when offset + 2 fits.
    void PatchTagBodyU16(uint16_t value, uint32_t offset);

    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    int32_t GetTagCode() const { return m_tagCode; }
    void SetTagCode(int32_t code) { m_tagCode = code; }
    uint16_t GetFlags() const { return m_flags; }
    void SetFlags(uint16_t flags) { m_flags = flags; }
    void AddFlags(uint16_t flags) { m_flags = uint16_t(m_flags | flags); }
    void ClearFlags(uint16_t flags) { m_flags = uint16_t(m_flags & ~flags); }
    bool HasFlag(uint16_t flag) const { return (m_flags & flag) != 0; }
    int32_t GetUseCount() const { return m_useCount; }
    const VQRect& GetBoundsField() const { return m_bounds; }
    void SetBounds(const VQRect& bounds) { m_bounds = bounds; }
    const VQString& GetExportName() const { return m_exportName; }
    void SetExportNameField(const VQString& name) { m_exportName = name; }
    const VQString& GetLinkageName() const { return m_linkageName; }
    void SetLinkageName(const VQString& name) { m_linkageName = name; }
    const std::vector<uint8_t>& GetTagBody() const { return m_tagBody; }
    bool HasTagBody() const { return !m_tagBody.empty(); }
    // Takes the bytes over without copying.
    void TakeTagBody(std::vector<uint8_t>&& bytes) { m_tagBody = std::move(bytes); }

    // Appends a fill-style record to a chain unless it is in it already.
    static void AppendRasterFillStyle(VQRasterFillStyle* head, VQRasterFillStyle* record);

protected:
    // Reads or writes the start of the body: SWF mode the u16 id, document mode u32 id,
    // u32 asset key and the linkage name (a non-empty name marks the definition named).
    // Reading also takes the tag code from the archive's innermost tag.
    void SerializeHeader(VQArchive& archive);
    // Writes the raw body as it stands, encoding it first when none is stored.
    void WriteTagBody(VQArchive& archive);
    // Reads the rest of the tag into the raw body.
    void ReadTagBody(VQArchive& archive);
    // Deletes the object when it is reference-counted and both counts are zero.
    void DeleteIfUnused();

    VQRect m_bounds;
    int32_t m_id = -1;
    VQString m_exportName;
    VQRenderDictionary* m_dictionary = nullptr;  // not referenced
    int32_t m_tagCode = -1;
    uint16_t m_flags = 0;
    int32_t m_useCount = 0;
    std::vector<uint8_t> m_tagBody;
    VQString m_linkageName;
    int32_t m_remappedId = -1;
    int32_t m_assetKey = -1;
};
