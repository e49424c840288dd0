#include "foundation/messages/VQOutputSink.h"

#include <algorithm>
#include <cstring>

#include "foundation/messages/VQOutputTexts.h"
#include "foundation/text/VQString.h"

namespace {

VQOutputReceiver g_receiver = nullptr;
void* g_receiverContext = nullptr;

}  // namespace

VQOutput::Switches& VQOutput::GetSwitches() {
    static Switches switches;
    return switches;
}

void VQOutput::SetReceiver(VQOutputReceiver receiver, void* context) {
    g_receiver = receiver;
    g_receiverContext = receiver ? context : nullptr;
}

VQOutputReceiver VQOutput::GetReceiver() { return g_receiver; }

void* VQOutput::GetReceiverContext() { return g_receiverContext; }

bool VQOutput::IsEnabled(int level) {
    if (!g_receiver) return false;
    const Switches& switches = GetSwitches();
    if (level == kLevelTrace) return switches.actionsTrace;
    if (level == kLevelErrors) return switches.diagnostics;
    return false;
}

int VQOutput::FormatBounded(char16_t (&buffer)[kBufferUnits], const char16_t* format, va_list args) {
    VQString text;
    text.FormatV(format, args);
    const std::u16string_view view = text.View();
    size_t kept = std::min(view.size(), size_t(kBufferUnits - 1));
    // A cut never leaves half of a surrogate pair at the end.
    if (kept < view.size() && kept > 0 && view[kept - 1] >= 0xD800 && view[kept - 1] <= 0xDBFF) --kept;
    std::memcpy(buffer, view.data(), kept * sizeof(char16_t));
    buffer[kept] = 0;
    return int(kept);
}

void VQOutput::ReportTrace(const VQString& text) {
    if (!IsEnabled(kLevelTrace)) return;
    const std::u16string_view view = text.View();
    size_t at = 0;
    do {
        const size_t count = std::min(view.size() - at, size_t(kTracePieceUnits));
        const VQString piece(view.substr(at, count));
        WriteOutputMessage(kLevelTrace, kColourBlue, u"%s\n", piece.c_str());
        at += count;
    } while (at < view.size());
}

void VQOutput::ReportUnsupportedTag(int32_t code, uint32_t length) {
    if (code < 0 || code >= VQOutputText::kTagNameCount || !IsEnabled(kLevelErrors)) return;
    WriteOutputMessage(kLevelErrors, kColourWarning, VQOutputText::kUnsupportedTag, uint32_t(code), length,
                       VQOutputText::TagName(uint32_t(code)));
}

int WriteOutputMessage(int level, uint32_t colour, const char16_t* format, ...) {
    const VQOutputReceiver receiver = g_receiver;
    if (!receiver) return 0;
    char16_t buffer[VQOutput::kBufferUnits];
    va_list args;
    va_start(args, format);
    VQOutput::FormatBounded(buffer, format, args);
    va_end(args);
    return receiver(g_receiverContext, level, buffer, colour) ? 1 : 0;
}
