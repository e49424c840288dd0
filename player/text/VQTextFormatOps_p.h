#pragma once
// What the text field does with TextFormats beyond the TextFormat's own operations.

#include <algorithm>
#include <cstdint>

#include "script/builtins/VQRenderActionTextFormat.h"

// Merges every given property of from into into. Unlike a bare MergeFrom, a format that
// names a font it has no definition for passes its name on (the field resolves it when a
// record takes the format), and a format whose tabStops array is empty leaves the tab
// stops as they were. shareTabStops: into shares from's tab stops (both are formats of
// the field, never a script's).
void VQMergeTextFormat(VQRenderActionTextFormat& into, const VQRenderActionTextFormat& from, bool shareTabStops = false);

// Sets align and the alignment code that goes with it.
void VQSetTextFormatAlign(VQRenderActionTextFormat& format, const char16_t* align);

// A property read as a number and truncated (0 for one that is not given or not a
// number); given: whether it was a number.
int32_t VQTextFormatInteger(const VQRenderActionTextFormat& format, VQRenderActionTextFormat::Property p,
                            bool* given = nullptr);

// Whether the property holds a value (neither undefined nor null).
bool VQTextFormatHas(const VQRenderActionTextFormat& format, VQRenderActionTextFormat::Property p);

// Positions inside a field stay within this many twips of the origin (and format values
// such as margins within a sixteenth of it), so that sums of a position, a scroll
// offset and a translation never leave 32 bits whatever the values a movie gives.
constexpr int32_t kMaxFieldPosition = 1 << 28;
constexpr int32_t kMaxFormatTwips = 1 << 24;
inline int32_t VQClampFieldPosition(int64_t value) {
    return int32_t(std::clamp<int64_t>(value, -kMaxFieldPosition, kMaxFieldPosition));
}

// The size of a format in twips (the fallback's when the format gives none), within
// 0 and this limit (a 52,428-pixel size).
constexpr int32_t kMaxTextSizeTwips = 0xFFFFF;
int32_t VQTextSizeTwips(const VQRenderActionTextFormat& format, const VQRenderActionTextFormat& fallback);
