/*
 * Turns a chain's stored bytes into playback points and back by running the head point's Serialize
 * over a memory file.
 */
#include "players/takeawaywindow/VQTakeAwayChains.h"

#include <memory>

#include "foundation/archive/VQArchive.h"
#include "foundation/io/VQMemoryFile.h"
#include "presentation/playback/VQPresentationPlaybackPoint.h"

VQPresentationPlaybackPoint* VQDecodeTakeAwayChain(const VQTakeAwayObjectRecord& record) {
    if (record.IsNull()) return nullptr;
    // The memory file takes a mutable pointer and the record is const, so it works on a copy.
    std::vector<uint8_t> body = record.body;
    VQMemoryFile file(body.data(), uint32_t(body.size()), false, 0);
    VQArchive archive(&file, VQArchive::load);
    // Frees the point if Serialize throws; on success the caller owns it.
    auto head = std::make_unique<VQPresentationPlaybackPoint>();
    head->Serialize(archive);
    return head.release();
}

VQTakeAwayObjectRecord VQEncodeTakeAwayChain(VQPresentationPlaybackPoint* head) {
    VQTakeAwayObjectRecord record;
    if (!head) return record;
    VQMemoryFile file(0x10000);
    {
        VQArchive archive(&file, VQArchive::store | VQArchive::noFlushOnDelete);
        head->Serialize(archive);
        // Flushes the archive, so the bytes copied below are complete.
        archive.Close();
    }
    record.classId = VQPresentationPlaybackPoint::kClassId;
    record.body.assign(file.GetData(), file.GetData() + file.GetLength());
    return record;
}
