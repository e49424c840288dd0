/*
 * Keeps the ribbon's palette in constant tables and hands it out as read-only spans, together with
 * a lookup from a colour to its name. The pickers' groups follow one order, theme colours,
 * variations, standard colours, and both the titles and the name search rely on it. Nothing is
 * computed or changed at run time, so the functions can be called in any order.
 */
#include "studio/shell/ribbon/VQRibbonPalette.h"

#include <array>

namespace {

// A colour's place here is its column in kVariations as well, so reordering this table means
// reordering all five rows there.
constexpr std::array<VQRibbonPaletteColor, 10> kThemeColors{{
    {"White, Background 1", 0xFFFFFF}, {"Black, Text 1", 0x000000}, {"Tan, Background 2", 0xEEECE1},
    {"Dark Blue, Text 2", 0x1F497D}, {"Blue, Accent 1", 0x4F81BD}, {"Red, Accent 2", 0xC0504D},
    {"Olive Green, Accent 3", 0x9BBB59}, {"Purple, Accent 4", 0x8064A2}, {"Aqua, Accent 5", 0x4BACC6},
    {"Orange, Accent 6", 0xF59646},
}};

// Five rows of ten, stored one after another: the entry at index row * 10 + column varies the
// theme colour at that column. Index 23 is row 2, column 3, "Dark Blue, Text 2, Lighter 40%". The
// shades are written out, not derived, so changing a theme colour does not change its variations.
// Keep the array size equal to the number of entries: a larger one would leave entries with a null
// name and colour 0.
constexpr std::array<VQRibbonPaletteColor, 50> kVariations{{
    {"White, Background 1, Darker 5%", 0xF2F2F2}, {"Black, Text 1, Lighter 50%", 0x7F7F7F},
    {"Tan, Background 2, Darker 10%", 0xD6D4CA}, {"Dark Blue, Text 2, Lighter 80%", 0xD2DAE5},
    {"Blue, Accent 1, Lighter 80%", 0xD9E4F0}, {"Red, Accent 2, Lighter 80%", 0xF4DBDA},
    {"Olive Green, Accent 3, Lighter 80%", 0xEAF1DD}, {"Purple, Accent 4, Lighter 80%", 0xE5DFEB},
    {"Aqua, Accent 5, Lighter 80%", 0xD8EDF2}, {"Orange, Accent 6, Lighter 80%", 0xFFEADA},

    {"White, Background 1, Darker 15%", 0xD7D7D7}, {"Black, Text 1, Lighter 35%", 0x595959},
    {"Tan, Background 2, Darker 25%", 0xB1B0A7}, {"Dark Blue, Text 2, Lighter 60%", 0xA1B4C9},
    {"Blue, Accent 1, Lighter 60%", 0xB3CAE2}, {"Red, Accent 2, Lighter 60%", 0xE9B8B6},
    {"Olive Green, Accent 3, Lighter 60%", 0xD5E2BC}, {"Purple, Accent 4, Lighter 60%", 0xCBBFD7},
    {"Aqua, Accent 5, Lighter 60%", 0xB0DCE7}, {"Orange, Accent 6, Lighter 60%", 0xFFD4B5},

    {"White, Background 1, Darker 25%", 0xBEBEBE}, {"Black, Text 1, Lighter 25%", 0x414141},
    {"Tan, Background 2, Darker 35%", 0x767570}, {"Dark Blue, Text 2, Lighter 40%", 0x738FAF},
    {"Blue, Accent 1, Lighter 40%", 0x8FB1D5}, {"Red, Accent 2, Lighter 40%", 0xDE9593},
    {"Olive Green, Accent 3, Lighter 40%", 0xC0D59B}, {"Purple, Accent 4, Lighter 40%", 0xB1A0C5},
    {"Aqua, Accent 5, Lighter 40%", 0x89CBDA}, {"Orange, Accent 6, Lighter 40%", 0xFFBF91},

    {"White, Background 1, Darker 35%", 0xA3A3A3}, {"Black, Text 1, Lighter 15%", 0x2A2A2A},
    {"Tan, Background 2, Darker 50%", 0x3D3D3B}, {"Dark Blue, Text 2, Darker 25%", 0x14395C},
    {"Blue, Accent 1, Darker 25%", 0x36608B}, {"Red, Accent 2, Darker 25%", 0x953F3C},
    {"Olive Green, Accent 3, Darker 25%", 0x728B47}, {"Purple, Accent 4, Darker 25%", 0x614C77},
    {"Aqua, Accent 5, Darker 25%", 0x298092}, {"Orange, Accent 6, Darker 25%", 0xBE703B},

    {"White, Background 1, Darker 50%", 0x7E7E7E}, {"Black, Text 1, Lighter 5%", 0x141414},
    {"Tan, Background 2, Darker 90%", 0x1D1D1C}, {"Dark Blue, Text 2, Darker 50%", 0x112840},
    {"Blue, Accent 1, Darker 50%", 0x26425E}, {"Red, Accent 2, Darker 50%", 0x642C2B},
    {"Olive Green, Accent 3, Darker 50%", 0x4D5D31}, {"Purple, Accent 4, Darker 50%", 0x433551},
    {"Aqua, Accent 5, Darker 50%", 0x1F5663}, {"Orange, Accent 6, Darker 50%", 0x7E4D2A},
}};

constexpr std::array<VQRibbonPaletteColor, 10> kStandardColors{{
    {"Dark Red", 0xC80F12}, {"Red", 0xFF1418}, {"Orange", 0xFFBF28}, {"Yellow", 0xFFFF31},
    {"Light Green", 0x8ACF57}, {"Green", 0x00AF54}, {"Light Blue", 0x00AEEE}, {"Blue", 0x006FBD},
    {"Black", 0x00245F}, {"Purple", 0x72329D},
}};

// The empty title holds the variations' place, so that index 2 still belongs to the standard
// colours.
constexpr std::array<const char*, 3> kGroupTitles{"Theme Colors", "", "Standard Colors"};

}  // namespace

// The spans here and below point to tables that last as long as the program, so callers may keep
// them and have nothing to free.
std::span<const VQRibbonPaletteColor> VQRibbonThemeColors() { return kThemeColors; }
std::span<const VQRibbonPaletteColor> VQRibbonColorVariations() { return kVariations; }
std::span<const VQRibbonPaletteColor> VQRibbonStandardColors() { return kStandardColors; }
std::span<const char* const> VQRibbonColorGroupTitles() { return kGroupTitles; }

// Compares the whole value with no mask, so the top byte must be 0: 0x4F81BD gives "Blue, Accent
// 1", but 0xFF4F81BD gives an empty string.
std::string VQRibbonColorName(uint32_t rgb) {
    for (auto group : {VQRibbonThemeColors(), VQRibbonColorVariations(), VQRibbonStandardColors()}) {
        for (const VQRibbonPaletteColor& color : group) {
            // The first match wins, so a colour listed in two groups would be named after the
            // earlier one.
            if (color.rgb == rgb) return color.name;
        }
    }
    return {};
}
