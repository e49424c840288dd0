#pragma once
// A DefineFont2 with layout built from a TrueType or OpenType face (an installed family
// by name, or a font file) for the characters of some ranges: each character the face
// has becomes a glyph on the 1024-unit em, with its advance and bounds, and the face's
// ascent, descent and leading.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class VQRenderDictionary;
class VQRenderFontDef;

struct VQFontRequest {
    std::string family;  // an installed family (with the system's substitutes), or
    std::string file;    // a font file
    int faceIndex = 0;
    bool bold = false;
    bool italic = false;
    std::string name;    // the font's name in the movie (the family's by default)
    std::vector<std::pair<uint32_t, uint32_t>> ranges;  // inclusive character ranges
};

// Ranges as written: "32-126,0x2022,A-Z" (numbers, hexadecimal numbers or characters).
bool VQParseGlyphRanges(const std::string& text, std::vector<std::pair<uint32_t, uint32_t>>& out);

// The font under the id, stored in the dictionary; null with `error` set when the face
// cannot be found or read.
VQRenderFontDef* VQBuildFont(const VQFontRequest& request, int32_t id, VQRenderDictionary* dictionary,
                             std::string& error);
