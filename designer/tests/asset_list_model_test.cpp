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

// A new design with the asset list showing its theme. The list gets the theme only after
// OnNewDocument, so it works on the tree that the new document has.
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
    // The newest step comes first, so front() in the tests is the change just made.
    std::vector<VQString> Steps() { return doc.GetUndoNames(); }
};

// A bare asset of a type, for the rules that look at types only.
struct Loose {
    // Takes one reference, which the destructor gives back, so the asset stays valid for the whole
    // test even when a tree takes it in as well.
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
    // Row numbers are looked up by asset instead of being written down, as they shift whenever a
    // folder opens or closes.
    const int32_t actorsRow = f.list.FindRow(actors);
    ASSERT_GE(actorsRow, 0);
    EXPECT_EQ(rows[size_t(actorsRow)].indent, 1);
    EXPECT_EQ(rows[size_t(actorsRow)].glyph, Model::Glyph::expanded);
    EXPECT_GE(f.list.FindRow(f.Folder(VQCAssetBase::kMiscellaneousSlot)), 0);
    // "Actors - Internal" is closed: its placeholder has no row until revealed.
    EXPECT_EQ(f.list.FindRow(f.Placeholder()), -1);
    // Reveal opens what hides the asset and answers its row. The indent is the depth below the
    // theme: the theme has 0, its folders 1 and an asset in such a folder 2.
    const int32_t placeholderRow = f.list.Reveal(f.Placeholder());
    ASSERT_GE(placeholderRow, 0);
    EXPECT_EQ(f.list.GetRows()[size_t(placeholderRow)].indent, 2);
    EXPECT_EQ(f.list.GetRows()[size_t(placeholderRow)].image, VQAssetType::kDesignElement);
    // Closing "Actors" takes its rows away.
    ASSERT_TRUE(f.list.Toggle(f.list.FindRow(actors)));
    // "Miscellaneous" lies inside "Actors", so it loses its row, while "Actors" itself stays with
    // the other glyph.
    EXPECT_EQ(f.list.FindRow(f.Folder(VQCAssetBase::kMiscellaneousSlot)), -1);
    EXPECT_EQ(f.list.GetRows()[size_t(f.list.FindRow(actors))].glyph, Model::Glyph::collapsed);
}

// The rules are static and look only at the asset passed in, so neither the list's rows nor a
// selection has to be set up.
TEST(AssetListModel, WhatEachRowAllows) {
    ListFixture f;
    VQCAsset* placeholder = f.Placeholder();
    VQCAsset* actors = f.Folder(VQCAssetBase::kActorsSlot);
    VQCAsset* source = f.Theme().FindByName(VQString(u"VQSupportElements"));
    ASSERT_NE(source, nullptr);
    EXPECT_FALSE(Model::HasContextMenu(placeholder));
    EXPECT_TRUE(Model::HasContextMenu(source));
    EXPECT_TRUE(Model::HasContextMenu(actors));
    // Removing and updating are judged separately: this source may be removed although it cannot
    // be updated.
    EXPECT_TRUE(Model::IsCommandEnabled(Model::kRemoveAsset, source));
    EXPECT_FALSE(Model::IsCommandEnabled(Model::kUpdateAsset, source));
    EXPECT_TRUE(Model::IsCommandEnabled(Model::kAddCategory, actors));
    // A built-in folder accepts new categories but can be neither deleted nor renamed, unlike the
    // category a user adds in the next test.
    EXPECT_FALSE(Model::IsCommandEnabled(Model::kDeleteCategory, actors));
    EXPECT_FALSE(Model::IsCommandEnabled(Model::kRenameAsset, actors));
    // Imported assets carry the definition bit too: never a category.
    EXPECT_FALSE(Model::IsCommandEnabled(Model::kRenameAsset, placeholder));
    // Updating everything needs no row, so it is enabled with a null asset.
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
    // An empty name and the name the category already has both answer false.
    EXPECT_FALSE(f.list.Rename(category, VQString()));
    EXPECT_FALSE(f.list.Rename(category, VQString(u"New Asset Folder")));
    ASSERT_TRUE(f.list.Rename(category, VQString(u"Buttons")));
    EXPECT_EQ(f.Steps().front(), VQString(u"Change Name From \"New Asset Folder\" to \"Buttons\""));
    EXPECT_EQ(actors->FindChildByName(VQString(u"Buttons")), category);
    EXPECT_TRUE(Model::IsCommandEnabled(Model::kDeleteCategory, category));
    ASSERT_TRUE(f.list.DeleteCategory(category));
    EXPECT_EQ(f.Steps().front(), VQString(u"Delete Asset Folder"));
    EXPECT_EQ(actors->FindChildByName(VQString(u"Buttons")), nullptr);
    // Undoes the latest step, the deletion. Fill then rebuilds the rows from the restored tree,
    // and the pointer comparison shows that undo brings back the same object, not a copy.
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
    // An actor and an image have no category in common, so a selection mixing them cannot be
    // dragged.
    EXPECT_FALSE(Model::CanDrag({placeholder, image.asset}));
    // "Actors" itself refuses an actor; only a category inside it, such as the new one, is a
    // target.
    EXPECT_FALSE(Model::IsDropTarget({placeholder}, actors));
    EXPECT_TRUE(Model::IsDropTarget({placeholder}, category));
    ASSERT_TRUE(f.list.Drop({placeholder}, category));
    EXPECT_EQ(placeholder->GetParent(), category);
    // The step names the old parent and the new one, so the text has to be built from the parent
    // the actor had before the move.
    EXPECT_EQ(f.Steps().front(), VQString(u"Change Category From \"Actors - Internal\" to \"New Asset Folder\""));
    // A category holding an actor cannot be deleted.
    EXPECT_FALSE(Model::IsCommandEnabled(Model::kDeleteCategory, category));
    f.doc.OnUndo(-1);
    // Undo returns the actor to the folder it came from, not merely out of the new category.
    EXPECT_EQ(placeholder->GetParent(), f.Folder(VQCAssetBase::kInternalActorsSlot));
}

// An image is accepted by the picture folders under both imported and displayed media, but not by
// the imported media folder above them or by the actors' folder.
TEST(AssetListModel, MediaGoIntoTheTypedFoldersNotImportedMediaItself) {
    ListFixture f;
    Loose image(VQAssetType::kImage);
    VQCAsset* imported = f.Folder(VQCAssetBase::kImportedMediaSlot);
    EXPECT_FALSE(Model::IsDropTarget({image.asset}, imported));
    EXPECT_TRUE(Model::IsDropTarget({image.asset}, f.Folder(VQCAssetBase::kPicturesSlot)));
    // Found by name among the children of displayed media; taking the name from the string table
    // keeps the test in step with the text the folder is created with.
    VQCAsset* displayedPictures =
        f.Folder(VQCAssetBase::kDisplayedMediaSlot)->FindChildByName(VQAssetString(VQAssetText::kPictures));
    ASSERT_NE(displayedPictures, nullptr);
    EXPECT_TRUE(Model::IsDropTarget({image.asset}, displayedPictures));
    EXPECT_FALSE(Model::IsDropTarget({image.asset}, f.Folder(VQCAssetBase::kActorsSlot)));
}

TEST(AssetListModel, RepeatedNewCategoriesTakeTheFirstFreeNumber) {
    ListFixture f;
    VQCAsset* actors = f.Folder(VQCAssetBase::kActorsSlot);
    std::vector<VQCAsset*> added;
    for (const char16_t* name : {u"New Asset Folder", u"New Asset Folder 2", u"New Asset Folder 3"}) {
        // Counted before each addition, so that choosing a free number and creating the category
        // are shown to make one step together, not an addition and a rename.
        const size_t steps = f.Steps().size();
        VQCAsset* category = f.list.AddCategory(actors);
        ASSERT_NE(category, nullptr) << VQString(name).ToUtf8();
        EXPECT_EQ(category->GetName(), VQString(name));
        EXPECT_EQ(category->GetParent(), actors);
        EXPECT_EQ(f.Steps().size(), steps + 1);
        EXPECT_EQ(f.Steps().front(), VQString(u"Add New Asset Folder"));
        added.push_back(category);
    }
    // Names compare ignoring case; the first name free again is taken again.
    ASSERT_TRUE(f.list.Rename(added[1], VQString(u"new asset folder 4")));
    // The names now in use are "Props", "new asset folder 4" and "New Asset Folder 3". The plain
    // name is free, then 2; for the third addition 3 is taken and so is 4, despite its small
    // letters, which leaves 5.
    ASSERT_TRUE(f.list.Rename(added[0], VQString(u"Props")));
    EXPECT_EQ(f.list.AddCategory(actors)->GetName(), VQString(u"New Asset Folder"));
    EXPECT_EQ(f.list.AddCategory(actors)->GetName(), VQString(u"New Asset Folder 2"));
    EXPECT_EQ(f.list.AddCategory(actors)->GetName(), VQString(u"New Asset Folder 5"));
}

TEST(AssetListModel, ARenameOntoASiblingsNameIsRefusedAndChangesNothing) {
    ListFixture f;
    VQCAsset* actors = f.Folder(VQCAssetBase::kActorsSlot);
    VQCAsset* buttons = f.list.AddCategory(actors);
    // Renaming the first category frees the default name, so the second one below is again called
    // "New Asset Folder".
    ASSERT_TRUE(f.list.Rename(buttons, VQString(u"Buttons")));
    VQCAsset* category = f.list.AddCategory(actors);
    ASSERT_NE(category, nullptr);
    // Taken after the set-up, so that any step or child left behind by a refused rename shows up
    // as a difference.
    const std::vector<VQString> steps = f.Steps();
    const int32_t children = actors->GetChildren()->GetCount();
    // One sibling made by the user and one built in, each in its own letters and in others: the
    // clash ignores case and the kind of folder.
    for (const char16_t* taken : {u"Buttons", u"BUTTONS", u"Miscellaneous", u"miscellaneous"}) {
        VQString refusal;
        EXPECT_FALSE(f.list.Rename(category, VQString(taken), &refusal)) << VQString(taken).ToUtf8();
        VQString expected;
        expected.Format(u"An asset category named \"%s\" already exists here.  Please choose another name.", taken);
        EXPECT_EQ(refusal, expected);
        // The category must keep its name, parent and row, and its parent must still find both
        // siblings by name. A rename that took the child out before noticing the clash would fail
        // here.
        EXPECT_EQ(category->GetName(), VQString(u"New Asset Folder"));
        EXPECT_EQ(category->GetParent(), actors);
        EXPECT_EQ(actors->FindChildByName(VQString(u"New Asset Folder")), category);
        EXPECT_EQ(actors->FindChildByName(VQString(u"Buttons")), buttons);
        EXPECT_EQ(actors->GetChildren()->GetCount(), children);
        EXPECT_GE(f.list.FindRow(category), 0);
        EXPECT_EQ(f.Steps(), steps);
    }
    // Its own name in other letters is a rename.
    VQString refusal;
    // The search for a sibling of that name has to leave out the category itself, or a change of
    // case alone would be refused as a clash.
    ASSERT_TRUE(f.list.Rename(category, VQString(u"new asset folder"), &refusal));
    EXPECT_TRUE(refusal.IsEmpty());
    EXPECT_EQ(actors->FindChildByName(VQString(u"New Asset Folder")), category);
    EXPECT_EQ(category->GetName(), VQString(u"new asset folder"));
}

namespace {

// A design with two actor categories of the author's: "Extras", holding an asset named
// as the placeholder actor, and an empty "New Asset Folder".
struct NameClashFixture : ListFixture {
    // These initialisers run after the base constructor, so the document and its folders exist by
    // now.
    VQCAsset* actors = Folder(VQCAssetBase::kActorsSlot);
    VQCAsset* internal = Folder(VQCAssetBase::kInternalActorsSlot);
    VQCAsset* extras = nullptr;
    VQCAsset* empty = nullptr;
    VQCAsset* namesake = nullptr;
    NameClashFixture() {
        // The order matters: renaming the first category frees the default name, so the second is
        // "New Asset Folder" without a number, as the expected texts below require.
        extras = list.AddCategory(actors);
        EXPECT_TRUE(list.Rename(extras, VQString(u"Extras")));
        empty = list.AddCategory(actors);
        // AddCategory and Rename make their own undo steps; this direct change to the tree is
        // given one here.
        VQUndoTransaction step(u"clash");
        // The namesake is a folder, not a design element, so the clash the tests provoke rests on
        // the name alone and not on the type.
        namesake = extras->AddFolder(VQAssetType::kActorsFolder, Placeholder()->GetName());
        EXPECT_NE(namesake, nullptr);
    }
};

}  // namespace

TEST(AssetListModel, ADropOntoACategoryHoldingAMovedAssetsNameIsRefusedAndMovesNothing) {
    NameClashFixture f;
    VQCAsset* placeholder = f.Placeholder();
    // A second asset with the placeholder's name, kept in another folder so that the two do not
    // clash until they are moved together.
    Loose twin(VQAssetType::kDesignElement);
    twin.asset->SetName(placeholder->GetName().c_str());
    {
        VQUndoTransaction step(u"twin");
        ASSERT_TRUE(f.Folder(VQCAssetBase::kMiscellaneousSlot)->AddChild(twin.asset));
    }
    // Recorded once the twin is in place, so a refused drop must leave exactly these steps.
    const std::vector<VQString> steps = f.Steps();
    const VQString expected = VQString(u"The category \"") + VQString(u"Extras") +
                              VQString(u"\" already holds an asset named \"") + placeholder->GetName() +
                              VQString(u"\".  Nothing was moved.");
    struct Case {
        const char* what;
        std::vector<VQCAsset*> selection;
        VQCAsset* target;
        VQString refusal;
    };
    // In the first case the name is already in the target. In the second the target is empty, and
    // the clash is between the two moved assets, which a check against the target's present
    // children alone would miss.
    const Case cases[] = {
        {"the target holds its name", {placeholder}, f.extras, expected},
        {"two of one name moved together",
         {placeholder, twin.asset},
         f.empty,
         VQString(u"The category \"New Asset Folder\" already holds an asset named \"") + placeholder->GetName() +
             VQString(u"\".  Nothing was moved.")},
    };
    for (const Case& c : cases) {
        VQString refusal;
        EXPECT_FALSE(f.list.Drop(c.selection, c.target, &refusal)) << c.what;
        EXPECT_EQ(refusal, c.refusal) << c.what;
        // Both assets must still be in their old folders and be found there by name. A drop that
        // moved the placeholder before it reached the twin would fail here, and it would also
        // spoil the set-up for the next case.
        EXPECT_EQ(placeholder->GetParent(), f.internal) << c.what;
        EXPECT_EQ(f.internal->FindChildByName(placeholder->GetName()), placeholder) << c.what;
        EXPECT_EQ(twin.asset->GetParent(), f.Folder(VQCAssetBase::kMiscellaneousSlot)) << c.what;
        EXPECT_EQ(f.extras->FindChildByName(placeholder->GetName()), f.namesake) << c.what;
        EXPECT_EQ(f.Steps(), steps) << c.what;
    }
    // Alone, the twin moves.
    VQString refusal;
    // The same target takes the twin by itself, so the refusal above came from the pair and not
    // from the twin or the category.
    ASSERT_TRUE(f.list.Drop({twin.asset}, f.empty, &refusal));
    EXPECT_TRUE(refusal.IsEmpty());
    EXPECT_EQ(twin.asset->GetParent(), f.empty);
}

TEST(AssetListModel, ADesignSavedAfterRefusedChangesOpensWithEverything) {
    const std::string path = TestFolder("clash") + "Clash.vqcd";
    {
        // The scope ends the first document before the file is opened, so what is checked below
        // comes from the file.
        NameClashFixture f;
        // Differs from "Extras" only in case, so this is a clash; the drop after it is one by the
        // namesake.
        EXPECT_FALSE(f.list.Rename(f.empty, VQString(u"extras")));
        EXPECT_FALSE(f.list.Drop({f.Placeholder()}, f.extras));
        const VQString target = Path(path);
        ASSERT_TRUE(f.doc.DoSave(&target, true));
    }
    RecordingHost host;
    VQDesignerDoc doc(host);
    ASSERT_TRUE(doc.OnOpenDocument(Path(path)));
    VQCAsset* actors = doc.GetTheme()->GetFolder(VQCAssetBase::kActorsSlot);
    VQCAsset* extras = actors->FindChildByName(VQString(u"Extras"));
    ASSERT_NE(extras, nullptr);
    EXPECT_NE(actors->FindChildByName(VQString(u"New Asset Folder")), nullptr);
    VQCAsset* placeholder = doc.GetTheme()->FindBySymbolName(VQString(u"VQPlaceholderActor"));
    ASSERT_NE(placeholder, nullptr);
    // The placeholder is back in its own folder, and "Extras" holds a different asset of the same
    // name: equal names in separate folders both survive saving and opening.
    EXPECT_EQ(placeholder->GetParent(), doc.GetTheme()->GetFolder(VQCAssetBase::kInternalActorsSlot));
    ASSERT_NE(extras->FindChildByName(placeholder->GetName()), nullptr);
    EXPECT_NE(extras->FindChildByName(placeholder->GetName()), placeholder);
}
