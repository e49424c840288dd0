#pragma once
// The 70 named colours every colour picker of the ribbon offers: ten theme colours,
// fifty variations (five rows in the order of the theme colours) and ten standard
// colours. A colour's name is its tooltip in every picker.

#include <cstdint>
#include <span>
#include <string>

struct VQRibbonPaletteColor {
    const char* name;
    uint32_t rgb;  // 0xRRGGBB
};

std::span<const VQRibbonPaletteColor> VQRibbonThemeColors();
std::span<const VQRibbonPaletteColor> VQRibbonColorVariations();
std::span<const VQRibbonPaletteColor> VQRibbonStandardColors();
// The three groups' titles in order ("Theme Colors", untitled, "Standard Colors").
std::span<const char* const> VQRibbonColorGroupTitles();
// The tooltip of a palette cell: the colour's name; empty for a colour not in the palette.
std::string VQRibbonColorName(uint32_t rgb);
