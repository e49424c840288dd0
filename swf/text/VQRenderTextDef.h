#pragma once
// VQRenderTextDef: the static text character of DefineText (11) and DefineText2 (33):
// runs of glyphs of one font, height, colour and position (text records), drawn through
// the glyph shapes of a font definition. It keeps the tag body as read and decodes the
// records on first Lock; it re-encodes the body from the records when none is stored.
//
// It is also a small layout engine: with a font, colour and height set, AddTextLine and
// LayoutText turn text into records (font previews and sample texts), later written as
// a normal DefineText body.
//
// Drawing needs the rasterizer: Render hands the text to the renderer's drawing hooks.

#include <cstdint>
#include <deque>
#include <vector>

#include "swf/core/VQRenderDefinition.h"
#include "swf/transform/VQRenderMatrix.h"

class VQRenderFontDef;

// One run of glyphs. Positions and advances are twips in text space; x and y are the
// start of the baseline.
struct VQTextRecord {
    uint32_t color = 0;                // 0xRRGGBBAA
    VQRenderFontDef* font = nullptr;   // while the text is locked (or set by layout)
    int32_t fontId = 0;
    std::vector<int32_t> glyphs;       // glyph indexes in the font
    std::vector<int32_t> advances;     // advance after each glyph
    int32_t height = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t verticalAnchor = 0;        // the layout settings the run was made with
    int32_t alignment = 0;
    int32_t fontIdPosition = 0;        // FontID's offset in the raw body; 0 when inherited

    int32_t GetGlyphCount() const { return int32_t(glyphs.size()); }
    int64_t GetAdvanceSum() const;
};

class VQRenderTextDef : public VQRenderDefinition {
    VQ_DECLARE_CLASS(VQRenderTextDef)
public:
    static constexpr int32_t kTagText = 11;
    static constexpr int32_t kTagText2 = 33;
    // A record holds at most this many glyphs (its count is one byte).
    static constexpr size_t kMaxGlyphsPerRecord = 255;

    // Vertical anchors and alignments of new lines.
    enum : int32_t { kAnchorTop = 1, kAnchorMiddle = 2, kAnchorBottom = 4 };
    enum : int32_t { kAlignLeft = 1, kAlignRight = 2, kAlignCenter = 4 };

    VQRenderTextDef();
    VQRenderTextDef(int32_t id, const VQRect& bounds, VQRenderDictionary* dictionary);
    ~VQRenderTextDef() override;

    // Definition slots.
    void Serialize(VQArchive& archive) override;
    int Lock() override;
    int Unlock() override;
    bool Render(VQRenderDisplayServices* displayObject, const VQRenderMatrix& matrix,
                const VQRenderColorTransform* colorTransform, bool clip, VQRasterFillStyle* clipChain,
                VQRasterFillStyle* maskStyle) override;
    bool EncodeTagBody() override;
    VQRenderDefinition* Clone() const override;
    // Translates the font ids of the records (and patches them in the raw body).
    void ApplyIdRemap(const VQMapDWordToDWord& idMap) override;
    void CollectDependencies(VQLitePtrList& walk, const VQMapStringToDWord* exclusions) override;

    // Layout of new lines.
    // Sets the font for new lines; returns the previous one.
    VQRenderFontDef* SetFont(VQRenderFontDef* font);
    VQRenderFontDef* GetFont() const { return m_font; }
    // Lays the whole text out from (x, y); null (nothing added) without a font, a height
    // or a text.
    VQTextRecord* AddTextLine(int32_t x, int32_t y, const VQString& text);
    // Lays count characters out, one record per line; returns the first record made.
    VQTextRecord* LayoutText(int32_t x, int32_t y, const char16_t* text, int32_t count);
    // The record's box in text space.
    VQRect& GetRecordBounds(VQRect& out, const VQTextRecord& record) const;
    // Bounds = every record's box under the text matrix.
    void RecomputeBounds();

    // Settings for new lines (plain fields, changed by the caller between lines).
    int32_t m_verticalAnchor = kAnchorTop;
    uint32_t m_color = 0;
    int32_t m_height = 0;
    int32_t m_alignment = kAlignLeft;
    int32_t m_tabInterval = 0;

    // The model.
    bool HasAlpha() const { return m_hasAlpha; }
    void SetHasAlpha(bool alpha) { m_hasAlpha = alpha; }
    const VQRenderMatrix& GetTextMatrix() const { return m_textMatrix; }
    void SetTextMatrix(const VQRenderMatrix& matrix) { m_textMatrix = matrix; }
    const std::deque<VQTextRecord>& GetRecords() const { return m_records; }
    std::deque<VQTextRecord>& GetRecords() { return m_records; }
    bool IsParsed() const { return m_parsed; }

    // Decodes the raw body into the records (a body that ends early keeps the records
    // read whole). Called by Lock.
    void ParseTagBody();

private:
    void FreeParsedRecords();
    // Decodes the body for a moment when nothing holds the records decoded; true when the
    // caller frees them again afterwards.
    bool ParseWhileIdle();
    // The font of a record: the one it holds, else the one of its id in the dictionary.
    VQRenderFontDef* FontOf(const VQTextRecord& record) const;

    bool m_hasAlpha = false;
    std::deque<VQTextRecord> m_records;
    VQRenderMatrix m_textMatrix;
    VQRenderFontDef* m_font = nullptr;  // not referenced
    bool m_parsed = false;
    std::vector<VQRenderFontDef*> m_lockedFonts;
};
