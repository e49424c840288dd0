#pragma once
// VQRenderCharacterRecord: one character of a text field, with the format it carries
// and where the layout put it. The field keeps its text as a list of these (ending in
// one end marker); the layout adds soft line breaks where it wraps and removes them
// again before it wraps anew. The character list keeps the formats of its records in a
// table of its own (VQTextCharList::FormatOf); a bullet keeps its own
// (VQRenderCharacterBullet).
//
// Positions are twips in field coordinates, before the field's scroll translation.

#include <cstdint>

#include "player/text/VQCountedFormat.h"

class VQTextCharList;

class VQRenderCharacterRecord {
public:
    // Character codes with a meaning of their own.
    enum : uint16_t {
        kTab = 9,
        kSoftBreak = 10,
        kParagraph = 13,
        kBullet = 8226,
        kEndMarker = 0xFFFF,
    };
    enum Flags : uint16_t {
        kSelected = 0x1,
        kDirty = 0x2,          // its area must be repainted
        kGlyph = 0x4,          // its font has a glyph for it (VQRenderActionTextField::GlyphOf)
        kBlankGlyph = 0x8,     // that glyph has no edges
        kMasked = 0x40,        // measured as the password mask "*"
        kStretched = 0x80,     // justification changed its advance from the measured one
        kWideInk = 0x100,      // its glyph reaches past its measured advance
        kParagraphBreak = 0x10,
        kTabFlag = 0x20,
        kSoftBreakFlag = 0x200,
        kBulletFlag = 0x400,
        kEndMarkerFlag = 0x800,
        kZeroWidth = 0x1000,   // the blank at which a line was wrapped
    };
    static constexpr int kFlagBits = 13;
    // Advances stay within 26 bits (a format's values are held to 24), and a list's
    // format table within 25 bits of slots.
    static constexpr int kAdvanceBits = 26;
    static constexpr int kSlotBits = 25;
    static constexpr uint32_t kMaxFormatSlot = (1u << kSlotBits) - 1;

    // The character list moves records as plain values; a copy shares the format slot
    // without counting it, so only the list copies records.
    VQRenderCharacterRecord() = default;

    bool HasFlag(uint16_t flag) const { return (flags & flag) != 0; }
    bool IsSoftBreak() const { return HasFlag(kSoftBreakFlag); }
    bool IsParagraphBreak() const { return HasFlag(kParagraphBreak); }
    bool IsEndMarker() const { return HasFlag(kEndMarkerFlag); }
    bool IsZeroWidth() const { return HasFlag(kZeroWidth); }
    bool HasGlyph() const { return HasFlag(kGlyph); }
    // A glyph that draws nothing: a space.
    bool HasBlankGlyph() const { return HasFlag(kBlankGlyph); }

    bool IsBullet() const { return HasFlag(kBulletFlag); }
    // Records of one list with equal slots have the same format (0: none).
    uint32_t GetFormatSlot() const { return m_formatSlot; }

    // A field holds one of these for every character of its text, so it keeps only what
    // differs from character to character; the vertical extent, baseline and leading are
    // its line's (the line whose stretch of the list holds it); its left edge follows from
    // its line's start and the advances before it (VQRenderActionTextField::XOf); the
    // glyph is the one its format's font has for its code, and the size and colour are its
    // format's (VQRenderActionTextField::SizeOf, ColorIndexOf), and so is the width of its
    // ink (VQRenderActionTextField::InkWidthOf).
    // Packed into ten bytes: the code, then the flags, the advance (with letter spacing;
    // 0 for breaks and the end marker) and the slot of its format in its list's format
    // table (0: none) as bit fields of one 64-bit word.
    uint16_t code = 0;
    uint64_t flags : kFlagBits = 0;
    int64_t advance : kAdvanceBits = 0;

private:
    friend class VQTextCharList;
    uint64_t m_formatSlot : kSlotBits = 0;
} __attribute__((packed));
static_assert(sizeof(VQRenderCharacterRecord) == 10);

// The bullet of a line: a record outside the character list, with a counted format.
class VQRenderCharacterBullet : public VQRenderCharacterRecord {
public:
    VQRenderCharacterBullet() { flags = kBulletFlag; }
    VQCountedFormat format;
    int32_t x = 0;           // left edge after alignment
    uint32_t lineIndex = 0;  // its line
};
