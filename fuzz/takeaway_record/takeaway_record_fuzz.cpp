// Reads untrusted bytes as a take-away record (.vqce form). An accepted record is
// written again; the result must read back with the same fields.
#include <cstdint>
#include <vector>

#include "players/takeaway/VQTakeAwayRecord.h"
#include "swf/core/VQRenderDictionary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    VQTakeAwayRecord record;
    if (VQTakeAwayImage::Read(data, size, record) != VQTakeAwayImage::Result::ok) return 0;
    if (!record.GetDictionary()) __builtin_trap();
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
