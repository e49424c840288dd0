// The actor format's theme id as its field list lays it out: version 1, the 16 node
// bytes, the counter's low and high words, 28 bytes in all, little-endian.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foundation/uniqueid/VQUniqueID.h"
#include "studio/document/text/VQStageClipboard.h"

TEST(StageClipboardThemeId, IsTheTwentyEightBytesOfItsFields) {
    const VQUniqueID id;
    uint8_t fields[24] = {};
    ASSERT_EQ(id.GetBytes(fields, int(sizeof fields)), 24);
    std::vector<uint8_t> bytes = {1, 0, 0, 0};
    bytes.insert(bytes.end(), fields, fields + sizeof fields);

    VQUniqueID read;
    read.SetNull();
    ASSERT_TRUE(VQStageClipboard::ReadLifetimeThemeId(bytes, read));
    EXPECT_EQ(read, id);
    // One byte short, or another version, is no theme id.
    EXPECT_FALSE(VQStageClipboard::ReadLifetimeThemeId(std::vector<uint8_t>(bytes.begin(), bytes.end() - 1), read));
    bytes[0] = 2;
    EXPECT_FALSE(VQStageClipboard::ReadLifetimeThemeId(bytes, read));
}
