#include "swf/core/VQRenderTagText.h"

#include "foundation/archive/VQArchive.h"

std::string VQReadTagCString(VQArchive& archive) {
    std::string text;
    uint32_t left = archive.GetTagBytesLeft();
    while (left > 0) {
        uint8_t c = archive.ReadU8();
        --left;
        if (c == 0) break;
        text.push_back(char(c));
    }
    return text;
}

VQString VQReadTagText(VQArchive& archive) {
    // Movies of version 5 and older hold Windows-1252 texts, later ones UTF-8.
    uint16_t version = archive.GetSWFVersion();
    std::string bytes = VQReadTagCString(archive);
    return version != 0 && version < 6 ? VQString::FromAnsi(bytes) : VQString::FromUtf8(bytes);
}

void VQWriteTagText(VQArchive& archive, const VQString& text) { archive.WriteCString(text.ToUtf8()); }

int64_t VQCheckedTagLength(VQArchive& archive, uint64_t length) {
    return length <= archive.GetTagBytesLeft() ? int64_t(length) : -1;
}
