/*
 * Turns an aspect's size into field texts and spin positions, and the texts back into a checked
 * size. The spins read a text leniently through LeadingInteger, while Check is strict and takes
 * digits only. So "12abc" moves a spin to 12 but is refused on OK.
 */
#include "studio/shell/dialogs/VQEditAspectModel.h"

#include <algorithm>
#include <optional>

#include "studio/shell/controls/VQNumberEditRules.h"

namespace {

// The leading digits of a text after blanks and an optional sign, as the integer
// conversion reads them (held at the 32-bit limit); nothing when there are none.
std::optional<int64_t> LeadingInteger(const std::string& text) {
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    int64_t value = 0;
    bool any = false;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        value = value * 10 + (text[at++] - '0');
        any = true;
        // Held at every digit, so the next multiplication by ten cannot overflow 64 bits however
        // long the text is.
        value = std::min<int64_t>(value, INT32_MAX);
    }
    if (!any) return std::nullopt;
    return negative ? -value : value;
}

std::string SizeMessage(const char* what) {
    return std::string("The pixel ") + what + " must be a whole number from 1 to " +
           std::to_string(VQEditAspectModel::kMaximumPixels) + ".";
}

}  // namespace

VQEditAspectModel::Fields VQEditAspectModel::Open(const std::string& name, int32_t width, int32_t height) {
    Fields fields;
    fields.name = name;
    fields.widthText = std::to_string(width);
    fields.heightText = std::to_string(height);
    // Only the spin is clamped: a width of 5000 shows the text "5000" with its spin at 4096.
    fields.widthSpin = std::clamp(width, kSpinMinimum, kSpinMaximum);
    fields.heightSpin = std::clamp(height, kSpinMinimum, kSpinMaximum);
    return fields;
}

int32_t VQEditAspectModel::SpinPositionOfText(const std::string& text) {
    const std::optional<int64_t> value = LeadingInteger(text);
    if (!value) return kSpinMinimum;
    // A negative number ends at the minimum, so "-5" gives 0.
    return int32_t(std::clamp<int64_t>(*value, kSpinMinimum, kSpinMaximum));
}

std::string VQEditAspectModel::TextOfSpinPosition(int32_t position) { return std::to_string(position); }

// The width is tested first, so when both sizes are wrong the message and the focus go to the
// width. The name is passed back untested, even on refusal.
VQEditAspectModel::Commit VQEditAspectModel::Check(const std::string& name, const std::string& widthText,
                                                   const std::string& heightText) {
    Commit commit;
    commit.name = name;
    const std::optional<int32_t> width = VQNumberEditRules::ParseCommittedInteger(widthText);
    const std::optional<int32_t> height = VQNumberEditRules::ParseCommittedInteger(heightText);
    // An empty text, a sign or more than eight digits gives no value at all; 20000 does parse and
    // fails on the upper limit.
    if (!width || *width < 1 || *width > kMaximumPixels) {
        commit.message = SizeMessage("width");
        commit.focusControl = kWidthEdit;
        return commit;
    }
    if (!height || *height < 1 || *height > kMaximumPixels) {
        commit.message = SizeMessage("height");
        commit.focusControl = kHeightEdit;
        return commit;
    }
    commit.accepted = true;
    commit.width = *width;
    commit.height = *height;
    return commit;
}
