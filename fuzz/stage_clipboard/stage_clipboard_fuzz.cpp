// Reads untrusted bytes as the stage's clipboard formats: a formatted-text block list,
// plain UTF-8 text and an actor's lifetime. Whatever the bytes, each read gives a
// whole result or nothing; an accepted block list's runs lie within its text and write
// back to bytes that read again to the same text.
#include <cstdint>
#include <vector>

#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "studio/document/text/VQStageClipboard.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    if (auto runs = VQStageClipboard::ReadTextBlock(bytes)) {
        for (const VQRenderActionTextFormatBlock& block : runs->blocks)
            if (block.begin < 0 || block.end > runs->text.GetLength()) __builtin_trap();
        auto again = VQStageClipboard::ReadTextBlock(VQStageClipboard::WriteTextBlock(*runs));
        if (!again || !(again->text == runs->text)) __builtin_trap();
    }
    VQStageClipboard::PlainTextToField(bytes);
    VQUniqueID id;
    VQStageClipboard::ReadLifetimeThemeId(bytes, id);
    VQStageClipboard::ReadLifetime(bytes, nullptr);
    return 0;
}
