#pragma once
// VQRenderFontDef: the font character of DefineFont (10), DefineFont2 (48) and
// DefineFont3 (75): one glyph shape per character, the code table from character codes
// to glyphs and, with layout, the metrics (ascent, descent, leading, advances, glyph
// bounds, kerning). Static texts and text fields find glyphs and advances through it;
// the dictionary finds fonts by name and style.
//
// The tag body is kept as read. Name and style (the header of DefineFont2 and 3) are
// decoded at once; glyphs, codes and layout on the first Lock, and dropped again when
// the last use ends. A DefineFont has no header: its name, style and codes come from the
// DefineFontInfo (VQRenderFontInfoDef) handed to it by the reader.
//
// Glyph shapes are shape definitions (class id 2) made through the class registry and
// owned by the font; each holds the SHAPE record of its glyph as its raw body and decodes
// it when locked. Where no shape class is registered the bodies are kept whole.
//
// DefineFont3 stores coordinates and metrics in twentieths (an em of 20480 units); the
// metric getters divide them by 20 so that users see one scale (1024 to the em).

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "swf/core/VQRenderDefinition.h"

class VQFont;
class VQGlyphOutline;
class VQRenderFontInfoDef;

struct VQKerningRecord {
    int32_t code1 = 0;
    int32_t code2 = 0;
    int32_t adjustment = 0;

    bool operator==(const VQKerningRecord& other) const = default;
};

class VQRenderFontDef : public VQRenderDefinition {
    VQ_DECLARE_CLASS(VQRenderFontDef)
public:
    static constexpr int32_t kTagFont = 10;
    static constexpr int32_t kTagFont2 = 48;
    static constexpr int32_t kTagFont3 = 75;
    // The shape class that glyphs are made of.
    static constexpr int32_t kGlyphShapeClassId = 2;

    // Font flags: the low byte mirrors the DefineFont2 flag byte (in another bit order).
    enum FontFlags : uint32_t {
        flagHasLayout = 0x01,
        flagSmallText = 0x02,
        flagShiftJIS = 0x04,
        flagANSI = 0x08,
        flagWideOffsets = 0x10,
        flagWideCodes = 0x20,
        flagItalic = 0x40,
        flagBold = 0x80,
        flagDefineFont = 0x10000000,  // a DefineFont: no header, code table or layout
    };

    VQRenderFontDef();
    VQRenderFontDef(int32_t id, VQRenderDictionary* dictionary, int32_t tagCode = kTagFont2);
    ~VQRenderFontDef() override;

    // Definition slots.
    void Serialize(VQArchive& archive) override;
    int Lock() override;
    int Unlock() override;
    void ResetMarks() override;
    void SetTagBody(const uint8_t* bytes, uint32_t size) override;
    bool EncodeTagBody() override;
    VQRenderDefinition* Clone() const override;
    void ApplyIdRemap(const VQMapDWordToDWord& idMap) override;
    // The font information (when attached) is written right after the font.
    void CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord* exclusions) override;

    // Metrics, in 1024ths of the em for every form.
    int32_t GetAscent() const { return m_ascent / UnitsPerTwentieth(); }
    int32_t GetDescent() const { return m_descent / UnitsPerTwentieth(); }
    int32_t GetLeading() const { return m_leading / UnitsPerTwentieth(); }
    // The advance of a glyph (an index outside the table means glyph 0; 0 without a table).
    int32_t GetAdvance(int32_t glyph) const;
    // The glyph's bounds; all zero for an index not below the table's size.
    VQRect& GetGlyphBounds(VQRect& out, int32_t glyph) const;
    // The glyph's shape, locked (glyphs count one use only, so callers do not unlock). An
    // index outside the glyphs means glyph 0; null for a font without glyphs.
    VQRenderDefinition* GetGlyphShape(int32_t glyph);
    // The glyph of a character code; 0 when the code is not mapped.
    int32_t GlyphIndexOfCode(uint32_t code) const;
    // True when the code is mapped to a glyph.
    bool HasCode(uint32_t code) const { return m_codeMap.count(code) != 0; }
    // codes[i] becomes the code of glyph i (the map is rebuilt).
    void SetCodeTable(const std::vector<uint32_t>& codes);
    void SetAdvances(const std::vector<int32_t>& advances) { m_advances = advances; }
    // Replaces the bounds table and sets each glyph shape's bounds.
    void SetGlyphBounds(const std::vector<VQRect>& bounds);
    // Takes the font information over (deleting an older one).
    void SetFontInfo(VQRenderFontInfoDef* info);
    VQRenderFontInfoDef* GetFontInfo() const { return m_fontInfo; }
    // Hands a font information definition read from a movie to the font of its font id in
    // the dictionary. False (the caller keeps it) when there is no such font.
    static bool AttachFontInfo(VQRenderFontInfoDef& info, VQRenderDictionary& dictionary);
    // Drops glyphs, advances, bounds, codes and kerning (only while not in use).
    void Unload();
    // Builds a DefineFont2 from an installed font: every character from the break
    // character to the last one that has an outline becomes a glyph on a 1024-unit em.
    // False for a font the builder cannot use (see the source). With onlyCodes, only
    // those characters become glyphs (a sample of a font of tens of thousands of glyphs
    // is built at once).
    bool BuildFromSystemFont(const VQFont& font, bool unloadAfterEncoding, bool ansiMetrics,
                             const std::vector<uint32_t>* onlyCodes = nullptr);
    // The SHAPE record of a glyph outline whose coordinates are in units of an em of size
    // em (y up), on the 1024-unit em of the font.
    static std::vector<uint8_t> EncodeGlyphOutline(const VQGlyphOutline& outline, int32_t em);

    // The model.
    int32_t GetGlyphCount() const { return int32_t(m_glyphs.size()); }
    // Appends a glyph (the font takes one reference on the shape) with its code, advance
    // and bounds as stored.
    void AddGlyph(VQRenderDefinition* shape, uint32_t code, int32_t advance, const VQRect& bounds);
    // The glyph shape as held (not locked), or null.
    VQRenderDefinition* PeekGlyph(int32_t glyph) const;
    uint32_t GetFontFlags() const { return m_fontFlags; }
    void SetFontFlags(uint32_t flags) { m_fontFlags = flags; }
    bool IsBold() const { return (m_fontFlags & flagBold) != 0; }
    bool IsItalic() const { return (m_fontFlags & flagItalic) != 0; }
    bool HasLayout() const { return (m_fontFlags & flagHasLayout) != 0; }
    const VQString& GetFontName() const { return m_fontName; }
    void SetFontName(const VQString& name) { m_fontName = name; }
    int32_t GetLanguage() const { return m_language; }
    // The stored metrics (twentieths for DefineFont3).
    int32_t GetStoredAscent() const { return m_ascent; }
    int32_t GetStoredDescent() const { return m_descent; }
    int32_t GetStoredLeading() const { return m_leading; }
    void SetStoredMetrics(int32_t ascent, int32_t descent, int32_t leading);
    int32_t GetStoredAdvance(int32_t glyph) const;
    const std::vector<int32_t>& GetAdvances() const { return m_advances; }
    const std::vector<VQRect>& GetBoundsTable() const { return m_glyphBounds; }
    const std::vector<VQKerningRecord>& GetKerning() const { return m_kerning; }
    void SetKerning(const std::vector<VQKerningRecord>& kerning) { m_kerning = kerning; }
    // The code of each glyph (0 where none maps to it).
    std::vector<uint32_t> GetCodeTable() const;
    // 20 for a DefineFont3 (coordinates in twentieths), else 1.
    int32_t UnitsPerTwentieth() const { return m_tagCode == kTagFont3 ? 20 : 1; }
    // Whether the glyph table is decoded (or built in memory).
    bool IsParsed() const { return m_parsed; }
    // The name-table strings of the installed font a built font came from.
    const VQString& GetNotice() const { return m_notice; }
    const VQString& GetTrademark() const { return m_trademark; }
    const VQString& GetVersionText() const { return m_version; }

    // Decodes the raw body into the model (a body that ends early keeps what was read
    // whole: the glyphs, then the codes, then the layout). Called by Lock.
    void ParseTagBody();
    // A font name from its stored bytes: UTF-8 when the bytes are valid UTF-8, otherwise
    // one character per byte; the name ends at the first zero byte.
    static VQString NameFromBytes(const uint8_t* bytes, size_t count);
    // The stored bytes of a name: UTF-8, cut to at most 255 bytes on a character boundary.
    static std::string NameToBytes(const VQString& name);
    // A new glyph shape (not referenced) with the SHAPE record as its raw body.
    static VQRenderDefinition* NewGlyphShape(int32_t index, std::vector<uint8_t>&& body);

private:
    void ParseHeader();
    void ParseGlyphTable();
    void ParseDefineFontGlyphs();
    void ApplyFontInfo();
    void ClearGlyphs();
    void EncodeFont2(std::vector<uint8_t>& out);
    void EncodeFont1(std::vector<uint8_t>& out);
    void CopyModelFrom(const VQRenderFontDef& other);

    std::vector<VQRenderDefinition*> m_glyphs;  // each referenced once
    std::vector<int32_t> m_advances;
    int32_t m_ascent = 0;
    std::vector<VQRect> m_glyphBounds;
    std::unordered_map<uint32_t, int32_t> m_codeMap;
    int32_t m_descent = 0;
    uint32_t m_fontFlags = 0;
    VQString m_fontName;
    std::vector<VQKerningRecord> m_kerning;
    int32_t m_language = 0;
    int32_t m_leading = 0;
    VQRenderFontInfoDef* m_fontInfo = nullptr;  // owned
    VQString m_notice, m_trademark, m_version;
    bool m_parsed = false;
};
