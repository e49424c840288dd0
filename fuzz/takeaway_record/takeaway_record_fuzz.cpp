// Reads untrusted bytes as a take-away record (.vqce form). An accepted record is
// written again; the result must read back with the same fields. Its chains are decoded
// into playback points as the take-away window does; a chain that decodes encodes again
// into a record that decodes to a line of the same length.
#include <cstdint>
#include <vector>

#include "foundation/errors/VQException.h"
#include "players/takeaway/VQTakeAwayRecord.h"
#include "players/takeawaywindow/VQTakeAwayChains.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"
#include "swf/core/VQRenderDictionary.h"

namespace {

int TakeAwayFuzzLineLength(VQPresentationPlaybackPoint* head) {
    int length = 0;
    for (VQPresentationPlaybackPoint* p = head; p; p = p->GetNext()) ++length;
    return length;
}

void TakeAwayFuzzChain(const VQTakeAwayObjectRecord& record) {
    VQPresentationPlaybackPoint* head = nullptr;
    try {
        head = VQDecodeTakeAwayChain(record);
    } catch (const VQException&) {
        return;
    }
    if (!head) return;
    const VQTakeAwayObjectRecord again = VQEncodeTakeAwayChain(head);
    VQPresentationPlaybackPoint* reread = VQDecodeTakeAwayChain(again);
    if (TakeAwayFuzzLineLength(reread) != TakeAwayFuzzLineLength(head)) __builtin_trap();
    delete reread;
    delete head;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VQTakeAwayRecord record;
    if (VQTakeAwayImage::Read(data, size, record) != VQTakeAwayImage::Result::ok) return 0;
    if (!record.GetDictionary()) __builtin_trap();
    TakeAwayFuzzChain(record.playbackChain);
    TakeAwayFuzzChain(record.snapshotChain);
    std::vector<uint8_t> written;
    // A record without a playback chain is read but never written.
    if (VQTakeAwayImage::Write(record, written) != VQTakeAwayImage::Result::ok) {
        if (record.IsComplete()) __builtin_trap();
        return 0;
    }
    VQTakeAwayRecord again;
    if (VQTakeAwayImage::Read(written.data(), written.size(), again) != VQTakeAwayImage::Result::ok) __builtin_trap();
    if (again.presentationId != record.presentationId || again.flags != record.flags ||
        again.movieBounds != record.movieBounds || again.backgroundColor != record.backgroundColor ||
        again.frameRate != record.frameRate || !(again.playbackChain == record.playbackChain) ||
        !(again.snapshotChain == record.snapshotChain) ||
        again.GetDictionary()->GetDefinitionCount() != record.GetDictionary()->GetDefinitionCount())
        __builtin_trap();
    return 0;
}
