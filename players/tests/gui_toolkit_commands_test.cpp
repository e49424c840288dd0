// The one mapping between command ids and the toolkit's window ids (the toolkit refuses
// ids from 0x7FFF up, where most command ids lie).
#include <gtest/gtest.h>

#include "platform/toolkit/VQToolkitCommands.h"

TEST(ToolkitCommands, EveryCommandGetsOneToolkitIdBelowTheToolkitsLimitAndMapsBack) {
    VQToolkitCommandTable table;
    const uint32_t commands[] = {57601, 57665, 32779, 57616, 0x7FFF, 0xFFFFFFFFu, 1};
    for (uint32_t command : commands) {
        const int id = table.ToToolkit(command);
        ASSERT_GE(id, VQToolkitCommandTable::kFirstToolkitId) << command;
        EXPECT_LE(id, 0x7FFE) << command;
        EXPECT_EQ(table.ToToolkit(command), id) << command;  // the same id again
        EXPECT_EQ(table.FromToolkit(id), command);
    }
    EXPECT_EQ(table.GetCount(), std::size(commands));
    EXPECT_EQ(table.ToToolkit(0), -1);
    EXPECT_EQ(table.FromToolkit(42), 0u);
}

TEST(ToolkitCommands, TheTableRefusesCommandsOnceItsRangeIsUsedUp) {
    VQToolkitCommandTable table;
    const int room = VQToolkitCommandTable::kLastToolkitId - VQToolkitCommandTable::kFirstToolkitId + 1;
    for (int i = 0; i < room; ++i) ASSERT_GE(table.ToToolkit(uint32_t(100000 + i)), 0);
    EXPECT_EQ(table.ToToolkit(99), -1);
    EXPECT_EQ(table.FromToolkit(VQToolkitCommandTable::kLastToolkitId), uint32_t(100000 + room - 1));
}
