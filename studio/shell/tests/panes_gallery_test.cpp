// The gallery's folder commands on a real theme: each one undo step with its text, a
// rename onto a sibling's name refused, and a move between folders undone in one step.

#include <gtest/gtest.h>

#include "assets/core/VQCAsset.h"
#include "assets/core/VQCAssetList.h"
#include "assets/tests/asset_test_support.h"
#include "assets/theme/VQCAssetTheme.h"
#include "foundation/undo/VQUndoData.h"
#include "foundation/undo/VQUndoManager.h"
#include "studio/shell/panes/VQGalleryArrangement.h"
#include "studio/shell/panes/VQGalleryCommands.h"
#include "studio/shell/panes/VQPaneStrings.h"

using namespace asset_test;

namespace panes_gallery_test {

// Runs the gallery's folder commands and splitter rules on a real theme with an active undo
// history and no window. SetUp gives the theme one folder, media; the command tests add categories
// under it, then read back the undo stack, the child lists and the message. Steps are compared as
// a difference around a command, so whatever SetUp recorded doesn't matter. New categories share
// one default name, so a test has to rename the first before it adds a second. The later tests
// cover the category menu, the sizes stored in the theme and the palette it remembers.
struct GalleryFixture : testing::Test {
    ActiveHistory history;
    Held<VQCAssetTheme> theme;
    VQCAsset* media = nullptr;
    void SetUp() override {
        theme->Initialize();
        media = theme->AddFolder(VQAssetType::kFolder, 614);
        ASSERT_NE(media, nullptr);
    }
    // Walks the undo stack from a null position until no name comes back. Callers compare two
    // counts and don't rely on an absolute one.
    int Steps() {
        int count = 0;
        VQPosition position = nullptr;
        while (history.history.GetUndoStack().GetNextTransactionName(position)) ++count;
        return count;
    }
    // A null position starts the walk at the newest transaction, so one call gives the text of the
    // step last made. An empty stack gives an empty string, so a test fails on its comparison
    // instead of building a string from null.
    VQString TopText() {
        VQPosition position = nullptr;
        const char16_t* name = history.history.GetUndoStack().GetNextTransactionName(position);
        return VQString(name ? name : u"");
    }
    // Keeps the child list's own order, so a test can check the sorting as well as the content.
    // The cast needs a folder whose children are assets.
    std::vector<VQString> Names(VQCAsset* folder) {
        std::vector<VQString> names;
        for (VQUndoObject* element : *folder->GetChildren())
            names.push_back(static_cast<VQCAsset*>(element)->GetName());
        return names;
    }
};

TEST_F(GalleryFixture, AddsANewMediaFolderInOneStep) {
    const int before = Steps();
    VQCAsset* added = VQGalleryCommands::AddCategory(media);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->GetName(), VQString(u"New Asset Folder"));
    // Both bits of 0x9 have to be set; a test for non-zero would pass with one of them.
    EXPECT_EQ(added->GetFlags() & 0x9u, 0x9u);
    EXPECT_EQ(added->GetType(), media->GetType());
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_EQ(TopText(), VQString(u"Add New Asset Folder"));
    // A second one of the same name is refused by the folder.
    EXPECT_EQ(VQGalleryCommands::AddCategory(media), nullptr);
}

// Regression: a rename onto a sibling's name was taken, leaving two folders of one name
// (or one folder lost out of its list).
TEST_F(GalleryFixture, ARenameOntoASiblingsNameIsRefusedAndChangesNothing) {
    VQCAsset* first = VQGalleryCommands::AddCategory(media);
    ASSERT_NE(first, nullptr);
    VQString message;
    ASSERT_EQ(VQGalleryCommands::RenameCategory(first, VQString(u"Logos"), message),
              VQGalleryCommands::RenameResult::kRenamed);
    EXPECT_EQ(TopText(), VQString(u"Change Name From \"New Asset Folder\" to \"Logos\""));
    // The default name is free again because the first folder is now called Logos. Without that
    // rename this add would be refused and return null.
    VQCAsset* second = VQGalleryCommands::AddCategory(media);
    ASSERT_NE(second, nullptr);
    // Gives the folder some content, so the refused rename can also be checked for leaving the
    // child under its parent.
    Held<VQCAsset> picture;
    picture->SetName(u"Picture");
    second->AddChild(picture.get());
    const int before = Steps();
    // LOGOS differs from Logos in case alone and still counts as taken, so siblings are compared
    // without regard to case.
    EXPECT_EQ(VQGalleryCommands::RenameCategory(second, VQString(u"LOGOS"), message),
              VQGalleryCommands::RenameResult::kNameTaken);
    EXPECT_NE(message.View().find(u"LOGOS"), std::u16string_view::npos);
    EXPECT_EQ(Steps(), before);
    EXPECT_EQ(second->GetName(), VQString(u"New Asset Folder"));
    EXPECT_EQ(picture->GetParent(), second);
    EXPECT_EQ(Names(media), (std::vector<VQString>{VQString(u"Logos"), VQString(u"New Asset Folder")}));
    // The same name changes nothing; another one re-sorts.
    EXPECT_EQ(VQGalleryCommands::RenameCategory(second, VQString(u"New Asset Folder"), message),
              VQGalleryCommands::RenameResult::kUnchanged);
    // Backdrops sorts before Logos, so the folder moves from second to first place while its
    // parent stays media.
    EXPECT_EQ(VQGalleryCommands::RenameCategory(second, VQString(u"Backdrops"), message),
              VQGalleryCommands::RenameResult::kRenamed);
    EXPECT_EQ(Names(media), (std::vector<VQString>{VQString(u"Backdrops"), VQString(u"Logos")}));
    EXPECT_EQ(second->GetParent(), media);
    EXPECT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(second->GetName(), VQString(u"New Asset Folder"));
}

TEST_F(GalleryFixture, RemovesOnlyAnEmptyFolder) {
    VQCAsset* folder = VQGalleryCommands::AddCategory(media);
    Held<VQCAsset> picture;
    picture->SetName(u"Picture");
    folder->AddChild(picture.get());
    // The question and the command are checked apart: RemoveCategory refuses a folder with an
    // asset in it even when the caller hasn't asked CanRemoveCategory first.
    EXPECT_FALSE(VQGalleryCommands::CanRemoveCategory(folder));
    EXPECT_FALSE(VQGalleryCommands::RemoveCategory(folder));
    folder->RemoveChild(picture.get());
    EXPECT_TRUE(VQGalleryCommands::CanRemoveCategory(folder));
    EXPECT_TRUE(VQGalleryCommands::RemoveCategory(folder));
    EXPECT_EQ(TopText(), VQString(u"Delete Asset Folder"));
    EXPECT_TRUE(Names(media).empty());
}

TEST_F(GalleryFixture, AMoveBetweenFoldersIsOneUndoStep) {
    VQCAsset* from = VQGalleryCommands::AddCategory(media);
    VQString message;
    // Has to come before the second add, which would otherwise meet the default name again. Both
    // new names also appear in the undo text expected below.
    VQGalleryCommands::RenameCategory(from, VQString(u"From"), message);
    VQCAsset* to = VQGalleryCommands::AddCategory(media);
    VQGalleryCommands::RenameCategory(to, VQString(u"To"), message);
    Held<VQCAsset> picture;
    picture->SetName(u"Picture");
    from->AddChild(picture.get());
    // Counted before both moves, so the one step expected afterwards also shows that moving the
    // picture into the folder it is already in records nothing.
    const int before = Steps();
    EXPECT_FALSE(VQGalleryCommands::MoveAsset(picture.get(), from));
    ASSERT_TRUE(VQGalleryCommands::MoveAsset(picture.get(), to));
    EXPECT_EQ(Steps(), before + 1);
    EXPECT_EQ(TopText(), VQString(u"Change Category From \"From\" to \"To\""));
    EXPECT_EQ(picture->GetParent(), to);
    // A move is a removal and an insertion. A single undo has to revert both, leaving the picture
    // counted once in From and not at all in To.
    ASSERT_TRUE(VQUndoLastTransaction());
    EXPECT_EQ(picture->GetParent(), from);
    EXPECT_EQ(from->GetChildren()->GetCount(), 1);
    EXPECT_EQ(to->GetChildren()->GetCount(), 0);
}

}  // namespace panes_gallery_test

namespace panes_gallery_test {

// The category menu's states: Import and Rename only on the active tab, Remove only on
// the active tab's empty category, Add always.
TEST_F(GalleryFixture, TheCategoryMenuOffersItsItemsByTheTabUnderTheClick) {
    VQCAsset* empty = VQGalleryCommands::AddCategory(media);
    ASSERT_NE(empty, nullptr);
    // Frees the default name, so that the second AddCategory isn't refused.
    empty->SetName(u"Empty");
    VQCAsset* full = VQGalleryCommands::AddCategory(media);
    ASSERT_NE(full, nullptr);
    Held<VQCAsset> picture;
    picture->SetName(u"Picture");
    ASSERT_TRUE(full->AddChild(picture.get()));
    using Command = VQGalleryCommands::CategoryCommand;
    // The tab is the one under the click, with -1 for none. The third row uses the empty category,
    // so its disabled Remove comes from the tab and not from the content. In the last row tab and
    // active are equal at -1, so comparing the two isn't enough: the tab has to exist as well.
    const struct {
        const char* what;
        int32_t tab, active;
        VQCAsset* category;
        bool import, rename, remove;
    } cases[] = {
        {"the active tab, empty", 0, 0, empty, true, true, true},
        {"the active tab, with an asset", 1, 1, full, true, true, false},
        {"another tab than the active one", 0, 1, empty, false, false, false},
        {"no tab under the click", -1, 0, nullptr, false, false, false},
        {"a palette without tabs", -1, -1, nullptr, false, false, false},
    };
    for (const auto& c : cases) {
        const auto items = VQGalleryCommands::CategoryMenuItems(c.tab, c.active, c.category);
        // Stops the test on a wrong count, since the indexing below would run past the end of a
        // shorter list.
        ASSERT_EQ(items.size(), 5u);
        EXPECT_EQ(items[0].command, Command::kImportAsset);
        EXPECT_EQ(items[0].label, VQString(u"Import Asset"));
        EXPECT_EQ(items[0].enabled, c.import) << c.what;
        EXPECT_EQ(items[1].command, Command::kSeparator);
        EXPECT_EQ(items[2].command, Command::kAddCategory);
        EXPECT_TRUE(items[2].enabled) << c.what;
        EXPECT_EQ(items[3].command, Command::kRenameCategory);
        EXPECT_EQ(items[3].enabled, c.rename) << c.what;
        EXPECT_EQ(items[4].command, Command::kRemoveCategory);
        EXPECT_EQ(items[4].label, VQString(u"Remove Asset Category"));
        EXPECT_EQ(items[4].enabled, c.remove) << c.what;
    }
}

}  // namespace panes_gallery_test

namespace panes_gallery_test {

// A theme shown first in an arrangement keeps the splitter's size; afterwards its own
// size comes back, at least 100 pixels, each arrangement apart; the size survives a
// save of the theme.
TEST_F(GalleryFixture, TheSplitterSizesAreTakenFromTheThemeOrGivenToIt) {
    using Kind = VQGalleryArrangement::Kind;
    // A new theme holds -1 for both sizes, which counts as unknown and lets the pane's current
    // size be taken over.
    ASSERT_EQ(theme->GetAssetWindowWidth(), -1);
    ASSERT_EQ(theme->GetAssetWindowHeight(), -1);
    VQGalleryArrangement sideBySide;
    ASSERT_EQ(sideBySide.Get(), Kind::kSideBySide);
    // Side by side, the splitter divides the width, so 300 goes into the theme's width and the
    // height stays unknown for the stacked arrangement.
    EXPECT_EQ(sideBySide.TakeSplitterSize(theme.get(), 300), 300);
    EXPECT_EQ(theme->GetAssetWindowWidth(), 300);
    EXPECT_EQ(theme->GetAssetWindowHeight(), -1);
    VQGalleryArrangement stacked;
    // A pane of 100 by 400 is more than 1.1 times as tall as wide, so this arrangement turns
    // stacked and works with the height from here on.
    ASSERT_TRUE(stacked.Resize(100, 400));
    EXPECT_EQ(stacked.TakeSplitterSize(theme.get(), 150), 150);
    EXPECT_EQ(theme->GetAssetWindowHeight(), 150);
    const struct {
        int32_t width, height;
        int32_t side, stacked;
    } cases[] = {
        {240, 180, 240, 180},
        {60, 40, 100, 100},  // at least 100
        {0, -5, 77, 66},     // 0 or less: unknown, the current size is taken
    };
    for (const auto& c : cases) {
        // Sets both sizes anew for each row, because TakeSplitterSize can write to the theme and
        // would otherwise carry a size into the next row.
        theme->SetAssetWindowSize(c.width, c.height);
        EXPECT_EQ(sideBySide.TakeSplitterSize(theme.get(), 77), c.side) << c.width;
        EXPECT_EQ(stacked.TakeSplitterSize(theme.get(), 66), c.stacked) << c.height;
    }
    // These values come from the last row: its sizes were unknown, so 77 and 66 were written into
    // the theme. The expectations after the load rest on them too, so the order of the rows
    // matters.
    EXPECT_EQ(theme->GetAssetWindowWidth(), 77);
    EXPECT_EQ(theme->GetAssetWindowHeight(), 66);
    // Without a theme there is no size to read or store, and the current one comes straight back.
    EXPECT_EQ(sideBySide.TakeSplitterSize(nullptr, 55), 55);

    // Kept with the theme, as is the palette last shown.
    VQGalleryArrangement::RememberPalette(theme.get(), 2);
    const Bytes bytes = StoreObject(theme.get());
    Held<VQCAssetTheme> loaded(LoadObject<VQCAssetTheme>(bytes));
    ASSERT_NE(loaded.get(), nullptr);
    EXPECT_EQ(loaded->GetAssetWindowWidth(), 77);
    EXPECT_EQ(loaded->GetAssetWindowHeight(), 66);
    EXPECT_EQ(VQGalleryArrangement::RememberedPalette(loaded.get()), 2);
}

// The palette is kept in the theme's reserved word, which can hold any 32-bit value. 0 to 2 are
// used as they stand and the other values tried fall back to 0: 3 is just past the end, and
// 0xFFFFFFFF is -1 as a signed number, which a check against the upper end alone would let
// through.
TEST(GalleryPalette, ThePaletteLastShownIsOneOfTheThreeOrTheActors) {
    Held<VQCAssetTheme> theme;
    EXPECT_EQ(VQGalleryArrangement::RememberedPalette(nullptr), 0);
    for (const auto& [stored, shown] :
         std::vector<std::pair<uint32_t, int32_t>>{{0, 0}, {1, 1}, {2, 2}, {3, 0}, {0xFFFFFFFF, 0}}) {
        theme->SetReservedWord(stored);
        EXPECT_EQ(VQGalleryArrangement::RememberedPalette(theme.get()), shown) << stored;
    }
}

}  // namespace panes_gallery_test
