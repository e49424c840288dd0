// The document chooses its key table by its operating mode; the keys are the command
// table's. The numbers are the stored ones, pinned here.
#include <gtest/gtest.h>

#include "studio/document/document/VQDocumentAccelerators.h"
#include "studio/shell/commands/VQCommandTable.h"

// The document and the shell each declare these ids, and the test below hands one side's id
// straight to the other, so a mismatch stops the build.
static_assert(VQDocumentAccelerators::kEditingTable == VQCommandKeyTables::kEditingTableId);
static_assert(VQDocumentAccelerators::kLimitedTable == VQCommandKeyTables::kLimitedTableId);

TEST(DocumentAccelerators, EachModeBindsTheKeysOfItsTable) {
    using K = VQCommandKey;
    // A command of 0 expects the key to be unbound in that mode: Ctrl+C gives 57634 in mode 11 but
    // 0 in mode 10.
    struct Case {
        int32_t mode;
        uint8_t modifiers;
        uint16_t key;
        uint32_t command;
    } cases[] = {
        {11, K::kControl, 'C', 57634},          {1, K::kShift, 0x2D, 57637},   {11, K::kControl, 0x2E, 33221},
        {11, K::kControl | K::kShift, 0x2E, 33317}, {11, 0, 0x22, 33226},       {11, K::kShift, 0x75, 57681},
        {10, K::kControl, 'C', 0},              {12, K::kControl, 'S', 0},     {10, K::kControl, 'Z', 57643},
        {12, K::kAlt, 0x08, 57643},             {10, K::kControl, 'Y', 57644}, {10, 0, 0x70, 57670},
        {10, K::kShift, 0x70, 57669},
    };
    for (const Case& c : cases) {
        // The cast prints the modifiers as a number; a uint8_t would stream as a character.
        SCOPED_TRACE(testing::Message() << c.mode << " " << int(c.modifiers) << " " << c.key);
        const uint8_t table = VQCommandTable::KeyTableOf(VQDocumentAccelerators::TableForMode(c.mode));
        // Modifiers select the binding too: in mode 10, key 0x70 alone gives 57670, with Shift
        // 57669.
        EXPECT_EQ(VQCommandTable::FindKey(table, c.modifiers, c.key), c.command);
    }
}
