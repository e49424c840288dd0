// The actor format's theme id as its field list lays it out: version 1, the 16 node
// bytes, the counter's low and high words, 28 bytes in all, little-endian.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/uniqueid/VQUniqueID.h"
#include "studio/document/text/VQStageClipboard.h"

TEST(StageClipboardThemeId, IsTheTwentyEightBytesOfItsFields) {
    const VQUniqueID id;
    std::vector<uint8_t> bytes(28, 0);
    bytes[0] = 1;
    ASSERT_EQ(id.GetBytes(bytes.data() + 4, 24), 24);

    VQUniqueID read;
    read.SetNull();
    ASSERT_TRUE(VQStageClipboard::ReadLifetimeThemeId(bytes, read));
    EXPECT_EQ(read, id);
    // One byte short, or another version, is no theme id.
    EXPECT_FALSE(VQStageClipboard::ReadLifetimeThemeId(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), read));
    bytes[0] = 2;
    EXPECT_FALSE(VQStageClipboard::ReadLifetimeThemeId(bytes, read));
}
