/*
 * Checks that a new player has no level 0 and destructs with nothing loaded.
 */
#include <gtest/gtest.h>

#include "player/core/VQRenderer.h"

TEST(PlayerSmoke, ConstructsAndDestroys) {
    VQRenderer player;
    EXPECT_EQ(player.GetLevel(0), nullptr);
}
