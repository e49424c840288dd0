// The theme asset list without its window: its rows, what each row allows, and the
// changes it makes to the tree, each one undo step.
#include <gtest/gtest.h>

#include "assets/core/VQAssetCodes.h"
#include "assets/core/VQAssetStrings.h"
#include "assets/core/VQCAsset.h"
#include "assets/theme/VQCAssetTheme.h"
#include "designer/assets/VQThemeAssetListModel.h"
#include "designer/document/VQDesignerDoc.h"
#include "studio/document/tests/document_test_support.h"

using namespace doc_test;
using Model = VQThemeAssetListModel;

namespace {

struct ListFixture {
    RecordingHost host;
    VQDesignerDoc doc{host};
    Model list;
    ListFixture() {
        EXPECT_TRUE(doc.OnNewDocument());
        list.SetTheme(doc.GetTheme());
    }
    VQCAssetTheme& Theme() { return *doc.GetTheme(); }
    VQCAsset* Folder(VQCAssetBase::FolderSlot slot) { return Theme().GetFolder(slot); }
    VQCAsset* Placeholder() { return Theme().FindBySymbolName(VQString(u"VQPlaceholderActor")); }
    std::vector<VQString> Steps() { return doc.GetUndoNames(); }
};

// A bare asset of a type, for the rules that look at types only.
struct Loose {
    explicit Loose(int32_t type) {
        asset = new VQCAsset;
        asset->SetRefCounted();
        asset->AddRef();
        asset->SetType(type);
    }
    ~Loose() { asset->Release(); }
    VQCAsset* asset;
};

}  // namespace

TEST(AssetListModel, RowsShowTheOpenedFoldersWithIndentAndGlyph) {
    ListFixture f;
    const auto& rows = f.list.GetRows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows[0].asset, &f.Theme());
    EXPECT_EQ(rows[0].indent, 0);
    VQCAsset* actors = f.Folder(VQCAssetBase::kActorsSlot);
    const int32_t actorsRow = f.list.FindRow(actors);
    ASSERT_GE(actorsRow, 0);
    EXPECT_EQ(rows[size_t(actorsRow)].indent, 1);
    EXPECT_EQ(rows[size_t(actorsRow)].glyph, Model::Glyph::expanded);
    EXPECT_GE(f.list.FindRow(f.Folder(VQCAssetBase::kMiscellaneousSlot)), 0);
    // "Actors - Internal" is closed: its placeholder has no row until revealed.
    EXPECT_EQ(f.list.FindRow(f.Placeholder()), -1);
    const int32_t placeholderRow = f.list.Reveal(f.Placeholder());
    ASSERT_GE(placeholderRow, 0);
    EXPECT_EQ(f.list.GetRows()[size_t(placeholderRow)].indent, 2);
    EXPECT_EQ(f.list.GetRows()[size_t(placeholderRow)].image, VQAssetType::kDesignElement);
    // Closing "Actors" takes its rows away.
    ASSERT_TRUE(f.list.Toggle(f.list.FindRow(actors)));
    EXPECT_EQ(f.list.FindRow(f.Folder(VQCAssetBase::kMiscellaneousSlot)), -1);
    EXPECT_EQ(f.list.GetRows()[size_t(f.list.FindRow(actors))].glyph, Model::Glyph::collapsed);
}

TEST(AssetListModel, WhatEachRowAllows) {
    ListFixture f;
    VQCAsset* placeholder = f.Placeholder();
    VQCAsset* actors = f.Folder(VQCAssetBase::kActorsSlot);
    VQCAsset* source = f.Theme().FindByName(VQString(u"VQSupportElements"));
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(Model::HasContextMenu(placeholder));
    EXPECT_TRUE(Model::HasContextMenu(source));
    EXPECT_TRUE(Model::HasContextMenu(actors));
    EXPECT_TRUE(Model::IsCommandEnabled(Model::kRemoveAsset, source));
    EXPECT_FALSE(Model::IsCommandEnabled(Model::kUpdateAsset, source));
    EXPECT_TRUE(Model::IsCommandEnabled(Model::kAddCategory, actors));
    EXPECT_FALSE(Model::IsCommandEnabled(Model::kDeleteCategory, actors));
    EXPECT_FALSE(Model::IsCommandEnabled(Model::kRenameAsset, actors));
    // Imported assets carry the definition bit too: never a category.
    EXPECT_FALSE(Model::IsCommandEnabled(Model::kRenameAsset, placeholder));
    EXPECT_TRUE(Model::IsCommandEnabled(Model::kUpdateAllAssets, nullptr));
}

TEST(AssetListModel, ANewCategoryIsRenamedAndDeletedWithUndo) {
    ListFixture f;
    VQCAsset* actors = f.Folder(VQCAssetBase::kActorsSlot);
    VQCAsset* category = f.list.AddCategory(actors);
    ASSERT_NE(category, nullptr);
    EXPECT_EQ(category->GetName(), VQString(u"New Asset Folder"));
    EXPECT_TRUE(Model::IsUserCategory(category));
    EXPECT_GE(f.list.FindRow(category), 0);
    EXPECT_EQ(f.Steps().front(), VQString(u"Add New Asset Folder"));
    EXPECT_FALSE(f.list.Rename(category, VQString()));
    EXPECT_FALSE(f.list.Rename(category, VQString(u"New Asset Folder")));
    ASSERT_TRUE(f.list.Rename(category, VQString(u"Buttons")));
    EXPECT_EQ(f.Steps().front(), VQString(u"Change Name From \"New Asset Folder\" to \"Buttons\""));
    EXPECT_EQ(actors->FindChildByName(VQString(u"Buttons")), category);
    EXPECT_TRUE(Model::IsCommandEnabled(Model::kDeleteCategory, category));
    ASSERT_TRUE(f.list.DeleteCategory(category));
    EXPECT_EQ(f.Steps().front(), VQString(u"Delete Asset Folder"));
    EXPECT_EQ(actors->FindChildByName(VQString(u"Buttons")), nullptr);
    f.doc.OnUndo(-1);
    f.list.Fill();
    EXPECT_EQ(actors->FindChildByName(VQString(u"Buttons")), category);
}

TEST(AssetListModel, DraggingActorsBetweenCategories) {
    ListFixture f;
    VQCAsset* actors = f.Folder(VQCAssetBase::kActorsSlot);
    VQCAsset* category = f.list.AddCategory(actors);
    ASSERT_NE(category, nullptr);
    VQCAsset* placeholder = f.Placeholder();
    Loose image(VQAssetType::kImage);
    EXPECT_FALSE(Model::CanDrag({placeholder, image.asset}));
    EXPECT_FALSE(Model::IsDropTarget({placeholder}, actors));
    EXPECT_TRUE(Model::IsDropTarget({placeholder}, category));
    ASSERT_TRUE(f.list.Drop({placeholder}, category));
    EXPECT_EQ(placeholder->GetParent(), category);
    EXPECT_EQ(f.Steps().front(), VQString(u"Change Category From \"Actors - Internal\" to \"New Asset Folder\""));
    // A category holding an actor cannot be deleted.
    EXPECT_FALSE(Model::IsCommandEnabled(Model::kDeleteCategory, category));
    f.doc.OnUndo(-1);
    EXPECT_EQ(placeholder->GetParent(), f.Folder(VQCAssetBase::kInternalActorsSlot));
}

TEST(AssetListModel, MediaGoIntoTheTypedFoldersNotImportedMediaItself) {
    ListFixture f;
    Loose image(VQAssetType::kImage);
    VQCAsset* imported = f.Folder(VQCAssetBase::kImportedMediaSlot);
    EXPECT_FALSE(Model::IsDropTarget({image.asset}, imported));
    EXPECT_TRUE(Model::IsDropTarget({image.asset}, f.Folder(VQCAssetBase::kPicturesSlot)));
    VQCAsset* displayedPictures =
        f.Folder(VQCAssetBase::kDisplayedMediaSlot)->FindChildByName(VQAssetString(VQAssetText::kPictures));
    ASSERT_NE(displayedPictures, nullptr);
    EXPECT_TRUE(Model::IsDropTarget({image.asset}, displayedPictures));
    EXPECT_FALSE(Model::IsDropTarget({image.asset}, f.Folder(VQCAssetBase::kActorsSlot)));
}
