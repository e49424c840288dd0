#pragma once
// The fixed tables of the text tools: the sizes the size box lists and the Grow and
// Shrink steps through them, the line-spacing items with their leading ratios, the
// indent step, and the face of a family that a bold and italic choice lands on.

#include <cstdint>
#include <span>

#include "foundation/text/VQString.h"

class VQFont;
class VQFontFamily;

namespace VQTextTables {

// 8 to 20 in steps of 1, 22 to 48 in steps of 2, 52 to 72 in steps of 4, 80 to 128 in
// steps of 8: the size box's items in their order.
std::span<const double> ListedSizes();

// Grow: the first listed size above s, else the last listed one. Shrink: the last listed
// size below s, else the first listed one. An empty list answers s.
double GrowSize(std::span<const double> sizes, double s);
double ShrinkSize(std::span<const double> sizes, double s);
// The index Grow lands on (-1 for an empty list).
int GrowIndex(std::span<const double> sizes, double s);

// The block indent moves by this many pixels per step, never below 0.
constexpr double kIndentStep = 25;
double IncreasedIndent(double current, bool defined);
double DecreasedIndent(double current, bool defined);

struct LineSpacingItem {
    uint32_t id;
    const char16_t* label;
    double ratio;  // the leading ratio: the label's value minus 1
};
std::span<const LineSpacingItem> LineSpacingItems();
const LineSpacingItem* FindLineSpacing(uint32_t id);

// The face for a bold and italic choice in a family: the face of exactly that style;
// when the family lacks it, its bold face when it has neither italic face, else its bold
// italic face, else its italic face, else none.
const VQFont* ChooseFace(const VQFontFamily& family, bool bold, bool italic);

}  // namespace VQTextTables
