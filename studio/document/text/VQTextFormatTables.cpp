/*
 * Holds the constant lists behind the size, line-spacing and indent commands, and picks a font
 * face for a bold and italic choice. The size steps work on the list the caller passes in, so the
 * same search serves ListedSizes() or another ascending list. Each function is a pure lookup or
 * sum without state; the text editor stores and applies the results.
 */
#include "studio/document/text/VQTextFormatTables.h"

#include <algorithm>
#include <array>

#include "foundation/fonts/VQFontFamily.h"

namespace VQTextTables {

namespace {

// Runs at compile time and must fill the array exactly: 13 + 14 + 6 + 7 = 40 sizes. Changing a
// range means changing the 40 too, since a shortfall would leave zeros at the end and break the
// ascending order.
constexpr std::array<double, 40> MakeSizes() {
    std::array<double, 40> sizes{};
    size_t n = 0;
    for (int s = 8; s <= 20; ++s) sizes[n++] = s;
    for (int s = 22; s <= 48; s += 2) sizes[n++] = s;
    for (int s = 52; s <= 72; s += 4) sizes[n++] = s;
    for (int s = 80; s <= 128; s += 8) sizes[n++] = s;
    return sizes;
}

constexpr std::array<double, 40> kSizes = MakeSizes();

// The ratios are the labels' values minus 1 as double arithmetic gives them.
constexpr LineSpacingItem kLineSpacing[] = {
    {33688, u"0.10", 0.10 - 1}, {33698, u"0.20", 0.20 - 1}, {33690, u"0.30", 0.30 - 1},
    {33692, u"0.40", 0.40 - 1}, {33693, u"0.50", 0.50 - 1}, {33694, u"0.60", 0.60 - 1},
    {33699, u"0.70", 0.70 - 1}, {33700, u"0.80", 0.80 - 1}, {33701, u"0.90", 0.90 - 1},
    {33356, u"1.0", 0},         {33351, u"1.15", 0.15},     {33352, u"1.5", 0.5},
    {33355, u"2.0", 1},         {33354, u"2.5", 1.5},       {33357, u"3.0", 2},
};

}  // namespace

std::span<const double> ListedSizes() { return kSizes; }

// Needs an ascending list. The comparison is strict, so a listed size moves on: 20 gives 22, and
// so does 21.
int GrowIndex(std::span<const double> sizes, double s) {
    if (sizes.empty()) return -1;
    for (size_t i = 0; i < sizes.size(); ++i)
        if (sizes[i] > s) return int(i);
    return int(sizes.size()) - 1;
}

double GrowSize(std::span<const double> sizes, double s) {
    const int i = GrowIndex(sizes, s);
    return i < 0 ? s : sizes[size_t(i)];
}

double ShrinkSize(std::span<const double> sizes, double s) {
    if (sizes.empty()) return s;
    // The test comes before the decrement, so the unsigned index runs from the last entry to 0
    // without wrapping.
    for (size_t i = sizes.size(); i-- > 0;)
        if (sizes[i] < s) return sizes[i];
    return sizes.front();
}

// A negative indent is raised to 0 before the step, so -10 gives 25, as does an undefined one.
double IncreasedIndent(double current, bool defined) { return (defined ? std::max(current, 0.0) : 0.0) + kIndentStep; }

double DecreasedIndent(double current, bool defined) {
    // Written as a negated comparison so that NaN also ends at 0.
    if (!defined || !(current > 0)) return 0;
    return std::max(current - kIndentStep, 0.0);
}

std::span<const LineSpacingItem> LineSpacingItems() { return kLineSpacing; }

const LineSpacingItem* FindLineSpacing(uint32_t id) {
    for (const LineSpacingItem& item : kLineSpacing)
        if (item.id == id) return &item;
    return nullptr;
}

namespace {

// Null when the family has neither a bold nor an italic face.
const VQFont* Fallback(const VQFontFamily& family) {
    if (!family.GetItalic() && !family.GetBoldItalic() && family.GetBold()) return family.GetBold();
    if (family.GetBoldItalic()) return family.GetBoldItalic();
    return family.GetItalic();
}

}  // namespace

const VQFont* ChooseFace(const VQFontFamily& family, bool bold, bool italic) {
    const VQFont* face = bold && italic ? family.GetBoldItalic()
                         : bold        ? family.GetBold()
                         : italic      ? family.GetItalic()
                                       : family.GetRegular();
    return face ? face : Fallback(family);
}

}  // namespace VQTextTables
