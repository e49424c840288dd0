// The theme asset's drag payload: a live token of this process resolves to the asset;
// a payload from another process, a forged token, a drag that ended and a payload of 0
// to 3 bytes resolve to nothing.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "assets/core/VQCAsset.h"
#include "assets/tests/asset_test_support.h"
#include "studio/document/drag/VQAssetDrag.h"

using asset_test::Held;

namespace {

TEST(AssetDrag, ALiveDragResolvesToItsAsset) {
    Held<VQCAsset> asset;
    VQAssetDrag drag(asset.get());
    const VQDragToken::Bytes payload = drag.Payload();
    EXPECT_EQ(VQAssetDrag::Resolve(payload.data(), payload.size()), asset.get());
}

TEST(AssetDrag, ShortForgedAndEndedPayloadsAreRefused) {
    Held<VQCAsset> asset;
    VQDragToken::Bytes ended{};
    {
        VQAssetDrag drag(asset.get());
        const VQDragToken::Bytes payload = drag.Payload();
        for (size_t size = 0; size <= 3; ++size)
            EXPECT_EQ(VQAssetDrag::Resolve(payload.data(), size), nullptr) << size << " bytes";
        EXPECT_EQ(VQAssetDrag::Resolve(nullptr, 0), nullptr);
        // A forged token: this process's id and random number with a serial guessed.
        for (int delta : {1, 2, 1000}) {
            VQDragToken forged = *VQDragToken::Parse(payload.data(), payload.size());
            forged.serial += uint64_t(delta);
            const VQDragToken::Bytes bytes = forged.ToBytes();
            EXPECT_EQ(VQAssetDrag::Resolve(bytes.data(), bytes.size()), nullptr);
        }
        // Another process's id with this serial.
        VQDragToken foreign = *VQDragToken::Parse(payload.data(), payload.size());
        foreign.processId ^= 0x5555;
        const VQDragToken::Bytes foreignBytes = foreign.ToBytes();
        EXPECT_EQ(VQAssetDrag::Resolve(foreignBytes.data(), foreignBytes.size()), nullptr);
        // The 8-byte form an older drag carried (process id and an asset handle).
        uint32_t old[2] = {uint32_t(getpid()), asset->GetHandle()};
        EXPECT_EQ(VQAssetDrag::Resolve(old, sizeof old), nullptr);
        ended = payload;
    }
    EXPECT_EQ(VQAssetDrag::Resolve(ended.data(), ended.size()), nullptr);
}

TEST(AssetDrag, APayloadFromASecondProcessIsRefused) {
    int toParent[2];
    ASSERT_EQ(pipe(toParent), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(toParent[0]);
        Held<VQCAsset> theirs;
        VQAssetDrag drag(theirs.get());
        const VQDragToken::Bytes bytes = drag.Payload();
        const ssize_t written = write(toParent[1], bytes.data(), bytes.size());
        _exit(written == ssize_t(bytes.size()) ? 0 : 1);
    }
    close(toParent[1]);
    // A live drag here too, so the table is not empty.
    Held<VQCAsset> ours;
    VQAssetDrag drag(ours.get());
    VQDragToken::Bytes received{};
    const ssize_t got = read(toParent[0], received.data(), received.size());
    close(toParent[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(got, ssize_t(received.size()));
    EXPECT_EQ(VQAssetDrag::Resolve(received.data(), received.size()), nullptr);
}

}  // namespace
