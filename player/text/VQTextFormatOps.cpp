/*
 * Merges TextFormats and reads single values from them for the text field. The merge wraps
 * MergeFrom, setting aside tab stops beforehand and passing on an unresolved font name afterwards.
 * Alignment is set through that same merge, and sizes are read through the integer reader.
 */
#include "player/text/VQTextFormatOps_p.h"

#include <cmath>
#include <optional>

#include "script/builtins/VQRenderActionArray.h"

void VQMergeTextFormat(VQRenderActionTextFormat& into, const VQRenderActionTextFormat& from, bool shareTabStops) {
    using F = VQRenderActionTextFormat;
    if (&into == &from) return;
    const VQRenderActionArray* fromTabs = from.GetTabStopsArray();
    const VQRenderActionArray* intoTabs = into.GetTabStopsArray();
    // A missing array and an empty one count alike. Nothing is set aside when into has no stops of
    // its own.
    const bool keepTabs = (!fromTabs || fromTabs->GetCount() == 0) && intoTabs && intoTabs->GetCount() > 0;
    // The stops kept are held by a format that shares them, not copied.
    std::optional<VQRenderActionTextFormat> kept;
    if (keepTabs) kept.emplace().ShareTabStopsOf(into);
    into.MergeFrom(from, shareTabStops);
    if (keepTabs) into.ShareTabStopsOf(*kept);
    const VQRenderActionObject* font = from.GetProperty(F::kFont).Dereference();
    if (font->IsString() && !from.GetFontDef()) into.SetProperty(F::kFont, *font);
}

void VQSetTextFormatAlign(VQRenderActionTextFormat& format, const char16_t* align) {
    VQRenderActionTextFormat alignOnly;
    alignOnly.SetProperty(VQRenderActionTextFormat::kAlign, VQRenderActionObject(align));
    VQMergeTextFormat(format, alignOnly);
}

bool VQTextFormatHas(const VQRenderActionTextFormat& format, VQRenderActionTextFormat::Property p) {
    const VQRenderActionObject* value = format.GetProperty(p).Dereference();
    return !value->IsUndefined() && !value->IsNull();
}

int32_t VQTextFormatInteger(const VQRenderActionTextFormat& format, VQRenderActionTextFormat::Property p,
                            bool* given) {
    const VQRenderActionObject* value = format.GetProperty(p).Dereference();
    const bool number = value->IsNumber();
    if (given) *given = number;
    if (!number) return 0;
    const double d = value->ToNumber();
    if (VQRenderActionObject::IsNaNValue(d)) return 0;
    // Both limits are tested before the cast, which would be undefined for a double out of range.
    if (d >= 2147483647.0) return INT32_MAX;
    if (d <= -2147483648.0) return INT32_MIN;
    return int32_t(d);
}

int32_t VQTextSizeTwips(const VQRenderActionTextFormat& format, const VQRenderActionTextFormat& fallback) {
    bool given = false;
    int32_t size = VQTextFormatInteger(format, VQRenderActionTextFormat::kSize, &given);
    if (!given) size = VQTextFormatInteger(fallback, VQRenderActionTextFormat::kSize);
    // The product is formed in 64 bits: size 12 gives 240, while 200,000,000 would give
    // 4,000,000,000, too large for int32, and is cut to 1,048,575. A negative size gives 0.
    return int32_t(std::clamp<int64_t>(int64_t(size) * 20, 0, kMaxTextSizeTwips));
}
