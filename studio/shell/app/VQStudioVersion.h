#pragma once
// The Studio's version fields, all derived from the build's file and product version
// texts ("2011.00.272"): the build text, the version text players of the Studio's own
// movies report, the major and minor numbers, the product major and the packed form.

#include <cstdint>
#include <string>

struct VQStudioVersion {
    std::string fileVersion;     // as stored ("2011.00.272")
    std::string productVersion;  // "2011.00.272"

    // The last three characters of the file version ("272").
    std::string BuildText() const;
    // "WIN " and the file version: what every movie window of the Studio reports to scripts.
    std::string PlayerVersionText() const;
    // The file version up to its first "." as a number (2011).
    uint16_t Major() const;
    // The two characters after the first "." as a number (0).
    uint16_t Minor() const;
    // The product version up to its first "." ("2011"), and as a number.
    std::string ProductMajorText() const;
    uint32_t ProductMajor() const;
    // The file version without its last four characters ("2011.00").
    std::string ShortVersionText() const;
    // Major << 16 | minor.
    uint32_t PackedVersion() const { return uint32_t(Major()) << 16 | Minor(); }
};

// This build's version.
VQStudioVersion VQCurrentStudioVersion();
