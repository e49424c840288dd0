// A thumbnail's menu over a real theme: which items each kind of source offers, that
// Update and Remove hand the frame the asset's own source only when offered, and that
// "Add Asset Category" adds a category beside the asset's in one step.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "assets/core/VQCAsset.h"
#include "assets/source/VQCAssetSource.h"
#include "assets/source/VQCAssetSourceBlob.h"
#include "assets/source/VQCAssetSourceImage.h"
#include "assets/source/VQCAssetSourceSWF.h"
#include "assets/source/VQCAssetSourceSound.h"
#include "assets/source/VQCAssetSourceVideo.h"
#include "assets/tests/asset_test_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/undo/VQUndoManager.h"
#include "foundation/undo/containers/VQUndoMapDWORDToUndoObject.h"
#include "studio/shell/panes/VQThumbnailMenu.h"

using namespace asset_test;

namespace panes_thumbnail_menu_test {

// The tests share one small tree: the theme holds media, media holds category, and the assets go
// into category. Members are destroyed in reverse order, so the assets go before the sources, the
// files and the theme, and the history goes last; keep the declarations in this order.
struct ThumbnailMenuFixture : testing::Test {
    ActiveHistory history;
    Held<VQCAssetTheme> theme;
    VQCAsset* media = nullptr;
    VQCAsset* category = nullptr;
    TempFolder files{"thumbnail-menu"};
    std::vector<Held<VQCAssetSource>> sources;
    std::vector<Held<VQCAsset>> assets;
    void SetUp() override {
        theme->Initialize();
        media = theme->AddFolder(VQAssetType::kFolder, 614);
        ASSERT_NE(media, nullptr);
        category = media->AddFolder(VQAssetType::kFolder, 644);
        ASSERT_NE(category, nullptr);
    }
    // An image asset in the category whose source is source (registered under id); with
    // outdated its file changes after it was read.
    VQCAsset* AssetWithSource(VQCAssetSource* source, uint32_t id, bool outdated) {
        const std::filesystem::path file = files.Write("file-" + std::to_string(id) + ".bin", "abcdef");
        source->SetSourceId(int32_t(id));
        // The source is registered under the id that the asset gets below. That shared number ties
        // the two together, as the asset is never handed the source itself.
        theme->GetIdMap()->SetAt(id, source);
        source->SetFilePath(Text(file));
        // The status must be read while the file still has its first content, or the rewrite below
        // would not count as a later change.
        source->RefreshFileStatus(nullptr);
        // Opening the stream empties the file, and the temporary closes it at the end of the
        // statement. Eight bytes replace six, so the file differs even if both writes get the same
        // time stamp.
        if (outdated) std::ofstream(file) << "abcdefgh";
        assets.emplace_back();
        VQCAsset* asset = assets.back().get();
        asset->SetName(VQString::FromUtf8("Asset " + std::to_string(id)).c_str());
        // Each asset is typed as an image whatever its source, so differences between the menus
        // come from the source.
        asset->SetType(VQAssetType::kImage);
        asset->SetSourceId(int32_t(id));
        // An ASSERT returns without a value and cannot stand in a function that returns a pointer.
        EXPECT_TRUE(category->AddChild(asset));
        return asset;
    }
    // Counts the undo steps by walking the stack from a null position until it gives no further
    // name. The test compares a count before with one after, so steps left by SetUp do no harm.
    int Steps() {
        int count = 0;
        VQPosition position = nullptr;
        while (history.history.GetUndoStack().GetNextTransactionName(position)) ++count;
        return count;
    }
};

TEST_F(ThumbnailMenuFixture, EachKindOfSourceOffersItsItems) {
    // Update follows the file in each row, and Remove follows the kind: the two plain sources
    // cannot be removed, the six others can. make builds a new source for each row, so no row sees
    // the state another one left.
    const struct {
        const char* what;
        std::function<VQCAssetSource*()> make;
        bool outdated;
        bool update, remove;
    } cases[] = {
        {"plain source, current", [] { return new VQCAssetSource; }, false, false, false},
        {"plain source, file changed", [] { return new VQCAssetSource; }, true, true, false},
        {"image", [] { return new VQCAssetSourceImage; }, false, false, true},
        {"image, file changed", [] { return new VQCAssetSourceImage; }, true, true, true},
        {"blob", [] { return new VQCAssetSourceBlob; }, false, false, true},
        {"movie", [] { return new VQCAssetSourceSWF; }, true, true, true},
        {"sound", [] { return new VQCAssetSourceSound; }, false, false, true},
        {"video", [] { return new VQCAssetSourceVideo; }, false, false, true},
    };
    // Each row takes the next id, 0x10000010 to 0x10000017, so no source replaces another in the
    // theme's id map.
    uint32_t id = 0x10000010;
    for (const auto& c : cases) {
        sources.emplace_back(c.make());
        VQCAsset* asset = AssetWithSource(sources.back().get(), id++, c.outdated);
        ASSERT_TRUE(VQThumbnailMenu::IsOffered(asset, true)) << c.what;
        const std::vector<VQThumbnailMenu::Item> items = VQThumbnailMenu::Items(asset);
        // The list has the same five entries for each kind; an item that does not apply is
        // disabled, not left out.
        ASSERT_EQ(items.size(), 5u) << c.what;
        EXPECT_EQ(items[0].command, VQThumbnailMenu::kUpdateAsset);
        EXPECT_EQ(items[0].label, VQString(u"Update Asset"));
        EXPECT_EQ(items[0].enabled, c.update) << c.what;
        EXPECT_EQ(items[1].command, VQThumbnailMenu::kRemoveAsset);
        EXPECT_EQ(items[1].label, VQString(u"Remove Asset"));
        EXPECT_EQ(items[1].enabled, c.remove) << c.what;
        EXPECT_EQ(items[2].command, VQThumbnailMenu::kSeparator);
        EXPECT_TRUE(items[2].label.IsEmpty());
        EXPECT_EQ(items[3].command, VQThumbnailMenu::kAddCategory);
        EXPECT_EQ(items[3].label, VQString(u"Add Asset Category"));
        EXPECT_TRUE(items[3].enabled) << c.what;
        EXPECT_EQ(items[4].command, VQThumbnailMenu::kDeleteCategory);
        EXPECT_EQ(items[4].label, VQString(u"Delete Asset Category"));
        EXPECT_FALSE(items[4].enabled) << c.what;
    }
}

// The first check has all conditions met; the others take one away at a time: the palette's menus,
// the asset, the source and the theme.
TEST_F(ThumbnailMenuFixture, IsOfferedOnlyForAnAssetOfAThemeWithASourceOnAPaletteWithMenus) {
    Held<VQCAssetSourceImage> source;
    VQCAsset* asset = AssetWithSource(source.get(), 0x10000020, false);
    EXPECT_TRUE(VQThumbnailMenu::IsOffered(asset, true));
    EXPECT_FALSE(VQThumbnailMenu::IsOffered(asset, false));
    EXPECT_FALSE(VQThumbnailMenu::IsOffered(nullptr, true));
    // An id that names no source.
    Held<VQCAsset> unsourced;
    unsourced->SetName(u"Unsourced");
    unsourced->SetSourceId(0x10000099);
    ASSERT_TRUE(category->AddChild(unsourced.get()));
    EXPECT_FALSE(VQThumbnailMenu::IsOffered(unsourced.get(), true));
    // Outside a theme nothing finds the source.
    Held<VQCAsset> loose;
    loose->SetSourceId(0x10000020);
    EXPECT_FALSE(VQThumbnailMenu::IsOffered(loose.get(), true));
}

TEST_F(ThumbnailMenuFixture, UpdateAndRemoveHandTheAssetsSourceOnlyWhenOffered) {
    // The pair covers both ends: the unchanged plain source has Update and Remove disabled, the
    // changed image has both enabled.
    Held<VQCAssetSource> plain;
    VQCAsset* current = AssetWithSource(plain.get(), 0x10000030, false);
    Held<VQCAssetSourceImage> image;
    VQCAsset* changed = AssetWithSource(image.get(), 0x10000031, true);
    std::vector<VQCAssetSource*> updated, removed;
    VQThumbnailMenu::Actions actions;
    actions.updateSource = [&](VQCAssetSource* source) { updated.push_back(source); };
    actions.removeSource = [&](VQCAssetSource* source) { removed.push_back(source); };
    // Disabled items do nothing, even when chosen.
    EXPECT_FALSE(VQThumbnailMenu::Run(VQThumbnailMenu::kUpdateAsset, current, actions));
    EXPECT_FALSE(VQThumbnailMenu::Run(VQThumbnailMenu::kRemoveAsset, current, actions));
    // Run on the changed asset, whose Update and Remove do work, so the refusal belongs to this
    // item alone.
    EXPECT_FALSE(VQThumbnailMenu::Run(VQThumbnailMenu::kDeleteCategory, changed, actions));
    EXPECT_FALSE(VQThumbnailMenu::Run(VQThumbnailMenu::kUpdateAsset, nullptr, actions));
    EXPECT_TRUE(updated.empty());
    EXPECT_TRUE(removed.empty());
    EXPECT_TRUE(VQThumbnailMenu::Run(VQThumbnailMenu::kUpdateAsset, changed, actions));
    // Remove can follow Update on the same asset because the actions just record the pointer and
    // change neither the file nor the source.
    EXPECT_TRUE(VQThumbnailMenu::Run(VQThumbnailMenu::kRemoveAsset, changed, actions));
    EXPECT_EQ(updated, std::vector<VQCAssetSource*>{image.get()});
    EXPECT_EQ(removed, std::vector<VQCAssetSource*>{image.get()});
}

TEST_F(ThumbnailMenuFixture, AddAssetCategoryAddsOneBesideTheAssetsCategoryInOneStep) {
    // The search below looks for "New Asset Folder" under media; a name of its own keeps the
    // existing category from matching.
    category->SetName(u"Logos");
    Held<VQCAssetSourceImage> image;
    VQCAsset* asset = AssetWithSource(image.get(), 0x10000040, false);
    const int before = Steps();
    // Run adds the category itself, so the actions can be left empty.
    ASSERT_TRUE(VQThumbnailMenu::Run(VQThumbnailMenu::kAddCategory, asset, {}));
    EXPECT_EQ(Steps(), before + 1);
    VQCAsset* added = media->FindChildByName(VQString(u"New Asset Folder"));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetParent(), media);
    // Both bits of 0x9 must be set, 0x1 and 0x8; flags with 0x8 alone give 0x8 and fail. Other
    // bits are free.
    EXPECT_EQ(added->GetFlags() & 0x9u, 0x9u);
    // An asset whose category has no parent has nowhere to add one.
    Held<VQCAsset> lonelyFolder, lonely;
    lonelyFolder->AddChild(lonely.get());
    EXPECT_FALSE(VQThumbnailMenu::Run(VQThumbnailMenu::kAddCategory, lonely.get(), {}));
}

}  // namespace panes_thumbnail_menu_test
