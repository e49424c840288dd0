#pragma once
// What drawing a text field reads of its text-field display object: the box, the scroll
// offset, the look (background, border, uniform scaling), the colour table, the caret,
// the clip record, the laid-out lines with their glyph records, and the player's update
// rectangle. The player's text field implements it beside VQRenderDisplayServices; the
// drawing reaches it from the display object it is handed. A display object without it
// is not a text field: only its hit test is drawn.

#include <cstdint>
#include <vector>

#include "foundation/geometry/VQRect.h"

class VQRasterFillStyle;
class VQRenderDisplayServices;
class VQRenderShapeDef;

// One glyph of a laid-out line.
struct VQTextGlyphRecord {
    int32_t x = 0;            // twips, field coordinates (the baseline start)
    int32_t y = 0;
    int32_t size = 0;         // twips to the em
    int32_t colorIndex = 0;   // into the field's colour table
    VQRenderShapeDef* glyph = nullptr;  // locked by the field; null draws no glyph
    // Read from the record's text format: its alignment code (0 left, 1 right, 2 centre,
    // 3 justify), its "underline", and whether its font is a DefineFont3 (glyphs in
    // twentieths of the 1024-unit em).
    int32_t alignmentCode = 0;
    bool underline = false;
    bool fontInTwentieths = false;
    bool selected = false;    // character-array records only
};

class VQTextFieldDrawState {
public:
    virtual ~VQTextFieldDrawState() = default;

    // The field box in field coordinates (twips).
    virtual VQRect GetFieldBox() = 0;
    // The scroll offset added to glyph positions (twips).
    virtual int32_t GetScrollX() = 0;
    virtual int32_t GetScrollY() = 0;
    // The script values "uniformScaling", "background" and "border" as booleans, and the
    // cached colours (0xRRGGBBAA).
    virtual bool IsUniformScaling() = 0;
    virtual bool HasBackground() = 0;
    virtual bool HasBorder() = 0;
    virtual uint32_t GetBackgroundColor() = 0;
    virtual uint32_t GetBorderColor() = 0;
    // The colour table: colours by index 0 .. count - 1.
    virtual int32_t GetColorCount() = 0;
    virtual uint32_t GetColorAt(int32_t index) = 0;
    // 0 when no caret is shown.
    virtual uint32_t GetCaretColor() = 0;
    // The field's raster fill-style record that clips its contents.
    virtual VQRasterFillStyle* GetClipRecord() = 0;

    virtual int32_t GetLineCount() = 0;
    // The line's box in field coordinates, moved by the scroll offset.
    virtual VQRect GetLineRect(int32_t line) = 0;
    // The glyph records of a line: those of its run list, then those of its characters.
    virtual const std::vector<VQTextGlyphRecord>& GetRunRecords(int32_t line) = 0;
    virtual const std::vector<VQTextGlyphRecord>& GetCharRecords(int32_t line) = 0;
    // Boxes moved by the scroll offset: a character's (the selection box), its underline
    // (a 20-twip band) and the caret's.
    virtual VQRect GetCharRect(const VQTextGlyphRecord& record) = 0;
    virtual VQRect GetUnderlineRect(const VQTextGlyphRecord& record) = 0;
    virtual VQRect GetCaretBox() = 0;

    // The player's update rectangle (stage twips, empty when none) and its flag that asks
    // for everything to be drawn.
    virtual VQRect GetUpdateRect() = 0;
    virtual bool IsDrawingAll() = 0;

    // The text-field state of a display object, or null.
    static VQTextFieldDrawState* From(VQRenderDisplayServices* displayObject);
};
