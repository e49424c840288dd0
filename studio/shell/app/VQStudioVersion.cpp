/*
 * Cuts the stored version texts at fixed places, by dots or by character counts, and turns the
 * leading digits of a piece into a number where one is wanted.
 */
#include "studio/shell/app/VQStudioVersion.h"

namespace {

// The leading decimal digits of text as a number; 0 when there are none. Saturates at
// the 16-bit limit, as the stored field is 16 bits wide.
uint32_t LeadingNumber(const std::string& text, uint32_t limit) {
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        value = value * 10 + uint32_t(c - '0');
        // Testing after each digit keeps value small before the next multiplication: with limit
        // 65535, "70000" goes from 7000 to 70000 and returns 65535.
        if (value > limit) return limit;
    }
    return value;
}

}  // namespace

std::string VQStudioVersion::BuildText() const {
    return fileVersion.size() <= 3 ? fileVersion : fileVersion.substr(fileVersion.size() - 3);
}

std::string VQStudioVersion::PlayerVersionText() const { return "WIN " + fileVersion; }

uint16_t VQStudioVersion::Major() const {
    return uint16_t(LeadingNumber(fileVersion.substr(0, fileVersion.find('.')), 0xFFFF));
}

uint16_t VQStudioVersion::Minor() const {
    size_t dot = fileVersion.find('.');
    if (dot == std::string::npos) return 0;
    // At most two characters are read, and a dot among them ends the number: "2011.5.272" gives
    // "5." and so 5.
    return uint16_t(LeadingNumber(fileVersion.substr(dot + 1, 2), 0xFFFF));
}

std::string VQStudioVersion::ProductMajorText() const { return productVersion.substr(0, productVersion.find('.')); }

uint32_t VQStudioVersion::ProductMajor() const { return LeadingNumber(ProductMajorText(), 0xFFFFFFFFu / 10); }

std::string VQStudioVersion::ShortVersionText() const {
    return fileVersion.size() <= 4 ? std::string() : fileVersion.substr(0, fileVersion.size() - 4);
}

VQStudioVersion VQCurrentStudioVersion() { return {VQ_STUDIO_FILE_VERSION, VQ_STUDIO_PRODUCT_VERSION}; }
