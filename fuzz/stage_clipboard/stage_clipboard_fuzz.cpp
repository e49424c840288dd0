// Reads untrusted bytes as the stage's clipboard formats: a formatted-text block list,
// plain UTF-8 text and an actor's lifetime. Whatever the bytes, each read gives a whole
// result or nothing; an accepted block list's runs lie within its text and write back to
// bytes that read again to the same text. What reads is pasted as the Studio pastes it,
// through the stage's Paste over all the text of a field edited in place: the field then
// holds exactly the text that was read (a field gives its paragraph breaks, "\r" or
// "\n" as they went in, as "\n"), and what does not read pastes nothing.
#include <cstdint>
#include <vector>

#include "fuzz/stage_clipboard/StageFuzzSupport.h"
#include "player/text/VQRenderActionTextFormatBlockList.h"
#include "studio/document/text/VQStageClipboard.h"

namespace {

using Result = VQStageClipboardCommands::PasteResult;

// The text as a field gives it back: every paragraph break "\n".
VQString AsField(const VQString& text) {
    std::u16string chars(text.View());
    for (char16_t& c : chars)
        if (c == u'\r') c = u'\n';
    return VQString(std::u16string_view(chars));
}

// Pastes the bytes as the format over the whole text of the edited field; the field's
// text after it must be expected. Without one the field keeps its text (selecting it all
// again is left out then: it costs most of an input).
void PasteOverField(const char* format, const std::vector<uint8_t>& bytes, const VQString* expected) {
    stage_fuzz::Stage& stage = stage_fuzz::Stage::Get(VQ_FUZZ_SAMPLE_THEME);
    VQRenderActionTextField* field = stage.text->GetEditedField();
    if (!field || expected) field = stage.EditFirstField();
    if (!field) __builtin_trap();
    const VQString before = field->GetText();
    const Result result = stage.Paste(format, bytes);
    if (expected ? result != Result::kPasted || !(field->GetText() == AsField(*expected))
                 : result == Result::kRefused || !(field->GetText() == before))
        __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<uint8_t> bytes(data, data + size);
    auto runs = VQStageClipboard::ReadTextBlock(bytes);
    if (runs) {
        for (const VQRenderActionTextFormatBlock& block : runs->blocks)
            if (block.begin < 0 || block.end > runs->text.GetLength()) __builtin_trap();
        auto again = VQStageClipboard::ReadTextBlock(VQStageClipboard::WriteTextBlock(*runs));
        if (!again || !(again->text == runs->text)) __builtin_trap();
    }
    // A block list without text pastes nothing; the selection stays.
    PasteOverField(VQStageClipboard::kTextBlockFormat, bytes, runs && !runs->text.IsEmpty() ? &runs->text : nullptr);
    bool valid = false;
    const VQString plain = VQStageClipboard::PlainTextToField(bytes, &valid);
    PasteOverField(VQStageClipboard::kPlainTextFormat, bytes, valid ? &plain : nullptr);
    VQUniqueID id;
    VQStageClipboard::ReadLifetimeThemeId(bytes, id);
    VQStageClipboard::ReadLifetime(bytes, nullptr);
    return 0;
}
