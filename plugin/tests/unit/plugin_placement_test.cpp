// The editor frame's place: kept in the settings, used again while it lies on the screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/settings/VQSettingsStore.h"
#include "plugin/app/VQPluginPlacement.h"

TEST(PluginPlacement, StoredPlaceFitsTheWorkArea) {
    const VQRect work(0, 0, 1280, 800);
    const struct {
        VQRect stored;
        std::optional<VQRect> fitted;
    } cases[] = {
        {VQRect(100, 50, 900, 650), VQRect(100, 50, 900, 650)},
        // Partly off the screen: the part on it.
        {VQRect(1000, 600, 1600, 1000), VQRect(1000, 600, 1280, 800)},
        // On a monitor that is gone.
        {VQRect(2000, 0, 2800, 600), std::nullopt},
        {VQRect(-900, -700, -100, -100), std::nullopt},
        // Touching only, or no size.
        {VQRect(1280, 0, 1600, 600), std::nullopt},
        {VQRect(100, 100, 100, 400), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<VQRect> fitted = VQPluginPlacement::Fit(c.stored, work);
        EXPECT_EQ(fitted.has_value(), c.fitted.has_value()) << c.stored.left << "," << c.stored.top;
        if (fitted && c.fitted) {
            EXPECT_EQ(*fitted, *c.fitted);
        }
    }
}

TEST(PluginPlacement, WrittenPlaceReadsBackNegativesIncluded) {
    const std::string path = ::testing::TempDir() + "placement_" + std::to_string(getpid()) + ".settings";
    VQSettingsStore store(path);
    const VQString key(u"Software\\Velquar\\Corvantide\\2011\\Designer\\Plugin\\Settings");
    EXPECT_FALSE(VQPluginPlacement::Read(store, key).has_value());
    VQPluginPlacement::Write(store, key, VQRect(-20, 10, 700, 500));
    const std::optional<VQRect> read = VQPluginPlacement::Read(store, key);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(*read, VQRect(-20, 10, 700, 500));
    std::filesystem::remove(path);
}
